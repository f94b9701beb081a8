/*
 * Draws the limits chart from a fixed list of accounts and a growth fraction between 0 and 1.
 * Layout is worked out again on each paint from the size and the current fraction, so the
 * animation only has to change `m_fracao` and repaint. The fraction starts at 1, which means a
 * chart that is never animated shows full bars.
 */
#include "ui/screens/desenho_limites.h"

#include "ui/estilo.h"
#include "ui/graficos/pintura.h"

#include <QPainter>

#include <cmath>

namespace ourivel {

DesenhoLimites::DesenhoLimites(std::vector<ContaLimite> linhas) : m_linhas(std::move(linhas)) {}

GeometriaLimites DesenhoLimites::geometria(QSizeF tamanho) const {
    return geometria_grafico_limites(m_linhas, tamanho.width(), m_fracao);
}

QSize DesenhoLimites::tamanho_minimo() const {
    // Rounded up, since cutting the fraction would leave the chart slightly narrower than its
    // layout needs.
    return QSize(static_cast<int>(std::ceil(largura_grafico_limites(m_linhas))),
                 static_cast<int>(ALTURA_GRAFICO_LIMITES));
}

std::vector<int> DesenhoLimites::animacao_de_entrada() const {
    // The first step is drawn at once; the other steps follow on the timer.
    return std::vector<int>(PASSOS_GRAFICO_LIMITES - 1, INTERVALO_GRAFICO_LIMITES_MS);
}

void DesenhoLimites::ir_para_quadro(int quadro) {
    // Frames count from 0, so frame 0 already shows one step of growth; the cap holds the bars at
    // full length for any later frame.
    m_fracao = std::min(1.0, static_cast<double>(quadro + 1) / PASSOS_GRAFICO_LIMITES);
}

void DesenhoLimites::pintar(QPainter& p, QSizeF tamanho) const {
    const GeometriaLimites g = geometria(tamanho);
    if (g.vazio) {
        pintar_sem_dados(p, QPointF(tamanho.width() / 2, tamanho.height() / 2),
                         QStringLiteral("Sem limite cadastrado nas contas visíveis."));
        return;
    }
    const QFont f_nome = fonte(9, true);
    const QFont f_valor = fonte(8);
    for (const BarraLimite& b : g.barras) {
        texto_ancorado(p, b.pos_nome, b.nome, f_nome, cor_de(COR_TEXTO), Qt::AlignLeft | Qt::AlignVCenter,
                       g.comprimento + 20);
        // The track shows the full length the bars grow into.
        p.setPen(Qt::NoPen);
        // Painted before the two bars so that they cover it; it starts where the used bar starts
        // and spans the full length whatever the fraction.
        p.setBrush(cor_de(COR_CARD_2));
        p.drawRoundedRect(QRectF(b.usado.x(), b.usado.y(), g.comprimento, b.usado.height()), 4, 4);
        p.setBrush(cor_de(COR_VERMELHO));
        if (b.usado.width() > 0) p.drawRect(b.usado);
        p.setBrush(cor_de(COR_VERDE));
        if (b.livre.width() > 0) p.drawRect(b.livre);
        texto_ancorado(p, b.pos_usado, b.texto_usado, f_valor, cor_de(COR_VERMELHO), Qt::AlignLeft | Qt::AlignVCenter,
                       g.comprimento + 20);
        // A negative available amount reads in red: the account is over its limit.
        texto_ancorado(p, b.pos_livre, b.texto_livre, f_valor, cor_de(b.livre_negativo ? COR_VERMELHO : COR_VERDE),
                       Qt::AlignLeft | Qt::AlignVCenter, g.comprimento + 20);
    }
}

}  // namespace ourivel
