/*
 * Holds the painting helpers that charts share, working on a painter the caller has already
 * opened. The title, the empty message and the grid labels go through one anchored-text routine,
 * so they are placed by the same rules. The helpers change the painter's font and pen without
 * restoring them, so a caller sets its own before drawing on.
 */
#include "ui/graficos/pintura.h"

#include "ui/estilo.h"
#include "ui/graficos/cores_grafico.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace ourivel {

QColor cor_de(const QString& cor) {
    // A text QColor cannot parse gives an invalid colour, which is replaced by the default one.
    QColor c(cor);
    return c.isValid() ? c : QColor(QLatin1String(COR_ESMAECIDA_PADRAO));
}

QColor cor_de(const char* cor) {
    return cor_de(QString::fromLatin1(cor));
}

void texto_ancorado(QPainter& p, QPointF ancora, const QString& texto, const QFont& f, const QColor& cor,
                    Qt::Alignment alinhamento, double largura_maxima) {
    const QFontMetricsF m(f);
    const QString t = largura_maxima > 0 ? m.elidedText(texto, Qt::ElideRight, largura_maxima) : texto;
    // The width is measured after eliding, so a shortened text still ends at its anchor: one 40
    // wide, right-aligned at x 100, starts at 60.
    const double largura = m.horizontalAdvance(t);
    const double altura = m.height();
    double x = ancora.x();
    if (alinhamento & Qt::AlignRight)
        x -= largura;
    else if (alinhamento & Qt::AlignHCenter)
        x -= largura / 2;
    double y = ancora.y();
    if (alinhamento & Qt::AlignBottom)
        y -= altura;
    else if (alinhamento & Qt::AlignVCenter)
        y -= altura / 2;
    p.setFont(f);
    p.setPen(cor);
    // drawText expects the baseline, while y is the top of the box; the ascent bridges the two.
    p.drawText(QPointF(x, y + m.ascent()), t);
}

void pintar_titulo(QPainter& p, const QString& titulo, double largura_maxima) {
    texto_ancorado(p, QPointF(18, 18), titulo, fonte(12, true), cor_de(COR_TEXTO), Qt::AlignLeft | Qt::AlignVCenter,
                   largura_maxima);
}

void pintar_sem_dados(QPainter& p, QPointF centro, const QString& texto) {
    texto_ancorado(p, centro, texto, fonte(12, true), cor_de(COR_TEXTO_FRACO), Qt::AlignCenter);
}

void pintar_grade_e_eixos(QPainter& p, const std::vector<LinhaGrade>& grade, const QRectF& area, double x_rotulo) {
    const QFont f = fonte(8);
    const QColor cor_rotulo = cor_de(COR_TEXTO_FRACO);
    p.setPen(QPen(cor_de(COR_GRADE), 1));
    for (const LinhaGrade& l : grade) p.drawLine(QPointF(area.left(), l.y), QPointF(area.right(), l.y));
    p.setPen(QPen(cor_de(COR_EIXO), 2));
    p.drawLine(area.topLeft(), area.bottomLeft());
    p.drawLine(area.bottomLeft(), area.bottomRight());
    // Large amounts are wider than the margin left of the plot: their labels
    // are cut out of the axis instead of being crossed by it.
    const QFontMetricsF m(f);
    // This loop runs after the axes are drawn because its patches must cover them. With labels at
    // 10, the area starting at 50 and a text 45 wide, the patch spans 8 to 57 and interrupts the
    // axis at 50.
    for (const LinhaGrade& l : grade) {
        const double largura = m.horizontalAdvance(l.texto);
        if (x_rotulo + largura + 2 > area.left())
            p.fillRect(QRectF(x_rotulo - 2, l.y - m.height() / 2, largura + 4, m.height()), cor_de(COR_CARD));
        texto_ancorado(p, QPointF(x_rotulo, l.y), l.texto, f, cor_rotulo, Qt::AlignLeft | Qt::AlignVCenter);
    }
}

QPainterPath caminho_suave(const std::vector<QPointF>& pontos) {
    QPainterPath caminho;
    const std::vector<SegmentoCubico> curva = curva_suave(pontos);
    if (curva.empty()) return caminho;
    // cubicTo continues from the current position, so the path must first move to the curve's
    // start or it would begin at the origin.
    caminho.moveTo(curva.front().inicio);
    for (const SegmentoCubico& s : curva) caminho.cubicTo(s.controle1, s.controle2, s.fim);
    return caminho;
}

int tamanho_que_cabe(const QString& texto, int pontos, bool negrito, double largura) {
    int t = pontos;
    while (t > 6 && QFontMetricsF(fonte(t, negrito)).horizontalAdvance(texto) > largura) --t;
    return t;
}

}  // namespace ourivel
