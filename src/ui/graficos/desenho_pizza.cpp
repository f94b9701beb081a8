/*
 * Paints the donut chart with its hole texts, legend and footer, and keeps the two values that
 * change: the selected slice and the glow frame. Items, slices and legend rows are matched by
 * index, so one number picks the same entry in all three. pintar works from back to front, since
 * later layers cover earlier ones, and stops after the title and the no-data text when the
 * geometry is empty. A click changes the selection and hands back the glow's delays, while
 * ir_para_quadro and terminar_animacao move the glow or remove it.
 */
#include "ui/graficos/desenho_pizza.h"

#include "ui/estilo.h"
#include "ui/graficos/cores_grafico.h"
#include "ui/graficos/pintura.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ourivel {

namespace {

constexpr char COR_ANEL_FURO[] = "#24344f";
constexpr char COR_FUNDO_LEGENDA[] = "#1b2b46";
constexpr char COR_BORDA_LEGENDA[] = "#36527d";

// Qt measures angles counter-clockwise from 3 o'clock; the donut clockwise from 12.
double angulo_qt(double graus_do_topo) {
    // 0 (the top) becomes 90 and 90 (3 o'clock) becomes 0. Only the start is converted here;
    // callers negate the sweep themselves to make it clockwise.
    return 90.0 - graus_do_topo;
}

// Needs at least one slice and a valid g.selecionada, because the selected slice is indexed
// without a check; pintar returns earlier when the geometry is empty.
void pintar_fatias(QPainter& p, const GeometriaPizza& g, const std::vector<ItemSerie>& itens) {
    // A soft shadow under the ring gives it depth on the dark card.
    p.setPen(Qt::NoPen);
    QColor sombra = cor_de(COR_SOMBRA);
    sombra.setAlpha(150);
    p.setBrush(sombra);
    p.drawEllipse(g.caixa.translated(5, 7));

    const bool fatia_unica = g.fatias.size() == 1;
    for (size_t i = 0; i < g.fatias.size(); ++i) {
        const FatiaPizza& f = g.fatias[i];
        const bool sel = static_cast<int>(i) == g.selecionada;
        const QString cor = sel ? clarear(itens[i].cor, 1.08) : escurecer(itens[i].cor, 0.88);
        QPainterPath fatia;
        fatia.moveTo(g.centro);
        // Each slice is a full wedge from the centre, with a negative sweep because positive
        // angles run counter-clockwise in Qt.
        fatia.arcTo(g.caixa, angulo_qt(f.inicio), -f.extensao);
        fatia.closeSubpath();
        // Neighbouring slices are parted by a line of the card's colour; a
        // lone slice has no neighbour to part from.
        p.setPen(fatia_unica ? QPen(Qt::NoPen) : QPen(cor_de(COR_CARD), 2));
        p.setBrush(cor_de(cor));
        p.drawPath(fatia);
    }
    // The lit arc is drawn after the loop, so that the slices and their separating lines cannot
    // cover it.
    const FatiaPizza& f = g.fatias[static_cast<size_t>(g.selecionada)];
    QPen arco(cor_de(clarear(itens[static_cast<size_t>(g.selecionada)].cor, 1.45)), 4);
    arco.setCapStyle(Qt::FlatCap);
    p.setPen(arco);
    p.setBrush(Qt::NoBrush);
    // The 4 pixel pen is centred on its path, so moving the box in by 2 keeps the arc's outer edge
    // on the ring's edge. drawArc takes sixteenths of a degree: a slice from 90 spanning 45 gives
    // start 0 and span -720.
    p.drawArc(g.caixa.adjusted(2, 2, -2, -2), static_cast<int>(std::lround(angulo_qt(f.inicio) * 16)),
              static_cast<int>(std::lround(-f.extensao * 16)));

    // A disc in the card's colour over the wedges' inner ends turns the pie into a ring, so it has
    // to follow the slices and precede the hole's texts.
    p.setPen(QPen(cor_de(COR_ANEL_FURO), 2));
    p.setBrush(cor_de(COR_CARD));
    p.drawEllipse(g.centro, g.raio_furo, g.raio_furo);
}

void pintar_furo(QPainter& p, const GeometriaPizza& g, const ItemSerie& sel) {
    // The hole's diameter less 4 pixels on each side; the share and the value are both sized
    // against it.
    const double largura = g.raio_furo * 2 - 8;
    texto_ancorado(p, g.centro + QPointF(0, -16), g.texto_parte_furo,
                   fonte(tamanho_que_cabe(g.texto_parte_furo, 13, true, largura), true), cor_de(clarear(sel.cor, 1.25)),
                   Qt::AlignCenter);
    texto_ancorado(p, g.centro + QPointF(0, 4), g.texto_valor_furo,
                   fonte(tamanho_que_cabe(g.texto_valor_furo, 8, true, largura), true), cor_de(COR_DOURADO_CLARO),
                   Qt::AlignCenter);
    texto_ancorado(p, g.centro + QPointF(0, 21), QStringLiteral("clique"), fonte(7, true), cor_de(COR_TEXTO_FRACO),
                   Qt::AlignCenter);
}

void pintar_legenda(QPainter& p, const GeometriaPizza& g, const std::vector<ItemSerie>& itens) {
    const QFont f = fonte(8, true);
    for (size_t i = 0; i < g.legenda.size(); ++i) {
        const LinhaLegendaPizza& l = g.legenda[i];
        // The backdrop goes first, under the row's dot and texts.
        if (static_cast<int>(i) == g.selecionada) {
            p.setPen(QPen(cor_de(COR_BORDA_LEGENDA), 1));
            p.setBrush(cor_de(COR_FUNDO_LEGENDA));
            // Half a pixel of inset keeps the 1 pixel border, which is centred on its path, inside
            // the row's box.
            p.drawRoundedRect(l.fundo.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(cor_de(itens[i].cor));
        p.drawEllipse(l.ponto);
        texto_ancorado(p, QPointF(l.rotulo.left(), l.rotulo.center().y()), l.texto_rotulo, f, cor_de(COR_TEXTO),
                       Qt::AlignLeft | Qt::AlignVCenter, l.rotulo.width());
        texto_ancorado(p, l.percentual, l.texto_percentual, f, cor_de(COR_DOURADO_CLARO),
                       Qt::AlignRight | Qt::AlignVCenter);
    }
}

}  // namespace

DesenhoPizza::DesenhoPizza(QString titulo, const std::vector<ItemSerie>& dados, int selecionada)
    : m_titulo(std::move(titulo)), m_itens(itens_da_pizza(dados)) {
    // Checked against the items kept by itens_da_pizza, not against `dados`, which may be longer.
    // With 3 items kept, both 5 and -1 give 0; with none the index is also 0, which is why selecao
    // tests for emptiness.
    m_selecionada = selecionada >= 0 && selecionada < static_cast<int>(m_itens.size()) ? selecionada : 0;
}

GeometriaPizza DesenhoPizza::geometria(QSizeF tamanho) const {
    return calcular_pizza(m_itens, tamanho, m_selecionada);
}

QSize DesenhoPizza::tamanho_minimo() const {
    return QSize(static_cast<int>(PIZZA_LARGURA_MINIMA), static_cast<int>(PIZZA_ALTURA_MINIMA));
}

void DesenhoPizza::pintar(QPainter& p, QSizeF tamanho) const {
    const GeometriaPizza g = geometria(tamanho);
    const double w = g.tamanho.width();
    const double h = g.tamanho.height();
    pintar_titulo(p, m_titulo, w - 36);
    if (g.vazio) {
        pintar_sem_dados(p, QPointF(w / 2, h / 2));
        return;
    }
    pintar_fatias(p, g, m_itens);
    const ItemSerie& sel = m_itens[static_cast<size_t>(g.selecionada)];
    pintar_furo(p, g, sel);
    pintar_legenda(p, g, m_itens);
    texto_ancorado(p, QPointF(w / 2, h - 17), g.texto_rodape, fonte(9, true), cor_de(COR_DOURADO_CLARO),
                   Qt::AlignCenter, w - 24);
    // Drawn last so the glow lies over everything else; a negative frame means there is none.
    if (m_brilho >= 0) {
        p.setPen(QPen(cor_de(cor_brilho(m_brilho)), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(caixa_brilho(g, m_brilho));
    }
}

std::vector<int> DesenhoPizza::animacao_de_entrada() const {
    if (m_itens.empty()) return {};
    // Frames 1 to 11 of the glow, then one more step that removes it.
    return std::vector<int>(PIZZA_QUADROS_BRILHO, PIZZA_INTERVALO_BRILHO_MS);
}

void DesenhoPizza::ir_para_quadro(int quadro) {
    // The frame numbered PIZZA_QUADROS_BRILHO is the extra step that animacao_de_entrada counts:
    // it maps to -1 and clears the glow.
    m_brilho = quadro < PIZZA_QUADROS_BRILHO ? quadro : -1;
}

void DesenhoPizza::terminar_animacao() {
    m_brilho = -1;
}

// The ring is tried before the legend, and a miss keeps the selection. Choosing the slice that is
// already selected still answers with the sound and the glow.
RespostaClique DesenhoPizza::clicar(QPointF ponto, QSizeF tamanho) {
    const GeometriaPizza g = geometria(tamanho);
    std::optional<int> escolhida = fatia_no_ponto(g, ponto);
    if (!escolhida) escolhida = legenda_no_ponto(g, ponto);
    if (!escolhida) return {};
    m_selecionada = *escolhida;
    RespostaClique r;
    r.redesenhar = true;
    r.tocar_clique = true;
    r.animacao = animacao_de_entrada();
    return r;
}

std::optional<int> DesenhoPizza::selecao() const {
    if (m_itens.empty()) return std::nullopt;
    return m_selecionada;
}

// Uses the same two hit tests as clicar, so both agree on which points react.
bool DesenhoPizza::clicavel_em(QPointF ponto, QSizeF tamanho) const {
    const GeometriaPizza g = geometria(tamanho);
    return fatia_no_ponto(g, ponto) || legenda_no_ponto(g, ponto);
}

}  // namespace ourivel
