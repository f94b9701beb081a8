// The card dialog driven as a person would: the account box following the
// typing, the sibling cards filling what was not typed, an account text that
// names no account refused, the type change that renames a card and its
// purchases, and the callback the other dialogs use.
#include "store/colunas_banco.h"
#include "ui/screens/dialogo_cartao.h"
#include "ui/screens/dialogo_saldo.h"
#include "ui/screens/tela_limites.h"

#include "telas/despesa_cartao_apoio.h"

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// Opens the card dialog over a store with two accounts, types and clicks in it, and then compares
// the labels, the message boxes and the stored cards. A save reports the card and account names
// through the callback given by abrir(), which keeps them in salvo; without a callback the program
// goes to the limits screen. The tests look widgets up by object name, so those names are part of
// what they rely on.
class DialogoDeCartao : public JanelaDeDialogos {
protected:
    void SetUp() override {
        // The base set-up has to come first, as db() is used right after it.
        JanelaDeDialogos::SetUp();
        db().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 1500);
        db().adicionar_saldo(QStringLiteral("Bruno"), QStringLiteral("Itaú"), QStringLiteral("Banco"), 300);
    }

    DialogoCartao* abrir(std::optional<qint64> cid = std::nullopt, const PrefillCartao& prefill = {}) {
        // The callback captures the fixture and fills salvo only on a successful save, so an empty
        // pair means nothing was saved. Passing no id opens the dialog for a new card, an id opens
        // it for editing.
        return aberto(popup_cartao(*app, cid, prefill, [this](const QString& cartao, const QString& conta) {
            salvo = {cartao, conta};
        }));
    }
    QComboBox* conta(DialogoCartao* d) { return campo<QComboBox>(d, "campo_conta_cartao"); }

    std::pair<QString, QString> salvo;
};

}  // namespace

// A new card from prefilled digits to the saved row. Loose text in the account box is enough: the
// dialog shows which account it resolved to and saves the full account name, not the typed
// letters.
TEST_F(DialogoDeCartao, ContaSegueADigitacaoESalvaComCallback) {
    DialogoCartao* d = abrir(std::nullopt, {QString(), QStringLiteral("0113")});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Adicionar cartão"));
    EXPECT_EQ(campo<QComboBox>(d, "campo_tipo_cartao")->currentText(), QStringLiteral("Físico"));
    EXPECT_EQ(campo<QLineEdit>(d, "campo_digitos")->text(), QStringLiteral("0113")) << "the prefilled digits";
    EXPECT_EQ(d->linha_conta(), QStringLiteral("Digite ou escolha uma conta vinculada."));

    digitar(conta(d)->lineEdit(), QStringLiteral("itau"));
    // The matching account moves to the top of the list while the typed text stays untouched, so
    // the person can go on typing.
    EXPECT_EQ(conta(d)->itemText(0), QStringLiteral("Bruno - Itaú")) << "the choices follow the search order";
    EXPECT_EQ(conta(d)->currentText(), QStringLiteral("itau"));
    EXPECT_EQ(d->linha_conta(), QStringLiteral("Selecionado: Bruno - Itaú • R$ 300,00"));
    EXPECT_EQ(campo<QLabel>(d, "linha_conta_cartao")->property(PROP_COR).toString(), QStringLiteral("dourado"));
    // No card uses this account yet, so the line explains the shared limit instead of counting
    // siblings.
    EXPECT_EQ(d->linha_irmaos(),
              QStringLiteral("O limite é da conta, não do cartão: se você criar outros cartões nessa mesma conta, "
                             "todos vão dividir este limite."));
    digitar(campo<QLineEdit>(d, "campo_limite_cartao"), QStringLiteral("2.000,00"));
    digitar(campo<QLineEdit>(d, "campo_fechamento"), QStringLiteral("3x5"));
    EXPECT_EQ(campo<QLineEdit>(d, "campo_fechamento")->text(), QStringLiteral("35")) << "digits only, two at most";
    // The box already holds "35", so the closing day has to be typed anew rather than added to.
    redigitar(campo<QLineEdit>(d, "campo_fechamento"), QStringLiteral("5"));
    digitar(campo<QLineEdit>(d, "campo_vencimento"), QStringLiteral("12"));
    clicar(d, "botao_salvar_cartao");

    // The name is built from the account, the type and the digits, since the dialog was given
    // none.
    EXPECT_EQ(salvo.first, QStringLiteral("Bruno - Itaú - Físico 0113"));
    EXPECT_EQ(salvo.second, QStringLiteral("Bruno - Itaú"));
    ASSERT_EQ(db().listar_cartoes().size(), 1u);
    const db::Linha c = db().listar_cartoes().front();
    EXPECT_DOUBLE_EQ(c.real(col_cartoes::LIMITE_TOTAL), 2000);
    EXPECT_EQ(c.texto(col_cartoes::FECHAMENTO), QStringLiteral("5"));
    EXPECT_EQ(c.texto(col_cartoes::VENCIMENTO), QStringLiteral("12"));
    EXPECT_DOUBLE_EQ(c.real(col_cartoes::JUROS_MES), 0);
    EXPECT_NE(app->menu_ativo(), QStringLiteral("Limites")) << "the callback, not the limits screen";
}

// Three refusals in a row: no account, an account text that matches nothing, and digits the store
// rejects. Each must leave the dialog open for correction and the card table empty.
TEST_F(DialogoDeCartao, ContaQueNaoCasaERecusadaSemGravar) {
    DialogoCartao* d = abrir();
    ASSERT_TRUE(d);
    clicar(d, "botao_salvar_cartao");
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->texto, QStringLiteral("Escolha uma conta vinculada para o cartão. Se ainda não tiver, clique "
                                              "em '+ Criar conta'."));
    // Text without a match leaves the hint as it was for an empty box, so the person sees before
    // saving that nothing is selected.
    digitar(conta(d)->lineEdit(), QStringLiteral("Caixa Econômica"));
    EXPECT_EQ(d->linha_conta(), QStringLiteral("Digite ou escolha uma conta vinculada."));
    digitar(campo<QLineEdit>(d, "campo_limite_cartao"), QStringLiteral("900"));
    clicar(d, "botao_salvar_cartao");
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Erro"));
    EXPECT_EQ(ultima()->texto, QStringLiteral("Conta não encontrada. Escolha uma conta da lista ou crie uma nova."));
    // One error for the empty box and one for the unknown account.
    EXPECT_EQ(erros(), 2);
    EXPECT_TRUE(db().listar_cartoes().empty()) << "not linked to whichever account sorts first";
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(conta(d)->currentText(), QStringLiteral("Caixa Econômica"));

    // The store's own refusals reach the box as they are.
    redigitar(conta(d), QStringLiteral("ana"));
    redigitar(campo<QLineEdit>(d, "campo_digitos"), QStringLiteral("12"));
    clicar(d, "botao_salvar_cartao");
    EXPECT_EQ(ultima()->texto, QStringLiteral("Os últimos dígitos do cartão devem ser 4 números (ex.: 0113)."));
    EXPECT_TRUE(db().listar_cartoes().empty());
}

// Choosing an account that already has a card copies its limit and closing day into empty boxes,
// while a box the person has filled keeps its text. The sibling has due day 15, so the 20 typed
// beforehand tells the two apart.
TEST_F(DialogoDeCartao, IrmaosPreenchemOQueNaoFoiDigitado) {
    db().adicionar_cartao(QString(), 5000, 0, 0, QStringLiteral("8"), QStringLiteral("15"),
                          QStringLiteral("Ana - Nubank"));
    DialogoCartao* d = abrir();
    ASSERT_TRUE(d);
    // Typed before the account on purpose: the filling happens when the account is recognised, and
    // it must find this box in use.
    digitar(campo<QLineEdit>(d, "campo_vencimento"), QStringLiteral("20"));
    digitar(conta(d)->lineEdit(), QStringLiteral("nubank"));
    EXPECT_TRUE(d->linha_irmaos().startsWith(
        QStringLiteral("Esta conta já tem 1 cartão(ões) e um limite de R$ 5.000,00, compartilhado entre todos.")));
    // The box holds the number without a thousands separator, unlike the sentence above it, which
    // shows R$ 5.000,00.
    EXPECT_EQ(campo<QLineEdit>(d, "campo_limite_cartao")->text(), QStringLiteral("5000,00"));
    EXPECT_EQ(campo<QLineEdit>(d, "campo_fechamento")->text(), QStringLiteral("8"));
    EXPECT_EQ(campo<QLineEdit>(d, "campo_vencimento")->text(), QStringLiteral("20")) << "typed first: kept";

    // The other type gives the new card a name of its own within the same account; with no digits
    // typed the name ends at the type.
    escolher(campo<QComboBox>(d, "campo_tipo_cartao"), QStringLiteral("Virtual"));
    clicar(d, "botao_salvar_cartao");
    EXPECT_EQ(salvo.first, QStringLiteral("Ana - Nubank - Virtual"));
    // Both cards are listed under the account, and the second is the new one with its own due day.
    ASSERT_EQ(db().cartoes_da_conta(QStringLiteral("Ana - Nubank")).size(), 2u);
    EXPECT_EQ(db().cartoes_da_conta(QStringLiteral("Ana - Nubank"))[1].texto(col_cartoes::VENCIMENTO),
              QStringLiteral("20"));
}

// Purchases refer to their card by name, so changing the type, which changes the name, must also
// rewrite cartao_nome on them. Otherwise the expense would point to a card that no longer exists.
TEST_F(DialogoDeCartao, EdicaoDeTipoRenomeiaEAsComprasSeguem) {
    const QString nome = db().adicionar_cartao(QString(), 1000, 3.5, 1.5, QStringLiteral("8"), QStringLiteral("15"),
                                               QStringLiteral("Ana - Nubank"));
    // The purchase is the first expense in the database, hence id 1 in the check further down, as
    // with the card.
    db().adicionar_despesa(QStringLiteral("Mercado"), QStringLiteral("Cartão"), 90, 0, QStringLiteral("2026-09-15"),
                           QStringLiteral("Pendente"), QStringLiteral("Média"), 0, nome);
    // Without a callback the save shows the limits screen.
    DialogoCartao* d = aberto(popup_cartao(*app, 1));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Editar cartão"));
    EXPECT_EQ(conta(d)->currentText(), QStringLiteral("Ana - Nubank"));
    EXPECT_EQ(campo<QLineEdit>(d, "campo_limite_cartao")->text(), QStringLiteral("1000,00"));
    EXPECT_EQ(d->linha_irmaos(),
              QStringLiteral("O limite é da conta, não do cartão: se você criar outros cartões nessa mesma conta, "
                             "todos vão dividir este limite."))
        << "the card itself is no sibling";
    // Only the type changes; the rates of 3.5 and 1.5 must come through the save as they were, not
    // fall back to 0.
    escolher(campo<QComboBox>(d, "campo_tipo_cartao"), QStringLiteral("Virtual"));
    clicar(d, "botao_salvar_cartao");

    const db::Linha c = db().obter_cartao(1).value();
    EXPECT_EQ(c.texto(col_cartoes::NOME), QStringLiteral("Ana - Nubank - Virtual"));
    EXPECT_DOUBLE_EQ(c.real(col_cartoes::JUROS_MES), 3.5) << "the rates are kept";
    EXPECT_DOUBLE_EQ(c.real(col_cartoes::JUROS_PARCELADO_MES), 1.5);
    EXPECT_EQ(db().obter_despesa(1)->texto(col_despesas::CARTAO_NOME), QStringLiteral("Ana - Nubank - Virtual"));
    // Lets pending events run before the active screen is looked at.
    processar(20);
    EXPECT_EQ(app->menu_ativo(), QStringLiteral("Limites"));
    EXPECT_TRUE(app->findChild<TelaLimites*>(QStringLiteral("tela_limites")));
}

// An account can be created from inside the card dialog, which stays open and takes the new
// account as its choice.
TEST_F(DialogoDeCartao, CriarContaPoeANovaContaNaCaixa) {
    // Removes the two accounts of the set-up before the dialog opens, because the hint depends on
    // there being none.
    AcessoDiretoBanco::conexao(db()).executar(QStringLiteral("DELETE FROM saldos"));
    DialogoCartao* d = abrir();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->linha_conta(), QStringLiteral("Nenhuma conta cadastrada. Crie uma conta antes de salvar o cartão."));
    clicar(d, "botao_criar_conta");
    // The account dialog is a separate window opened by the click, so it is fetched as the latest
    // one of its type.
    DialogoSaldo* s = aberto(ultimo_aberto<DialogoSaldo>());
    ASSERT_TRUE(s);
    digitar(campo<QComboBox>(s, "campo_titular")->lineEdit(), QStringLiteral("Carla"));
    digitar(campo<QComboBox>(s, "campo_banco")->lineEdit(), QStringLiteral("Inter"));
    clicar(s, "botao_salvar_conta");
    processar(20);
    // Saving puts the composed name, holder and bank, into the account box and selects it as if it
    // had been typed.
    EXPECT_EQ(conta(d)->currentText(), QStringLiteral("Carla - Inter"));
    EXPECT_TRUE(d->linha_conta().startsWith(QStringLiteral("Selecionado: Carla - Inter")));
    EXPECT_TRUE(d->isVisible());
}

// An id without a card gives a message and a null pointer, so callers have to check the result
// before using the dialog.
TEST_F(DialogoDeCartao, CartaoQueNaoExisteNaoAbre) {
    EXPECT_FALSE(popup_cartao(*app, 7));
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->texto, QStringLiteral("Cartão não encontrado."));
}

// A stored type has to survive an edit even when it is not one of the usual choices. If the box
// fell back to another type, saving would rename the card, as the type is part of its name.
TEST_F(DialogoDeCartao, TipoDeOutraVersaoFicaAoEditar) {
    db().adicionar_cartao(QString(), 1000, 0, 0, QString(), QString(), QStringLiteral("Ana - Nubank"), QString(),
                          QStringLiteral("Adicional"));
    // The empty callback keeps the save from switching to the limits screen.
    DialogoCartao* d = aberto(popup_cartao(*app, 1, {}, [](const QString&, const QString&) {}));
    ASSERT_TRUE(d);
    EXPECT_EQ(campo<QComboBox>(d, "campo_tipo_cartao")->currentText(), QStringLiteral("Adicional"));
    digitar(campo<QLineEdit>(d, "campo_digitos"), QStringLiteral("4321"));
    clicar(d, "botao_salvar_cartao");
    // Adding digits extends the name and leaves the type as stored.
    EXPECT_EQ(db().obter_cartao(1)->texto(col_cartoes::NOME), QStringLiteral("Ana - Nubank - Adicional 4321"));
}
