#pragma once

#include "ui/graficos/geometria_barras.h"
#include "ui/graficos/grafico_widget.h"

#include <QString>

#include <vector>

namespace ourivel {

// The simple bar chart, drawn at once: one bar per item with its shadow,
// shine, value above and label under the axis.
class DesenhoBarras final : public DesenhoGrafico {
public:
    DesenhoBarras(QString titulo, std::vector<ItemSerie> itens);

    const QString& titulo() const { return m_titulo; }
    const std::vector<ItemSerie>& itens() const { return m_itens; }
    GeometriaBarras geometria(QSizeF tamanho) const { return calcular_barras(m_itens, tamanho); }

    QSize tamanho_minimo() const override;
    void pintar(QPainter& p, QSizeF tamanho) const override;

private:
    QString m_titulo;
    std::vector<ItemSerie> m_itens;
};

}  // namespace ourivel
