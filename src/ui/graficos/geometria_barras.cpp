/*
 * Lays out the bar chart as rectangles, text positions and strings, without painting.
 * calcular_barras raises the size to the minimum, takes its scale from the largest absolute value
 * and centres one bar in each of the equal slots.
 */
#include "ui/graficos/geometria_barras.h"

#include "ui/graficos/cores_grafico.h"

#include <algorithm>
#include <cmath>

namespace ourivel {

double largura_barra(double largura_slot) {
    // A slot of 100 gives 48 and one of 50 gives 34 (24 raised to the minimum); a slot of 30 gives
    // 24, as the gap wins over the 34.
    const double pela_regra = std::min(82.0, std::max(34.0, largura_slot * 0.48));
    return std::max(1.0, std::min(pela_regra, largura_slot - BARRAS_FOLGA_MINIMA));
}

GeometriaBarras calcular_barras(const std::vector<ItemSerie>& itens, QSizeF tamanho) {
    GeometriaBarras g;
    const double w = std::max(tamanho.width(), BARRAS_LARGURA_MINIMA);
    const double h = std::max(tamanho.height(), BARRAS_ALTURA_MINIMA);
    g.tamanho = QSizeF(w, h);
    double maior = 0;
    for (const ItemSerie& i : itens) maior = std::max(maior, std::abs(i.valor));
    g.vazio = itens.empty() || maior <= 0;
    // Leaving here also keeps the divisions by the scale and by the item count away from zero.
    if (g.vazio) return g;

    g.area = QRectF(QPointF(52, 54), QPointF(w - 28, h - 48));
    // The 18 % of headroom leaves space for the value text: with a largest value of 1000 and a
    // plot 118 pixels high, that bar is 100 high.
    const double escala = maior * 1.18;
    for (double fracao : {0.0, 0.5, 1.0})
        g.grade.push_back({g.area.bottom() - g.area.height() * fracao, texto_eixo(escala * fracao)});

    const double slot = g.area.width() / static_cast<double>(itens.size());
    const double largura = largura_barra(slot);
    for (size_t k = 0; k < itens.size(); ++k) {
        const ItemSerie& item = itens[k];
        const double centro = g.area.left() + slot * (static_cast<double>(k) + 0.5);
        // Negative values also rise from the axis, by their size.
        const double altura = g.area.height() * std::abs(item.valor) / escala;
        BarraGrafico b;
        b.barra = QRectF(centro - largura / 2, g.area.bottom() - altura, largura, altura);
        b.sombra = b.barra.translated(2, 2);
        b.brilho = QRectF(b.barra.left(), b.barra.top(), largura, std::min(10.0, altura));
        b.pos_valor = QPointF(centro, b.barra.top() - 12);
        b.pos_rotulo = QPointF(centro, g.area.bottom() + 18);
        b.texto_valor = texto_eixo(item.valor);
        b.texto_rotulo = cortar(item.rotulo, 16);
        b.cor = item.cor;
        g.barras.push_back(std::move(b));
    }
    return g;
}

}  // namespace ourivel
