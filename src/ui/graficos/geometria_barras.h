#pragma once

#include "ui/graficos/geometria_pizza.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

// The bar chart's layout as plain numbers.
namespace ourivel {

// A horizontal grid line with its value label at the left.
struct LinhaGrade {
    double y = 0;
    QString texto;
};

struct BarraGrafico {
    QRectF barra;
    QRectF sombra;       // offset by (2, 2)
    QRectF brilho;       // the stippled shine over the top 10 pixels
    QPointF pos_valor;   // centre of the value text, 12 pixels above the bar
    QPointF pos_rotulo;  // centre of the label, 18 pixels under the axis
    QString texto_valor;
    QString texto_rotulo;
    QString cor;
};

struct GeometriaBarras {
    QSizeF tamanho;
    bool vazio = true;  // no items, or every value 0: "Sem dados"
    QRectF area;        // the plot area
    double x_rotulo_grade = 8;
    std::vector<LinhaGrade> grade;
    std::vector<BarraGrafico> barras;
};

inline constexpr double BARRAS_LARGURA_MINIMA = 420;
inline constexpr double BARRAS_ALTURA_MINIMA = 220;
// Two neighbouring bars never come closer than this.
inline constexpr double BARRAS_FOLGA_MINIMA = 6;

// Bar width in a slot: 48 % of it, kept between 34 and 82 pixels, but never
// wider than the slot less the gap, so narrow slots still show separate bars.
double largura_barra(double largura_slot);

GeometriaBarras calcular_barras(const std::vector<ItemSerie>& itens, QSizeF tamanho);

}  // namespace ourivel
