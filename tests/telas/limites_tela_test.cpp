// The limits screen inside the main window, driven through the menu, its
// buttons and double clicks: one row per account with its colours and
// totals, the chart, the limit and shared-data dialogs, the cards without
// account, and the card list with its deletion.
#include "store/colunas_banco.h"
#include "ui/graficos/grafico_widget.h"
#include "ui/screens/desenho_limites.h"
#include "ui/screens/dialogo_cartao.h"
#include "ui/screens/dialogo_cartao_conta.h"
#include "ui/screens/dialogo_cartoes_conta.h"
#include "ui/screens/dialogo_limite.h"
#include "ui/screens/filtro_colunas.h"
#include "ui/screens/tela_limites.h"

#include "telas/despesa_cartao_apoio.h"

#include <QHeaderView>

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// Gives each test a database with three rows to show: Ana's account with two cards and 850 of 1000
// used, Bruno's overspent at 1100 of 1000, and one card with 50 of 400 used whose account has been
// deleted.
class TelaDeLimites : public JanelaDeDialogos {
protected:
    void SetUp() override {
        JanelaDeDialogos::SetUp();
        Banco& b = db();
        b.adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 1500);
        b.adicionar_saldo(QStringLiteral("Bruno"), QStringLiteral("Itaú"), QStringLiteral("Banco"), 300);
        b.adicionar_saldo(QStringLiteral("Zeca"), QStringLiteral("Caixa"), QStringLiteral("Banco"), 10);
        // The store builds the card's name and returns it; that name, not an id, is what ties
        // purchases to the card in compra and in the SQL of the tests below.
        fisico = b.adicionar_cartao(QString(), 1000, 0, 0, QStringLiteral("8"), QStringLiteral("15"),
                                    QStringLiteral("Ana - Nubank"), QStringLiteral("0113"));
        // A second card on the same account is added with a limit of 0, and the account still
        // shows 1000.
        virtual_ = b.adicionar_cartao(QString(), 0, 0, 0, QStringLiteral("8"), QStringLiteral("15"),
                                      QStringLiteral("Ana - Nubank"), QString(), QStringLiteral("Virtual"));
        itau = b.adicionar_cartao(QString(), 1000, 0, 0, QStringLiteral("1"), QStringLiteral("10"),
                                  QStringLiteral("Bruno - Itaú"));
        // Neither day is given, which is why the day cell of the row without account shows a dash.
        zeca = b.adicionar_cartao(QString(), 400, 0, 0, QString(), QString(), QStringLiteral("Zeca - Caixa"));
        compra(fisico, 600);
        compra(virtual_, 250);
        compra(itau, 1100);
        compra(zeca, 50);
        // Zeca's account goes; his card stays, without account.
        b.excluir_saldo(b.obter_saldo_por_nome(QStringLiteral("Zeca - Caixa"))->inteiro(col_saldos::ID));
    }

    // The expense is left as Pendente, so it counts towards the card's usage and blocks deletion
    // of the card until a test marks it as paid.
    void compra(const QString& cartao, double valor) {
        db().adicionar_despesa(QStringLiteral("Compra"), QStringLiteral("Cartão"), valor, 0,
                               QStringLiteral("2026-09-15"), QStringLiteral("Pendente"), QStringLiteral("Média"), 0,
                               cartao);
    }

    // Goes through the menu button as a user would, so the menu's own effects, such as the growing
    // bars, are part of what is tested. The result is null if no screen was created, and callers
    // assert on it.
    TelaLimites* abrir_tela() {
        QTest::mouseClick(app->findChild<QPushButton*>(QStringLiteral("menu_Limites")), Qt::LeftButton);
        return app->findChild<TelaLimites*>(QStringLiteral("tela_limites"));
    }
    // Finds the screen that exists now. Saving a dialog rebuilds the screen, so a pointer taken
    // before the save must not be used after it.
    TelaLimites* tela() { return app->findChild<TelaLimites*>(QStringLiteral("tela_limites")); }
    QString celula(TelaLimites* t, int linha, int coluna) {
        QAbstractItemModel* m = t->tabela()->model();
        return m->data(m->index(linha, coluna)).toString();
    }
    // Compares the text of the first column and returns the row's current position, or -1 if the
    // account has no row. Tests look it up again after a rebuild instead of keeping the number.
    int linha_da_conta(TelaLimites* t, const QString& conta) {
        for (int i = 0; i < t->tabela()->model()->rowCount(); ++i)
            if (celula(t, i, 0) == conta) return i;
        return -1;
    }
    // The single click comes first so that the row is selected before the double click acts on it.
    // visualRect gives viewport coordinates, so the events go to the viewport and not to the table
    // itself.
    void duplo_clique(QTableView* tabela, int linha) {
        const QRect r = tabela->visualRect(tabela->model()->index(linha, 0));
        QTest::mouseClick(tabela->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(tabela->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Card names as returned by the store. Tests compare them with the list and bind them in SQL,
    // so they never spell out the naming scheme.
    QString fisico, virtual_, itau, zeca;
};

}  // namespace

TEST_F(TelaDeLimites, UmaLinhaPorContaComCoresTotaisEGrafico) {
    auto* entrada = app->findChild<QPushButton*>(QStringLiteral("menu_Limites"));
    ASSERT_TRUE(entrada);
    EXPECT_TRUE(entrada->isEnabled()) << "the screen turns its menu entry on";
    TelaLimites* t = abrir_tela();
    ASSERT_TRUE(t);
    EXPECT_EQ(app->menu_ativo(), QStringLiteral("Limites"));
    EXPECT_EQ(app->findChild<QLabel*>(QStringLiteral("titulo_tela"))->text(), QStringLiteral("Limites por conta"));

    QAbstractItemModel* m = t->tabela()->model();
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Conta ▾")) << "only Conta filters";
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Limite"));
    const QStringList ana = {
        QStringLiteral("Ana - Nubank"), QStringLiteral("R$ 1.000,00"), QStringLiteral("R$ 850,00"),
        QStringLiteral("R$ 150,00"),    QStringLiteral("R$ 1.000,00"), QStringLiteral("85%"),
        QStringLiteral("Dia 8"),        QStringLiteral("Dia 15"),      QStringLiteral("2: Físico 0113, Virtual")};
    for (int c = 0; c < ana.size(); ++c) EXPECT_EQ(celula(t, 0, c), ana[c]) << c;
    // 850 of 1000 is past the 80 percent mark but not over the limit.
    EXPECT_EQ(m->data(m->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(QStringLiteral("#fef3c7")))
        << "85 percent used: yellow";
    EXPECT_EQ(celula(t, 1, 0), QStringLiteral("Bruno - Itaú"));
    EXPECT_EQ(celula(t, 1, 3), QStringLiteral("R$ -100,00"));
    // The colour belongs to the whole row: it is read here from the available column, and from the
    // first column in the other rows.
    EXPECT_EQ(m->data(m->index(1, 3), Qt::BackgroundRole).value<QColor>(), QColor(QStringLiteral("#fecaca")));
    EXPECT_EQ(m->data(m->index(1, 3), Qt::ForegroundRole).value<QColor>(), QColor(QStringLiteral("#7f1d1d")));
    EXPECT_EQ(celula(t, 2, 0), QStringLiteral("Sem conta vinculada"));
    EXPECT_EQ(celula(t, 2, 1), QStringLiteral("R$ 400,00"));
    EXPECT_EQ(celula(t, 2, 6), QStringLiteral("-"));
    EXPECT_EQ(m->data(m->index(2, 0), Qt::BackgroundRole).value<QColor>(), QColor(QStringLiteral("#fff0d6")));

    // Reads a total by its position: 0 is the limit, 1 the usage, 2 the available amount and 4 the
    // percentage.
    const auto total = [&](int i) {
        return campo<QLabel>(t, qPrintable(QStringLiteral("valor_total_limites_%1").arg(i)))->text();
    };
    EXPECT_EQ(campo<QLabel>(t, "titulo_total_limites_2")->text(), QStringLiteral("DISPONÍVEL TOTAL"));
    // 1000 + 1000 + 400. Ana's limit counts once although she has two cards.
    EXPECT_EQ(total(0), QStringLiteral("R$ 2.400,00"));
    EXPECT_EQ(total(1), QStringLiteral("R$ 2.000,00"));
    // Bruno's -100 is part of the sum: 150 - 100 + 350 = 400.
    EXPECT_EQ(total(2), QStringLiteral("R$ 400,00"));
    // 2000 used of 2400 is 83.3 percent.
    EXPECT_EQ(total(4), QStringLiteral("83%"));
    EXPECT_TRUE(campo<QLabel>(t, "aviso_limites")->isHidden());

    auto* desenho = t->grafico()->desenho_como<DesenhoLimites>();
    ASSERT_TRUE(desenho);
    // This has to be checked before the event loop runs again, because the animation ends by
    // itself soon after the screen opens.
    EXPECT_TRUE(t->grafico()->animando()) << "a menu choice lets the bars grow";
    EXPECT_LT(desenho->fracao(), 1.0);
    // qWaitFor keeps processing events, which lets the animation advance, and gives up after two
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !t->grafico()->animando(); }, 2000));
    EXPECT_DOUBLE_EQ(desenho->fracao(), 1.0);
    EXPECT_EQ(desenho->geometria(t->grafico()->tamanho_desenho()).barras.size(), 3u);

    // Filtering to one account: totals and chart follow; hiding all says so.
    t->filtro()->aplicar(0, QSet<QString>{QStringLiteral("Bruno - Itaú")});
    // Only Bruno's row is left in view, so the totals are his alone: a limit of 1000 with 1100
    // used, or 110%. The percentage is not capped at 100.
    EXPECT_EQ(total(0), QStringLiteral("R$ 1.000,00"));
    EXPECT_EQ(total(4), QStringLiteral("110%"));
    EXPECT_EQ(t->grafico()->desenho_como<DesenhoLimites>()->geometria(t->grafico()->tamanho_desenho()).barras.size(),
              1u);
    EXPECT_FALSE(t->grafico()->animando()) << "a filter change draws at once";
    // A value that matches no account hides all the rows. Cards still exist, so the notice speaks
    // of the filter and not of a profile without cards.
    t->filtro()->aplicar(0, QSet<QString>{QStringLiteral("nenhuma")});
    EXPECT_EQ(campo<QLabel>(t, "aviso_limites")->text(),
              QStringLiteral("Nenhuma conta bate com o filtro atual. Use \"Limpar filtros\" para ver todas."));
    EXPECT_EQ(total(4), QStringLiteral("-"));
    clicar(t, "botao_limpar_filtros_limites");
    EXPECT_EQ(t->tabela()->model()->rowCount(), 3);
}

TEST_F(TelaDeLimites, SemCartaoNenhumConvidaAAdicionar) {
    for (const QString& c : {fisico, virtual_, itau, zeca}) (void)c;
    // The cards are removed with direct SQL before the screen opens, so it is built with nothing
    // to show. The accounts stay: an account without cards gets no row.
    AcessoDiretoBanco::conexao(db()).executar(QStringLiteral("DELETE FROM cartoes"));
    TelaLimites* t = abrir_tela();
    ASSERT_TRUE(t);
    EXPECT_EQ(campo<QLabel>(t, "aviso_limites")->text(),
              QStringLiteral("Nenhum cartão cadastrado no perfil \"silva\".  Use \"+ Adicionar cartão\" — ou troque "
                             "de perfil no menu do usuário, se os seus cartões estão em outro."));
    EXPECT_EQ(campo<QLabel>(t, "valor_total_limites_4")->text(), QStringLiteral("-"));
}

TEST_F(TelaDeLimites, BotoesPedemUmaConta) {
    TelaLimites* t = abrir_tela();
    ASSERT_TRUE(t);
    // These buttons work on the selected row. Nothing is selected after opening, so each one must
    // stop at the same warning instead of opening a dialog.
    for (const char* b :
         {"botao_editar_limite", "botao_editar_cartao_conta", "botao_excluir_cartao", "botao_ver_cartoes"}) {
        clicar(t, b);
        ASSERT_TRUE(ultima()) << b;
        EXPECT_EQ(ultima()->tipo, QStringLiteral("avisar")) << b;
        EXPECT_EQ(ultima()->texto, QStringLiteral("Selecione uma conta.")) << b;
    }
}

TEST_F(TelaDeLimites, DuploCliqueEditaOLimiteComEnter) {
    // Keyboard focus and the selection of the field's text need a window that is really on screen,
    // so this test shows it and waits for it.
    app->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app));
    TelaLimites* t = abrir_tela();
    ASSERT_TRUE(t);
    duplo_clique(t->tabela(), linha_da_conta(t, QStringLiteral("Ana - Nubank")));
    DialogoLimite* d = aberto(ultimo_aberto<DialogoLimite>());
    ASSERT_TRUE(d);
    auto* limite = campo<QLineEdit>(d, "campo_limite");
    // The field is filled without currency sign or thousands separator, unlike the table cells,
    // though a typed separator is accepted further down.
    EXPECT_EQ(limite->text(), QStringLiteral("1000,00"));
    EXPECT_EQ(campo<QLabel>(d, "usado_limite")->text(), QStringLiteral("Usado hoje: R$ 850,00"));
    EXPECT_EQ(d->previa(), QStringLiteral("Disponível fica em R$ 150,00"));
    // The selection happens only once events have been processed, hence the wait instead of a
    // direct check.
    EXPECT_TRUE(QTest::qWaitFor([limite] { return limite->hasSelectedText(); }, 500)) << "focused and selected";

    redigitar(limite, QStringLiteral("-5"));
    // The preview works out negative limits as well, -5 - 850 = -855; the refusal comes only on
    // saving.
    EXPECT_EQ(d->previa(), QStringLiteral("Disponível fica em R$ -855,00"));
    QTest::keyClick(limite, Qt::Key_Return);
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->texto,
              QStringLiteral("O limite não pode ser negativo. O que pode ficar negativo é o disponível."));
    // A refused save keeps the dialog open for correction and leaves the stored limit alone.
    EXPECT_TRUE(d->isVisible());
    EXPECT_DOUBLE_EQ(db().limite_da_conta(QStringLiteral("Ana - Nubank")), 1000);

    redigitar(limite, QStringLiteral("2.500,00"));
    QTest::keyClick(limite, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(db().limite_da_conta(QStringLiteral("Ana - Nubank")), 2500);
    // The limit is stored on each card, so a change for the account has to reach them all or the
    // cards would disagree.
    for (const db::Linha& c : db().cartoes_da_conta(QStringLiteral("Ana - Nubank")))
        EXPECT_DOUBLE_EQ(c.real(col_cartoes::LIMITE_TOTAL), 2500) << "every card of the account";
    // The rebuild needs the event loop, and the screen may be a new object afterwards, so it is
    // looked up again with tela().
    processar(20);
    ASSERT_TRUE(tela());
    EXPECT_EQ(celula(tela(), 0, 1), QStringLiteral("R$ 2.500,00")) << "the screen was rebuilt";
}

TEST_F(TelaDeLimites, SemContaVinculadaLimiteUmaVezEEdicaoRecusada) {
    // A second card without account: the row's limit is their sum.
    AcessoDiretoBanco::conexao(db()).executar(
        QStringLiteral("INSERT INTO cartoes (nome, limite_total, banco_vinculado, criado_em, atualizado_em) "
                       "VALUES ('avulso', 600, '', '2026-01-01T00:00:00', '2026-01-01T00:00:00')"));
    TelaLimites* t = abrir_tela();
    ASSERT_TRUE(t);
    const int sem = linha_da_conta(t, QStringLiteral("Sem conta vinculada"));
    ASSERT_GE(sem, 0);
    // Zeca's 400 plus the 600 of the card just inserted.
    EXPECT_EQ(celula(t, sem, 1), QStringLiteral("R$ 1.000,00"));

    selecionar_linha(t->tabela(), sem);
    // The dialog does open for this group; the refusal comes on saving, because there is no
    // account to write shared days and a limit to.
    clicar(t, "botao_editar_cartao_conta");
    DialogoCartaoConta* e = aberto(ultimo_aberto<DialogoCartaoConta>());
    ASSERT_TRUE(e);
    clicar(e, "botao_salvar_cartao_conta");
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->texto, QStringLiteral("Estes cartões não têm conta vinculada. Abra-os em \"Ver cartões da "
                                              "conta\" para editar um a um."));
    // Exactly one error message, and the dialog stays open until the test closes it.
    EXPECT_EQ(erros(), 1);
    EXPECT_TRUE(e->isVisible());
    e->close();

    selecionar_linha(t->tabela(), sem);
    clicar(t, "botao_editar_limite");
    DialogoLimite* d = aberto(ultimo_aberto<DialogoLimite>());
    ASSERT_TRUE(d);
    redigitar(campo<QLineEdit>(d, "campo_limite"), QStringLiteral("1500"));
    // Only Zeca's card has a purchase, so 1500 - 50 = 1450.
    EXPECT_EQ(d->previa(), QStringLiteral("Disponível fica em R$ 1.450,00"));
    clicar(d, "botao_salvar_limite");
    processar(20);
    ASSERT_TRUE(tela());
    // This row sums its cards' limits, so writing 1500 to both cards would make it show 3000. The
    // limit typed for the group must come back as the group's total.
    EXPECT_EQ(celula(tela(), linha_da_conta(tela(), QStringLiteral("Sem conta vinculada")), 1),
              QStringLiteral("R$ 1.500,00"))
        << "the typed limit, once";
}

TEST_F(TelaDeLimites, DadosDaContaMudamDiasELimite) {
    TelaLimites* t = abrir_tela();
    ASSERT_TRUE(t);
    selecionar_linha(t->tabela(), linha_da_conta(t, QStringLiteral("Ana - Nubank")));
    clicar(t, "botao_editar_cartao_conta");
    DialogoCartaoConta* d = aberto(ultimo_aberto<DialogoCartaoConta>());
    ASSERT_TRUE(d);
    EXPECT_EQ(campo<QLabel>(d, "cartoes_cartao_conta")->text(), QStringLiteral("2 cartão(ões): Físico 0113, Virtual"));
    // The same figures as in the limit dialog, with the usage put in front of the available
    // amount.
    EXPECT_EQ(d->previa(), QStringLiteral("Usado hoje: R$ 850,00   •   Disponível fica em R$ 150,00"));
    // Three fields change in one go: a valid closing day, a blank due day and a limit that will be
    // refused. That shows whether a refusal stops the valid part too.
    redigitar(campo<QLineEdit>(d, "campo_fecha_conta"), QStringLiteral("25"));
    redigitar(campo<QLineEdit>(d, "campo_vence_conta"), QString());
    redigitar(campo<QLineEdit>(d, "campo_limite_conta"), QStringLiteral("-1"));
    EXPECT_EQ(d->previa(), QStringLiteral("Usado hoje: R$ 850,00   •   Disponível fica em R$ -851,00"));
    clicar(d, "botao_salvar_cartao_conta");
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->texto,
              QStringLiteral("O limite não pode ser negativo. O que pode ficar negativo é o disponível."))
        << "the store's refusal, unchanged";
    EXPECT_TRUE(d->isVisible());
    // The 25 typed for the closing day was valid, yet the stored 8 remains: the save writes either
    // all the fields or none.
    EXPECT_EQ(db().cartoes_da_conta(QStringLiteral("Ana - Nubank")).front().texto(col_cartoes::FECHAMENTO),
              QStringLiteral("8"))
        << "nothing written";
    // Only the limit is corrected. The 25 and the blank day are still in the open dialog and go in
    // with this second save.
    redigitar(campo<QLineEdit>(d, "campo_limite_conta"), QStringLiteral("900"));
    clicar(d, "botao_salvar_cartao_conta");
    for (const db::Linha& c : db().cartoes_da_conta(QStringLiteral("Ana - Nubank"))) {
        EXPECT_EQ(c.texto(col_cartoes::FECHAMENTO), QStringLiteral("25"));
        EXPECT_EQ(c.texto(col_cartoes::VENCIMENTO), QStringLiteral("15")) << "a blank day stays as stored";
        EXPECT_DOUBLE_EQ(c.real(col_cartoes::LIMITE_TOTAL), 900);
    }
}

TEST_F(TelaDeLimites, ListaDeCartoesExcluiEEdita) {
    // A third card on Ana's account, with nothing open on it.
    const QString terceiro = db().adicionar_cartao(QString(), 0, 0, 0, QString(), QString(),
                                                   QStringLiteral("Ana - Nubank"), QStringLiteral("7777"));
    TelaLimites* t = abrir_tela();
    ASSERT_TRUE(t);
    selecionar_linha(t->tabela(), linha_da_conta(t, QStringLiteral("Ana - Nubank")));
    // With a single card this button asks about that card at once; with three it cannot know which
    // one is meant.
    clicar(t, "botao_excluir_cartao");
    DialogoCartoesConta* lista = aberto(ultimo_aberto<DialogoCartoesConta>());
    ASSERT_TRUE(lista) << "several cards: the list opens instead";
    EXPECT_EQ(lista->windowTitle(), QStringLiteral("Cartões - Ana - Nubank"));
    // The summary describes the account and not a card: 1000 - 850 leaves 150, shared by the three
    // cards.
    EXPECT_EQ(campo<QLabel>(lista, "resumo_cartoes_conta")->text(),
              QStringLiteral("Ana - Nubank  •  limite R$ 1.000,00  •  usado R$ 850,00  •  livre R$ 150,00"));
    ASSERT_EQ(lista->tabela()->model()->rowCount(), 3);

    // The first card has purchases open: refused, still listed.
    selecionar_linha(lista->tabela(), 0);
    // The dialog service here is a test double that takes its yes or no from this queue, so the
    // answer must be in place before the click.
    servicos.dialogos->respostas_sim_nao.push_back(true);
    clicar(lista, "botao_excluir_cartao_lista");
    EXPECT_EQ(ultima()->texto,
              QStringLiteral("Esse cartão tem despesas abertas. Quite ou edite as despesas antes de excluir."));
    ASSERT_EQ(lista->tabela()->model()->rowCount(), 3);

    // Settled, it goes; the two others stay listed.
    AcessoDiretoBanco::conexao(db()).executar(
        QStringLiteral("UPDATE despesas SET status = 'Pago no Cartão' WHERE cartao_nome = ?"), {fisico});
    // The purchases on this card are now marked as paid, so nothing is open on it and the same
    // steps lead to a deletion.
    selecionar_linha(lista->tabela(), 0);
    servicos.dialogos->respostas_sim_nao.push_back(true);
    clicar(lista, "botao_excluir_cartao_lista");
    // The question is the last thing shown, so no refusal followed it.
    EXPECT_EQ(servicos.dialogos->mostradas[servicos.dialogos->mostradas.size() - 1].texto,
              QStringLiteral("Excluir este cartão? A numeração será reorganizada."));
    QAbstractItemModel* m = lista->tabela()->model();
    ASSERT_EQ(m->rowCount(), 2);
    // The remaining cards keep their names and order, and the first row is now the virtual card.
    EXPECT_EQ(m->data(m->index(0, 0)).toString(), virtual_);
    EXPECT_EQ(m->data(m->index(1, 0)).toString(), terceiro);

    // Editing the last one opens that card, under its new id.
    selecionar_linha(lista->tabela(), 1);
    clicar(lista, "botao_editar_cartao");
    // The card dialog is looked for only after pending events have run.
    processar(20);
    DialogoCartao* c = aberto(ultimo_aberto<DialogoCartao>());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->windowTitle(), QStringLiteral("Editar cartão"));
    // The digits are unique to the third card, so they prove that the right card was opened and
    // not the one that used to be in this row.
    EXPECT_EQ(campo<QLineEdit>(c, "campo_digitos")->text(), QStringLiteral("7777"));
}

TEST_F(TelaDeLimites, ExcluirOUnicoCartaoPergunta) {
    TelaLimites* t = abrir_tela();
    ASSERT_TRUE(t);
    // Bruno's purchase is marked as paid first; while it is open the store refuses to delete the
    // card.
    AcessoDiretoBanco::conexao(db()).executar(
        QStringLiteral("UPDATE despesas SET status = 'Pago no Cartão' WHERE cartao_nome = ?"), {itau});
    selecionar_linha(t->tabela(), linha_da_conta(t, QStringLiteral("Bruno - Itaú")));
    clicar(t, "botao_excluir_cartao");
    // The account has just one card, so no list opens and the question names the card itself.
    EXPECT_EQ(ultima()->texto, QStringLiteral("Excluir o cartão ") + itau + QStringLiteral("?"));
    // No answer was queued, and the test double then answers no. The four cards from the set-up
    // are all still there.
    EXPECT_EQ(db().listar_cartoes().size(), 4u) << "answered Não";
    servicos.dialogos->respostas_sim_nao.push_back(true);
    selecionar_linha(t->tabela(), linha_da_conta(t, QStringLiteral("Bruno - Itaú")));
    clicar(t, "botao_excluir_cartao");
    EXPECT_EQ(db().listar_cartoes().size(), 3u);
    processar(20);
    ASSERT_TRUE(tela());
    // Rows are built from cards, so an account whose last card is gone disappears from the table.
    EXPECT_EQ(linha_da_conta(tela(), QStringLiteral("Bruno - Itaú")), -1);
}

// The totals take the largest size at which each fits its card, also when
// the screen is built in a window that already has its size (its first
// layout comes after the build, without a resize of the screen itself).
TEST_F(TelaDeLimites, TotaisNoMaiorTamanhoQueCabeNoCartao) {
    teste::processar(120);
    // The maximised case expects the full font size; the small window only requires that no total
    // is cut off, whatever size is chosen.
    struct {
        const char* nome;
        std::optional<QSize> janela;  // absent: maximised
        bool tamanho_cheio;
    } casos[] = {
        {"tela cheia", std::nullopt, true},
        {"a menor janela", QSize(1100, 680), false},
    };
    for (const auto& caso : casos) {
        if (caso.janela) {
            // The previous case left the window maximised, and that state has to be cleared before
            // the new size is set.
            app->setWindowState(Qt::WindowNoState);
            app->resize(*caso.janela);
        } else {
            app->showMaximized();
        }
        teste::processar(80);
        // The full-size check depends on a screen 1920 wide. Elsewhere the font could rightly be
        // smaller, so the test stops here with a clear cause.
        if (!caso.janela) ASSERT_EQ(app->width(), 1920);
        // The screen is opened after the window has its size, so it gets its width from the first
        // layout and not from a resize.
        TelaLimites* t = abrir_tela();
        ASSERT_TRUE(t) << caso.nome;
        teste::processar(50);
        for (int i = 0; i < 5; ++i) {
            auto* valor = campo<QLabel>(t, qPrintable(QStringLiteral("valor_total_limites_%1").arg(i)));
            // Measures the text in the font the label ended up with against the width inside its
            // margins; a wider text would be cut off.
            EXPECT_LE(QFontMetrics(valor->font()).horizontalAdvance(valor->text()), valor->contentsRect().width())
                << caso.nome << ": total " << i << " whole";
            // 15 points is the size expected when there is room, so a total that shrinks
            // needlessly also fails.
            if (caso.tamanho_cheio) EXPECT_EQ(valor->font().pointSize(), 15) << caso.nome << ": total " << i;
        }
        teste::processar();
        // Ordinary event processing can leave deferred deletions pending. Sending them here
        // removes discarded objects before the next case looks up widgets by name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
