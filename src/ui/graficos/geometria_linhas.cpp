/*
 * Turns the thinned daily series into the line chart's drawing data and finds the series under a
 * point. calcular_linhas fixes the scale from all the points, then gives each series its revealed
 * points, markers, colour and width for the current progress, wave and highlight. serie_no_ponto
 * reads that result, so what can be hit follows what is shown. The position in series_historico is
 * the series' number throughout: it indexes the lines and the legend and is the value kept as the
 * highlight.
 */
#include "ui/graficos/geometria_linhas.h"

#include "common/datas.h"
#include "common/valores.h"
#include "ui/estilo.h"
#include "ui/graficos/cores_grafico.h"
#include "ui/graficos/suavizacao.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ourivel {

namespace {

double distancia_ao_segmento(QPointF p, QPointF a, QPointF b) {
    // Projects the point onto the segment and clamps to its ends: for (13, 4) and a segment from
    // (0, 0) to (10, 0), t goes from 1.3 to 1 and the distance is 5. When both ends coincide t is
    // 0, giving the plain distance to that point.
    const QPointF ab = b - a;
    const double comprimento2 = QPointF::dotProduct(ab, ab);
    const double t = comprimento2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / comprimento2, 0.0, 1.0) : 0.0;
    const QPointF q = a + ab * t;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

}  // namespace

std::vector<int> afinar_indices_linha(int quantidade) {
    std::vector<int> r;
    if (quantidade <= 0) return r;
    // 500 points give a step of 2, so 250 indices up to 498 and then 499, 251 in all; 220 is a
    // target, not a strict limit.
    const int passo = quantidade > LINHAS_MAX_PONTOS ? quantidade / LINHAS_MAX_PONTOS : 1;
    for (int i = 0; i < quantidade; i += passo) r.push_back(i);
    if (r.back() != quantidade - 1) r.push_back(quantidade - 1);
    return r;
}

const std::array<SerieHistorico, 4>& series_historico() {
    // Reordering these entries changes what a stored highlight number refers to, and the arrays in
    // GeometriaLinhas have the same fixed size of 4.
    static const std::array<SerieHistorico, 4> series = {{
        {"Saldo", &PontoSerie::saldo_total, COR_VERDE},
        {"Dívidas", &PontoSerie::divida_total, COR_VERMELHO},
        {"Limite disponível", &PontoSerie::limite_total, COR_DOURADO_CLARO},
        {"Investimentos", &PontoSerie::investimento_total, COR_AZUL},
    }};
    return series;
}

GeometriaLinhas calcular_linhas(const std::vector<PontoSerie>& pontos, QSizeF tamanho, double progresso, int onda,
                                std::optional<int> destaque, bool animar) {
    GeometriaLinhas g;
    const double w = std::max(tamanho.width(), LINHAS_LARGURA_MINIMA);
    const double h = std::max(tamanho.height(), LINHAS_ALTURA_MINIMA);
    g.tamanho = QSizeF(w, h);
    g.area = QRectF(QPointF(70, 55), QPointF(w - 34, h - 62));
    g.pos_dica = QPointF(g.area.right(), 18);
    const auto& series = series_historico();

    double x = g.area.left();
    for (size_t s = 0; s < series.size(); ++s) {
        LegendaLinhas& l = g.legenda[s];
        l.quadrado = QRectF(x, h - 30, 14, 14);
        l.pos_rotulo = QPointF(x + 20, h - 23);
        // Each area is 131 pixels wide and the entries are 135 apart, which leaves 4 pixels
        // between neighbours.
        l.area_clique = QRectF(x - 4, h - 34, 131, 22);
        l.rotulo = QString::fromUtf8(series[s].rotulo);
        l.cor = QString::fromLatin1(series[s].cor);
        // An empty optional is never equal to a number, so with no highlight this is false for all
        // four.
        l.destacada = destaque == static_cast<int>(s);
        x += 135;
    }
    if (pontos.empty()) return g;

    // Every point counts here, not just the revealed ones, so the scale holds still during the
    // reveal. Starting from 0 and 1 keeps zero in range and the range at 1 or more.
    double menor = 0;
    double maior = 1;
    for (const PontoSerie& p : pontos) {
        for (const SerieHistorico& s : series) {
            menor = std::min(menor, p.*s.campo);
            maior = std::max(maior, p.*s.campo);
        }
    }
    const double faixa = std::max(1.0, maior - menor);
    auto y_de = [&](double v) { return g.area.bottom() - (v - menor) / faixa * g.area.height(); };
    for (double v : {menor, menor + faixa / 2, menor + faixa}) g.grade.push_back({y_de(v), texto_eixo(v)});
    g.data_inicio = iso_para_br(pontos.front().data);
    g.data_fim = iso_para_br(pontos.back().data);

    const int n = static_cast<int>(pontos.size());
    // With 90 points, progress 1/18 shows 5; with 10 the floor gives 0 and the clamp raises it to
    // 1, so there is always a last visible point.
    const int visiveis =
        progresso >= 1 ? n : std::clamp(static_cast<int>(std::floor(n * std::max(0.0, progresso))), 1, n);
    const int a_cada = std::max(1, n / 28);
    for (size_t s = 0; s < series.size(); ++s) {
        TracoSerie& t = g.tracos[s];
        t.destacada = destaque == static_cast<int>(s);
        const bool outra_destacada = destaque.has_value() && !t.destacada;
        t.cor = outra_destacada ? esmaecer(QString::fromLatin1(series[s].cor)) : QString::fromLatin1(series[s].cor);
        t.largura = t.destacada ? 5 : 3;
        t.raio_marcador = t.destacada ? 4 : 3;
        const double amplitude = animar && !outra_destacada ? LINHAS_AMPLITUDE_ONDA : 0.0;
        for (int i = 0; i < visiveis; ++i) {
            // Spacing is taken from the full count, so a point keeps its x while others appear. A
            // lone point goes to the left edge, avoiding a division by zero.
            const double xi = n > 1 ? g.area.left() + g.area.width() * i / (n - 1) : g.area.left();
            // Each point is 0.55 radians ahead of the one before it, and each wave frame shifts
            // them all by 0.35, so the ripple travels along the line.
            const double yi =
                y_de(pontos[static_cast<size_t>(i)].*series[s].campo) + std::sin(0.55 * i + 0.35 * onda) * amplitude;
            t.pontos.emplace_back(xi, yi);
            // The last visible point gets a dot whatever the step, which marks the moving tip
            // during the reveal.
            if (i % a_cada == 0 || i == visiveis - 1) t.com_marcador.push_back(i);
        }
    }
    return g;
}

std::optional<int> serie_no_ponto(const GeometriaLinhas& g, QPointF ponto, double tolerancia) {
    // Legend entries are checked first and win without any distance test.
    for (size_t s = 0; s < g.legenda.size(); ++s)
        if (g.legenda[s].area_clique.contains(ponto)) return static_cast<int>(s);
    std::optional<int> melhor;
    double menor = std::numeric_limits<double>::infinity();
    for (size_t s = 0; s < g.tracos.size(); ++s) {
        // The line as drawn: the smoothed curve, or the lone point.
        const std::vector<QPointF> p =
            g.tracos[s].pontos.size() > 1 ? amostrar_curva(curva_suave(g.tracos[s].pontos)) : g.tracos[s].pontos;
        for (size_t i = 0; i < p.size(); ++i) {
            // The last sample is paired with itself, which also handles a series with a single
            // point.
            const double d = distancia_ao_segmento(ponto, p[i], i + 1 < p.size() ? p[i + 1] : p[i]);
            // The wider line of a highlighted series is easier to hit.
            if (d <= tolerancia + g.tracos[s].largura / 2 && d < menor) {
                menor = d;
                melhor = static_cast<int>(s);
            }
        }
    }
    return melhor;
}

QString texto_destaque_linha(int serie, const std::vector<PontoSerie>& pontos) {
    const auto& series = series_historico();
    // An unknown series number or an empty list gives an empty text, and the check also protects
    // the back() calls below.
    if (serie < 0 || serie >= static_cast<int>(series.size()) || pontos.empty()) return QString();
    const SerieHistorico& s = series[static_cast<size_t>(serie)];
    return QString::fromUtf8(s.rotulo) + QStringLiteral(": ") + dinheiro(pontos.back().*s.campo) +
           QStringLiteral(" em ") + iso_para_br(pontos.back().data);
}

}  // namespace ourivel
