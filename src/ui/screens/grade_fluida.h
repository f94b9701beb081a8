#pragma once

#include <QLayout>
#include <QList>

class QLayoutItem;

namespace ourivel {

// A grid whose number of columns follows the width: as many as fit with the
// widest items side by side at their minimum widths, at most `colunas_max`,
// the items in reading order and a full row sharing out the width left over. So a wide window shows the
// rows as they were drawn (five action buttons, four charts side by side) and
// a narrow one wraps them instead of cutting them or scrolling sideways. With
// `ultimo_inteiro` the last item takes a row of its own, across the width.
// The layout reports its height for a width, so what lies below moves down.
// Interface thread only.
class GradeFluida : public QLayout {
public:
    GradeFluida(QWidget* pai, int colunas_max, bool ultimo_inteiro = false, int espaco_h = 8, int espaco_v = 8);
    ~GradeFluida() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int indice) const override;
    QLayoutItem* takeAt(int indice) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int largura) const override;
    void setGeometry(const QRect& area) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

    // The columns a width gives.
    int colunas_para(int largura) const;

private:
    int largura_celula_minima() const;
    // The items the columns hold (all but a last one on its own row).
    int itens_em_grade() const;
    // Places the items in `area` (only measures when `so_medir`); returns the height used.
    int dispor(const QRect& area, bool so_medir) const;

    QList<QLayoutItem*> m_itens;
    int m_colunas_max;
    bool m_ultimo_inteiro;
    int m_espaco_h;
    int m_espaco_v;
};

}  // namespace ourivel
