/*
 * Works out the evolution chart: which points of the series to show, where the bars, net line,
 * grid and legend go at a given animation frame, and which slot a click falls in. The indices from
 * afinar_indices_inicio choose the points, and calcular_evolucao gives each of them an equal slot.
 * slot_no_ponto then searches those slots, so a slot index is also an index into the points that
 * were laid out.
 */
#include "ui/graficos/geometria_evolucao.h"

#include "common/datas.h"
#include "common/valores.h"
#include "ui/estilo.h"
#include "ui/graficos/cores_grafico.h"

#include <algorithm>
#include <cmath>

namespace ourivel {

namespace {

// Every `passo`-th element of `indices` from the first, with the last one
// appended when the step missed it.
std::vector<int> a_cada(const std::vector<int>& indices, int passo) {
    // `passo` must be at least 1 or the loop would not advance; the callers ensure it with
    // std::max.
    std::vector<int> r;
    for (size_t i = 0; i < indices.size(); i += static_cast<size_t>(passo)) r.push_back(indices[i]);
    if (!indices.empty() && r.back() != indices.back()) r.push_back(indices.back());
    return r;
}

QString data_do_slot(const QString& data_iso, int dias) {
    const QDate d = ler_data_iso(data_iso);
    // A date that cannot be read is shown as it came.
    if (!d.isValid()) return data_iso;
    return d.toString(dias <= 90 ? QStringLiteral("dd/MM") : QStringLiteral("MM/yy"));
}

}  // namespace

std::vector<int> afinar_indices_inicio(int quantidade, int dias) {
    std::vector<int> todos(static_cast<size_t>(std::max(0, quantidade)));
    for (int i = 0; i < quantidade; ++i) todos[static_cast<size_t>(i)] = i;
    const int alvo = dias <= 90 ? 7 : 12;
    // With 90 points over 90 days the step is 90 / 7 = 12: indices 0, 12, ... 84, then 89 added, 9
    // in all. The target is therefore approximate, and the max keeps the step at 1 when there are
    // fewer points than the target.
    std::vector<int> r = a_cada(todos, std::max(1, quantidade / alvo));
    if (r.size() > 14) r = a_cada(r, std::max(1, static_cast<int>(r.size()) / 12));
    return r;
}

GeometriaEvolucao calcular_evolucao(const std::vector<PontoSerie>& pontos, int dias, QSizeF tamanho, int quadro) {
    GeometriaEvolucao g;
    const double w = std::max(tamanho.width(), EVOLUCAO_LARGURA_MINIMA);
    const double h = std::max(tamanho.height(), EVOLUCAO_ALTURA_MINIMA);
    g.tamanho = QSizeF(w, h);
    g.area = QRectF(QPointF(78, 62), QPointF(w - 34, h - 68));
    g.pos_dica = QPointF(g.area.right(), 18);

    const struct {
        const char* rotulo;
        const char* cor;
    } legendas[] = {
        {"Saldo", COR_BARRA_SALDO}, {"Dívidas", COR_BARRA_DIVIDA}, {"Resultado líquido", COR_DOURADO_CLARO}};
    double x = g.area.left();
    for (const auto& l : legendas) {
        g.legenda.push_back({QRectF(x, h - 30, 14, 14), QPointF(x + 20, h - 23), QString::fromUtf8(l.rotulo),
                             QString::fromLatin1(l.cor)});
        x += 155;
    }
    // The legend is already filled in at this point, so it is there even without points; the grid
    // and columns stay empty.
    if (pontos.empty()) return g;

    // Starting from 0 and 1 keeps the zero line inside the plot and gives a series of zeros a
    // range of 1 to divide by.
    double menor = 0;
    double maior = 1;
    for (const PontoSerie& p : pontos) {
        for (double v : {p.saldo_total, p.divida_total, p.situacao_liquida}) {
            menor = std::min(menor, v);
            maior = std::max(maior, v);
        }
    }
    const double faixa = std::max(1.0, maior - menor);
    const double fator = std::clamp(quadro, 0, EVOLUCAO_QUADROS) / static_cast<double>(EVOLUCAO_QUADROS);
    auto y_de = [&](double v) { return g.area.bottom() - (v - menor) / faixa * g.area.height(); };
    // With a minimum of -200, the value 300 at frame 8 of 16 is drawn as -200 + 500 x 0.5 = 50.
    // The scale itself does not depend on the frame, so the grid and zero line stand still while
    // the values move.
    auto y_animado = [&](double v) { return y_de(menor + (v - menor) * fator); };

    g.y_zero = y_de(0);
    for (double v : {menor, menor + faixa / 2, menor + faixa}) g.grade.push_back({y_de(v), texto_eixo(v)});

    const double slot = g.area.width() / static_cast<double>(pontos.size());
    // 12 points at the minimum width give slots of 59 pixels and bars of about 13.
    const double largura = std::max(10.0, std::min(32.0, slot * 0.22));
    // A bar runs from its value to the zero line; its shine covers its top 8
    // pixels, or all of a shorter bar.
    auto barra = [&](double borda_esquerda, double valor, QRectF& corpo, QRectF& brilho) {
        const double y = y_animado(valor);
        // The value may lie on either side of the zero line, because it is negative or still
        // rising from the bottom, so min and max keep the rectangle's height from going negative.
        corpo = QRectF(QPointF(borda_esquerda, std::min(y, g.y_zero)),
                       QPointF(borda_esquerda + largura, std::max(y, g.y_zero)));
        brilho = QRectF(corpo.left(), corpo.top(), largura, std::min(8.0, corpo.height()));
    };
    for (size_t i = 0; i < pontos.size(); ++i) {
        const PontoSerie& p = pontos[i];
        SlotEvolucao s;
        s.centro = g.area.left() + slot * (static_cast<double>(i) + 0.5);
        // The two bars stand 3 pixels to each side of the centre, where the net line's point
        // falls.
        barra(s.centro - 3 - largura, p.saldo_total, s.barra_saldo, s.brilho_saldo);
        barra(s.centro + 3, p.divida_total, s.barra_divida, s.brilho_divida);
        s.ponto_liquido = QPointF(s.centro, y_animado(p.situacao_liquida));
        // This covers 84 % of the slot, so neighbouring areas never overlap and slot_no_ponto can
        // return its first match. The extra 28 pixels take in the date text.
        s.area_clique = QRectF(QPointF(s.centro - 0.42 * slot, g.area.top()),
                               QPointF(s.centro + 0.42 * slot, g.area.bottom() + 28));
        s.pos_data = QPointF(s.centro, g.area.bottom() + 18);
        s.texto_data = data_do_slot(p.data, dias);
        g.linha_liquido.push_back(s.ponto_liquido);
        g.colunas.push_back(std::move(s));
    }
    return g;
}

std::optional<int> slot_no_ponto(const GeometriaEvolucao& g, QPointF ponto) {
    for (size_t i = 0; i < g.colunas.size(); ++i)
        if (g.colunas[i].area_clique.contains(ponto)) return static_cast<int>(i);
    return std::nullopt;
}

QString texto_detalhe_evolucao(const PontoSerie& ponto) {
    return iso_para_br(ponto.data) + QStringLiteral(" • Saldo ") + dinheiro(ponto.saldo_total) +
           QStringLiteral(" • Dívidas ") + dinheiro(ponto.divida_total) + QStringLiteral(" • Líquido ") +
           dinheiro(ponto.situacao_liquida);
}

}  // namespace ourivel
