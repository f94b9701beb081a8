// Keyboard rules shared by every window, and the typing behaviour of date
// fields as a person types into them.
#include "ui/construtores.h"
#include "ui/teclado.h"

#include "ui/apoio_ui.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace ourivel;

namespace {

// A window with the shared keys: a field inside a panel, and one button next
// to the panel (a sibling of the field's container, as in every dialog).
struct JanelaComCampo {
    QWidget janela;
    QWidget* painel = nullptr;
    QLineEdit* campo = nullptr;
    QPushButton* botao = nullptr;
    int pressionado = 0;

    // The button's action captures `this`, so the object must stay where it was built while the
    // button can be pressed.
    explicit JanelaComCampo(const QString& texto_botao) {
        auto* v = new QVBoxLayout(&janela);
        painel = new QWidget(&janela);
        campo = new QLineEdit(painel);
        v->addWidget(painel);
        // The namespace is needed because the member `botao` hides the function of the same name
        // here.
        botao = ourivel::botao(&janela, texto_botao, [this] { ++pressionado; });
        v->addWidget(botao);
        instalar_teclado(&janela, {});
    }
};

}  // namespace

// The field's own parent holds no button, so the key handling has to look further up than the
// panel. Both Enter keys confirm, but only when the button's text is a confirming one: "Voltar"
// stays unpressed. Space must remain ordinary text in a field.
TEST(ConfirmarAcao, EnterNumCampoPressionaOBotaoDeSalvarMaisProximo) {
    struct {
        const char* nome;
        const char* botao;
        int tecla;
        int esperado;
    } casos[] = {
        {"Salvar com Enter", "Salvar", Qt::Key_Return, 1},
        {"Confirmar criação com Enter do teclado numérico", "Confirmar criação", Qt::Key_Enter, 1},
        {"Gerar código", "Gerar código", Qt::Key_Return, 1},
        {"sem botão de confirmar: nada", "Voltar", Qt::Key_Return, 0},
        {"Espaço num campo não confirma", "Salvar", Qt::Key_Space, 0},
    };
    for (const auto& caso : casos) {
        // Services and window are new for each row, so the press count starts at 0 every time.
        teste::ServicosDeTeste servicos;
        JanelaComCampo j(QString::fromUtf8(caso.botao));
        QTest::keyClick(j.campo, static_cast<Qt::Key>(caso.tecla));
        EXPECT_EQ(j.pressionado, caso.esperado) << caso.nome;
    }
}

TEST(ConfirmarAcao, BotaoFocadoEPressionadoUmaVezPorEnterOuEspaco) {
    // Space already clicks a focused button by itself: the shared keys must not
    // click it a second time.
    for (const Qt::Key tecla : {Qt::Key_Return, Qt::Key_Space}) {
        teste::ServicosDeTeste servicos;
        // Enter in a field does not press a button with this text, so the single press must come
        // from the button itself having received the key.
        JanelaComCampo j(QStringLiteral("Voltar"));
        QTest::keyClick(j.botao, tecla);
        EXPECT_EQ(j.pressionado, 1) << "tecla " << tecla;
    }
}

// The keys are not installed here, so the base dialog has to bring them itself. The field and the
// button are added after it is created, which means the confirm button must be looked up when the
// key arrives.
TEST(ConfirmarAcao, NoDialogoBaseEnterSalvaEEscapeFecha) {
    teste::ServicosDeTeste servicos;
    QWidget principal;
    QPointer<QDialog> d = popup_base(&principal, QStringLiteral("Nova conta"), 500, 400);
    int salvo = 0;
    QLineEdit* campo = entry(d, QStringLiteral("Nome"), 0, 0);
    auto* salvar = botao(d, QStringLiteral("Salvar"), [&] { ++salvo; });
    d->layout()->addWidget(salvar);
    QTest::keyClick(campo, Qt::Key_Return);
    EXPECT_EQ(salvo, 1);
    QTest::keyClick(campo, Qt::Key_Escape);
    // Escape only schedules the deletion; sending the deferred events carries it out and turns the
    // guarded pointer null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.isNull());
}

// Sets up a table of three rows with whole-row, multiple selection under the shared keys. The
// clipboard belongs to the whole application, so each test starts by filling it with a known text;
// finding that text afterwards proves that nothing was copied.
class CopiarTabela : public ::testing::Test {
protected:
    void SetUp() override {
        tabela = new QTableWidget(3, 2, &janela);
        tabela->setHorizontalHeaderLabels({QStringLiteral("Conta"), QStringLiteral("Saldo")});
        const char* valores[3][2] = {{"Nubank", "R$ 10,00"}, {"Inter", "R$ 2,50"}, {"Caixa", "R$ 0,00"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c) tabela->setItem(r, c, new QTableWidgetItem(QString::fromUtf8(valores[r][c])));
        tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
        tabela->setSelectionMode(QAbstractItemView::ExtendedSelection);
        instalar_teclado(&janela, {});
        QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
    }
    QWidget janela;
    QTableWidget* tabela = nullptr;
};

TEST_F(CopiarTabela, DuasLinhasSelecionadasDaoCabecalhoEAsDuasLinhas) {
    tabela->selectRow(0);
    // Adds row 2 to the selection without clearing row 0, as a second selectRow would. The Rows
    // flag widens the single index to the full row.
    tabela->selectionModel()->select(tabela->model()->index(2, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(tabela, Qt::Key_C, Qt::ControlModifier);
    // Columns are joined by tabs and rows by line breaks, with the header first and no break at
    // the end. "Inter", the unselected row between the two, is skipped.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Conta\tSaldo\nNubank\tR$ 10,00\nCaixa\tR$ 0,00"));
}

TEST_F(CopiarTabela, SemLinhaSelecionadaNadaECopiadoNemACelulaAtual) {
    // Makes "Inter" the current cell without selecting it. Qt's item views copy the current cell
    // on Ctrl+C by themselves, so the shared keys must keep the event from reaching the table even
    // when there is nothing to copy.
    tabela->setCurrentCell(1, 0, QItemSelectionModel::NoUpdate);
    tabela->clearSelection();
    QTest::keyClick(tabela, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("antes"));
}

TEST_F(CopiarTabela, CtrlAComShiftSelecionaTodasAsLinhas) {
    QTest::keyClick(tabela, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    // selectedRows lists only rows selected in every column, so 3 means the full table.
    EXPECT_EQ(tabela->selectionModel()->selectedRows().size(), 3);
}

TEST_F(CopiarTabela, DeleteRodaAAcaoDeApagarSoQuandoATabelaTemUma) {
    int apagadas = 0;
    QTest::keyClick(tabela, Qt::Key_Delete);
    EXPECT_EQ(apagadas, 0);
    definir_acao_apagar(tabela, [&] { ++apagadas; });
    QTest::keyClick(tabela, Qt::Key_Delete);
    EXPECT_EQ(apagadas, 1);
    // An empty function takes the action away again, so the next Delete leaves the count at 1.
    definir_acao_apagar(tabela, {});
    QTest::keyClick(tabela, Qt::Key_Delete);
    EXPECT_EQ(apagadas, 1);
}

TEST(ComandoCtrlA, CampoDeUmaLinhaSelecionaTudoComOCursorNoFim) {
    QWidget janela;
    auto* campo = new QLineEdit(QStringLiteral("Mercado"), &janela);
    instalar_teclado(&janela, {});
    // Starts mid-text, so the final position 7, the length of "Mercado", shows that the caret was
    // moved to the end.
    campo->setCursorPosition(2);
    QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(campo->selectedText(), QStringLiteral("Mercado"));
    EXPECT_EQ(campo->cursorPosition(), 7);
}

TEST(CampoData, DigitarMontaABarraEBackspaceDepoisDelaSoRecuaOCursor) {
    QWidget janela;
    // The last argument makes this a date field, which also brings the calendar button checked
    // below.
    QLineEdit* campo = entry(&janela, QStringLiteral("Vencimento"), 0, 0, 14, true);
    ASSERT_NE(janela.findChild<QWidget*>(QStringLiteral("botao_calendario")), nullptr);
    QTest::keyClicks(campo, QStringLiteral("15092026"));
    // Runs pending events before reading the field, so that formatting left for the event loop is
    // finished. Eight digits and two bars put the caret at 10.
    teste::processar();
    EXPECT_EQ(campo->text(), QStringLiteral("15/09/2026"));
    EXPECT_EQ(campo->cursorPosition(), 10);

    campo->setCursorPosition(3);  // just after the first "/"
    QTest::keyClick(campo, Qt::Key_Backspace);
    teste::processar();
    EXPECT_EQ(campo->text(), QStringLiteral("15/09/2026"));
    EXPECT_EQ(campo->cursorPosition(), 2);
    QTest::keyClick(campo, Qt::Key_Backspace);  // now deletes the 5; the caret is mid-text, so no re-mask
    EXPECT_EQ(campo->text(), QStringLiteral("1/09/2026"));
}

// From "1a23" the letter is dropped and the 3 is one digit too many, which leaves "12".
TEST(CampoDia, GuardaSoOsDoisPrimeirosDigitos) {
    QWidget janela;
    QLineEdit* campo = entry_dia(&janela, QStringLiteral("Dia de vencimento"), 0, 0);
    QTest::keyClicks(campo, QStringLiteral("1a23"));
    teste::processar();
    EXPECT_EQ(campo->text(), QStringLiteral("12"));
}
