/*
 * Serves precomputed cells to Qt table views and turns a selection back into row numbers of the
 * source model. New content enters through substituir, and from then on data only looks values up
 * in flat arrays. A view gets its model first and its column widths and Ctrl+C filter afterwards;
 * the filter hands the copying to comando_copiar. Selections pass through na_fonte, so the numbers
 * fit the model's own rows even when a proxy sorts or filters the view. The date functions return
 * the stored text itself when it does not parse.
 */
#include "ui/tabelas.h"

#include "ui/servicos.h"
#include "ui/teclado.h"

#include <QAbstractProxyModel>
#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTableView>

#include <algorithm>
#include <set>

namespace ourivel {

ModeloTabelaBase::ModeloTabelaBase(std::vector<ColunaTabela> colunas, QObject* pai)
    : QAbstractTableModel(pai), m_colunas(std::move(colunas)) {}

int ModeloTabelaBase::rowCount(const QModelIndex& pai) const {
    // The ids set the number of rows, so Celulas needs one id per row, even an invalid one. A
    // valid parent gets 0 because the cells of a flat table have no children.
    return pai.isValid() ? 0 : static_cast<int>(m_celulas.ids.size());
}

int ModeloTabelaBase::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : static_cast<int>(m_colunas.size());
}

QVariant ModeloTabelaBase::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid() || indice.row() >= rowCount() || indice.column() >= columnCount()) return {};
    // Cells lie row after row: with 4 columns, row 2, column 1 is at 2 * 4 + 1 = 9. The texts and
    // any non-empty colour array must therefore hold rows x columns entries.
    const std::size_t i = static_cast<std::size_t>(indice.row()) * m_colunas.size() + indice.column();
    switch (papel) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return m_celulas.textos[i];
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(m_colunas[static_cast<std::size_t>(indice.column())].alinhamento |
                                       Qt::AlignVCenter);
        case Qt::ForegroundRole:
            // The emptiness test comes first because a table without coloured columns has no array
            // to index. Alpha 0 leaves the colour to the style.
            if (!m_celulas.cores.empty() && qAlpha(m_celulas.cores[i]) != 0)
                return QColor::fromRgba(m_celulas.cores[i]);
            return {};
        case Qt::BackgroundRole:
            if (!m_celulas.fundos.empty() && qAlpha(m_celulas.fundos[i]) != 0)
                return QColor::fromRgba(m_celulas.fundos[i]);
            return {};
        case Qt::UserRole:
            return m_celulas.ids[static_cast<std::size_t>(indice.row())];
        default:
            return {};
    }
}

QVariant ModeloTabelaBase::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao != Qt::Horizontal || secao < 0 || secao >= columnCount()) return {};
    if (papel == Qt::DisplayRole) return m_colunas[static_cast<std::size_t>(secao)].titulo;
    return {};
}

QVariant ModeloTabelaBase::id_da_linha(int linha) const {
    if (linha < 0 || linha >= rowCount()) return {};
    return m_celulas.ids[static_cast<std::size_t>(linha)];
}

std::optional<int> ModeloTabelaBase::linha_do_id(const QVariant& id) const {
    // A linear search by value; when several rows share an id, the first one is returned.
    for (std::size_t i = 0; i < m_celulas.ids.size(); ++i)
        if (m_celulas.ids[i] == id) return static_cast<int>(i);
    return std::nullopt;
}

void ModeloTabelaBase::substituir(Celulas celulas) {
    // The swap has to sit between the two reset calls: views drop their indexes and selection
    // here, and would otherwise keep positions that the new rows may not have.
    beginResetModel();
    m_celulas = std::move(celulas);
    endResetModel();
}

namespace {

// The view's own Ctrl+C copies the current cell even with no row selected;
// this copies the headings and the selected rows instead, or nothing.
class CopiaDeTabela final : public QObject {
public:
    static constexpr char NOME[] = "ourivel_copia_tabela";
    explicit CopiaDeTabela(QTableView* vista) : QObject(vista) {
        setObjectName(QLatin1String(NOME));
        vista->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress) return false;
        auto* tecla = static_cast<QKeyEvent*>(e);
        if (!tecla->matches(QKeySequence::Copy)) return false;
        if (e->type() == QEvent::ShortcutOverride) {
            // The key goes to the view, not to a shortcut of the window.
            e->accept();
            return true;
        }
        // Consumed even when no row is selected, since passing the key on would let the view copy
        // its current cell.
        comando_copiar(static_cast<QWidget*>(obj));
        return true;
    }
};

// Unwinds any number of stacked proxies. An index that becomes invalid on the way has no model,
// which ends the loop, so callers must check isValid on the result.
QModelIndex na_fonte(QModelIndex indice) {
    while (auto* proxy = qobject_cast<const QAbstractProxyModel*>(indice.model())) indice = proxy->mapToSource(indice);
    return indice;
}

}  // namespace

// Widths can only be given to sections that exist, so the model has to be set before this call.
// Calling it again on the same view is fine: the settings are reapplied and the copy filter is not
// added twice.
void configurar_tabela(QTableView* vista, const std::vector<ColunaTabela>& colunas) {
    if (!vista) return;
    QHeaderView* linhas = vista->verticalHeader();
    linhas->setVisible(false);
    linhas->setSectionResizeMode(QHeaderView::Fixed);
    linhas->setMinimumSectionSize(31);
    linhas->setDefaultSectionSize(31);
    QHeaderView* cabecalho = vista->horizontalHeader();
    cabecalho->setDefaultAlignment(Qt::AlignCenter);
    cabecalho->setHighlightSections(false);
    cabecalho->setSectionResizeMode(QHeaderView::Interactive);
    for (int i = 0; i < static_cast<int>(colunas.size()); ++i)
        cabecalho->resizeSection(i, colunas[static_cast<std::size_t>(i)].largura);
    cabecalho->setStretchLastSection(true);
    vista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    vista->setSelectionMode(QAbstractItemView::ExtendedSelection);
    vista->setWordWrap(false);
    vista->setAlternatingRowColors(false);
    vista->setSortingEnabled(false);
    // By name: the class has no meta-object of its own for findChild to tell it by.
    if (!vista->findChild<QObject*>(QLatin1String(CopiaDeTabela::NOME), Qt::FindDirectChildrenOnly))
        new CopiaDeTabela(vista);
}

QTableView* nova_tabela(QWidget* pai, const QString& nome_objeto, ModeloTabelaBase* modelo) {
    auto* vista = new QTableView(pai);
    vista->setObjectName(nome_objeto);
    if (modelo) {
        // setModel does not take ownership, so a model without a parent is given to the view and
        // goes with it. A model that already has a parent stays with that owner.
        if (!modelo->parent()) modelo->setParent(vista);
        vista->setModel(modelo);
        configurar_tabela(vista, modelo->colunas());
    } else {
        // Without a model there are no sections to size; a caller that sets a proxy later can call
        // configurar_tabela again with the columns.
        configurar_tabela(vista, {});
    }
    return vista;
}

std::vector<int> linhas_escolhidas(const QAbstractItemView* vista) {
    if (!vista || !vista->selectionModel()) return {};
    // The set orders by source row and drops repeats: if the selected view rows map to source rows
    // 7 and 2, the result is 2, 7, whatever order the view shows.
    std::set<int> linhas;
    for (const QModelIndex& i : vista->selectionModel()->selectedRows()) {
        const QModelIndex fonte = na_fonte(i);
        if (fonte.isValid()) linhas.insert(fonte.row());
    }
    return {linhas.begin(), linhas.end()};
}

std::optional<int> primeira_escolhida(QWidget* janela, const QAbstractItemView* vista, const QString& aviso) {
    const std::vector<int> linhas = linhas_escolhidas(vista);
    if (linhas.empty()) {
        dialogos().avisar(janela, QStringLiteral("Atenção"), aviso);
        return std::nullopt;
    }
    // The list is ascending, so this is the lowest source row number.
    return linhas.front();
}

// Only the first ten characters are parsed, so "2024-03-05T14:30" gives "05/03/2024". An
// impossible date such as "2024-02-30" comes back exactly as received, outer blanks included.
QString texto_data(const QString& iso) {
    const QString t = iso.trimmed();
    if (t.size() < 10) return iso;
    const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : iso;
}

QString texto_momento(const QString& iso) {
    const QString t = iso.trimmed();
    if (t.size() == 10) return texto_data(iso);
    // Sixteen characters are the least that hold date, separator and HH:mm; the length test also
    // keeps at(10) within the text.
    if (t.size() < 16 || (t.at(10) != QLatin1Char('T') && t.at(10) != QLatin1Char(' '))) return iso;
    const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    // Takes characters 11 to 15, so "2024-03-05T14:30:59" becomes "05/03/2024 14:30". Seconds and
    // whatever follows them are not shown, and no time zone conversion is made.
    const QTime h = QTime::fromString(t.mid(11, 5), QStringLiteral("HH:mm"));
    if (!d.isValid() || !h.isValid()) return iso;
    return d.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') + h.toString(QStringLiteral("HH:mm"));
}

}  // namespace ourivel
