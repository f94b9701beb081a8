#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class QStandardItemModel;
class QTableView;

// Spreadsheet-like column filters for the tables of the work screens (the
// balances screen, the expenses sheet, the limits screen). Interface thread only.
//
// How a screen uses it:
//
//     m_modelo = new ModeloTabela<Linha>(colunas, id, this);
//     m_tabela = nova_tabela(this, "tabela_x", m_modelo);
//     m_filtro = instalar_filtro_colunas(m_tabela, {{1, "Conta"}, {3, "Status"}});
//     connect(m_filtro, &FiltroColunas::filtro_alterado, this, [this] { redesenhar_totais(); });
//
// - The view then shows the proxy (FiltroColunas); the table model stays the
//   source, and linhas_escolhidas / escolhidas (ui/tabelas.h) keep answering
//   in source rows through mapToSource.
// - The filterable columns' headings read their title + " ▾" while unfiltered
//   and + " ▼" while filtered (Qt::UserRole of headerData gives the bare title).
// - A click on such a heading opens the drop-down (DropdownFiltroColuna) at the
//   pointer with the column's distinct texts over all rows, in plain text
//   order; what it confirms is applied at once and filtro_alterado is emitted.
// - A row is visible when, in every filtered column, its text is among the
//   accepted texts. The text compared is the cell's text unless the screen
//   gives its own (definir_valor_coluna: the sheet compares "(sem data)" where
//   the cell shows "-").
// - Visible rows: linhas_visiveis() (source rows in order) or rowCount();
//   totals are summed over those. Clear all: limpar_filtros(). A reload of the
//   source model keeps the filters; reduzir_aos_presentes() then drops the
//   accepted texts no row has any more (and a column left with none loses its
//   filter), as the sheet's "Filtrar" wants; limpar_filtros() forgets them all.
// - The proxy never sorts: the store's order is the table's order.
namespace ourivel {

// ---- Plain logic, tested without a window ----

// A heading: the bare title for a column that cannot be filtered, else the
// title followed by " ▾" (unfiltered) or " ▼" (filtered).
QString titulo_coluna_filtro(const QString& titulo, bool filtravel, bool filtrada);

// The distinct texts, sorted by plain text order (code points, as a
// spreadsheet's "A to Z" of these short labels reads).
QStringList valores_distintos(const std::vector<QString>& textos);

// How a value reads in the drop-down: a blank text as "(vazio)".
QString texto_valor_filtro(const QString& valor);

// Whether a value stays listed while `busca` is typed in the drop-down's search
// box: its shown text contains the search text, both normalised
// (normalizar_texto_busca). An empty search keeps everything.
bool valor_casa_busca(const QString& valor, const QString& busca);

// Where the drop-down opens for a pointer at `ponteiro` (global): its left
// edge 40 px left of the pointer and its top 12 px below it, kept 8 px inside
// the screen's available area `tela` on every side (the top wins when the
// panel is taller than the screen).
QPoint posicao_dropdown_filtro(QPoint ponteiro, QSize tamanho, const QRect& tela);

// What confirming the drop-down means for a column.
struct EscolhaFiltro {
    enum class Tipo {
        nada_marcado,  // refused: "Marque pelo menos um valor."
        sem_filtro,    // every value marked: the column's filter goes
        conjunto,      // `aceitos` becomes the column's filter
    };
    Tipo tipo = Tipo::sem_filtro;
    QSet<QString> aceitos;
};
EscolhaFiltro escolha_do_filtro(const QStringList& valores, const QSet<QString>& marcados);

// The filters of one table: for each filtered column, the set of accepted texts.
class EstadoFiltroColunas {
public:
    using Aceitos = QSet<QString>;

    bool filtrada(int coluna) const { return m_filtros.count(coluna) != 0; }
    // The accepted texts of a filtered column; null when it is not filtered.
    const Aceitos* aceitos(int coluna) const;
    // Sets a column's filter, or removes it with nullopt.
    void definir(int coluna, std::optional<Aceitos> aceitos);
    void limpar() { m_filtros.clear(); }
    bool vazio() const { return m_filtros.empty(); }
    std::vector<int> colunas_filtradas() const;
    // Keeps, in the column's filter, only the texts in `presentes`; when none
    // is left the column loses its filter.
    void reduzir(int coluna, const QSet<QString>& presentes);
    // Whether a text passes the column's filter (always, when unfiltered).
    bool aceita(int coluna, const QString& texto) const;

private:
    std::map<int, Aceitos> m_filtros;
};

// ---- The filtering proxy ----

class FiltroColunas : public QSortFilterProxyModel {
    Q_OBJECT
public:
    // The text of a source row in a column, as the filter compares it.
    using ValorColuna = std::function<QString(int linha_fonte, int coluna)>;

    // `filtraveis` maps each filterable column (a source column) to the title
    // of its drop-down.
    explicit FiltroColunas(std::map<int, QString> filtraveis, QObject* pai = nullptr);

    // Replaces the texts compared; empty: the cells' display texts. Re-filters.
    void definir_valor_coluna(ValorColuna valor_coluna);

    const std::map<int, QString>& filtraveis() const { return m_filtraveis; }
    bool filtravel(int coluna) const { return m_filtraveis.count(coluna) != 0; }
    const EstadoFiltroColunas& estado() const { return m_estado; }

    // A column's filter: nullopt removes it. Ignored for a column that is not
    // filterable. Re-filters, refreshes the heading, emits filtro_alterado.
    void aplicar(int coluna, std::optional<QSet<QString>> aceitos);
    // Removes every filter (re-filters, headings, filtro_alterado).
    void limpar_filtros();
    // After a reload that keeps the filters: each accepted set shrinks to the
    // texts still present; an emptied one goes. Emits filtro_alterado when
    // anything changed.
    void reduzir_aos_presentes();

    // The text of a source row in a column, as compared.
    QString valor(int linha_fonte, int coluna) const;
    // The distinct texts of a column over all source rows, in plain text order.
    QStringList valores_da_coluna(int coluna) const;
    // The visible rows, as source rows in order.
    std::vector<int> linhas_visiveis() const;

    void setSourceModel(QAbstractItemModel* fonte) override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;

signals:
    // After every change of the filters (not after a reload of the source).
    void filtro_alterado();

protected:
    bool filterAcceptsRow(int linha_fonte, const QModelIndex& pai) const override;

private:
    // The compared texts of a filterable column, read once per load of the
    // source: each distinct text once, and each row as the number of its text.
    struct TextosDaColuna {
        std::vector<QString> valores;
        std::vector<int> codigos;
    };
    // A filtered column as the rows are checked: whether each text number is
    // accepted. Checking a row then costs two vector reads per filtered column.
    struct FiltroAtivo {
        const std::vector<int>* codigos = nullptr;
        std::vector<char> aceito;
    };
    const TextosDaColuna& textos_da_coluna(int coluna) const;
    void esquecer_textos();
    void preparar_ativos() const;
    void depois_de_mudar(const std::vector<int>& colunas);

    std::map<int, QString> m_filtraveis;
    EstadoFiltroColunas m_estado;
    ValorColuna m_valor_coluna;
    mutable std::map<int, TextosDaColuna> m_textos;
    mutable std::vector<FiltroAtivo> m_ativos;
    mutable bool m_ativos_prontos = false;
};

// ---- The drop-down panel ----

// The panel of one column's filter: a borderless window that stays on top,
// with the title, a search box, the list of values to mark (11 lines high;
// a blank value reads "(vazio)") and the buttons "Tudo", "Nada" and "OK".
// Initially marked: `selecionados`, or every value when absent.
//
// Typing in the search box hides the values that do not contain it (their
// marks are kept). A click on a value, or Space on it, toggles its mark.
// "OK", Enter or a double click on a value (which marks it) confirms: nothing
// marked warns "Marque pelo menos um valor." ("Atenção") and stays open;
// otherwise `aplicado` is emitted (nullopt when every value is marked) and
// the panel closes. Escape or a click anywhere outside closes it without
// applying. Deleted when closed.
//
// objectNames: the panel "dropdown_filtro", "titulo_filtro", "busca_filtro",
// "lista_filtro", "botao_filtro_tudo", "botao_filtro_nada", "botao_filtro_ok".
class DropdownFiltroColuna : public QWidget {
    Q_OBJECT
public:
    DropdownFiltroColuna(QWidget* pai, const QString& titulo, const QStringList& valores,
                         const std::optional<QSet<QString>>& selecionados);
    ~DropdownFiltroColuna() override;

    // Places the panel for a pointer at `ponteiro` (global) and shows it with
    // the focus in the search box.
    void abrir_em(QPoint ponteiro);

    // The values marked now, in list order.
    QStringList marcados() const;
    // The values the search leaves listed, in list order.
    QStringList listados() const;

    void confirmar();

signals:
    void aplicado(const std::optional<QSet<QString>>& aceitos);

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void marcar_todos(bool marcado);
    void alternar(const QModelIndex& indice_listado);

    QStringList m_valores;
    QStandardItemModel* m_itens = nullptr;
    QSortFilterProxyModel* m_busca_proxy = nullptr;
    QLineEdit* m_busca = nullptr;
    QListView* m_lista = nullptr;
    // While the warning is up, clicks on its box are not clicks outside.
    bool m_avisando = false;
};

// Opens the drop-down panel of one column at `ponteiro` (global); `aplicar`
// receives what it confirms. Returns the panel (it deletes itself on close).
DropdownFiltroColuna* dropdown_filtro_coluna(QWidget* pai, const QString& titulo, const QStringList& valores,
                                             const std::optional<QSet<QString>>& selecionados,
                                             std::function<void(const std::optional<QSet<QString>>&)> aplicar,
                                             QPoint ponteiro);

// Attaches the column filter to a table made by nova_tabela (its model a
// ModeloTabelaBase): the view shows a new FiltroColunas over that model
// (column widths kept), the headings become clickable and a click on a
// filterable one opens its drop-down, one at a time. Columns with no value
// open nothing. The proxy is owned by the view. `valor_coluna` as in
// FiltroColunas::definir_valor_coluna.
FiltroColunas* instalar_filtro_colunas(QTableView* vista, std::map<int, QString> filtraveis,
                                       FiltroColunas::ValorColuna valor_coluna = {});

// The drop-down the table's filter has open now; null when none is.
DropdownFiltroColuna* dropdown_aberto(const QTableView* vista);

}  // namespace ourivel
