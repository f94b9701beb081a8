// The apply and redeem dialogs of the investments screen, investing the
// balance of an account and moving its dividend money, driven as a person
// drives them: fields typed, choices picked, buttons clicked.
#include "common/valores.h"
#include "ui/screens/dialogo_aplicar.h"
#include "ui/screens/dialogo_investir_saldo.h"
#include "ui/screens/dialogo_resgatar.h"
#include "ui/screens/dialogo_transferencia.h"
#include "ui/screens/dinheiro_proventos.h"
#include "ui/screens/tela_saldos.h"

#include "telas/investimentos_apoio.h"

using namespace ourivel;
using namespace ourivel::teste;

namespace ci = ourivel::col_investimentos;

namespace {

// Adds the steps shared by these tests: opening the apply and redeem dialogs from the investments
// screen, pressing a confirm button and counting the lots in the store.
class DialogosDeInvestimento : public JanelaDeInvestimentos {
protected:
    // The investments screen must already be open, because its button is looked up by name. The
    // result can be null, so callers assert it before use.
    DialogoAplicar* abrir_aplicar() {
        clicar("botao_aplicar_saldo");
        esperar_dialogo();
        return dialogo<DialogoAplicar>();
    }
    DialogoResgatar* abrir_resgatar(TelaInvestimentos* tela, int linha) {
        // The row is selected first, since the redeem button acts on the selection and only shows
        // a message without one.
        JanelaDeSaldos::clicar_linha(tela->tabela(), linha);
        clicar("botao_resgatar");
        esperar_dialogo();
        return dialogo<DialogoResgatar>();
    }
    static void confirmar(QWidget* d, const char* botao) {
        auto* b = em<QPushButton>(d, botao);
        // A failed ASSERT leaves this helper but not the test that called it. The checks that
        // follow in the test still run.
        ASSERT_TRUE(b) << botao;
        QTest::mouseClick(b, Qt::LeftButton);
        processar();
    }
    qint64 lotes() { return contar(QStringLiteral("SELECT count(*) FROM investimentos")); }
};

}  // namespace

TEST_F(DialogosDeInvestimento, AplicarOSaldoTodoNumCdb) {
    abrir_pelo_menu();
    DialogoAplicar* d = abrir_aplicar();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Aplicar usando saldo"));
    EXPECT_EQ(em<QComboBox>(d, "campo_origem_aplicacao")->currentText(), CONTA_ANA);
    EXPECT_EQ(em<QComboBox>(d, "campo_tipo_aplicacao")->currentText(), QStringLiteral("CDB"));
    EXPECT_FALSE(em<QComboBox>(d, "campo_ticker_aplicacao")->isEnabled());
    EXPECT_TRUE(em<QComboBox>(d, "campo_rentabilidade_aplicacao")->isEnabled());
    EXPECT_TRUE(em<QLabel>(d, "dica_aplicacao")->text().startsWith(QStringLiteral("CDB: escolha apenas")));

    // One centavo too much: refused, the dialog keeps what was typed.
    redigitar(em<QLineEdit>(d, "campo_valor_aplicacao"), QStringLiteral("1000,01"));
    confirmar(d, "botao_confirmar_aplicacao");
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Erro"));
    EXPECT_EQ(ultima()->texto, QStringLiteral("Saldo insuficiente em Ana - Nubank. Disponível: R$ 1.000,00"));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(em<QLineEdit>(d, "campo_valor_aplicacao")->text(), QStringLiteral("1000,01"));
    EXPECT_EQ(lotes(), 0);

    // Typed into the same dialog, which proves that a refusal leaves it usable and not just
    // visible.
    redigitar(em<QLineEdit>(d, "campo_valor_aplicacao"), QStringLiteral("1000,00"));
    confirmar(d, "botao_confirmar_aplicacao");
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Pronto"));
    EXPECT_EQ(ultima()->texto, QStringLiteral("Aplicação registrada e R$ 1.000,00 descontado de Ana - Nubank."));
    // After a success the dialog closes by itself; the short wait lets it go before the test looks
    // for it.
    processar(50);
    EXPECT_FALSE(dialogo<DialogoAplicar>());
    EXPECT_NEAR(saldo(CONTA_ANA), 0, 1e-9);
    // Id 1 is the first lot of a new store. The empty row is a fallback, so that a missing lot
    // shows up as failed comparisons and not as access to an empty optional.
    const db::Linha l = db().obter_investimento(1).value_or(db::Linha());
    EXPECT_EQ(l.texto(ci::NOME), QStringLiteral("CDB"));
    // An amount applied without typing a quantity is kept as one unit at the full price, 1 x 1000.
    // The name was not typed either and falls back to the type.
    EXPECT_DOUBLE_EQ(l.real(ci::QUANTIDADE), 1);
    EXPECT_DOUBLE_EQ(l.real(ci::PRECO_MEDIO), 1000);
    EXPECT_EQ(l.texto(ci::CONTA_VINCULADA), CONTA_ANA);
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) FROM movimentacoes WHERE tipo = 'Aplicação em investimento' AND "
                                    "descricao = 'Aplicação em CDB' AND origem = 'Ana - Nubank'")),
              1);
    auto* tela = filho<TelaInvestimentos>(QStringLiteral("tela_investimentos"));
    ASSERT_TRUE(tela);
    EXPECT_EQ(tela->tabela()->model()->rowCount(), 1);

    // Nothing left to apply from but Bia's account; without any, a warning.
    db().atualizar_saldo(2, QStringLiteral("Bia"), QStringLiteral("Inter"), QStringLiteral("Banco"), 0);
    clicar("botao_aplicar_saldo");
    EXPECT_EQ(ultima()->texto, QStringLiteral("Cadastre saldo disponível em algum banco antes de investir."));
}

TEST_F(DialogosDeInvestimento, CdbVindoDeFiiNaoGuardaOTicker) {
    abrir_pelo_menu();
    DialogoAplicar* d = abrir_aplicar();
    ASSERT_TRUE(d);
    // Going through FII first fills the ticker and the name, which is the state the switch back to
    // CDB has to cope with.
    escolher(em<QComboBox>(d, "campo_tipo_aplicacao"), QStringLiteral("FII"));
    auto* ticker = em<QComboBox>(d, "campo_ticker_aplicacao");
    EXPECT_TRUE(ticker->isEnabled());
    EXPECT_EQ(ticker->currentText(), QStringLiteral("HGLG11")) << "the first suggestion";
    EXPECT_EQ(em<QLineEdit>(d, "campo_nome_aplicacao")->text(), QStringLiteral("HGLG11"));
    // Lower case on purpose: the name field follows the ticker as it is typed and shows it in
    // capitals.
    redigitar(ticker, QStringLiteral("mxrf11"));
    EXPECT_EQ(em<QLineEdit>(d, "campo_nome_aplicacao")->text(), QStringLiteral("MXRF11"));
    EXPECT_EQ(em<QLineEdit>(d, "campo_taxa_aplicacao")->text(), QStringLiteral("0"));

    // The switch disables the ticker field without clearing it. What is saved must therefore
    // depend on the type chosen and not on whatever text the field still holds.
    escolher(em<QComboBox>(d, "campo_tipo_aplicacao"), QStringLiteral("CDB"));
    EXPECT_EQ(ticker->currentText(), QStringLiteral("MXRF11")) << "the field keeps what was typed";
    EXPECT_FALSE(ticker->isEnabled());
    redigitar(em<QLineEdit>(d, "campo_valor_aplicacao"), QStringLiteral("200"));
    redigitar(em<QLineEdit>(d, "campo_taxa_aplicacao"), QStringLiteral("110"));
    confirmar(d, "botao_confirmar_aplicacao");
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Pronto"));
    const db::Linha l = db().obter_investimento(1).value_or(db::Linha());
    EXPECT_EQ(l.texto(ci::TIPO), QStringLiteral("CDB"));
    EXPECT_EQ(l.texto(ci::TICKER), QString()) << "a CDB with a share's ticker would receive its dividends";
    // The name is kept although the ticker is dropped: it is only a label and pays nothing to
    // anyone.
    EXPECT_EQ(l.texto(ci::NOME), QStringLiteral("MXRF11"));
}

TEST_F(DialogosDeInvestimento, TesouroPeloDialogoGuardadoSemQuantidade) {
    // Without consent the rate search finds nothing: the rate typed is used.
    db().set_config(QStringLiteral("investimentos_termo_aceito"), QStringLiteral("0"));
    abrir_pelo_menu();
    DialogoAplicar* d = abrir_aplicar();
    ASSERT_TRUE(d);
    escolher(em<QComboBox>(d, "campo_tipo_aplicacao"), QStringLiteral("Tesouro IPCA+ / Híbrido"));
    EXPECT_FALSE(em<QLineEdit>(d, "campo_quantidade_aplicacao")->isEnabled());
    redigitar(em<QLineEdit>(d, "campo_valor_aplicacao"), QStringLiteral("500"));
    // A zero rate leaves nothing to value the bond with once the search has come back empty, so
    // the application is refused before the account is touched.
    redigitar(em<QLineEdit>(d, "campo_taxa_aplicacao"), QStringLiteral("0"));
    // Only the digits are typed. They end up as 15/05/2035 in the name and as 2035-05-15 in the
    // maturity column.
    digitar(em<QLineEdit>(d, "campo_vencimento_aplicacao"), QStringLiteral("15052035"));
    confirmar(d, "botao_confirmar_aplicacao");
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->texto, sem_taxa_tesouro_aplicacao());
    EXPECT_TRUE(d->isVisible());
    EXPECT_NEAR(saldo(CONTA_ANA), 1000, 1e-9) << "a refused application takes nothing";

    // The rate takes a decimal comma: "6,5" is stored as 6.5. Everything else in the dialog is
    // still there from the refused attempt.
    redigitar(em<QLineEdit>(d, "campo_taxa_aplicacao"), QStringLiteral("6,5"));
    confirmar(d, "botao_confirmar_aplicacao");
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Pronto"));
    const db::Linha l = db().obter_investimento(1).value_or(db::Linha());
    EXPECT_EQ(l.real(ci::QUANTIDADE), 0) << "never valued as one bond's price";
    EXPECT_EQ(l.texto(ci::VENCIMENTO), QStringLiteral("2035-05-15"));
    // No name was typed, so the maturity date serves as one.
    EXPECT_EQ(l.texto(ci::NOME), QStringLiteral("15/05/2035"));
    EXPECT_DOUBLE_EQ(l.real(ci::TAXA_ANUAL), 6.5);
    EXPECT_NEAR(saldo(CONTA_ANA), 500, 1e-9);
}

TEST_F(DialogosDeInvestimento, ResgatarUmaAcaoPelaQuantidade) {
    // Two lots of the same share at different prices, 300 / 10 = 30 and 200 / 5 = 40 a unit, in
    // different accounts. The table shows them as one position of 15 units, and the unequal prices
    // make the order of redemption visible in the amounts.
    lote(QStringLiteral("Ação BR"), QStringLiteral("PETR4"), QStringLiteral("PETR4"), 10, 300,
         QStringLiteral("2026-01-10"));
    lote(QStringLiteral("Ação BR"), QStringLiteral("PETR4"), QStringLiteral("PETR4"), 5, 200,
         QStringLiteral("2026-03-10"), CONTA_BIA);
    TelaInvestimentos* tela = abrir_pelo_menu();
    clicar("botao_resgatar");
    EXPECT_EQ(ultima()->texto, QStringLiteral("Selecione o investimento/ativo que deseja resgatar."));

    DialogoResgatar* d = abrir_resgatar(tela, 0);
    ASSERT_TRUE(d);
    EXPECT_EQ(em<QLabel>(d, "texto_ativo_resgate")->text(), QStringLiteral("Ativo: PETR4 • Tipo: Ação BR"));
    EXPECT_TRUE(em<QLabel>(d, "texto_disponivel_resgate")->text().endsWith(QStringLiteral("Qtd/cotas: 15,00000000")))
        << "the whole position";
    EXPECT_EQ(em<QComboBox>(d, "campo_destino_resgate")->currentText(), CONTA_ANA) << "the first lot's account";
    EXPECT_EQ(d->texto_previa(), QStringLiteral("Digite o valor líquido desejado ou a quantidade para simular."));

    // An amount and a quantity are two ways to ask for the same thing, so giving both is
    // ambiguous. The preview says so while typing, and the confirm button refuses it again with a
    // message of its own.
    digitar(em<QLineEdit>(d, "campo_valor_resgate"), QStringLiteral("50"));
    digitar(em<QLineEdit>(d, "campo_quantidade_resgate"), QStringLiteral("2"));
    EXPECT_EQ(d->texto_previa(), QStringLiteral("Preencha valor líquido OU quantidade, não os dois ao mesmo tempo."));
    confirmar(d, "botao_confirmar_resgate");
    EXPECT_EQ(ultima()->texto, QStringLiteral("Preencha apenas valor OU quantidade, não os dois ao mesmo tempo."));

    // Retyping with an empty text just clears the field, which leaves the quantity as the only
    // request.
    redigitar(em<QLineEdit>(d, "campo_valor_resgate"), QString());
    redigitar(em<QLineEdit>(d, "campo_quantidade_resgate"), QStringLiteral("12"));
    // First in, first out: the 10 units at 30 go first, then 2 of the units at 40, so 300 + 80 =
    // 380. The newest lot first would give 200 + 7 x 30 = 410.
    EXPECT_TRUE(d->texto_previa().startsWith(QStringLiteral("Estimativa FIFO: bruto R$ 380,00")));
    // Declined at the question: nothing happens.
    confirmar(d, "botao_confirmar_resgate");
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Confirmar resgate"));
    EXPECT_EQ(lotes(), 2);

    // The answer is queued before the click because the question is asked while the click is being
    // handled. The earlier attempt had no answer queued and counted as a no.
    servicos.dialogos->respostas_sim_nao.push_back(true);
    confirmar(d, "botao_confirmar_resgate");
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Resgate concluído"));
    EXPECT_TRUE(ultima()->texto.startsWith(QStringLiteral("Resgate registrado com sucesso.\n\nBruto: R$ 380,00")));
    // 1000 + 380: the whole amount goes to the chosen account, including the part that came from
    // the lot linked to Bia's.
    EXPECT_NEAR(saldo(CONTA_ANA), 1380, 1e-9);
    // The oldest lot went whole; three units of the second stay.
    ASSERT_EQ(lotes(), 1);
    // Once the first lot is gone, id 1 is expected to find the one that was added second, with 5 -
    // 2 = 3 units.
    EXPECT_DOUBLE_EQ(db().obter_investimento(1).value_or(db::Linha()).real(ci::QUANTIDADE), 3);
}

TEST_F(DialogosDeInvestimento, DestinoDigitadoErradoNaoViraConta) {
    // The CDB needs an index to grow by. Without growth its net and gross values would be equal,
    // and the check that tells them apart below would mean nothing.
    db().set_indicador(QStringLiteral("cdi_anual"), 12);
    lote(QStringLiteral("CDB"), QStringLiteral("CDB Banco X"), QString(), 0, 1000, QStringLiteral("2024-06-20"),
         CONTA_ANA, 100);
    TelaInvestimentos* tela = abrir_pelo_menu();
    DialogoResgatar* d = abrir_resgatar(tela, 0);
    ASSERT_TRUE(d);
    const QString disponivel = em<QLabel>(d, "texto_disponivel_resgate")->text();
    EXPECT_TRUE(disponivel.startsWith(QStringLiteral("Disponível bruto estimado: ")));
    // Entered without a quantity, the CDB shows its own net, below its gross.
    const db::Linha l = db().obter_investimento(1).value_or(db::Linha());
    // investimento_valor_atual is the net value and investimento_valor_bruto the gross one. The
    // label must show the first as "Líquido"; the second check catches the gross amount printed
    // under that name.
    EXPECT_TRUE(disponivel.contains(QStringLiteral("Líquido estimado: ") + dinheiro(db().investimento_valor_atual(l))));
    EXPECT_FALSE(
        disponivel.contains(QStringLiteral("Líquido estimado: ") + dinheiro(db().investimento_valor_bruto(l))));

    // The destination box can be typed in, so a name that differs by one letter from a real
    // account is possible. It must be matched against the list and not taken as a new account.
    redigitar(em<QComboBox>(d, "campo_destino_resgate"), QStringLiteral("Ana - Nubak"));
    digitar(em<QLineEdit>(d, "campo_valor_resgate"), QStringLiteral("100"));
    // The yes is ready, so if the redemption stops it is because of the destination and not
    // because the question was declined.
    servicos.dialogos->respostas_sim_nao.push_back(true);
    confirmar(d, "botao_confirmar_resgate");
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Erro"));
    EXPECT_EQ(ultima()->texto, QStringLiteral("Banco de destino não encontrado. Escolha na lista uma das contas "
                                              "cadastradas para receber o resgate."));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) FROM saldos")), 2) << "no account made of the typing";
    // The refusal comes before anything is written: the lot keeps its full applied amount and the
    // number of accounts stays at the two from SetUp.
    EXPECT_DOUBLE_EQ(db().obter_investimento(1).value_or(db::Linha()).real(ci::VALOR_APLICADO), 1000);
}

// ---------------------------------------------------------------- the balances screen

TEST_F(DialogosDeInvestimento, InvestirOSaldoSelecionado) {
    mostrar_saldos(*app);
    processar();
    // The function returns false both when no account is given and when the name is unknown, each
    // with its own message. Only a true result means there is a dialog to wait for.
    EXPECT_FALSE(investir_saldo_selecionado(*app, QString()));
    EXPECT_EQ(ultima()->texto, QStringLiteral("Selecione a conta de onde sairá o investimento."));
    EXPECT_FALSE(investir_saldo_selecionado(*app, QStringLiteral("Zé - Caixa")));
    EXPECT_EQ(ultima()->texto, QStringLiteral("Saldo selecionado não encontrado."));

    ASSERT_TRUE(investir_saldo_selecionado(*app, CONTA_ANA));
    esperar_dialogo();
    auto* d = dialogo<DialogoInvestirSaldo>();
    ASSERT_TRUE(d);
    EXPECT_EQ(em<QLabel>(d, "texto_origem_investir")->text(),
              QStringLiteral("Origem: Ana - Nubank | Disponível: R$ 1.000,00"));
    EXPECT_EQ(em<QComboBox>(d, "campo_tipo_investir")->currentText(), QStringLiteral("CDB"));
    // The rate field opens with 100, which suits the CDB that is preselected. The next test looks
    // at what becomes of that value with another type.
    EXPECT_EQ(em<QLineEdit>(d, "campo_taxa_investir")->text(), QStringLiteral("100"));
    digitar(em<QLineEdit>(d, "campo_nome_investir"), QStringLiteral("Reserva"));

    // The same inclusive limit as in the apply dialog, though this dialog words its refusal
    // differently, without the account's name.
    redigitar(em<QLineEdit>(d, "campo_valor_investir"), QStringLiteral("1000,01"));
    confirmar(d, "botao_investir_saldo");
    EXPECT_EQ(ultima()->texto, QStringLiteral("Saldo insuficiente. Disponível: R$ 1.000,00"));
    EXPECT_TRUE(d->isVisible());

    redigitar(em<QLineEdit>(d, "campo_valor_investir"), QStringLiteral("1000"));
    confirmar(d, "botao_investir_saldo");
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Pronto"));
    EXPECT_EQ(ultima()->texto, QStringLiteral("Saldo investido e lançado em investimentos."));
    EXPECT_NEAR(saldo(CONTA_ANA), 0, 1e-9);
    // The movement takes the typed name as its destination, and the fixed note sets it apart from
    // an application made on the investments screen.
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) FROM movimentacoes WHERE tipo = 'Aplicação em investimento' AND "
                                    "destino = 'Reserva' AND observacao = 'Valor saiu do saldo e foi lançado em "
                                    "investimentos.'")),
              1);
    const db::Linha l = db().obter_investimento(1).value_or(db::Linha());
    // The note on the lot is only searched for this sentence, so other text may stand around it.
    EXPECT_EQ(l.texto(ci::OBSERVACAO).contains(QStringLiteral("Investido a partir do saldo Ana - Nubank.")), true);
    EXPECT_TRUE(filho(QStringLiteral("tela_saldos"))) << "the balances screen is shown again";
}

TEST_F(DialogosDeInvestimento, TesouroDoSaldoNaoTomaOCemDoCampo) {
    ASSERT_TRUE(investir_saldo_selecionado(*app, CONTA_BIA));
    esperar_dialogo();
    auto* d = dialogo<DialogoInvestirSaldo>();
    ASSERT_TRUE(d);
    // Only the type is changed; the rate field is left alone on purpose. The 100 it opened with
    // must not be saved as a yearly rate for a bond.
    escolher(em<QComboBox>(d, "campo_tipo_investir"), QStringLiteral("Tesouro Selic / Pós-fixado"));
    digitar(em<QLineEdit>(d, "campo_nome_investir"), QStringLiteral("Selic 2031"));
    redigitar(em<QLineEdit>(d, "campo_valor_investir"), QStringLiteral("300"));
    confirmar(d, "botao_investir_saldo");
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Pronto"));
    const db::Linha l = db().obter_investimento(1).value_or(db::Linha());
    EXPECT_EQ(l.real(ci::TAXA_ANUAL), 0) << "valued at the Selic, not at 100% a year";
    EXPECT_EQ(l.texto(ci::RENTABILIDADE_TIPO), QStringLiteral("Tesouro Direto online"));
    EXPECT_LT(db().investimento_valor_bruto(l), 400);
}

TEST_F(DialogosDeInvestimento, DinheiroDeProventosTransferidoESacado) {
    // A dividend paid in the past is credited to the lot's account at once.
    lote(QStringLiteral("FII"), QStringLiteral("MXRF11"), QStringLiteral("MXRF11"), 100, 1000,
         QStringLiteral("2026-01-10"));
    // 100 units at 0.5 each make 50 of dividend money in the account linked to the lot.
    db().registrar_provento(QStringLiteral("MXRF11"), QStringLiteral("MXRF11"), QStringLiteral("2026-05-29"),
                            QStringLiteral("2026-06-12"), 0.5, QStringLiteral("Pago"));
    // Gives pairs of account and dividend money. Bia has a balance but no dividends, so the list
    // holds Ana alone.
    const auto origens = origens_de_proventos(db());
    ASSERT_EQ(origens.size(), 1u);
    EXPECT_EQ(origens[0].first, CONTA_ANA);
    EXPECT_NEAR(origens[0].second, 50, 1e-9);

    // The request is executed directly on the store, without a dialog. The same object is reused
    // below, and each step changes only the fields that differ.
    PedidoTransferencia p;
    p.origem_tipo = QString::fromUtf8(ORIGEM_SALDO_PROVENTOS);
    p.acao = QString::fromUtf8(ACAO_TRANSFERIR);
    p.origem = CONTA_ANA;
    p.destino = CONTA_BIA;
    p.valor = 20;
    EXPECT_EQ(executar_pedido_transferencia(db(), p),
              QStringLiteral("Transferência de proventos concluída: R$ 20,00 de Ana - Nubank para Bia - Inter."));
    // A withdrawal leaves the dividend money and enters no other account. The destination is still
    // filled in from the transfer, but the result names the origin only.
    p.acao = QString::fromUtf8(ACAO_SACAR);
    p.valor = 30;
    EXPECT_EQ(executar_pedido_transferencia(db(), p),
              QStringLiteral("Retirada de proventos registrada: R$ 30,00 de Ana - Nubank."));
    // 50 - 20 - 30 = 0, so the next request of just 1 is already too much.
    EXPECT_NEAR(db().saldo_proventos_conta(CONTA_ANA), 0, 1e-9);
    // Beyond the dividend money: the store's refusal, nothing moved.
    p.valor = 1;
    EXPECT_THROW(executar_pedido_transferencia(db(), p), Erro);
    // Ana's original 1000 is intact: the 50 came in as dividends and left the same way, and the
    // refused request did not fall back on the plain balance.
    EXPECT_NEAR(saldo(CONTA_ANA), 1000, 1e-9);

    // Plain balance moves still go through the balance operations.
    p.origem_tipo = QString::fromUtf8(ORIGEM_SALDO_CONTA);
    p.acao = QString::fromUtf8(ACAO_TRANSFERIR);
    p.valor = 100;
    EXPECT_EQ(executar_pedido_transferencia(db(), p),
              QStringLiteral("Transferência concluída: R$ 100,00 de Ana - Nubank para Bia - Inter."));

    // Investing is not carried out as a transfer. It opens the investments screen and tells the
    // person where to go on.
    investir_pela_transferencia(*app);
    processar();
    EXPECT_TRUE(filho(QStringLiteral("tela_investimentos")));
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Investir saldo"));
    EXPECT_EQ(ultima()->texto, QStringLiteral("Na tela de Investimentos, clique em 'Aplicar usando saldo da conta' e "
                                              "selecione a conta/provento de origem."));
}

TEST_F(DialogosDeInvestimento, BotaoDaTelaDeSaldosInvesteAContaEscolhida) {
    mostrar_saldos(*app);
    processar();
    auto* tela = filho<TelaSaldos>(QStringLiteral("tela_saldos"));
    ASSERT_TRUE(tela);
    clicar("botao_investir_saldo_selecionado");
    EXPECT_EQ(ultima()->texto, QStringLiteral("Selecione a conta de onde sairá o investimento."));
    // The row is searched by account name, so the test does not depend on how the table is
    // ordered. If the account is missing, -1 stays and the assertion stops the test before the
    // click.
    int linha_bia = -1;
    for (int r = 0; r < tela->modelo().rowCount(); ++r)
        if (tela->modelo().linha(r).nome == CONTA_BIA) linha_bia = r;
    ASSERT_GE(linha_bia, 0);
    JanelaDeSaldos::clicar_linha(tela->tabela(), linha_bia);
    clicar("botao_investir_saldo_selecionado");
    esperar_dialogo();
    auto* d = dialogo<DialogoInvestirSaldo>();
    ASSERT_TRUE(d);
    // Bia is not the first account, so a dialog that ignored the selection and took Ana would be
    // noticed here.
    EXPECT_EQ(em<QLabel>(d, "texto_origem_investir")->text(),
              QStringLiteral("Origem: Bia - Inter | Disponível: R$ 500,00"));
}

TEST_F(DialogosDeInvestimento, TransferenciaComProventosEInvestir) {
    mostrar_saldos(*app);
    processar();
    // No dividends yet: the kind shows the notice and refuses to go on.
    clicar("botao_transferir_saldo");
    esperar_dialogo();
    auto* d = dialogo<DialogoTransferencia>();
    ASSERT_TRUE(d);
    escolher(em<QComboBox>(d, "campo_origem_tipo"), QString::fromUtf8(ORIGEM_SALDO_PROVENTOS));
    EXPECT_TRUE(em<QLabel>(d, "previa_transferencia")
                    ->text()
                    .startsWith(QStringLiteral("Nenhuma conta possui saldo de proventos disponível.")));
    // The list of origins is emptied along with the change of kind. Keeping the account chosen
    // earlier would let a transfer start from an account without dividends.
    EXPECT_EQ(em<QComboBox>(d, "campo_origem")->currentText(), QString());
    confirmar(d, "botao_confirmar_operacao");
    EXPECT_EQ(ultima()->texto, QStringLiteral("Escolha uma conta de origem válida."));
    d->close();
    // The closed dialog is cleared away first, so that the next search by type finds the new one
    // and not this one.
    descartar_antigos();

    lote(QStringLiteral("FII"), QStringLiteral("MXRF11"), QStringLiteral("MXRF11"), 100, 1000,
         QStringLiteral("2026-01-10"));
    db().registrar_provento(QStringLiteral("MXRF11"), QStringLiteral("MXRF11"), QStringLiteral("2026-05-29"),
                            QStringLiteral("2026-06-12"), 0.5, QStringLiteral("Pago"));
    // The dialog is opened anew after the dividend is registered, and this time the same kind
    // offers Ana as origin, with 100 x 0.5 = 50 available.
    clicar("botao_transferir_saldo");
    esperar_dialogo();
    d = dialogo<DialogoTransferencia>();
    ASSERT_TRUE(d);
    escolher(em<QComboBox>(d, "campo_origem_tipo"), QString::fromUtf8(ORIGEM_SALDO_PROVENTOS));
    EXPECT_EQ(em<QComboBox>(d, "campo_origem")->currentText(), CONTA_ANA);
    EXPECT_TRUE(
        em<QLabel>(d, "previa_transferencia")->text().contains(QStringLiteral("Proventos disponíveis: R$ 50,00")));
    // Only the amount is typed. The destination is the one the dialog proposes, and the message
    // below confirms that it is Bia's account and not the origin itself.
    redigitar(em<QLineEdit>(d, "campo_valor_transferencia"), QStringLiteral("20"));
    confirmar(d, "botao_confirmar_operacao");
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Pronto"));
    EXPECT_EQ(ultima()->texto,
              QStringLiteral("Transferência de proventos concluída: R$ 20,00 de Ana - Nubank para Bia - Inter."));
    // 50 - 20 = 30 of dividend money is left with Ana.
    EXPECT_NEAR(db().saldo_proventos_conta(CONTA_ANA), 30, 1e-9);
    descartar_antigos();

    // Investing from here writes nothing, whatever the amount, and opens the investments.
    clicar("botao_transferir_saldo");
    esperar_dialogo();
    d = dialogo<DialogoTransferencia>();
    ASSERT_TRUE(d);
    escolher(em<QComboBox>(d, "campo_acao"), QString::fromUtf8(ACAO_INVESTIR));
    // Earlier steps have already written movements, so the count is taken just before the click
    // and compared afterwards, instead of expecting zero.
    const qint64 movimentos = contar(QStringLiteral("SELECT count(*) FROM movimentacoes"));
    confirmar(d, "botao_confirmar_operacao");
    processar();
    EXPECT_TRUE(filho(QStringLiteral("tela_investimentos")));
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Investir saldo"));
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) FROM movimentacoes")), movimentos);
}
