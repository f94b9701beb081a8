// The balances screen in the main window, driven by the menu, clicks on rows
// and headings, and keys: the table and its filter, the visible total, the
// banner, the history, and the actions on the chosen accounts.
#include "common/valores.h"
#include "ui/screens/dialogo_detalhes_conta.h"
#include "ui/screens/dialogo_saldo.h"
#include "ui/screens/dialogo_transferencia.h"
#include "ui/screens/filtro_colunas.h"
#include "ui/screens/tela_saldos.h"

#include "telas/saldos_apoio.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ourivel;

namespace {

// Opens the balances screen as a user would and checks what it shows, what it asks and what
// reaches the store. The fixture adds four accounts before the screen exists, and the tests count
// on their order in the table: row 0 has no holder and holds 20, row 1 holds 250.50, row 2 holds
// 1000 and row 3 holds 80. Widgets are found by object name, while warnings and questions are read
// back through ultima() and answered from a prepared list. A deletion rebuilds the screen, so
// pointers taken before it must be fetched again.
class TelaDeSaldos : public teste::JanelaDeSaldos {
protected:
    void SetUp() override {
        JanelaDeSaldos::SetUp();
        if (HasFatalFailure()) return;
        db().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 1000);
        db().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Inter"), QStringLiteral("Banco"), 250.5);
        db().adicionar_saldo(QStringLiteral("Bruno"), QStringLiteral("Loja do Bruno"), QStringLiteral("Empresa"), 80);
        // With no holder the account's name is the bank text alone, without the " - " the others
        // have.
        db().adicionar_saldo(QString(), QStringLiteral("Cofre"), QStringLiteral("Outros"), 20);
    }

    // Returns the screen found after the click has been processed. The pointer lasts as long as
    // that screen: whatever rebuilds it calls for a new lookup.
    TelaSaldos* abrir_pelo_menu() {
        QTest::mouseClick(filho<QPushButton>(QStringLiteral("menu_Saldos")), Qt::LeftButton);
        teste::processar();
        return filho<TelaSaldos>(QStringLiteral("tela_saldos"));
    }
    QString texto(const char* nome) { return filho<QLabel>(QLatin1String(nome))->text(); }
    // Reads from the model the view shows, so a row number counts the visible rows, after order
    // and filter, not the order in which accounts were added.
    QString celula(QTableView* t, int linha, int coluna) { return t->model()->index(linha, coluna).data().toString(); }
};

}  // namespace

TEST_F(TelaDeSaldos, MenuAbreATelaComAsContasEOTotal) {
    ASSERT_TRUE(filho<QPushButton>(QStringLiteral("menu_Saldos"))->isEnabled());
    TelaSaldos* tela = abrir_pelo_menu();
    ASSERT_TRUE(tela);
    EXPECT_EQ(app->menu_ativo(), QStringLiteral("Saldos"));
    EXPECT_EQ(texto("titulo_tela"), QStringLiteral("Contas e saldos"));
    EXPECT_EQ(texto("subtitulo_tela"), QStringLiteral("Contas por usuário, banco e saldo disponível."));
    QTableView* t = tela->tabela();
    ASSERT_EQ(t->model()->rowCount(), 4);
    // Holder order, empty holder first; the bank column shows the name when the bank is empty.
    EXPECT_EQ(celula(t, 0, 1), QString());
    EXPECT_EQ(celula(t, 0, 3), QStringLiteral("Cofre"));
    EXPECT_EQ(celula(t, 1, 2), QStringLiteral("Inter"));
    EXPECT_EQ(celula(t, 1, 3), QStringLiteral("Ana - Inter"));
    EXPECT_EQ(celula(t, 1, 5), QStringLiteral("R$ 250,50"));
    EXPECT_EQ(celula(t, 3, 4), QStringLiteral("Empresa"));
    // The small arrow marks a heading with no filter set; it changes once one is applied. The
    // value heading carries no arrow.
    EXPECT_EQ(t->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Usuário da conta ▾"));
    EXPECT_EQ(t->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Valor"));
    // 20 + 250.50 + 1000 + 80 = 1350.50, with all four rows showing.
    EXPECT_EQ(texto("total_visiveis"), QStringLiteral("Total das contas visíveis: R$ 1.350,50  (4 de 4)"));
    EXPECT_FALSE(filho(QStringLiteral("banner_pagamentos"))) << "no scheduled payment, no banner";

    auto* historico = filho<QTableView>(QStringLiteral("tabela_movimentacoes"));
    ASSERT_EQ(historico->model()->rowCount(), 4) << "one opening entry per account";
    // An exact minute can be expected only because the tests run on a fixed clock. Row 0 is the
    // entry of the account added last, the one of 20.
    EXPECT_EQ(celula(historico, 0, 0), QStringLiteral("20/06/2026 10:30"));
    EXPECT_EQ(celula(historico, 0, 1), QStringLiteral("Entrada de saldo"));
    EXPECT_EQ(celula(historico, 0, 3), QStringLiteral("R$ 20,00"));
}

TEST_F(TelaDeSaldos, FiltroDeColunaRefazOTotal) {
    TelaSaldos* tela = abrir_pelo_menu();
    ASSERT_TRUE(tela);
    clicar_titulo(tela->tabela(), 1);
    DropdownFiltroColuna* d = dropdown_aberto(tela->tabela());
    ASSERT_TRUE(d);
    // Everything starts ticked. Four accounts give three entries, because a holder with two
    // accounts is listed once and the empty holder counts as a value of its own.
    EXPECT_EQ(d->marcados(), (QStringList{QString(), QStringLiteral("Ana"), QStringLiteral("Bruno")}));
    // The rest is done from the keyboard: with all ticks cleared, typing narrows the list whatever
    // the case of the letters, Down moves from the search field into the list, Space ticks the
    // entry and Return applies the filter. Clearing first matters, as Space would otherwise untick
    // the holder.
    QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("botao_filtro_nada")), Qt::LeftButton);
    teste::digitar(d->findChild<QLineEdit*>(QStringLiteral("busca_filtro")), QStringLiteral("ana"));
    QTest::keyClick(d->findChild<QLineEdit*>(QStringLiteral("busca_filtro")), Qt::Key_Down);
    QTest::keyClick(d->findChild<QWidget*>(QStringLiteral("lista_filtro")), Qt::Key_Space);
    QTest::keyClick(d->findChild<QWidget*>(QStringLiteral("lista_filtro")), Qt::Key_Return);
    teste::processar();
    EXPECT_EQ(tela->tabela()->model()->rowCount(), 2);
    // 1000 + 250.50 for the one holder left. The second count stays at 4, the accounts in the
    // store.
    EXPECT_EQ(texto("total_visiveis"), QStringLiteral("Total das contas visíveis: R$ 1.250,50  (2 de 4)"));
    EXPECT_EQ(tela->tabela()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Usuário da conta ▼"));

    // A second filter that leaves nothing: the total says so.
    tela->filtro()->aplicar(4, QSet<QString>{QStringLiteral("Empresa")});
    // Filters on different columns add up. The first leaves two accounts of type Banco and the
    // second asks for Empresa, so no row passes both, although the second alone would leave one.
    EXPECT_EQ(tela->tabela()->model()->rowCount(), 0);
    EXPECT_EQ(texto("total_visiveis"), QStringLiteral("Total das contas visíveis: R$ 0,00  (0 de 4)"));
}

TEST_F(TelaDeSaldos, BannerComDoisPagamentosEmOrdemDeData) {
    // The later date is saved first, so the expected text holds only if the banner sorts by date.
    // Both payments are stored before the screen opens, since the banner is checked on the screen
    // as first built.
    db().salvar_conta_com_pagamento(std::nullopt, {QStringLiteral("Ana"), QStringLiteral("Nubank")},
                                    {true, 3200, QStringLiteral("2026-07-20"), QStringLiteral("Holerite")});
    db().salvar_conta_com_pagamento(
        std::nullopt, {QStringLiteral("Bruno"), QStringLiteral("Loja do Bruno"), QStringLiteral("Empresa")},
        {true, 500, QStringLiteral("2026-07-01"), QStringLiteral("<b>Pró-labore</b>")});
    abrir_pelo_menu();
    ASSERT_TRUE(filho(QStringLiteral("banner_pagamentos")));
    auto* banner = filho<QLabel>(QStringLiteral("texto_banner_pagamentos"));
    // The introduction appears once, and the payments follow it with a bullet between them. The
    // tags in the label must come out letter for letter.
    EXPECT_EQ(banner->text(), QStringLiteral("Próximo pagamento programado: <b>Pró-labore</b>: R$ 500,00 em "
                                             "01/07/2026 (Bruno - Loja do Bruno)  •  Holerite: R$ 3.200,00 em "
                                             "20/07/2026 (Ana - Nubank)"));
    EXPECT_EQ(banner->textFormat(), Qt::PlainText) << "a label typed by a person is never markup";
}

TEST_F(TelaDeSaldos, SemSelecaoAsAcoesAvisam) {
    abrir_pelo_menu();
    // Each button has its own text under a shared title. As ultima() gives the latest message, the
    // differing texts also prove that each click brought a new one.
    struct {
        const char* botao;
        const char* aviso;
    } casos[] = {
        {"botao_editar_saldo", "Selecione uma conta/saldo."},
        {"botao_detalhes_conta", "Selecione uma conta para ver os detalhes."},
        {"botao_excluir_saldo", "Selecione um ou mais saldos."},
    };
    for (const auto& caso : casos) {
        QTest::mouseClick(filho<QPushButton>(QLatin1String(caso.botao)), Qt::LeftButton);
        ASSERT_TRUE(ultima()) << caso.botao;
        EXPECT_EQ(ultima()->tipo, QStringLiteral("avisar")) << caso.botao;
        EXPECT_EQ(ultima()->titulo, QStringLiteral("Atenção")) << caso.botao;
        EXPECT_EQ(ultima()->texto, QString::fromUtf8(caso.aviso)) << caso.botao;
    }
    // Gives a dialog that opens with a delay the time to appear; checking at once could pass too
    // early.
    teste::processar(80);
    EXPECT_FALSE(dialogo<DialogoSaldo>());
    EXPECT_FALSE(dialogo<DialogoDetalhesConta>());
}

TEST_F(TelaDeSaldos, EnterEDuploCliqueAbremOsDetalhesDaLinha) {
    TelaSaldos* tela = abrir_pelo_menu();
    QTableView* t = tela->tabela();
    clicar_linha(t, 1);
    // Key events go to the table, so it takes the focus first, as it would under a user's hands.
    t->setFocus();
    QTest::keyClick(t, Qt::Key_Return);
    esperar_dialogo();
    DialogoDetalhesConta* d = dialogo<DialogoDetalhesConta>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Detalhes da conta - Ana - Inter"));
    d->close();
    // A closed dialog may still be waiting for deletion. It is cleared here so that the next
    // lookup by type cannot return the old one.
    descartar_antigos();

    clicar_linha(t, 3);
    // The position is in viewport coordinates, which is what visualRect gives, so the event goes
    // to the viewport and not to the table itself.
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, t->visualRect(t->model()->index(3, 1)).center());
    esperar_dialogo();
    d = dialogo<DialogoDetalhesConta>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Detalhes da conta - Bruno - Loja do Bruno"));
}

TEST_F(TelaDeSaldos, ExcluirVariasComPerguntaEDeleteDaTabela) {
    TelaSaldos* tela = abrir_pelo_menu();
    QTableView* t = tela->tabela();
    clicar_linha(t, 1);
    // Control adds row 2 to the selection; a plain click would replace row 1.
    clicar_linha(t, 2, Qt::ControlModifier);
    // The answer is set before the click because the question is asked and answered while the
    // click is being handled.
    servicos.dialogos->respostas_sim_nao = {false};
    QTest::mouseClick(filho<QPushButton>(QStringLiteral("botao_excluir_saldo")), Qt::LeftButton);
    EXPECT_EQ(ultima()->tipo, QStringLiteral("perguntar"));
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Confirmar"));
    EXPECT_EQ(ultima()->texto, QStringLiteral("Excluir 2 saldos selecionados?"));
    EXPECT_EQ(db().listar_saldos().size(), 4u) << "Não deletes nothing";

    // After a No the two rows are still selected, so the Delete key asks about the same pair
    // without a new click.
    servicos.dialogos->respostas_sim_nao = {true};
    t->setFocus();
    QTest::keyClick(t, Qt::Key_Delete);
    EXPECT_EQ(ultima()->texto, QStringLiteral("Excluir 2 saldos selecionados?"));
    EXPECT_FALSE(db().conta_existe(QStringLiteral("Ana - Inter")));
    EXPECT_FALSE(db().conta_existe(QStringLiteral("Ana - Nubank")));
    descartar_antigos();
    // The old screen has been discarded, so tela and t must not be used from here on.
    TelaSaldos* nova = filho<TelaSaldos>(QStringLiteral("tela_saldos"));
    ASSERT_TRUE(nova);
    EXPECT_EQ(nova->tabela()->model()->rowCount(), 2) << "the screen is rebuilt from the store";

    // A single row gets its own wording, without a number. Four accounts less two, less this one,
    // leave one.
    clicar_linha(nova->tabela(), 0);
    servicos.dialogos->respostas_sim_nao = {true};
    QTest::mouseClick(filho<QPushButton>(QStringLiteral("botao_excluir_saldo")), Qt::LeftButton);
    EXPECT_EQ(ultima()->texto, QStringLiteral("Excluir saldo selecionado?"));
    EXPECT_EQ(db().listar_saldos().size(), 1u);
}

TEST_F(TelaDeSaldos, BotoesAbremSeusDialogos) {
    TelaSaldos* tela = abrir_pelo_menu();
    QTest::mouseClick(filho<QPushButton>(QStringLiteral("botao_adicionar_saldo")), Qt::LeftButton);
    esperar_dialogo();
    ASSERT_TRUE(dialogo<DialogoSaldo>());
    EXPECT_EQ(dialogo<DialogoSaldo>()->windowTitle(), QStringLiteral("Adicionar conta / saldo"));
    dialogo<DialogoSaldo>()->close();
    descartar_antigos();

    // Row 2 is the account of 1000, and the summary line below is checked against its name, type
    // and value.
    clicar_linha(tela->tabela(), 2);
    QTest::mouseClick(filho<QPushButton>(QStringLiteral("botao_editar_saldo")), Qt::LeftButton);
    esperar_dialogo();
    ASSERT_TRUE(dialogo<DialogoSaldo>());
    EXPECT_EQ(dialogo<DialogoSaldo>()->windowTitle(), QStringLiteral("Editar conta / saldo"));
    EXPECT_EQ(dialogo<DialogoSaldo>()->resumo(), QStringLiteral("Ana - Nubank • Banco • R$ 1.000,00"));
    dialogo<DialogoSaldo>()->close();
    descartar_antigos();

    QTest::mouseClick(filho<QPushButton>(QStringLiteral("botao_transferir_saldo")), Qt::LeftButton);
    esperar_dialogo();
    EXPECT_TRUE(dialogo<DialogoTransferencia>());
}

TEST_F(TelaDeSaldos, JanelaEstreitaQuebraABarraSemCortarBotoes) {
    abrir_pelo_menu();
    // The window maximises itself 80 ms after it is made: that comes first,
    // then the sizes below.
    teste::processar(120);
    // A maximised window would not keep the sizes set below, so it is put back to normal first.
    app->setWindowState(Qt::WindowNoState);
    const char* botoes[] = {"botao_adicionar_saldo", "botao_transferir_saldo", "botao_detalhes_conta",
                            "botao_editar_saldo", "botao_excluir_saldo"};
    for (const QSize janela : {QSize(1920, 1080), QSize(1100, 680)}) {
        app->resize(janela);
        teste::processar(50);
        for (const char* nome : botoes) {
            auto* b = filho<QPushButton>(QLatin1String(nome));
            // A button narrower than its size hint would have its text cut.
            EXPECT_GE(b->width(), b->sizeHint().width()) << nome << " at " << janela.width();
        }
        const int y_primeiro = filho(QLatin1String(botoes[0]))->y();
        const int y_ultimo = filho(QLatin1String(botoes[4]))->y();
        // The last button sits lower than the first only when the bar has wrapped. The limit of
        // 1500 lies between the two widths: at 1920 both sides are false, one row; at 1100 both
        // are true, more than one. A bar that wraps too early therefore fails as well.
        EXPECT_EQ(y_ultimo > y_primeiro, janela.width() < 1500) << janela.width();
    }
}
