#pragma once

#include <QLayout>
#include <QList>

class QLayoutItem;

namespace ourivel {

// A row of widgets (a screen's action buttons) that wraps onto more rows when
// the width runs out, each widget at its own size, so a narrow window never
// cuts a button's text nor needs a sideways scroll for the bar. The layout
// reports its height for a width, so the rows below move down. Interface
// thread only.
class FluxoLayout : public QLayout {
public:
    explicit FluxoLayout(QWidget* pai = nullptr, int espaco_h = 8, int espaco_v = 8);
    ~FluxoLayout() override;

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

private:
    // Places the items in `area` (only measures when `so_medir`); returns the height used.
    int dispor(const QRect& area, bool so_medir) const;

    QList<QLayoutItem*> m_itens;
    int m_espaco_h;
    int m_espaco_v;
};

}  // namespace ourivel
