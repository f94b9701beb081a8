// The boleto line of the expense dialog: what a line that reads fills in,
// what the line under the field says while the person types, and the refusal
// of a line that does not read, on leaving the field and on saving. Lines
// from tests/common/gerar_linhas_boleto.py.
#include "common/boleto.h"
#include "store/colunas_banco.h"
#include "ui/screens/despesa_logica.h"
#include "ui/screens/dialogo_despesa.h"

#include "telas/despesa_cartao_apoio.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollArea>
#include <QScrollBar>

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// 47 digits once the dots and spaces are dropped. The last ten, 0000123456, are the amount in
// cents (1.234,56), and the 1600 before them gives the due date, 15/10/2026.
const QString ITAU = QStringLiteral("34191.79001 10435.100473 91020.150008 2 16000000123456");
// A bill line has 48 digits in four blocks, each closed by its own check digit. The amount runs
// across the first two blocks: ...0000001 and 8745 join, without the check digit between them,
// into 187,45.
const QString LUZ = QStringLiteral("83640000001-1 87450048000-7 00002026090-7 00123456789-7");
// The Itaú line with the check digit of its second field changed.
const QString ITAU_ERRADA = QStringLiteral("34191.79001 10435.100474 91020.150008 2 16000000123456");
// The same sentence is expected under the field and in the error message on saving. It holds
// accents, so turning it into a QString needs fromUtf8.
const char* INVALIDA = "Linha digitável inválida: confira os números.";

// Gives a value left alone a visible text of its own, so a failed comparison tells "not touched"
// apart from "filled with an empty text".
std::string s(const std::optional<QString>& t) {
    return t ? t->toStdString() : std::string("<nada>");
}

// Opens the expense dialog on the window and temporary finance file of JanelaDeDialogos, and reads
// its labels and fields back by object name. The line is checked as the person meets it, with a
// real paste, key presses and focus changes, and then through what reaches the despesas table.
class LinhaDigitavelNoDialogo : public JanelaDeDialogos {
protected:
    // Without an id the dialog adds an expense; with one it edits that expense. It returns only
    // after the wait for the dialog to show, because focus and key presses need a visible window.
    // The callback after saving does nothing here.
    DialogoDespesa* abrir(std::optional<qint64> did = std::nullopt) {
        return aberto(popup_despesa(*app, did, [] {}));
    }
    // Counts straight from the table, so a refused save is checked against what was written and
    // not against what the dialog says.
    qint64 quantas() { return ler(QStringLiteral("SELECT count(*) FROM despesas")).toLongLong(); }
    static QString texto(QWidget* d, const char* nome) { return campo<QLabel>(d, nome)->text(); }
    // Reads the colour name kept in the widget's property, such as "verde", so the check does not
    // depend on the palette or on rendered pixels.
    static QString cor(QWidget* d, const char* nome) { return campo<QLabel>(d, nome)->property(PROP_COR).toString(); }
    static QString valor(QWidget* d, const char* nome) { return campo<QLineEdit>(d, nome)->text(); }
    // Pastes as a person does: the text on the clipboard, then Ctrl+V in the field.
    static void colar(QLineEdit* linha, const QString& texto) {
        // The paste goes through the field's own key handling. Calling setText instead would not
        // emit textEdited, which Qt sends only for edits made by the user.
        QGuiApplication::clipboard()->setText(texto);
        linha->setFocus();
        QTest::keyClick(linha, Qt::Key_V, Qt::ControlModifier);
    }
};

}  // namespace

// Checks the rule without a window: efeito_linha_digitavel takes the line, whether the person has
// finished with it, the current name and today's date, and returns the message with its colour and
// the values to fill in.
TEST(EfeitoDaLinhaDigitavel, PreencheOQueALinhaTrazEDizOQueFalta) {
    // A fixed day is handed in, so the expected due dates do not depend on when the test runs.
    const QDate hoje(2026, 9, 10);
    const struct {
        const char* nome;
        QString linha;
        // False while the person is still typing, true once the field is left. The same 13 digits
        // give "13 de 47 números." with false and the refusal with true. A letter or a wrong check
        // digit in a complete line is refused even with false.
        bool terminou;
        // A name made only of spaces counts as empty, so " " is replaced by "Itaú", while
        // "Aluguel" is left alone.
        const char* nome_atual;
        const char* texto;
        const char* cor;
        const char* total;  // nullptr: left alone, as the date and the name
        const char* data;
        // Stays nullptr when the name must not change: a name is already there, the bank number
        // has no known name (999), or the line is a bill and carries no bank.
        const char* nome_banco;
    } casos[] = {
        {"vazia", QString(), true, "", "", "", nullptr, nullptr, nullptr},
        {"digitando", QStringLiteral("34191.79001 104"), false, "", "13 de 47 números.", "texto_fraco", nullptr,
         nullptr, nullptr},
        {"conta digitando", QStringLiteral("8364000000"), false, "", "10 de 48 números.", "texto_fraco", nullptr,
         nullptr, nullptr},
        {"curta ao sair do campo", QStringLiteral("34191.79001 104"), true, "", INVALIDA, "vermelho", nullptr, nullptr,
         nullptr},
        {"completa com digito errado", ITAU_ERRADA, false, "", INVALIDA, "vermelho", nullptr, nullptr, nullptr},
        {"letra", QStringLiteral("3419l"), false, "", INVALIDA, "vermelho", nullptr, nullptr, nullptr},
        {"boleto com nome vazio", ITAU, false, " ", "Boleto Itaú: R$ 1.234,56, vence em 15/10/2026.", "verde",
         "1234,56", "15/10/2026", "Itaú"},
        {"boleto com nome digitado", ITAU, false, "Aluguel", "Boleto Itaú: R$ 1.234,56, vence em 15/10/2026.", "verde",
         "1234,56", "15/10/2026", nullptr},
        {"sem vencimento", QStringLiteral("10491.23456 67890.123457 67890.123457 4 00000000025000"), false, "",
         "Boleto Caixa Econômica Federal: R$ 250,00, sem vencimento na linha.", "verde", "250,00", nullptr,
         "Caixa Econômica Federal"},
        {"banco fora da tabela", QStringLiteral("99995.55551 44444.333338 22222.111118 4 15850000004599"), false, "",
         "Boleto do banco 999: R$ 45,99, vence em 30/09/2026.", "verde", "45,99", "30/09/2026", nullptr},
        {"valor em aberto", QStringLiteral("23793.38128 60000.000004 00123.456709 8 16210000000000"), false, "",
         "Boleto Bradesco: valor em aberto, vence em 05/11/2026.", "verde", nullptr, "05/11/2026", "Bradesco"},
        {"conta de luz", LUZ, false, "", "Conta ou tributo: R$ 187,45. Confira o vencimento na conta.", "verde",
         "187,45", nullptr, nullptr},
        {"conta em indice", QStringLiteral("85700000012-8 00000001000-9 00000000000-0 00000000042-2"), false, "",
         "Conta ou tributo: confira o valor e o vencimento na conta.", "verde", nullptr, nullptr, nullptr},
    };
    for (const auto& caso : casos) {
        // For example, the line ending in 16210000000000 has ten zeros for the amount, so it fills
        // the date 05/11/2026 and the bank but leaves the total alone and says "valor em aberto".
        const EfeitoLinhaDigitavel e =
            efeito_linha_digitavel(caso.linha, caso.terminou, QString::fromUtf8(caso.nome_atual), hoje);
        EXPECT_EQ(e.linha.texto.toStdString(), caso.texto) << caso.nome;
        EXPECT_EQ(e.linha.cor.toStdString(), caso.cor) << caso.nome;
        // A nullptr in the table is compared as "<nada>", so a case also fails when the function
        // fills something it should have left alone.
        EXPECT_EQ(s(e.total), caso.total ? caso.total : "<nada>") << caso.nome;
        EXPECT_EQ(s(e.data), caso.data ? caso.data : "<nada>") << caso.nome;
        EXPECT_EQ(s(e.nome), caso.nome_banco ? caso.nome_banco : "<nada>") << caso.nome;
    }
}

TEST_F(LinhaDigitavelNoDialogo, BoletoColadoPreencheValorVencimentoEBanco) {
    DialogoDespesa* d = abrir();
    ASSERT_TRUE(d);
    auto* linha = campo<QLineEdit>(d, "campo_linha_digitavel");
    ASSERT_TRUE(linha);
    // The caption is found through the field's parent, the box that holds both of them.
    EXPECT_EQ(linha->parentWidget()->findChild<QLabel*>()->text(), QStringLiteral("Linha digitável (opcional)"));
    EXPECT_TRUE(texto(d, "linha_boleto").isEmpty());

    colar(linha, ITAU);
    // The dots and spaces of the pasted text stay in the field; only the reading of the line
    // ignores them.
    EXPECT_EQ(linha->text(), ITAU);
    EXPECT_EQ(texto(d, "linha_boleto"), QStringLiteral("Boleto Itaú: R$ 1.234,56, vence em 15/10/2026."));
    EXPECT_EQ(cor(d, "linha_boleto"), QStringLiteral("verde"));
    // The total field receives 1234,56 without the thousands point, while the message above shows
    // the same amount as R$ 1.234,56.
    EXPECT_EQ(valor(d, "campo_valor_total"), QStringLiteral("1234,56"));
    EXPECT_EQ(valor(d, "campo_data_despesa"), QStringLiteral("15/10/2026"));
    // The name was still empty, so the bank's name takes its place.
    EXPECT_EQ(valor(d, "campo_nome_despesa"), QStringLiteral("Itaú"));

    // Leaving a line that reads keeps its verdict and what it filled.
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    // Focus moves on Tab only in an active window, hence the wait just before. Leaving the field
    // has the line judged as finished.
    linha->setFocus();
    QTest::keyClick(linha, Qt::Key_Tab);
    EXPECT_FALSE(linha->hasFocus());
    EXPECT_EQ(cor(d, "linha_boleto"), QStringLiteral("verde"));
    EXPECT_EQ(valor(d, "campo_valor_total"), QStringLiteral("1234,56"));

    clicar(d, "botao_salvar_despesa");
    ASSERT_EQ(quantas(), 1);
    // The finance file is new for each test, so the first expense saved has id 1.
    const db::Linha salva = db().obter_despesa(1).value();
    EXPECT_EQ(salva.texto(col_despesas::NOME), QStringLiteral("Itaú"));
    // Nothing in the line sets the category; this is the one a new expense starts with.
    EXPECT_EQ(salva.texto(col_despesas::CATEGORIA), QStringLiteral("Boleto"));
    EXPECT_DOUBLE_EQ(salva.real(col_despesas::VALOR_TOTAL), 1234.56);
    // The field shows DD/MM/AAAA, but the store keeps the date as year-month-day.
    EXPECT_EQ(salva.texto(col_despesas::VENCIMENTO), QStringLiteral("2026-10-15"));
    EXPECT_EQ(servicos.sons->vezes(Som::sucesso), 1);
}

// A bill line gives only an amount, so the date and the name already in the dialog must come
// through the typing and the save unchanged.
TEST_F(LinhaDigitavelNoDialogo, ContaDigitadaNumeroANumeroNaoMexeNoVencimentoNemNoNome) {
    DialogoDespesa* d = abrir();
    ASSERT_TRUE(d);
    digitar(campo<QLineEdit>(d, "campo_nome_despesa"), QStringLiteral("Conta de luz"));
    auto* linha = campo<QLineEdit>(d, "campo_linha_digitavel");
    linha->setFocus();
    // The first 27 characters are two whole blocks, "83640000001-1 87450048000-7". Without the
    // hyphens and the space they are 24 digits, hence "24 de 48". The leading 8 already makes the
    // count run to 48 instead of 47.
    QTest::keyClicks(linha, LUZ.left(27));
    EXPECT_EQ(texto(d, "linha_boleto"), QStringLiteral("24 de 48 números."));
    // The digits of the amount are all typed by now, yet the total waits until the line is
    // complete and its check digits hold.
    EXPECT_TRUE(valor(d, "campo_valor_total").isEmpty());
    QTest::keyClicks(linha, LUZ.mid(27));
    EXPECT_EQ(texto(d, "linha_boleto"), QStringLiteral("Conta ou tributo: R$ 187,45. Confira o vencimento na conta."));
    EXPECT_EQ(valor(d, "campo_valor_total"), QStringLiteral("187,45"));
    EXPECT_EQ(valor(d, "campo_data_despesa"), QStringLiteral("10/09/2026")) << "the line carries no due date";
    EXPECT_EQ(valor(d, "campo_nome_despesa"), QStringLiteral("Conta de luz"));

    // The category is picked by hand, since the line does not choose one.
    escolher(campo<QComboBox>(d, "campo_categoria"), QStringLiteral("Luz"));
    clicar(d, "botao_salvar_despesa");
    ASSERT_EQ(quantas(), 1);
    const db::Linha salva = db().obter_despesa(1).value();
    EXPECT_DOUBLE_EQ(salva.real(col_despesas::VALOR_TOTAL), 187.45);
    // This is the day the clock is fixed on, which the dialog offered when it opened.
    EXPECT_EQ(salva.texto(col_despesas::VENCIMENTO), QStringLiteral("2026-09-10"));
    EXPECT_EQ(salva.texto(col_despesas::CATEGORIA), QStringLiteral("Luz"));
}

TEST_F(LinhaDigitavelNoDialogo, LinhaErradaAvisaERecusaAoSalvarSemPerderNada) {
    DialogoDespesa* d = abrir();
    ASSERT_TRUE(d);
    digitar(campo<QLineEdit>(d, "campo_nome_despesa"), QStringLiteral("Escola"));
    // A total typed beforehand shows later that a refused line neither replaces nor clears it.
    digitar(campo<QLineEdit>(d, "campo_valor_total"), QStringLiteral("900"));
    auto* linha = campo<QLineEdit>(d, "campo_linha_digitavel");

    // A short line is only counted while typed, and judged once the person leaves it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    // Ten digits in the first group and five in the second make the 15 of the message.
    redigitar(linha, QStringLiteral("34191.79001 10435"));
    EXPECT_EQ(texto(d, "linha_boleto"), QStringLiteral("15 de 47 números."));
    QTest::keyClick(linha, Qt::Key_Tab);
    EXPECT_FALSE(linha->hasFocus());
    EXPECT_EQ(texto(d, "linha_boleto"), QString::fromUtf8(INVALIDA));
    EXPECT_EQ(cor(d, "linha_boleto"), QStringLiteral("vermelho"));

    // A complete one with a wrong check digit is refused as its last digit arrives.
    redigitar(linha, ITAU_ERRADA);
    EXPECT_EQ(texto(d, "linha_boleto"), QString::fromUtf8(INVALIDA));
    EXPECT_EQ(valor(d, "campo_valor_total"), QStringLiteral("900")) << "nothing is filled from it";
    EXPECT_EQ(valor(d, "campo_data_despesa"), QStringLiteral("10/09/2026"));

    // Saving judges the line again and stops with the sentence already shown under the field,
    // before anything is written.
    clicar(d, "botao_salvar_despesa");
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->tipo, QStringLiteral("erro"));
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Erro"));
    EXPECT_EQ(ultima()->texto, QString::fromUtf8(INVALIDA));
    EXPECT_EQ(erros(), 1);
    EXPECT_EQ(quantas(), 0);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(linha->text(), ITAU_ERRADA);
    EXPECT_EQ(valor(d, "campo_nome_despesa"), QStringLiteral("Escola"));

    // Emptying the line saves the expense as typed.
    redigitar(linha, QString());
    EXPECT_TRUE(texto(d, "linha_boleto").isEmpty());
    clicar(d, "botao_salvar_despesa");
    ASSERT_EQ(quantas(), 1);
    EXPECT_DOUBLE_EQ(db().obter_despesa(1)->real(col_despesas::VALOR_TOTAL), 900);
}

TEST_F(LinhaDigitavelNoDialogo, EdicaoGuardaONomeETrocaValorEVencimento) {
    // Written straight to the store, so the dialog opens on an existing expense with a name, a
    // total and a due date for the line to meet.
    db().adicionar_despesa(QStringLiteral("Aluguel"), QStringLiteral("Boleto"), 1100, 0, QStringLiteral("2026-09-05"));
    DialogoDespesa* d = abrir(1);
    ASSERT_TRUE(d);
    EXPECT_TRUE(valor(d, "campo_linha_digitavel").isEmpty()) << "the line is not stored";
    colar(campo<QLineEdit>(d, "campo_linha_digitavel"), ITAU);
    // The name is not empty, so the bank's name does not replace it; the total and the due date
    // are replaced even though they had values.
    EXPECT_EQ(valor(d, "campo_nome_despesa"), QStringLiteral("Aluguel"));
    clicar(d, "botao_salvar_despesa");
    const db::Linha salva = db().obter_despesa(1).value();
    EXPECT_EQ(salva.texto(col_despesas::NOME), QStringLiteral("Aluguel"));
    EXPECT_DOUBLE_EQ(salva.real(col_despesas::VALOR_TOTAL), 1234.56);
    EXPECT_EQ(salva.texto(col_despesas::VENCIMENTO), QStringLiteral("2026-10-15"));
}

// Checks the layout at two sizes: at the first one all must fit without a vertical scroll bar, and
// at the minimum size the field and its message must keep enough room.
TEST_F(LinhaDigitavelNoDialogo, TudoCabeNoTamanhoInicialENaMenorJanelaALinhaInteiraAparece) {
    DialogoDespesa* d = abrir();
    ASSERT_TRUE(d);
    auto* rolagem = d->findChild<QScrollArea*>();
    ASSERT_TRUE(rolagem);
    // The line is pasted before measuring, so the message under the field takes up its space too.
    colar(campo<QLineEdit>(d, "campo_linha_digitavel"), ITAU);
    processar(20);
    EXPECT_FALSE(rolagem->verticalScrollBar()->isVisible()) << "every field shows without scrolling at first";

    // The minimum size is the tightest case the person can reach by dragging the window.
    d->resize(d->minimumSize());
    processar(20);
    auto* linha = campo<QLineEdit>(d, "campo_linha_digitavel");
    auto* info = campo<QLabel>(d, "linha_boleto");
    colar(linha, QStringLiteral("10491.23456 67890.123457 67890.123457 4 00000000025000"));
    processar(20);
    EXPECT_FALSE(rolagem->horizontalScrollBar()->isVisible()) << "no sideways scrolling";
    for (const QString& l : {ITAU, LUZ}) {
        // Measured with the field's own font, so both kinds of line are checked without pasting
        // them. 16 pixels, 8 for each side, are taken off the field's width before comparing.
        const int largura_texto = linha->fontMetrics().horizontalAdvance(l);
        EXPECT_GE(linha->width() - 2 * 8, largura_texto) << "the pasted line shows whole: " << l.toStdString();
    }
    // The longest message, the longest bank name's, wraps inside its room.
    EXPECT_TRUE(info->isVisible());
    EXPECT_GE(info->width(), 200);
    // heightForWidth gives the height the wrapped text needs at the label's present width; a
    // smaller label would cut off its last lines.
    EXPECT_GE(info->height(), info->heightForWidth(info->width()));
    const QRect dentro = rolagem->viewport()->rect();
    // Both rectangles are brought into the viewport's coordinates, as positions relative to
    // different parents cannot be compared.
    const QRect r(info->mapTo(rolagem->viewport(), QPoint(0, 0)), info->size());
    EXPECT_GE(dentro.right(), r.right());
    const QRect c(linha->mapTo(rolagem->viewport(), QPoint(0, 0)), linha->size());
    EXPECT_GE(c.left(), dentro.left());
}
