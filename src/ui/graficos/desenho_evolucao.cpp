/*
 * Paints a daily series as paired bars with a net line over them, and answers clicks on its slots.
 * The constructor thins the series once; painting and hit testing then both derive their geometry
 * from the kept points, the size and the current frame, so a click is tested against the same
 * layout that is drawn. Animation steps only change the frame number, and a click only changes the
 * text above the plot.
 */
#include "ui/graficos/desenho_evolucao.h"

#include "ui/estilo.h"
#include "ui/graficos/cores_grafico.h"
#include "ui/graficos/pintura.h"

#include <QPainter>

namespace ourivel {

namespace {

// A bar without height is skipped together with its shine, so no stray highlight is left on the
// axis.
void pintar_barra(QPainter& p, const QRectF& corpo, const QRectF& brilho, const char* cor, const char* cor_brilho) {
    if (corpo.height() <= 0) return;
    p.setPen(Qt::NoPen);
    p.setBrush(cor_de(cor));
    p.drawRect(corpo);
    p.setBrush(cor_de(cor_brilho));
    p.drawRect(brilho);
}

}  // namespace

DesenhoEvolucao::DesenhoEvolucao(const std::vector<PontoSerie>& serie, int dias, QString rotulo_periodo)
    : m_dias(dias), m_rotulo(std::move(rotulo_periodo)), m_texto_topo(QString::fromUtf8(DICA_EVOLUCAO)) {
    // Slot numbers used later index this thinned list, not the series passed in.
    for (int i : afinar_indices_inicio(static_cast<int>(serie.size()), dias))
        m_pontos.push_back(serie[static_cast<size_t>(i)]);
}

// The frame is part of the input, so a result is valid only until the frame changes; callers ask
// again instead of storing it.
GeometriaEvolucao DesenhoEvolucao::geometria(QSizeF tamanho) const {
    return calcular_evolucao(m_pontos, m_dias, tamanho, m_quadro);
}

QSize DesenhoEvolucao::tamanho_minimo() const {
    return QSize(static_cast<int>(EVOLUCAO_LARGURA_MINIMA), static_cast<int>(EVOLUCAO_ALTURA_MINIMA));
}

void DesenhoEvolucao::pintar(QPainter& p, QSizeF tamanho) const {
    const GeometriaEvolucao g = geometria(tamanho);
    pintar_titulo(p, QStringLiteral("Evolução financeira"));
    if (!m_rotulo.isEmpty())
        texto_ancorado(p, QPointF(18, 40), QStringLiteral("Período selecionado: ") + m_rotulo, fonte(9, true),
                       cor_de(COR_TEXTO_FRACO), Qt::AlignLeft | Qt::AlignVCenter);
    // Tested after the title and period are drawn, so an empty chart still says what it would
    // show.
    if (m_pontos.empty()) {
        // At the centre of the surface, wherever the panel has made it wide.
        pintar_sem_dados(p, QPointF(g.tamanho.width() / 2, g.tamanho.height() / 2));
        return;
    }
    // Kept clear of the title on its left.
    texto_ancorado(p, g.pos_dica, m_texto_topo, fonte(9, true), cor_de(COR_DOURADO_CLARO),
                   Qt::AlignRight | Qt::AlignVCenter, g.area.right() - 200);
    pintar_grade_e_eixos(p, g.grade, g.area, g.x_rotulo_grade);
    QPen tracejada(cor_de(COR_LINHA_ZERO), 1);
    // Dash lengths count in pen widths; with a pen of width 1 this gives 3 on and 3 off.
    tracejada.setDashPattern({3, 3});
    p.setPen(tracejada);
    p.drawLine(QPointF(g.area.left(), g.y_zero), QPointF(g.area.right(), g.y_zero));

    const QFont f_data = fonte(8);
    for (const SlotEvolucao& s : g.colunas) {
        pintar_barra(p, s.barra_saldo, s.brilho_saldo, COR_BARRA_SALDO, COR_BRILHO_SALDO);
        pintar_barra(p, s.barra_divida, s.brilho_divida, COR_BARRA_DIVIDA, COR_BRILHO_DIVIDA);
        texto_ancorado(p, s.pos_data, s.texto_data, f_data, cor_de(COR_TEXTO_FRACO), Qt::AlignCenter);
    }

    // Drawn after all the bars so that the line stays visible across them.
    QPen linha(cor_de(COR_DOURADO_CLARO), 3);
    linha.setCapStyle(Qt::RoundCap);
    linha.setJoinStyle(Qt::RoundJoin);
    p.setPen(linha);
    // Without this the brush left by earlier drawing would fill the area enclosed by the curve.
    p.setBrush(Qt::NoBrush);
    p.drawPath(caminho_suave(g.linha_liquido));
    // The dots come after the curve so that their white rims cover it at each point.
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(cor_de(COR_DOURADO_CLARO));
    for (const QPointF& ponto : g.linha_liquido) p.drawEllipse(ponto, 5, 5);

    const QFont f_legenda = fonte(9);
    for (const LegendaEvolucao& l : g.legenda) {
        p.setPen(Qt::NoPen);
        p.setBrush(cor_de(l.cor));
        p.drawRect(l.quadrado);
        texto_ancorado(p, l.pos_rotulo, l.rotulo, f_legenda, cor_de(COR_TEXTO), Qt::AlignLeft | Qt::AlignVCenter);
    }
}

// One wait between each two consecutive frames, hence one fewer than the frames; no points means
// no animation. The parentheses matter: braces would make a list of just these two numbers.
std::vector<int> DesenhoEvolucao::animacao_de_entrada() const {
    if (m_pontos.empty()) return {};
    return std::vector<int>(EVOLUCAO_QUADROS - 1, EVOLUCAO_INTERVALO_MS);
}

void DesenhoEvolucao::ir_para_quadro(int quadro) {
    // The chain's frames 0..15 draw the rising frames 1..16.
    m_quadro = quadro + 1;
}

// The last frame is also the initial value of m_quadro, so a chart that is never animated is drawn
// complete.
void DesenhoEvolucao::terminar_animacao() {
    m_quadro = EVOLUCAO_QUADROS;
}

// A click outside every slot returns the default answer and keeps the current text. On a slot, the
// new text appears only with the next paint, which is why a redraw is requested.
RespostaClique DesenhoEvolucao::clicar(QPointF ponto, QSizeF tamanho) {
    const auto slot = slot_no_ponto(geometria(tamanho), ponto);
    if (!slot) return {};
    m_texto_topo = texto_detalhe_evolucao(m_pontos[static_cast<size_t>(*slot)]);
    RespostaClique r;
    r.redesenhar = true;
    return r;
}

// Uses the same test as clicar but changes nothing, so it can be asked on every pointer move.
bool DesenhoEvolucao::clicavel_em(QPointF ponto, QSizeF tamanho) const {
    return slot_no_ponto(geometria(tamanho), ponto).has_value();
}

}  // namespace ourivel
