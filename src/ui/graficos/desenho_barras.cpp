/*
 * Paints a bar chart from a title and a list of items it owns. Each paint computes the geometry
 * anew for the given size and draws title, grid and bars from that one result, so a resize leaves
 * nothing to update. A chart marked empty stops after its title and the no-data text.
 */
#include "ui/graficos/desenho_barras.h"

#include "ui/estilo.h"
#include "ui/graficos/cores_grafico.h"
#include "ui/graficos/pintura.h"

#include <QPainter>

namespace ourivel {

DesenhoBarras::DesenhoBarras(QString titulo, std::vector<ItemSerie> itens)
    : m_titulo(std::move(titulo)), m_itens(std::move(itens)) {}

QSize DesenhoBarras::tamanho_minimo() const {
    return QSize(static_cast<int>(BARRAS_LARGURA_MINIMA), static_cast<int>(BARRAS_ALTURA_MINIMA));
}

void DesenhoBarras::pintar(QPainter& p, QSizeF tamanho) const {
    const GeometriaBarras g = geometria(tamanho);
    pintar_titulo(p, m_titulo, g.tamanho.width() - 36);
    if (g.vazio) {
        pintar_sem_dados(p, QPointF(g.tamanho.width() / 2, g.tamanho.height() / 2));
        return;
    }
    pintar_grade_e_eixos(p, g.grade, g.area, g.x_rotulo_grade);
    const QFont f_rotulo = fonte(8);
    // Each bar's equal share of the width, less 4 to keep neighbouring texts apart: 600 over 6
    // bars gives 96. The return above keeps an empty chart from reaching this division.
    const double largura_texto = g.area.width() / static_cast<double>(g.barras.size()) - 4;
    for (const BarraGrafico& b : g.barras) {
        p.setPen(Qt::NoPen);
        p.setBrush(cor_de(COR_SOMBRA));
        p.drawRect(b.sombra);
        p.setBrush(cor_de(b.cor));
        p.drawRect(b.barra);
        // The pattern leaves gaps that let the bar's colour through, so it has to be painted after
        // the bar.
        p.setBrush(QBrush(Qt::white, Qt::Dense4Pattern));
        p.drawRect(b.brilho);
        // Narrow slots take a smaller value text before neighbours run together.
        texto_ancorado(p, b.pos_valor, b.texto_valor,
                       fonte(tamanho_que_cabe(b.texto_valor, 8, true, largura_texto), true), cor_de(COR_TEXTO),
                       Qt::AlignCenter);
        texto_ancorado(p, b.pos_rotulo, b.texto_rotulo, f_rotulo, cor_de(COR_TEXTO_FRACO), Qt::AlignCenter,
                       largura_texto);
    }
}

}  // namespace ourivel
