#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QAbstractItemView;
class QTableView;
class QWidget;

// Tables of store rows: a model over a vector of plain structs and the
// program's table view. Interface thread only.
//
// A screen keeps its rows as plain structs (an account row, a sheet row),
// hands them to a ModeloTabela<Linha> that computes every cell's text and
// colour once, when the rows are loaded, and shows it in a view made by
// nova_tabela. What the person chose comes back as the structs themselves
// (escolhidas / escolhida), through the selection model and any proxy in
// between, never parsed back from the texts of the cells.
namespace ourivel {

// A column as the view needs it: heading, width in pixels, alignment.
struct ColunaTabela {
    QString titulo;
    int largura = 100;
    Qt::Alignment alinhamento = Qt::AlignCenter;
};

// A column of a table of `Linha`: its heading and width, the text of a row's
// cell and, optionally, its text and background colours (an invalid QColor
// leaves the table style's).
template <typename Linha>
struct Coluna {
    QString titulo;
    int largura = 100;
    std::function<QString(const Linha&)> texto;
    std::function<QColor(const Linha&)> cor = {};
    std::function<QColor(const Linha&)> fundo = {};
    Qt::Alignment alinhamento = Qt::AlignCenter;
};

// What every table model shares whatever its row type: the
// computed cells, the headings and the ids. Roles: DisplayRole the text,
// ForegroundRole / BackgroundRole the colours, TextAlignmentRole the
// column's, and Qt::UserRole the row's id (the same for every column).
class ModeloTabelaBase : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloTabelaBase(std::vector<ColunaTabela> colunas, QObject* pai = nullptr);

    int rowCount(const QModelIndex& pai = QModelIndex()) const override;
    int columnCount(const QModelIndex& pai = QModelIndex()) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;

    const std::vector<ColunaTabela>& colunas() const { return m_colunas; }
    // The id of a row (Qt::UserRole); invalid outside the table.
    QVariant id_da_linha(int linha) const;
    // The row whose id is `id`; nullopt when none is.
    std::optional<int> linha_do_id(const QVariant& id) const;

protected:
    // The cells of every row and column, computed by the subclass. Colours
    // are kept only for the columns that have them (a 0 alpha means none).
    struct Celulas {
        std::vector<QString> textos;  // linhas x colunas, row after row
        std::vector<QRgb> cores;      // empty, or as textos
        std::vector<QRgb> fundos;     // empty, or as textos
        std::vector<QVariant> ids;    // one per row
    };
    // Replaces the whole content (beginResetModel / endResetModel).
    void substituir(Celulas celulas);

private:
    std::vector<ColunaTabela> m_colunas;
    Celulas m_celulas;
};

template <typename Linha>
class ModeloTabela : public ModeloTabelaBase {
public:
    ModeloTabela(std::vector<Coluna<Linha>> colunas, std::function<QVariant(const Linha&)> id, QObject* pai = nullptr)
        : ModeloTabelaBase(so_vista(colunas), pai), m_colunas(std::move(colunas)), m_id(std::move(id)) {}

    // Replaces the rows (a reload): every text and colour is computed here, once.
    void carregar(std::vector<Linha> linhas) {
        Celulas c;
        const std::size_t n = m_colunas.size();
        c.textos.reserve(linhas.size() * n);
        c.ids.reserve(linhas.size());
        bool tem_cor = false;
        bool tem_fundo = false;
        for (const Coluna<Linha>& col : m_colunas) {
            tem_cor = tem_cor || static_cast<bool>(col.cor);
            tem_fundo = tem_fundo || static_cast<bool>(col.fundo);
        }
        if (tem_cor) c.cores.reserve(linhas.size() * n);
        if (tem_fundo) c.fundos.reserve(linhas.size() * n);
        for (const Linha& l : linhas) {
            for (const Coluna<Linha>& col : m_colunas) {
                c.textos.push_back(col.texto ? col.texto(l) : QString());
                if (tem_cor) c.cores.push_back(rgb(col.cor, l));
                if (tem_fundo) c.fundos.push_back(rgb(col.fundo, l));
            }
            c.ids.push_back(m_id ? m_id(l) : QVariant());
        }
        m_linhas = std::move(linhas);
        substituir(std::move(c));
    }

    const std::vector<Linha>& linhas() const { return m_linhas; }
    const Linha& linha(int r) const { return m_linhas.at(static_cast<std::size_t>(r)); }

private:
    static std::vector<ColunaTabela> so_vista(const std::vector<Coluna<Linha>>& colunas) {
        std::vector<ColunaTabela> r;
        r.reserve(colunas.size());
        for (const Coluna<Linha>& c : colunas) r.push_back({c.titulo, c.largura, c.alinhamento});
        return r;
    }
    static QRgb rgb(const std::function<QColor(const Linha&)>& f, const Linha& l) {
        if (!f) return 0;
        const QColor cor = f(l);
        return cor.isValid() ? cor.rgba() : 0;
    }

    std::vector<Coluna<Linha>> m_colunas;
    std::function<QVariant(const Linha&)> m_id;
    std::vector<Linha> m_linhas;
};

// The program's table view over `modelo` (or over a proxy of it, set later
// with setModel): rows of a fixed 31 pixels (never measured, so 50,000 rows
// cost nothing to lay out), the columns' fixed widths (never sized to their
// contents; the person may still drag them), the last column stretching,
// whole rows selected, several at once, nothing edited in place, and Ctrl+C
// copying the headings and the selected rows (comando_copiar), never the
// current cell alone. Colours and fonts come from the application style
// sheet (QTableView). Owned by `pai`.
QTableView* nova_tabela(QWidget* pai, const QString& nome_objeto, ModeloTabelaBase* modelo);
// The same set-up on an existing view whose model is already set.
void configurar_tabela(QTableView* vista, const std::vector<ColunaTabela>& colunas);

// The rows of the source model (through any proxy models) whose rows are
// selected in `vista`, in ascending order.
std::vector<int> linhas_escolhidas(const QAbstractItemView* vista);

// The structs of the selected rows of `vista`, whose source model is `modelo`.
template <typename Linha>
std::vector<Linha> escolhidas(const QAbstractItemView* vista, const ModeloTabela<Linha>& modelo) {
    std::vector<Linha> r;
    for (int linha : linhas_escolhidas(vista))
        if (linha >= 0 && linha < modelo.rowCount()) r.push_back(modelo.linha(linha));
    return r;
}

// The first selected row of `vista` (top to bottom); without one, the
// warning "Atenção" / `aviso` over `janela` and nullopt.
std::optional<int> primeira_escolhida(QWidget* janela, const QAbstractItemView* vista, const QString& aviso);
template <typename Linha>
std::optional<Linha> escolhida(QWidget* janela, const QAbstractItemView* vista, const ModeloTabela<Linha>& modelo,
                               const QString& aviso) {
    const std::optional<int> r = primeira_escolhida(janela, vista, aviso);
    if (!r || *r >= modelo.rowCount()) return std::nullopt;
    return modelo.linha(*r);
}

// How tables show stored dates and moments: an ISO date (YYYY-MM-DD, or the
// first ten characters of a moment) as DD/MM/YYYY, and a moment
// (YYYY-MM-DDTHH:MM[:SS], T or a blank between) as DD/MM/YYYY HH:MM. A date
// alone in a moment column shows as a date; empty stays empty; a text that is
// neither is shown as it is, so nothing stored is ever hidden.
QString texto_data(const QString& iso);
QString texto_momento(const QString& iso);

}  // namespace ourivel
