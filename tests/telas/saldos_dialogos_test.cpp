// The balances screens' dialogs driven as a person drives them: the account
// dialog (creating, editing, the scheduled payment, suggestions and the live
// name), the transfer and withdrawal dialog with its preview and refusals,
// the account details and the summary by holder.
#include "common/valores.h"
#include "store/acesso_direto.h"
#include "store/colunas_banco.h"
#include "ui/estilo.h"
#include "ui/screens/dialogo_detalhes_conta.h"
#include "ui/screens/dialogo_resumo_pessoas.h"
#include "ui/screens/dialogo_saldo.h"
#include "ui/screens/dialogo_transferencia.h"
#include "ui/screens/tela_saldos.h"

#include "telas/saldos_apoio.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ourivel;

namespace {

// Drives the account, transfer, details and holder summary dialogs with real key and mouse events
// on a temporary finance file, then compares widget texts, recorded messages and sounds, and
// stored balances with expected values. Fields are found by object name through em(), filled by
// digitar_em() and submitted by clicar() or Enter. Deletion of a closed dialog is deferred, so
// tests call descartar_antigos() before asking a QPointer whether it is gone. Transferencias adds
// two seeded accounts on top of the same fixture. Dates meaning "today" rest on the base fixture's
// clock, fixed at 20/06/2026.
class DialogosDeSaldos : public teste::JanelaDeSaldos {
protected:
    // The lookup depends on the object names the dialogs give their widgets, so renaming one there
    // means renaming it here. T must also match: asking for a QLineEdit under a combo box's name
    // finds nothing.
    template <typename T = QWidget>
    static T* em(QWidget* d, const char* nome) {
        T* w = d->findChild<T*>(QLatin1String(nome));
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions only compile in
        // functions returning void. The name is printed since the failing line is the same for all
        // callers.
        EXPECT_TRUE(w) << nome;
        return w;
    }
    // Replaces a field's text by typing, as a person does: into the field
    // (leaving the previous one first, which may fill this one) after
    // selecting what it holds.
    static void digitar_em(QWidget* campo, const QString& texto) {
        // Taken from the field as passed in, before campo may be swapped for a combo box's inner
        // editor.
        QWidget* janela = campo->window();
        // Qt hands real keyboard focus only to a widget of the active window. Without this step
        // setFocus() would wait for activation, and the previous field would not get the focus-out
        // that some of these tests count on.
        if (!janela->isActiveWindow()) {
            janela->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(janela));
        }
        // Text of an editable combo box is typed into its inner line edit. After the swap the
        // QLineEdit cast below succeeds, so combo boxes are emptied like plain fields.
        if (auto* c = qobject_cast<QComboBox*>(campo)) campo = c->lineEdit();
        campo->setFocus();
        // Emptied only after the focus has moved, so that text put here by the previous field's
        // leaving goes too. An empty texto therefore leaves the field blank, which the cases
        // without a date or payment amount use.
        if (auto* l = qobject_cast<QLineEdit*>(campo)) l->clear();
        teste::digitar(campo, texto);
    }
    // The click is handled before this returns, so a refusal or save done directly by the button
    // can be checked at once. A dialog pending deletion still exists until descartar_antigos().
    static void clicar(QWidget* d, const char* botao) { QTest::mouseClick(em<QPushButton>(d, botao), Qt::LeftButton); }

    // Without sid the dialog creates an account, with one it edits that account. The raw pointer
    // dangles once the dialog is deleted, so callers keep it in a QPointer.
    DialogoSaldo* abrir_saldo(std::optional<qint64> sid = std::nullopt,
                              std::function<void(const QString&)> ao_salvar = {}) {
        DialogoSaldo* d = popup_saldo(*app, std::move(ao_salvar), sid);
        esperar_dialogo();
        return d;
    }
    // Accounts are looked up by the composed name "holder - bank". Gives 0 when there is no such
    // account.
    qint64 id_de(const char* nome) {
        const auto c = db().obter_saldo_por_nome(QString::fromUtf8(nome));
        return c ? c->inteiro(col_saldos::ID) : 0;
    }
};

}  // namespace

TEST_F(DialogosDeSaldos, CriarContaDigitandoESalvando) {
    QString salvo;
    // The callback writes to salvo by reference, which is why salvo is declared first. The
    // QPointer turns null by itself when the dialog is deleted.
    QPointer<DialogoSaldo> d = abrir_saldo(std::nullopt, [&](const QString& nome) { salvo = nome; });
    ASSERT_TRUE(d && d->isVisible());
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Adicionar conta / saldo"));
    // The starting state of a new account: a zero balance, the creating caption on the button and
    // a payment description already filled in.
    EXPECT_EQ(em<QLineEdit>(d, "campo_valor_saldo")->text(), QStringLiteral("0"));
    EXPECT_EQ(em<QPushButton>(d, "botao_salvar_conta")->text(), QStringLiteral("Salvar conta"));
    EXPECT_EQ(em<QLineEdit>(d, "campo_descricao_pagamento")->text(), QStringLiteral("Holerite"));

    digitar_em(em(d, "campo_titular"), QStringLiteral("Júlia"));
    digitar_em(em(d, "campo_banco"), QStringLiteral("Caixa"));
    digitar_em(em(d, "campo_valor_saldo"), QStringLiteral("1.234,56"));
    // The summary follows the typing with nothing saved yet: the name is joined from both fields
    // and the type is still the one the dialog opened with.
    EXPECT_EQ(d->resumo(), QStringLiteral("Júlia - Caixa • Banco • R$ 1.234,56"));
    // Enter in a field presses "Salvar conta".
    QTest::keyClick(em(d, "campo_valor_saldo"), Qt::Key_Return);
    // Runs the pending events and the deferred deletes; before this the dialog could still exist
    // even though the save had closed it.
    descartar_antigos();
    EXPECT_FALSE(d) << "the dialog closes after the save";
    EXPECT_EQ(salvo, QStringLiteral("Júlia - Caixa"));
    // Dots group thousands and the comma marks decimals: "1.234,56" is stored as 1234.56 under the
    // same name the callback received.
    EXPECT_DOUBLE_EQ(db().saldo_disponivel(QStringLiteral("Júlia - Caixa")), 1234.56);
    EXPECT_EQ(servicos.sons->vezes(Som::sucesso), 1);
}

// Each case makes one entry wrong and expects its own message, an open dialog with the text
// untouched, and no account written.
TEST_F(DialogosDeSaldos, EntradaErradaAvisaEMantemOQueFoiDigitado) {
    struct {
        const char* nome;
        const char* valor;
        // False leaves the balance as the only wrong entry; true adds the payment fields to what
        // the save has to accept.
        bool pagamento;
        const char* valor_pagamento;
        const char* data;
        const char* mensagem;
    } casos[] = {
        {"saldo que não é número", "12,3,4", false, "", "", "O saldo precisa ser um valor em reais, como 1.234,56."},
        {"saldo negativo", "-5", false, "", "", "O saldo inicial não pode ser negativo."},
        {"saldo enorme", "1000000000000", false, "", "", "Valor fora do limite aceito."},
        {"pagamento que não é número", "10", true, "abc", "05/07/2026",
         "O valor do pagamento precisa ser um valor em reais, como 1.234,56."},
        {"pagamento sem valor", "10", true, "", "05/07/2026",
         "Informe o valor do pagamento programado, maior que zero."},
        {"data impossível", "10", true, "3200", "31/02/2026",
         "Data do próximo pagamento inválida. Use o formato DD/MM/AAAA."},
        {"sem data", "10", true, "3200", "", "Informe a data do próximo pagamento."},
    };
    for (const auto& caso : casos) {
        QPointer<DialogoSaldo> d = abrir_saldo();
        ASSERT_TRUE(d) << caso.nome;
        digitar_em(em(d, "campo_titular"), QStringLiteral("Ana"));
        digitar_em(em(d, "campo_banco"), QStringLiteral("Nubank"));
        digitar_em(em(d, "campo_valor_saldo"), QString::fromUtf8(caso.valor));
        // setChecked() states the box outright instead of toggling it, so a case does not depend
        // on how the dialog opens.
        em<QCheckBox>(d, "check_pagamento")->setChecked(caso.pagamento);
        digitar_em(em(d, "campo_valor_pagamento"), QString::fromUtf8(caso.valor_pagamento));
        digitar_em(em(d, "campo_data_pagamento"), QString::fromUtf8(caso.data));
        // The sound service lives for the whole test and its count grows from case to case, so
        // each case compares with the count taken just before its click.
        const int erros = servicos.sons->vezes(Som::erro);
        clicar(d, "botao_salvar_conta");
        // Flushing before the check gives it its force: a dialog that had closed itself would be
        // destroyed here and d would be null.
        descartar_antigos();
        ASSERT_TRUE(d && d->isVisible()) << caso.nome << ": the dialog stays open";
        ASSERT_TRUE(ultima());
        EXPECT_EQ(ultima()->tipo, QStringLiteral("erro")) << caso.nome;
        EXPECT_EQ(ultima()->titulo, QStringLiteral("Erro")) << caso.nome;
        EXPECT_EQ(ultima()->texto, QString::fromUtf8(caso.mensagem)) << caso.nome;
        EXPECT_EQ(servicos.sons->vezes(Som::erro), erros + 1) << caso.nome;
        // The text must come back exactly as typed, not reformatted or cleared, so that the person
        // can correct it.
        EXPECT_EQ(em<QLineEdit>(d, "campo_valor_saldo")->text(), QString::fromUtf8(caso.valor)) << caso.nome;
        EXPECT_EQ(em<QLineEdit>(d, "campo_data_pagamento")->text(), QString::fromUtf8(caso.data)) << caso.nome;
        // This is the name the save would have composed from the holder and bank typed above.
        EXPECT_FALSE(db().conta_existe(QStringLiteral("Ana - Nubank"))) << caso.nome << ": nothing written";
        // A refusal leaves the dialog open, so it is closed by hand; otherwise the seven cases
        // would pile up seven dialogs on the same window.
        d->close();
        descartar_antigos();
    }
}

// Saving under a name that already exists adds to that account. The test checks that a save
// refused for its payment date has not already added the balance.
TEST_F(DialogosDeSaldos, SegundoSalvarDepoisDeRecusaNaoDobraOSaldo) {
    db().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 100);
    QPointer<DialogoSaldo> d = abrir_saldo();
    digitar_em(em(d, "campo_titular"), QStringLiteral("Ana"));
    digitar_em(em(d, "campo_banco"), QStringLiteral("Nubank"));
    // With 100 stored, one top-up gives 150. If the refused attempt had also written its 50, the
    // first check would see 150 and the last one 200.
    digitar_em(em(d, "campo_valor_saldo"), QStringLiteral("50"));
    em<QCheckBox>(d, "check_pagamento")->setChecked(true);
    digitar_em(em(d, "campo_valor_pagamento"), QStringLiteral("3200"));
    digitar_em(em(d, "campo_data_pagamento"), QStringLiteral("31/02/2026"));
    clicar(d, "botao_salvar_conta");
    // The same dialog is used for both attempts, so it must outlive the refusal.
    ASSERT_TRUE(d);
    EXPECT_DOUBLE_EQ(db().saldo_disponivel(QStringLiteral("Ana - Nubank")), 100) << "the refused save added nothing";
    // Typed as bare digits, day first: 05072026 ends up stored as 2026-07-05. Only the date is
    // corrected; the other fields still hold what was typed before the refusal.
    digitar_em(em(d, "campo_data_pagamento"), QStringLiteral("05072026"));
    clicar(d, "botao_salvar_conta");
    descartar_antigos();
    EXPECT_FALSE(d);
    EXPECT_DOUBLE_EQ(db().saldo_disponivel(QStringLiteral("Ana - Nubank")), 150) << "topped up once";
    const auto conta = db().obter_saldo_por_nome(QStringLiteral("Ana - Nubank"));
    EXPECT_EQ(conta->texto(col_saldos::PROXIMO_PAGAMENTO_DATA), QStringLiteral("2026-07-05"));
    EXPECT_TRUE(filho<TelaSaldos>(QStringLiteral("tela_saldos"))) << "without a callback the balances screen returns";
}

// Unticking the scheduled payment only switches it off. Its amount and date stay stored while the
// edited balance is saved.
TEST_F(DialogosDeSaldos, EditarEDesmarcarPagamentoGuardaValorEData) {
    // With no id this creates the account, here with an active payment of 3200 due on 05/07/2026.
    db().salvar_conta_com_pagamento(std::nullopt,
                                    {QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 1500},
                                    {true, 3200, QStringLiteral("2026-07-05"), QStringLiteral("Holerite")});
    QPointer<DialogoSaldo> d = abrir_saldo(id_de("Ana - Nubank"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Editar conta / saldo"));
    // Editing fields show two decimals and no thousands separator, unlike the "R$ 1.500,00" style
    // of the texts.
    EXPECT_EQ(em<QLineEdit>(d, "campo_valor_saldo")->text(), QStringLiteral("1500,00"));
    EXPECT_TRUE(em<QCheckBox>(d, "check_pagamento")->isChecked());
    EXPECT_EQ(em<QLineEdit>(d, "campo_valor_pagamento")->text(), QStringLiteral("3200,00"));
    EXPECT_EQ(em<QLineEdit>(d, "campo_data_pagamento")->text(), QStringLiteral("05/07/2026"));
    EXPECT_EQ(em<QPushButton>(d, "botao_salvar_conta")->text(), QStringLiteral("Salvar alterações"));
    // A real click toggles the box, and the check above has made sure it starts ticked, so this
    // one unticks it.
    QTest::mouseClick(em<QCheckBox>(d, "check_pagamento"), Qt::LeftButton);
    digitar_em(em(d, "campo_valor_saldo"), QStringLiteral("1400"));
    clicar(d, "botao_salvar_conta");
    descartar_antigos();
    EXPECT_FALSE(d);
    const auto conta = db().obter_saldo_por_nome(QStringLiteral("Ana - Nubank"));
    EXPECT_DOUBLE_EQ(conta->real(col_saldos::VALOR), 1400);
    // Only the active flag drops to 0; the two checks after it find the amount and date from
    // before the edit.
    EXPECT_EQ(conta->inteiro(col_saldos::PROXIMO_PAGAMENTO_ATIVO), 0);
    EXPECT_DOUBLE_EQ(conta->real(col_saldos::PROXIMO_PAGAMENTO_VALOR), 3200);
    EXPECT_EQ(conta->texto(col_saldos::PROXIMO_PAGAMENTO_DATA), QStringLiteral("2026-07-05"));

    // An id that matches no account gives a null dialog and a message, so callers of popup_saldo
    // must be ready for null.
    EXPECT_FALSE(popup_saldo(*app, {}, 999)) << "an account gone opens nothing";
    EXPECT_EQ(ultima()->texto, QStringLiteral("Conta/saldo não encontrado."));
}

// The two boxes are linked: the holder decides which banks are offered, and choosing a holder can
// change the bank already entered.
TEST_F(DialogosDeSaldos, SugestoesDeTitularEBancoSeguemOQueSeDigita) {
    // The balances do not matter here; the accounts exist only to supply names. Bruno has two, yet
    // must be offered once as a holder.
    db().adicionar_saldo(QStringLiteral("Bruno"), QStringLiteral("Inter"), QStringLiteral("Banco"), 1);
    db().adicionar_saldo(QStringLiteral("Bruno"), QStringLiteral("Itaú"), QStringLiteral("Banco"), 1);
    db().adicionar_saldo(QStringLiteral("Carla"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 1);
    QPointer<DialogoSaldo> d = abrir_saldo();
    auto* titular = em<QComboBox>(d, "campo_titular");
    auto* banco = em<QComboBox>(d, "campo_banco");
    QStringList titulares;
    for (int i = 0; i < titular->count(); ++i) titulares << titular->itemText(i);
    EXPECT_EQ(titulares, (QStringList{QStringLiteral("Bruno"), QStringLiteral("Carla")}));
    // With no holder entered, the banks of all accounts are offered.
    EXPECT_EQ(banco->count(), 3);

    // Lower case still matches the stored "Bruno", which narrows the three banks to his two.
    digitar_em(titular, QStringLiteral("bruno"));
    QStringList bancos;
    for (int i = 0; i < banco->count(); ++i) bancos << banco->itemText(i);
    EXPECT_EQ(bancos, (QStringList{QStringLiteral("Inter"), QStringLiteral("Itaú")}));

    // Picking a holder from the list (the box keeps the focus) replaces a bank
    // that holder does not have.
    digitar_em(banco, QStringLiteral("Nubank"));
    // Puts the focus in the holder box, as when a person picks from its list, so the replacement
    // is not the result of leaving the field.
    titular->lineEdit()->setFocus();
    titular->setCurrentIndex(1);
    // setCurrentIndex() does not emit textActivated, which Qt reserves for a choice made by the
    // user, so the signal is sent by hand.
    emit titular->textActivated(titular->currentText());
    EXPECT_EQ(banco->currentText(), QStringLiteral("Nubank")) << "Nubank is among Carla's banks: kept";
    titular->setCurrentIndex(0);
    emit titular->textActivated(titular->currentText());
    // Bruno has Inter and Itaú but not Nubank, so the bank falls to the first of his list.
    EXPECT_EQ(banco->currentText(), QStringLiteral("Inter"));

    // A holder typed whole and left: a bank typed meanwhile stays.
    digitar_em(banco, QStringLiteral("Banco Novo"));
    digitar_em(titular, QStringLiteral("Carla"));
    // Typing here moves the focus out of the holder box, which is the moment under test. The 1
    // also supplies the "R$ 1,00" of the summary checked at the end.
    digitar_em(em(d, "campo_valor_saldo"), QStringLiteral("1"));
    EXPECT_EQ(banco->currentText(), QStringLiteral("Banco Novo"));

    // The cash type with an empty bank.
    banco->lineEdit()->clear();
    // Cash needs no bank: with that field empty, the type's own name is put in as the bank and
    // heads the suggestions, giving the account name "Carla - Dinheiro físico".
    em<QComboBox>(d, "campo_tipo_conta")->setCurrentText(QStringLiteral("Dinheiro físico"));
    EXPECT_EQ(banco->currentText(), QStringLiteral("Dinheiro físico"));
    EXPECT_EQ(banco->itemText(0), QStringLiteral("Dinheiro físico"));
    EXPECT_EQ(d->resumo(), QStringLiteral("Carla - Dinheiro físico • Dinheiro físico • R$ 1,00"));
}

// ---------------------------------------------------------------- transfer

namespace {

// Starts every transfer test with Ana - Nubank at 500 and Bruno - Inter at 80, the figures that
// the expected balances are worked out from.
class Transferencias : public DialogosDeSaldos {
protected:
    void SetUp() override {
        DialogosDeSaldos::SetUp();
        // A failed ASSERT in the base SetUp() only returns from that function, so without this
        // check the seeding would go on with a window that never came up.
        if (HasFatalFailure()) return;
        db().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 500);
        db().adicionar_saldo(QStringLiteral("Bruno"), QStringLiteral("Inter"), QStringLiteral("Banco"), 80);
    }
    // The popup returns null when there is no account to take money from, so tests check the
    // result before using it.
    DialogoTransferencia* abrir() {
        DialogoTransferencia* d = popup_sacar_transferir_saldo(*app);
        esperar_dialogo();
        return d;
    }
    QString previa(QWidget* d) { return em<QLabel>(d, "previa_transferencia")->text(); }
};

}  // namespace

TEST_F(Transferencias, PreviaAcompanhaOQueSeEscolhe) {
    QPointer<DialogoTransferencia> d = abrir();
    ASSERT_TRUE(d);
    EXPECT_EQ(em<QComboBox>(d, "campo_origem")->currentText(), QStringLiteral("Ana - Nubank"));
    EXPECT_EQ(em<QComboBox>(d, "campo_destino")->currentText(), QStringLiteral("Bruno - Inter"))
        << "the first other account";
    // Nothing has been typed as the amount, so it counts as zero and the balance after the
    // transfer equals the one available.
    EXPECT_EQ(previa(d), QStringLiteral("Saldo em conta • Origem: Ana - Nubank • Destino: Bruno - Inter • "
                                        "Saldo disponível: R$ 500,00 • Após transferência: R$ 500,00"));
    // 600 is above the 500 available. The preview warns on a line of its own and turns red while
    // the dialog stays usable.
    digitar_em(em(d, "campo_valor_transferencia"), QStringLiteral("600"));
    EXPECT_TRUE(previa(d).endsWith(QStringLiteral("\n⚠ Valor acima do disponível para esta origem.")));
    // The colour is kept as a property of the label, so the test reads its name rather than a
    // painted colour.
    EXPECT_EQ(em<QLabel>(d, "previa_transferencia")->property(PROP_COR).toString(), QStringLiteral("vermelho"));

    // A withdrawal has no receiving account, so the destination box is switched off and drops out
    // of the text.
    em<QComboBox>(d, "campo_acao")->setCurrentText(QString::fromUtf8(ACAO_SACAR));
    EXPECT_FALSE(em<QComboBox>(d, "campo_destino")->isEnabled());
    // 500 less 20 leaves 480. Being within the balance again must also clear the red left by the
    // 600.
    digitar_em(em(d, "campo_valor_transferencia"), QStringLiteral("20"));
    EXPECT_EQ(previa(d), QStringLiteral("Saldo em conta • Retirada em dinheiro de Ana - Nubank • "
                                        "Saldo disponível: R$ 500,00 • Após retirada: R$ 480,00"));
    EXPECT_EQ(em<QLabel>(d, "previa_transferencia")->property(PROP_COR).toString(), QStringLiteral("texto"));
}

// Covers one refusal per rule: balance, same account, amount and the two names. "80,01" is one
// cent over the 80 Bruno has, and "ana - nubank" shows that letter case does not make it another
// account.
TEST_F(Transferencias, RecusasNaoGravamNada) {
    struct {
        const char* nome;
        const char* origem;
        const char* destino;
        const char* valor;
        const char* mensagem;
    } casos[] = {
        {"acima do saldo", "Bruno - Inter", "Ana - Nubank", "80,01",
         "Saldo insuficiente em Bruno - Inter. Disponível: R$ 80,00"},
        {"mesma conta", "Ana - Nubank", "ana - nubank", "10", "Não é possível transferir para a mesma conta."},
        {"valor negativo", "Ana - Nubank", "Bruno - Inter", "-10", "Valor precisa ser maior que zero."},
        {"valor que não é número", "Ana - Nubank", "Bruno - Inter", "dez", "Valor precisa ser maior que zero."},
        {"origem vazia", "", "Bruno - Inter", "10", "Escolha uma conta de origem válida."},
        {"destino que não existe", "Ana - Nubank", "Carla - Itaú", "10", "Conta de destino não encontrada."},
    };
    for (const auto& caso : casos) {
        QPointer<DialogoTransferencia> d = abrir();
        ASSERT_TRUE(d) << caso.nome;
        // The origin goes in before the destination, so the destination typed is the last one set,
        // even where it names the same account.
        em<QComboBox>(d, "campo_origem")->setEditText(QString::fromUtf8(caso.origem));
        digitar_em(em(d, "campo_destino"), QString::fromUtf8(caso.destino));
        digitar_em(em(d, "campo_valor_transferencia"), QString::fromUtf8(caso.valor));
        clicar(d, "botao_confirmar_operacao");
        descartar_antigos();
        ASSERT_TRUE(d && d->isVisible()) << caso.nome;
        EXPECT_EQ(ultima()->tipo, QStringLiteral("erro")) << caso.nome;
        EXPECT_EQ(ultima()->texto, QString::fromUtf8(caso.mensagem)) << caso.nome;
        EXPECT_EQ(em<QLineEdit>(d, "campo_valor_transferencia")->text(), QString::fromUtf8(caso.valor)) << caso.nome;
        // Both sides are checked, so a refusal that had already debited one account or credited
        // the other would show.
        EXPECT_DOUBLE_EQ(db().saldo_disponivel(QStringLiteral("Ana - Nubank")), 500) << caso.nome;
        EXPECT_DOUBLE_EQ(db().saldo_disponivel(QStringLiteral("Bruno - Inter")), 80) << caso.nome;
        d->close();
        descartar_antigos();
    }
    // Unchanged balances could still hide a recorded movement, so after all six refusals the list
    // of transfers must be empty too.
    EXPECT_EQ(db().listar_movimentacoes(0, QStringLiteral("Transferência")).size(), 0u);
}

// A transfer and then a withdrawal on the same file; the second starts from the balances left by
// the first.
TEST_F(Transferencias, TransferirESacarConcluem) {
    QPointer<DialogoTransferencia> d = abrir();
    digitar_em(em(d, "campo_valor_transferencia"), QStringLiteral("120,50"));
    digitar_em(em(d, "campo_observacao"), QStringLiteral("aluguel"));
    // Enter in the note field confirms the operation, with no click on the button.
    QTest::keyClick(em(d, "campo_observacao"), Qt::Key_Return);
    descartar_antigos();
    EXPECT_FALSE(d);
    // The origin and destination are the ones the dialog opened with: 500 - 120.50 = 379.50 and 80
    // + 120.50 = 200.50.
    EXPECT_DOUBLE_EQ(db().saldo_disponivel(QStringLiteral("Ana - Nubank")), 379.5);
    EXPECT_DOUBLE_EQ(db().saldo_disponivel(QStringLiteral("Bruno - Inter")), 200.5);
    EXPECT_EQ(ultima()->tipo, QStringLiteral("informar"));
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Pronto"));
    EXPECT_EQ(ultima()->texto,
              QStringLiteral("Transferência concluída: R$ 120,50 de Ana - Nubank para Bruno - Inter."));
    // Looked up only after the flush, so a screen replaced by the rebuild is already gone and
    // cannot be found in place of the new one.
    TelaSaldos* tela = filho<TelaSaldos>(QStringLiteral("tela_saldos"));
    ASSERT_TRUE(tela) << "the balances screen is rebuilt";
    EXPECT_EQ(tela->tabela()->model()->index(0, 5).data().toString(), QStringLiteral("R$ 379,50"));

    d = abrir();
    em<QComboBox>(d, "campo_acao")->setCurrentText(QString::fromUtf8(ACAO_SACAR));
    // Typed in lower case; the confirmation below still names the account as it is stored.
    digitar_em(em(d, "campo_origem"), QStringLiteral("bruno - inter"));
    digitar_em(em(d, "campo_valor_transferencia"), QStringLiteral("0,5"));
    clicar(d, "botao_confirmar_operacao");
    descartar_antigos();
    EXPECT_EQ(ultima()->texto, QStringLiteral("Retirada registrada: R$ 0,50 de Bruno - Inter."));
    // 200.50 left by the transfer, less 0.50, gives 200.
    EXPECT_DOUBLE_EQ(db().saldo_disponivel(QStringLiteral("Bruno - Inter")), 200);
}

// With both seeded accounts deleted the popup returns null and gives a warning, a different kind
// of message from the errors of a refused operation.
TEST_F(Transferencias, SemContasSoAvisa) {
    db().excluir_saldos({id_de("Ana - Nubank"), id_de("Bruno - Inter")});
    EXPECT_FALSE(popup_sacar_transferir_saldo(*app));
    EXPECT_EQ(ultima()->tipo, QStringLiteral("avisar"));
    EXPECT_EQ(ultima()->texto, QStringLiteral("Cadastre uma conta/saldo antes de sacar ou transferir."));
}

// ---------------------------------------------------------------- details and summary

TEST_F(DialogosDeSaldos, DetalhesComSaldoNumaDataAncorasEMovimentos) {
    db().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 750);
    db().adicionar_saldo(QStringLiteral("Bruno"), QStringLiteral("Inter"), QStringLiteral("Banco"), 10);
    // Moves 5 from Bruno to Ana, leaving them at 5 and 755. It also supplies the transfer expected
    // at the top of Ana's movements.
    db().transferir_saldo(QStringLiteral("Bruno - Inter"), QStringLiteral("Ana - Nubank"), 5);
    const qint64 id = id_de("Ana - Nubank");
    // Statement balances are written straight into the table, the 2026 one first, so the
    // oldest-first order checked later cannot be mere insertion order.
    AcessoDiretoBanco::conexao(db()).executar(
        QStringLiteral("INSERT INTO saldo_historico (saldo_id, data, valor, fonte, criado_em) VALUES "
                       "(?, '2026-03-31', 1000, '', ?), (?, '2022-01-31', 200, 'extrato.ofx', ?)"),
        {id, agora_iso(), id, agora_iso()});

    // This has to come before any call that leaves a message, because the next line expects that
    // none has been recorded at all.
    EXPECT_FALSE(popup_detalhes_conta(*app, QString()));
    EXPECT_FALSE(ultima()) << "no name: nothing at all";
    EXPECT_FALSE(popup_detalhes_conta(*app, QStringLiteral("Zé - Nada")));
    EXPECT_EQ(ultima()->texto, QStringLiteral("Conta não encontrada."));

    QPointer<DialogoDetalhesConta> d = popup_detalhes_conta(*app, QStringLiteral("Ana - Nubank"));
    esperar_dialogo();
    ASSERT_TRUE(d && d->isVisible());
    EXPECT_EQ(em<QLabel>(d, "cabecalho_conta_detalhes")->text(),
              QStringLiteral("Titular: Ana • Banco/descrição: Nubank • Tipo: Banco • Saldo atual: R$ 755,00"));
    EXPECT_EQ(em<QLineEdit>(d, "campo_data_consulta")->text(), QStringLiteral("20/06/2026"));
    // The newest statement on or before the date wins: on 20/06/2026 that is the 1000 of
    // 31/03/2026, not the current balance of 755.
    EXPECT_EQ(em<QLabel>(d, "resultado_saldo_na_data")->text(),
              QStringLiteral("R$ 1.000,00 (segundo extrato de 31/03/2026)"))
        << "computed once on opening, for today";

    // 15/06/2023 lies between the two statements, so the answer falls back to the 200 of
    // 31/01/2022. Enter runs the query just as the button does.
    digitar_em(em(d, "campo_data_consulta"), QStringLiteral("15062023"));
    QTest::keyClick(em(d, "campo_data_consulta"), Qt::Key_Return);
    EXPECT_EQ(em<QLabel>(d, "resultado_saldo_na_data")->text(),
              QStringLiteral("R$ 200,00 (segundo extrato de 31/01/2022)"));
    // A date that does not exist is answered in the result label itself, replacing the earlier
    // answer, and the dialog stays open.
    digitar_em(em(d, "campo_data_consulta"), QStringLiteral("32/13/2023"));
    clicar(d, "botao_consultar");
    EXPECT_EQ(em<QLabel>(d, "resultado_saldo_na_data")->text(), QStringLiteral("Data inválida."));
    EXPECT_TRUE(d->isVisible());

    auto* ancoras = em<QTableView>(d, "tabela_ancoras");
    ASSERT_EQ(ancoras->model()->rowCount(), 2);
    EXPECT_EQ(ancoras->model()->index(0, 0).data().toString(), QStringLiteral("31/01/2022")) << "oldest first";
    EXPECT_EQ(ancoras->model()->index(0, 2).data().toString(), QStringLiteral("extrato.ofx"));
    EXPECT_EQ(ancoras->model()->index(1, 2).data().toString(), QStringLiteral("-"));
    auto* movimentos = em<QTableView>(d, "tabela_movimentos_conta");
    ASSERT_EQ(movimentos->model()->rowCount(), 2);
    EXPECT_EQ(movimentos->model()->index(0, 1).data().toString(), QStringLiteral("Transferência entre contas"));
    clicar(d, "botao_fechar_detalhes");
    descartar_antigos();
    EXPECT_FALSE(d);

    // Bruno has no statements, so the result is his current balance, 10 - 5 = 5, and the text says
    // it is an estimate.
    d = popup_detalhes_conta(*app, QStringLiteral("Bruno - Inter"));
    esperar_dialogo();
    EXPECT_FALSE(d->findChild<QTableView*>(QStringLiteral("tabela_ancoras"))) << "no anchors, no box";
    EXPECT_EQ(em<QLabel>(d, "resultado_saldo_na_data")->text(),
              QStringLiteral("R$ 5,00 (estimado pelo saldo atual -- sem extrato daquela época importado)"));
}

// Bruno is added before Ana, and Nubank before Loja, so the order expected below is not that of
// insertion.
TEST_F(DialogosDeSaldos, ResumoPorUsuario) {
    db().adicionar_saldo(QStringLiteral("Bruno"), QStringLiteral("Inter"), QStringLiteral("Banco"), 10);
    db().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 100);
    db().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Loja"), QStringLiteral("Empresa"), 50);
    QPointer<DialogoResumoPessoas> d = popup_resumo_contas_por_pessoa(*app);
    esperar_dialogo();
    ASSERT_TRUE(d && d->isVisible());
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Resumo por usuário da conta"));
    QAbstractItemModel* m = em<QTableView>(d, "tabela_resumo_pessoas")->model();
    // Two holders with a TOTAL row each, plus three account rows.
    ASSERT_EQ(m->rowCount(), 5);
    // The holder's name stands only on the TOTAL row and is blank on the accounts under it; Ana's
    // total is 50 + 100 = 150.
    const char* esperado[5][4] = {
        {"Ana", "TOTAL", "", "R$ 150,00"},  {"", "Loja", "Empresa", "R$ 50,00"}, {"", "Nubank", "Banco", "R$ 100,00"},
        {"Bruno", "TOTAL", "", "R$ 10,00"}, {"", "Inter", "Banco", "R$ 10,00"},
    };
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m->index(r, c).data().toString(), QString::fromUtf8(esperado[r][c])) << r << "," << c;
}
