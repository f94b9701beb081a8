#pragma once

#include "ui/graficos/geometria_barras.h"
#include "ui/graficos/suavizacao.h"

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

class QFont;
class QPainter;

// Painting pieces every chart shares: anchored texts, the title, the grid with
// its value labels, the axes and the smoothed line.
namespace ourivel {

QColor cor_de(const QString& cor);
QColor cor_de(const char* cor);

// Draws `texto` with the point `ancora` at the side of its box that
// `alinhamento` names (Qt::AlignLeft puts the text's left end there,
// Qt::AlignRight its right end, Qt::AlignHCenter its middle; likewise
// vertically). With `largura_maxima` > 0 the text is elided to it.
void texto_ancorado(QPainter& p, QPointF ancora, const QString& texto, const QFont& f, const QColor& cor,
                    Qt::Alignment alinhamento, double largura_maxima = 0);

// The chart's title at (18, 18), bold 12, COR_TEXTO.
void pintar_titulo(QPainter& p, const QString& titulo, double largura_maxima = 0);

// An empty chart's message (bold 12, COR_TEXTO_FRACO) centred on `centro`.
void pintar_sem_dados(QPainter& p, QPointF centro, const QString& texto = QStringLiteral("Sem dados"));

// Grid lines across `area` (COR_GRADE) with their labels at `x_rotulo` (size
// 8, COR_TEXTO_FRACO), then the left and bottom axes (COR_EIXO).
void pintar_grade_e_eixos(QPainter& p, const std::vector<LinhaGrade>& grade, const QRectF& area, double x_rotulo);

// The smoothed line through `pontos` (a lone point gives an empty path).
QPainterPath caminho_suave(const std::vector<QPointF>& pontos);

// A point size no larger than `pontos` at which `texto` fits in `largura`
// (never below 6), for texts that must stay whole, such as money.
int tamanho_que_cabe(const QString& texto, int pontos, bool negrito, double largura);

}  // namespace ourivel
