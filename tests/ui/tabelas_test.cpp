// Tables of store rows: the model over plain structs, the chosen rows through
// the selection model (and a filter between), the view's set-up and the
// dates as a person reads them.
#include "ui/tabelas.h"

#include "ui/apoio_ui.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QTableView>

using namespace ourivel;

namespace {

// A plain struct with no Qt base or registration: the model reaches its fields only through the
// functions that modelo_de_contas hands over.
struct Conta {
    qint64 id;
    QString nome;
    double saldo;
};

// Each column gives a title, a width and a function for the text; the balance column adds a
// function for the text colour, leaves the next place empty and asks for right alignment. An
// invalid QColor means no colour of its own, which the first test below expects to come out as an
// invalid ForegroundRole value. The last function gives the row's id.
ModeloTabela<Conta>* modelo_de_contas(QObject* pai) {
    return new ModeloTabela<Conta>(
        {
            {QStringLiteral("Conta"), 180, [](const Conta& c) { return c.nome; }},
            {QStringLiteral("Saldo"),
             120,
             [](const Conta& c) { return QString::number(c.saldo, 'f', 2); },
             [](const Conta& c) { return c.saldo < 0 ? QColor(Qt::red) : QColor(); },
             {},
             Qt::AlignRight},
        },
        [](const Conta& c) { return QVariant(c.id); }, pai);
}

// Two accounts of the same name and balance: only the id tells them apart.
const std::vector<Conta> CONTAS = {
    {7, QStringLiteral("Nubank"), 10.0}, {9, QStringLiteral("Inter"), -2.5}, {12, QStringLiteral("Inter"), -2.5}};

class TabelaDeContas : public ::testing::Test {
protected:
    // The clipboard starts with a known text, so that a later check can tell a copy that did
    // nothing from one that wrote an empty text.
    void SetUp() override {
        modelo = modelo_de_contas(&janela);
        modelo->carregar(CONTAS);
        vista = nova_tabela(&janela, QStringLiteral("tabela"), modelo);
        janela.resize(500, 300);
        QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
    }

    QWidget janela;
    ModeloTabela<Conta>* modelo = nullptr;
    QTableView* vista = nullptr;
};

}  // namespace

TEST_F(TabelaDeContas, TextosCoresEIdsCalculadosAoCarregar) {
    ASSERT_EQ(modelo->rowCount(), 3);
    EXPECT_EQ(modelo->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Saldo"));
    // Row 1 holds -2.5, which the column's function writes with two decimals as "-2.50" and
    // colours red because it is below zero.
    EXPECT_EQ(modelo->index(1, 1).data().toString(), QStringLiteral("-2.50"));
    EXPECT_EQ(modelo->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(modelo->index(0, 1).data(Qt::ForegroundRole).isValid());  // the table's own colour
    EXPECT_FALSE(modelo->index(0, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_TRUE(modelo->index(1, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    // The id is found under UserRole in both columns, so a row can be identified from either of
    // its cells.
    for (int c = 0; c < 2; ++c) EXPECT_EQ(modelo->index(2, c).data(Qt::UserRole).toLongLong(), 12);
    // Id 9 sits in row 1. An id that no row has must give a result that tests false, not a row
    // number.
    EXPECT_EQ(modelo->linha_do_id(QVariant(qint64(9))), 1);
    EXPECT_FALSE(modelo->linha_do_id(QVariant(qint64(99))));

    // A reload replaces everything, cells and ids alike.
    modelo->carregar({{3, QStringLiteral("Caixa"), 0.0}});
    ASSERT_EQ(modelo->rowCount(), 1);
    EXPECT_EQ(modelo->index(0, 0).data().toString(), QStringLiteral("Caixa"));
    EXPECT_EQ(modelo->id_da_linha(0).toLongLong(), 3);
    // Three rows became one, so row 1 is now past the end and must give an invalid id instead of
    // the old 9.
    EXPECT_FALSE(modelo->id_da_linha(1).isValid());
}

TEST_F(TabelaDeContas, LinhasEscolhidasVemDaSelecaoAtravesDeUmFiltro) {
    // A filter between the view and the model, as the column filters of the
    // screens are: the view's row 0 is the model's row 1.
    QSortFilterProxyModel filtro;
    filtro.setSourceModel(modelo);
    filtro.setFilterKeyColumn(0);
    filtro.setFilterFixedString(QStringLiteral("Inter"));
    // Setting another model gives a Qt view a new selection model, so the checks below start with
    // nothing selected.
    vista->setModel(&filtro);
    ASSERT_EQ(filtro.rowCount(), 2);

    EXPECT_TRUE(linhas_escolhidas(vista).empty());
    // The test services stand in place before escolhida is called, because the message it shows
    // for an empty selection is read back from them.
    teste::ServicosDeTeste servicos;
    EXPECT_FALSE(escolhida(&janela, vista, *modelo, QStringLiteral("Selecione uma conta.")));
    ASSERT_NE(servicos.dialogos->ultima(), nullptr);
    EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Atenção"));
    EXPECT_EQ(servicos.dialogos->ultima()->texto, QStringLiteral("Selecione uma conta."));

    // View row 1 is the filter's second row and the model's row 2, id 12. Without mapping through
    // the filter the answer would be model row 1, id 9, whose name and balance look the same.
    vista->selectRow(1);
    EXPECT_EQ(linhas_escolhidas(vista), std::vector<int>{2});
    const std::optional<Conta> c = escolhida(&janela, vista, *modelo, QStringLiteral("Selecione uma conta."));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->id, 12);  // the twin of row 1, told apart by its id

    // Both filtered rows come back in table order: view rows 0 and 1 are model rows 1 and 2, hence
    // ids 9 and 12.
    vista->selectAll();
    const std::vector<Conta> todas = escolhidas(vista, *modelo);
    ASSERT_EQ(todas.size(), 2u);
    EXPECT_EQ(todas[0].id, 9);
    EXPECT_EQ(todas[1].id, 12);
}

TEST_F(TabelaDeContas, VistaComLinhasFixasLargurasDadasECopiaDasLinhasEscolhidas) {
    EXPECT_EQ(vista->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(vista->verticalHeader()->defaultSectionSize(), 31);
    EXPECT_EQ(vista->rowHeight(0), 31);
    // The width comes from the first column's definition in modelo_de_contas.
    EXPECT_EQ(vista->columnWidth(0), 180);
    EXPECT_EQ(vista->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(vista->editTriggers(), QAbstractItemView::NoEditTriggers);

    // No window keyboard is installed here: the view's own Ctrl+C is replaced.
    janela.show();
    vista->setFocus();
    // A current cell without a selected row is the telling case: Qt's own copy takes the current
    // cell, so it would put "Inter" on the clipboard, while the view must leave "antes" there.
    vista->setCurrentIndex(modelo->index(1, 0));
    vista->clearSelection();
    QTest::keyClick(vista, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("antes"));

    vista->selectRow(0);
    // Select without Clear keeps row 0 chosen, and Rows widens the single cell to its whole row.
    // Row 1 stays out, so the copy must skip it and hold the titles and two rows, with tabs
    // between cells.
    vista->selectionModel()->select(modelo->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(vista, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Conta\tSaldo\nNubank\t10.00\nInter\t-2.50"));
}

TEST(TextosDeData, DatasEMomentosComoSeLeNoBrasil) {
    // Each case holds the stored text, then what texto_data and texto_momento must make of it.
    // Seconds are cut and not rounded: 14:07:59 reads 14:07. A text without a time gives the same
    // result from both functions.
    const struct {
        const char* nome;
        const char* guardado;
        const char* data;
        const char* momento;
    } casos[] = {
        {"data", "2026-03-05", "05/03/2026", "05/03/2026"},
        {"momento com T", "2026-03-05T14:07:59", "05/03/2026", "05/03/2026 14:07"},
        {"momento com espaço", "2025-12-31 23:59:00", "31/12/2025", "31/12/2025 23:59"},
        {"momento sem segundos", "2025-01-01T00:00", "01/01/2025", "01/01/2025 00:00"},
        {"vazio", "", "", ""},
        {"texto que não é data fica como está", "ontem", "ontem", "ontem"},
        {"data impossível fica como está", "2026-02-30", "2026-02-30", "2026-02-30"},
    };
    for (const auto& caso : casos) {
        const QString guardado = QString::fromUtf8(caso.guardado);
        // The case's name is added to the failure message, since the loop goes on to the remaining
        // cases after a failed EXPECT.
        EXPECT_EQ(texto_data(guardado), QString::fromUtf8(caso.data)) << caso.nome;
        EXPECT_EQ(texto_momento(guardado), QString::fromUtf8(caso.momento)) << caso.nome;
    }
}
