/*
 * Turns a list of valued items into the finished layout of a donut chart and tells which slice or
 * legend row a point falls on. The items are filtered, sorted and grouped first, and the layout is
 * computed from that result. Slices and legend rows share the items' indices, so an index found by
 * a hit test can serve as the selection of the next layout. Nothing here paints or keeps state
 * between calls.
 */
#include "ui/graficos/geometria_pizza.h"

#include "common/valores.h"
#include "ui/estilo.h"
#include "ui/graficos/cores_grafico.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ourivel {

namespace {

constexpr double CAIXA_X = 28;
constexpr double CAIXA_Y = 48;
constexpr double LEGENDA_Y = 58;
constexpr double LEGENDA_PASSO = 23;
constexpr double LEGENDA_PASSO_MINIMO = 17;
constexpr double PONTO_LEGENDA = 13;
constexpr double MARGEM_DIREITA_PERCENTUAL = 18;
constexpr double MARGEM_DIREITA_FUNDO = 12;
// Room kept at the right of a legend row for "100.00%" in bold 8.
constexpr double LARGURA_PERCENTUAL = 56;
// The legend's background starts 8 pixels left of its dot; this keeps it clear
// of the ring on narrow surfaces.
constexpr double FOLGA_LEGENDA_ANEL = 18;
constexpr double RODAPE_DA_BORDA = 17;
constexpr double MARGEM_ANEL_CLIQUE = 10;

}  // namespace

std::vector<ItemSerie> itens_da_pizza(const std::vector<ItemSerie>& dados) {
    std::vector<ItemSerie> itens;
    for (const ItemSerie& i : dados)
        if (i.valor > 0) itens.push_back(i);
    std::stable_sort(itens.begin(), itens.end(),
                     [](const ItemSerie& a, const ItemSerie& b) { return a.valor > b.valor; });
    if (static_cast<int>(itens.size()) > PIZZA_MAX_FATIAS) {
        double resto = 0;
        // With 9 items, indices 6 to 8 are summed and replaced by one entry, leaving 7; exactly 7
        // items pass unchanged. The merged entry goes last even when its sum exceeds the items
        // before it.
        for (size_t i = PIZZA_MAX_FATIAS - 1; i < itens.size(); ++i) resto += itens[i].valor;
        itens.resize(PIZZA_MAX_FATIAS - 1);
        itens.push_back({QString::fromUtf8(ROTULO_OUTROS_MENORES), resto, QString::fromLatin1(COR_OUTROS_MENORES)});
    }
    return itens;
}

GeometriaPizza calcular_pizza(const std::vector<ItemSerie>& itens, QSizeF tamanho, int selecionada) {
    GeometriaPizza g;
    const double w = std::max(tamanho.width(), PIZZA_LARGURA_MINIMA);
    const double h = std::max(tamanho.height(), PIZZA_ALTURA_MINIMA);
    g.tamanho = QSizeF(w, h);
    for (const ItemSerie& i : itens) g.total += i.valor;
    g.vazio = itens.empty() || g.total <= 0;
    // An empty result carries the surface size but no slices or legend rows. Returning here also
    // keeps the divisions below, by the total and by the item count, from meeting zero.
    if (g.vazio) return g;

    // On the minimum surface of 390 by 220 this takes the least of 142, 156 and 205, so the circle
    // is 142 wide.
    const double lado = std::max(126.0, std::floor(std::min({h - 78, w * 0.4, 205.0})));
    g.caixa = QRectF(CAIXA_X, CAIXA_Y, lado, lado);
    g.centro = g.caixa.center();
    g.raio_externo = lado / 2;
    g.raio_furo = lado * 0.48 / 2;
    g.x_legenda = std::floor(std::min(w - 225, std::max(g.caixa.right() + 30, w * 0.52)));
    // On the minimum surface the line above gives 165, inside a circle that ends at 170; this
    // moves the legend to 188.
    g.x_legenda = std::max(g.x_legenda, g.caixa.right() + FOLGA_LEGENDA_ANEL);
    g.selecionada = selecionada >= 0 && selecionada < static_cast<int>(itens.size()) ? selecionada : 0;

    double inicio = 0;
    for (const ItemSerie& i : itens) {
        const double parte = i.valor / g.total;
        // A slice starts where the one before it ended: values 3 and 1 give 0 to 270 degrees and
        // 270 to 360.
        g.fatias.push_back({inicio, 360.0 * parte, parte});
        inicio += 360.0 * parte;
    }

    // Seven rows 23 pixels apart reach past the bottom line on a low surface;
    // there they close up instead of running into it.
    const double n = static_cast<double>(itens.size());
    const double espaco = h - RODAPE_DA_BORDA - 12 - LEGENDA_Y;
    // A height of 220 leaves 133 pixels, so seven rows stand 19 apart; three rows would get 44 and
    // are held to 23.
    const double passo = std::clamp(espaco / n, LEGENDA_PASSO_MINIMO, LEGENDA_PASSO);
    const double x_rotulo = g.x_legenda + PONTO_LEGENDA + 8;
    const double fim_rotulo = std::max(x_rotulo + 20, w - MARGEM_DIREITA_PERCENTUAL - LARGURA_PERCENTUAL);
    for (size_t k = 0; k < itens.size(); ++k) {
        const double y = LEGENDA_Y + passo * static_cast<double>(k);
        LinhaLegendaPizza l;
        // The background is as tall as the step, so neighbouring rows touch and a click between
        // two dots still hits a row.
        l.fundo = QRectF(QPointF(g.x_legenda - 8, y - 5), QPointF(w - MARGEM_DIREITA_FUNDO, y - 5 + passo));
        l.ponto = QRectF(g.x_legenda, y, PONTO_LEGENDA, PONTO_LEGENDA);
        l.rotulo = QRectF(QPointF(x_rotulo, y - 3), QPointF(fim_rotulo, y + PONTO_LEGENDA + 3));
        l.percentual = QPointF(w - MARGEM_DIREITA_PERCENTUAL, y + PONTO_LEGENDA / 2);
        l.texto_rotulo = cortar(itens[k].rotulo, 24);
        l.texto_percentual = texto_percentual(g.fatias[k].parte, 2);
        g.legenda.push_back(std::move(l));
    }

    const ItemSerie& sel = itens[static_cast<size_t>(g.selecionada)];
    const double parte = g.fatias[static_cast<size_t>(g.selecionada)].parte;
    g.texto_parte_furo = texto_percentual(parte, 1);
    g.texto_valor_furo = dinheiro(sel.valor);
    g.texto_rodape =
        sel.rotulo + QStringLiteral(": ") + dinheiro(sel.valor) + QStringLiteral(" • ") + texto_percentual(parte, 2);
    return g;
}

std::optional<int> fatia_no_ponto(const GeometriaPizza& g, QPointF ponto) {
    if (g.vazio || g.fatias.empty()) return std::nullopt;
    const double dx = ponto.x() - g.centro.x();
    const double dy = ponto.y() - g.centro.y();
    const double d = std::hypot(dx, dy);
    if (d < g.raio_furo || d > g.raio_externo + MARGEM_ANEL_CLIQUE) return std::nullopt;
    // Clockwise from 12 o'clock, with y growing downwards.
    double angulo = std::atan2(dx, -dy) * 180.0 / std::numbers::pi;
    // atan2 gives -180 to 180. A point straight left of the centre comes out as -90 and becomes
    // 270, on the same scale as the slices.
    if (angulo < 0) angulo += 360.0;
    for (size_t i = 0; i < g.fatias.size(); ++i) {
        const FatiaPizza& f = g.fatias[i];
        // The end is exclusive, so a point on a border belongs to the slice that starts there.
        if (angulo >= f.inicio && angulo < f.inicio + f.extensao) return static_cast<int>(i);
    }
    // Rounding can leave the very end of the last slice just short of 360.
    return static_cast<int>(g.fatias.size()) - 1;
}

std::optional<int> legenda_no_ponto(const GeometriaPizza& g, QPointF ponto) {
    for (size_t i = 0; i < g.legenda.size(); ++i)
        if (g.legenda[i].fundo.contains(ponto)) return static_cast<int>(i);
    return std::nullopt;
}

QRectF caixa_brilho(const GeometriaPizza& g, int quadro) {
    const double m = 2 + 1.6 * quadro;
    return g.caixa.adjusted(-m, -m, m, m);
}

QString cor_brilho(int quadro) {
    return quadro <= 5 ? QString::fromLatin1(COR_DOURADO_CLARO) : QStringLiteral("#ffffff");
}

}  // namespace ourivel
