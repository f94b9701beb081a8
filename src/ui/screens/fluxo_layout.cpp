/*
 * Lays items left to right at their size hints and starts a new row when the next one would pass
 * the right edge. Measuring and placing share one walk, dispor, so the height promised by
 * heightForWidth matches what setGeometry then does for the same width. The layout owns the items
 * it is given and deletes those still held when it is destroyed.
 */
#include "ui/screens/fluxo_layout.h"

#include <QWidget>

#include <algorithm>

namespace ourivel {

FluxoLayout::FluxoLayout(QWidget* pai, int espaco_h, int espaco_v)
    : QLayout(pai), m_espaco_h(espaco_h), m_espaco_v(espaco_v) {
    setContentsMargins(0, 0, 0, 0);
}

FluxoLayout::~FluxoLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FluxoLayout::addItem(QLayoutItem* item) {
    m_itens.append(item);
}

int FluxoLayout::count() const {
    return static_cast<int>(m_itens.size());
}

QLayoutItem* FluxoLayout::itemAt(int indice) const {
    // Out of range gives null rather than an assertion, since callers walk a layout by index until
    // they get null.
    return m_itens.value(indice);
}

QLayoutItem* FluxoLayout::takeAt(int indice) {
    return indice >= 0 && indice < m_itens.size() ? m_itens.takeAt(indice) : nullptr;
}

Qt::Orientations FluxoLayout::expandingDirections() const {
    return {};
}

bool FluxoLayout::hasHeightForWidth() const {
    return true;
}

int FluxoLayout::heightForWidth(int largura) const {
    return dispor(QRect(0, 0, largura, 0), true);
}

void FluxoLayout::setGeometry(const QRect& area) {
    QLayout::setGeometry(area);
    dispor(area, false);
}

QSize FluxoLayout::sizeHint() const {
    // All in one row, as a wide window shows it.
    int largura = 0;
    int altura = 0;
    for (const QLayoutItem* item : m_itens) {
        const QSize s = item->sizeHint();
        largura += s.width() + (largura > 0 ? m_espaco_h : 0);
        altura = std::max(altura, s.height());
    }
    const QMargins m = contentsMargins();
    return {largura + m.left() + m.right(), altura + m.top() + m.bottom()};
}

QSize FluxoLayout::minimumSize() const {
    // The widest item alone: narrower than that, a button would be cut.
    QSize s;
    for (const QLayoutItem* item : m_itens) s = s.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int FluxoLayout::dispor(const QRect& area, bool so_medir) const {
    const QRect util = area.marginsRemoved(contentsMargins());
    int x = util.x();
    int y = util.y();
    int altura_linha = 0;
    for (QLayoutItem* item : m_itens) {
        const QSize s = item->sizeHint();
        // The first item of a row is never wrapped, so one wider than the area leaves no empty row
        // above it. The + 1 is there because QRect::right() is x + width - 1. With width 200, gap
        // 8 and items of 90, 90 and 60, the second ends at 188 and stays; the third would end at
        // 256 and wraps.
        if (x > util.x() && x + s.width() > util.right() + 1) {
            x = util.x();
            y += altura_linha + m_espaco_v;
            altura_linha = 0;
        }
        if (!so_medir) item->setGeometry(QRect(QPoint(x, y), s));
        x += s.width() + m_espaco_h;
        altura_linha = std::max(altura_linha, s.height());
    }
    // y started below the top margin, so subtracting area.y() already counts that margin and just
    // the bottom one is added.
    return y + altura_linha - area.y() + contentsMargins().bottom();
}

}  // namespace ourivel
