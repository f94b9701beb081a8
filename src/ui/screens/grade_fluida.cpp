/*
 * Arranges items in rows of up to a maximum number of columns, dropping columns as the width
 * shrinks. colunas_para picks the column count from the items' minimum widths, and dispor uses it
 * both to measure for heightForWidth and to place for setGeometry, so the two agree for the same
 * width. When asked, the last item is kept out of the column count and gets a full-width row. The
 * layout owns its items and deletes those left at destruction.
 */
#include "ui/screens/grade_fluida.h"

#include <QWidget>

#include <algorithm>
#include <functional>
#include <vector>

namespace ourivel {

GradeFluida::GradeFluida(QWidget* pai, int colunas_max, bool ultimo_inteiro, int espaco_h, int espaco_v)
    : QLayout(pai),
      m_colunas_max(std::max(1, colunas_max)),
      m_ultimo_inteiro(ultimo_inteiro),
      m_espaco_h(espaco_h),
      m_espaco_v(espaco_v) {
    setContentsMargins(0, 0, 0, 0);
}

GradeFluida::~GradeFluida() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void GradeFluida::addItem(QLayoutItem* item) {
    m_itens.append(item);
}

int GradeFluida::count() const {
    return static_cast<int>(m_itens.size());
}

QLayoutItem* GradeFluida::itemAt(int indice) const {
    return m_itens.value(indice);
}

QLayoutItem* GradeFluida::takeAt(int indice) {
    return indice >= 0 && indice < m_itens.size() ? m_itens.takeAt(indice) : nullptr;
}

Qt::Orientations GradeFluida::expandingDirections() const {
    return Qt::Horizontal;
}

bool GradeFluida::hasHeightForWidth() const {
    return true;
}

int GradeFluida::heightForWidth(int largura) const {
    return dispor(QRect(0, 0, largura, 0), true);
}

void GradeFluida::setGeometry(const QRect& area) {
    QLayout::setGeometry(area);
    dispor(area, false);
}

int GradeFluida::largura_celula_minima() const {
    // Starts at 1 so that a grid with no items, or with zero minimum widths, still yields a
    // positive width.
    int largura = 1;
    for (int i = 0; i < itens_em_grade(); ++i) largura = std::max(largura, m_itens[i]->minimumSize().width());
    return largura;
}

int GradeFluida::itens_em_grade() const {
    // Can be 0 while the layout holds one item, when that item is the full-width last one; callers
    // must not divide by it unchecked.
    return static_cast<int>(m_itens.size()) - (m_ultimo_inteiro && !m_itens.isEmpty() ? 1 : 0);
}

int GradeFluida::colunas_para(int largura) const {
    const QMargins m = contentsMargins();
    const int util = largura - m.left() - m.right();
    // The widest items side by side must fit: then every row does.
    std::vector<int> minimos;
    for (int i = 0; i < itens_em_grade(); ++i) minimos.push_back(m_itens[i]->minimumSize().width());
    // Widest first, so the running sum is the worst case for each column count, whatever order the
    // items sit in. With minimums 60, 100 and 80 and gap 8, two columns need 188 and three need
    // 256, so a width of 200 gives two.
    std::sort(minimos.begin(), minimos.end(), std::greater<>());
    // One column is the floor, even when the widest item alone does not fit.
    int colunas = 1;
    int soma = minimos.empty() ? 0 : minimos.front();
    while (colunas < m_colunas_max && colunas < static_cast<int>(minimos.size())) {
        soma += m_espaco_h + minimos[static_cast<std::size_t>(colunas)];
        if (soma > util) break;
        ++colunas;
    }
    return colunas;
}

QSize GradeFluida::sizeHint() const {
    int largura = 0;
    // Adds up the minimum widths of the first row at the full column count; the height is then
    // measured for that width, where colunas_para may still choose fewer columns if wider items
    // come later.
    for (int i = 0; i < std::min(m_colunas_max, itens_em_grade()); ++i)
        largura += m_itens[i]->minimumSize().width() + (i > 0 ? m_espaco_h : 0);
    const QMargins m = contentsMargins();
    largura += m.left() + m.right();
    return {largura, heightForWidth(largura)};
}

QSize GradeFluida::minimumSize() const {
    // One column: narrower than the widest item, something would be cut.
    int largura = largura_celula_minima();
    // The full-width item is outside largura_celula_minima, so its own minimum has to be taken
    // into account here.
    if (m_ultimo_inteiro && !m_itens.isEmpty()) largura = std::max(largura, m_itens.back()->minimumSize().width());
    const QMargins m = contentsMargins();
    largura += m.left() + m.right();
    return {largura, heightForWidth(largura)};
}

int GradeFluida::dispor(const QRect& area, bool so_medir) const {
    const QRect util = area.marginsRemoved(contentsMargins());
    const int colunas = colunas_para(area.width());
    const int n = static_cast<int>(m_itens.size());
    const int em_grade = itens_em_grade();
    // What the first row leaves over is shared out equally, the same share
    // to every item of the grid, so a full row fills the width and the rows
    // below keep its columns.
    int extra = 0;
    // Guards the division below, as primeira is 0 when no item belongs to the grid.
    if (em_grade > 0) {
        const int primeira = std::min(colunas, em_grade);
        int minimos = (primeira - 1) * m_espaco_h;
        for (int k = 0; k < primeira; ++k) minimos += m_itens[k]->minimumSize().width();
        // Never negative, so items keep their minimum width when space is short. Integer division
        // can leave a few pixels unused at the right.
        extra = std::max(0, util.width() - minimos) / primeira;
    }
    int y = util.y();
    int i = 0;
    while (i < n) {
        const bool sozinho = i >= em_grade;
        const int na_linha = sozinho ? 1 : std::min(colunas, em_grade - i);
        int altura = 0;
        // The tallest size hint sets the height of the whole row, and each item in the row is
        // given that height.
        for (int k = 0; k < na_linha; ++k) altura = std::max(altura, m_itens[i + k]->sizeHint().height());
        if (!so_medir) {
            int x = util.x();
            for (int k = 0; k < na_linha; ++k) {
                QLayoutItem* item = m_itens[i + k];
                const int largura = sozinho ? util.width() : item->minimumSize().width() + extra;
                item->setGeometry(QRect(x, y, largura, altura));
                x += largura + m_espaco_h;
            }
        }
        y += altura + m_espaco_v;
        i += na_linha;
    }
    const QMargins m = contentsMargins();
    // Each row added a gap after itself, so the last one is taken back; with no items that would
    // go negative, hence the floor of 0 before the margins.
    return std::max(0, y - m_espaco_v - util.y()) + m.top() + m.bottom();
}

}  // namespace ourivel
