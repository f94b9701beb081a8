// The investments screen in the main window, driven by the menu, the
// form's fields and keys, clicks on rows and buttons: the terms question,
// saving and editing lots, the form per type, grouping, deleting, the account
// filter, the two modes and the asset history.
#include "common/valores.h"
#include "ui/estilo.h"
#include "ui/graficos/desenho_pizza.h"
#include "ui/graficos/grafico_widget.h"
#include "ui/screens/dialogo_aplicar.h"
#include "ui/screens/dialogo_historico_ativo.h"

#include "telas/investimentos_apoio.h"

#include <QHeaderView>
#include <QScrollBar>

using namespace ourivel;
using namespace ourivel::teste;

namespace ci = ourivel::col_investimentos;

namespace {

// Drives the investments screen as a user would and checks the outcome in three places: the
// widgets, the recorded message boxes and the rows in the store. Tests that need existing lots
// write them before abrir_pelo_menu, so that the screen loads them as it opens. Answers to yes/no
// questions are queued before the click or key that raises the question. The helpers here find
// fields by object name, read the label beside a field and fetch a stored lot by its id.
class TelaDeInvestimentos : public JanelaDeInvestimentos {
protected:
    QComboBox* caixa(const char* nome) { return filho<QComboBox>(QLatin1String(nome)); }
    QLineEdit* campo(const char* nome) { return filho<QLineEdit>(QLatin1String(nome)); }
    // Takes the first label that is a direct child of the field's parent, so it relies on each
    // field sharing a small container with its own label. Labels nested deeper are ignored. With
    // no label it returns an empty string, and the caller's comparison fails.
    QString rotulo_de(QWidget* campo_) {
        QLabel* r = campo_->parentWidget()->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        return r ? r->text() : QString();
    }
    QString texto(const char* nome) { return filho<QLabel>(QLatin1String(nome))->text(); }
    // This overload hides the inherited clicar_linha, which takes a table, so the call inside has
    // to name JanelaDeSaldos explicitly. Tests of this class pass the screen instead.
    void clicar_linha(TelaInvestimentos* tela, int linha, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        JanelaDeSaldos::clicar_linha(tela->tabela(), linha, mods);
    }
    // A missing id gives an empty row, so the test fails on its field comparisons instead of on an
    // empty optional.
    db::Linha lido(qint64 id) { return db().obter_investimento(id).value_or(db::Linha()); }
};

}  // namespace

// The number of questions tells when the screen asks: one on opening, a second on the online
// button, one more on the opening that accepts, and none after that. No answer is queued for the
// first two, and they count as a refusal, since the setting stays at 0.
TEST_F(TelaDeInvestimentos, TermoPerguntadoAteSerAceito) {
    db().set_config(QStringLiteral("investimentos_termo_aceito"), QStringLiteral("0"));
    ASSERT_TRUE(filho<QPushButton>(QStringLiteral("menu_Investimentos BETA"))->isEnabled());
    TelaInvestimentos* tela = abrir_pelo_menu();
    ASSERT_TRUE(tela) << "declining keeps the screen working offline";
    ASSERT_EQ(mensagens(QStringLiteral("perguntar")).size(), 1u);
    EXPECT_EQ(mensagens(QStringLiteral("perguntar"))[0].titulo, QStringLiteral("Termo de investimentos"));
    EXPECT_TRUE(mensagens(QStringLiteral("perguntar"))[0].texto.endsWith(
        QStringLiteral("Você aceita liberar a busca online nesta aba?")));
    EXPECT_EQ(db().get_config(QStringLiteral("investimentos_termo_aceito")), QStringLiteral("0"));
    EXPECT_EQ(app->menu_ativo(), QStringLiteral("Investimentos BETA"));
    EXPECT_EQ(texto("titulo_tela"), QStringLiteral("Investimentos • BETA"));

    // An online button asks again; "Não" starts nothing.
    clicar("botao_buscar_tesouro");
    EXPECT_EQ(mensagens(QStringLiteral("perguntar")).size(), 2u);
    // The button asks before it starts anything, so a refusal must leave no dialog of any kind
    // open.
    EXPECT_FALSE(dialogo<QDialog>()) << "no progress window";

    clicar("botao_ajuda_investimentos");
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Ajuda de investimentos"));
    EXPECT_TRUE(ultima()->texto.startsWith(QStringLiteral("Como preencher:\n\nCDB: escolha")));

    // Accepted at the next opening, never asked again.
    servicos.dialogos->respostas_sim_nao.push_back(true);
    // The queued yes is used up by the question this opening raises, and the setting turns to 1.
    abrir_pelo_menu();
    EXPECT_EQ(db().get_config(QStringLiteral("investimentos_termo_aceito")), QStringLiteral("1"));
    // Counted after the accepting opening, so the next one must add nothing to it.
    const auto perguntas = mensagens(QStringLiteral("perguntar")).size();
    abrir_pelo_menu();
    EXPECT_EQ(mensagens(QStringLiteral("perguntar")).size(), perguntas);
}

// Follows one lot from the keyboard to the store and back to the table, starting from the defaults
// of a freshly opened form.
TEST_F(TelaDeInvestimentos, SalvarUmCdbDigitado) {
    TelaInvestimentos* tela = abrir_pelo_menu();
    ASSERT_TRUE(tela);
    EXPECT_EQ(caixa("campo_tipo")->currentText(), QStringLiteral("CDB"));
    // The tests run with 20 June 2026 as today. The saved lot takes this default date, and the
    // refusal test uses the day after it as a future date.
    EXPECT_EQ(campo("campo_data")->text(), QStringLiteral("20/06/2026"));
    EXPECT_EQ(caixa("campo_conta")->currentText(), CONTA_ANA);
    EXPECT_EQ(rotulo_de(campo("campo_nome")), QStringLiteral("Nome do CDB"));
    EXPECT_FALSE(caixa("campo_ticker")->isEnabled());
    EXPECT_EQ(texto("texto_indicadores"),
              QStringLiteral("Selic: 0,00% a.a. | CDI: 0,00% a.a. | Tesouro Selic: não buscado"));

    digitar(campo("campo_nome"), QStringLiteral("CDB Banco X"));
    redigitar(campo("campo_valor"), QStringLiteral("1.500,00"));
    redigitar(campo("campo_taxa"), QStringLiteral("114,5"));
    // Typed without slashes: the mask writes them, the lot keeps ISO.
    digitar(campo("campo_vencimento"), QStringLiteral("15092029"));
    // Deliberately not the default account: the stored lot must show the typed one, and the form
    // going back to CONTA_ANA after the save shows that it was reset.
    redigitar(caixa("campo_conta"), CONTA_BIA);
    clicar("botao_salvar_investimento");

    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Pronto"));
    EXPECT_EQ(ultima()->texto, QStringLiteral("Investimento salvo."));
    EXPECT_EQ(servicos.sons->vezes(Som::sucesso), 1);
    // The first lot of an empty store has id 1. What was typed in Brazilian format arrives
    // converted: 1.500,00 becomes 1500, 114,5 becomes 114.5, and the digits 15092029 become
    // 15/09/2029 on screen and 2029-09-15 here.
    const db::Linha l = lido(1);
    EXPECT_EQ(l.texto(ci::NOME), QStringLiteral("CDB Banco X"));
    EXPECT_EQ(l.texto(ci::VENCIMENTO), QStringLiteral("2029-09-15"));
    EXPECT_DOUBLE_EQ(l.real(ci::VALOR_APLICADO), 1500);
    EXPECT_DOUBLE_EQ(l.real(ci::RENTABILIDADE_VALOR), 114.5);
    EXPECT_EQ(l.texto(ci::CONTA_VINCULADA), CONTA_BIA);
    EXPECT_EQ(l.texto(ci::DATA_APLICACAO), QStringLiteral("2026-06-20"));

    QTableView* t = tela->tabela();
    ASSERT_EQ(t->model()->rowCount(), 1);
    // Column 0 is hidden but still counts in the model, so the column numbers used with celula are
    // one higher than what a person would count from zero on screen.
    EXPECT_TRUE(t->isColumnHidden(0));
    EXPECT_EQ(celula(t, 0, 2), QStringLiteral("CDB Banco X"));
    EXPECT_EQ(celula(t, 0, 4), CONTA_BIA);
    EXPECT_EQ(celula(t, 0, 7), QStringLiteral("R$ 1.500,00"));
    EXPECT_EQ(celula(t, 0, 15), QStringLiteral("15/09/2029"));
    EXPECT_EQ(t->model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>().name(), QStringLiteral("#fff7d1"));
    // Only the applied amount is compared, because the gross value after it is calculated and not
    // fixed by this test.
    EXPECT_TRUE(texto("resumo_investimentos").startsWith(QStringLiteral("Aplicado: R$ 1.500,00 | Bruto: ")));
    EXPECT_EQ(campo("campo_nome")->text(), QString()) << "the form is cleared after a save";
    EXPECT_EQ(caixa("campo_conta")->currentText(), CONTA_ANA);
}

// The FII lot is stored first so that its ticker, which is not among the usual suggestions, can
// turn up in the ticker list. The form is then taken from CDB to FII to Treasury without reopening
// the screen, so each change must undo what the previous type set.
TEST_F(TelaDeInvestimentos, FormularioSegueOTipo) {
    lote(QStringLiteral("FII"), QStringLiteral("Fundo"), QStringLiteral("ABCD11"), 10, 100,
         QStringLiteral("2026-01-10"));
    abrir_pelo_menu();
    escolher(caixa("campo_tipo"), QStringLiteral("FII"));
    EXPECT_EQ(rotulo_de(campo("campo_nome")), QStringLiteral("Nome do ativo"));
    EXPECT_EQ(rotulo_de(caixa("campo_ticker")), QStringLiteral("Ticker/código obrigatório"));
    EXPECT_TRUE(caixa("campo_ticker")->isEnabled());
    EXPECT_TRUE(campo("campo_quantidade")->isEnabled());
    EXPECT_FALSE(campo("campo_taxa")->isEnabled());
    EXPECT_FALSE(campo("campo_vencimento")->isEnabled());
    EXPECT_EQ(caixa("campo_rentabilidade")->currentText(), QStringLiteral("Cotação online"));
    EXPECT_EQ(campo("campo_taxa")->text(), QStringLiteral("0")) << "the CDB's 100 does not stay";
    EXPECT_TRUE(texto("dica_investimento").startsWith(QStringLiteral("Bolsa/B3: informe ticker")));
    QStringList opcoes;
    for (int i = 0; i < caixa("campo_ticker")->count(); ++i) opcoes << caixa("campo_ticker")->itemText(i);
    // ABCD11 comes from the stored lot and the other five are offered by the form itself. The
    // whole list is compared, so order and duplicates matter too.
    EXPECT_EQ(opcoes, (QStringList{"ABCD11", "HGLG11", "KNRI11", "MXRF11", "VISC11", "XPML11"}));

    // Typing the ticker fills the name; a save takes both.
    digitar(caixa("campo_ticker")->lineEdit(), QStringLiteral("mxrf11"));
    // Typed in lower case above, so this also checks that the field turns the ticker into
    // capitals.
    EXPECT_EQ(caixa("campo_ticker")->currentText(), QStringLiteral("MXRF11"));
    EXPECT_EQ(campo("campo_nome")->text(), QStringLiteral("MXRF11"));
    redigitar(campo("campo_quantidade"), QStringLiteral("100"));
    redigitar(campo("campo_valor"), QStringLiteral("1.050,00"));
    clicar("botao_salvar_investimento");
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->texto, QStringLiteral("Investimento salvo."));
    // Id 2, because the lot stored at the start of the test took id 1.
    const db::Linha l = lido(2);
    EXPECT_EQ(l.texto(ci::TICKER), QStringLiteral("MXRF11"));
    EXPECT_DOUBLE_EQ(l.real(ci::QUANTIDADE), 100);
    // Nobody types the average price: it is the amount divided by the quantity, 1050 / 100 = 10.5.
    EXPECT_DOUBLE_EQ(l.real(ci::PRECO_MEDIO), 10.5);

    // Treasury: its own labels, the yield kind fixed, the rate open.
    escolher(caixa("campo_tipo"), QStringLiteral("Tesouro IPCA+ / Híbrido"));
    EXPECT_EQ(rotulo_de(campo("campo_taxa")), QStringLiteral("Taxa contratada % a.a."));
    EXPECT_EQ(rotulo_de(campo("campo_vencimento")), QStringLiteral("Vencimento/ano"));
    EXPECT_FALSE(caixa("campo_rentabilidade")->isEnabled());
    EXPECT_EQ(caixa("campo_rentabilidade")->currentText(), QStringLiteral("Tesouro Direto online"));
}

// Three refusals in a row on the same form. Each must name its own reason, and the row counts
// after the first and the last show that nothing was written in between.
TEST_F(TelaDeInvestimentos, RecusaMantemOQueFoiDigitado) {
    abrir_pelo_menu();
    escolher(caixa("campo_tipo"), QStringLiteral("Ação BR"));
    digitar(caixa("campo_ticker")->lineEdit(), QStringLiteral("PETR4"));
    redigitar(campo("campo_valor"), QStringLiteral("300"));
    clicar("botao_salvar_investimento");
    ASSERT_TRUE(ultima());
    // The quantity was left out on purpose. The ticker and the amount are valid, so it is the
    // first thing the save can object to.
    EXPECT_EQ(ultima()->tipo, QStringLiteral("erro"));
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Erro"));
    EXPECT_TRUE(
        ultima()->texto.startsWith(QStringLiteral("Para FII, ações, ETF, BDR ou cripto, informe a quantidade")));
    EXPECT_EQ(servicos.sons->vezes(Som::erro), 1);
    EXPECT_EQ(caixa("campo_ticker")->currentText(), QStringLiteral("PETR4"));
    EXPECT_EQ(campo("campo_valor")->text(), QStringLiteral("300"));
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) FROM investimentos")), 0);

    // Supplying the quantity clears the first refusal, so the next one can only come from the
    // date.
    redigitar(campo("campo_quantidade"), QStringLiteral("10"));
    // 21/06/2026 is one day after the tests' today, the nearest date that must be refused as being
    // in the future.
    redigitar(campo("campo_data"), QStringLiteral("21062026"));
    clicar("botao_salvar_investimento");
    EXPECT_EQ(ultima()->texto, QStringLiteral("A data da aplicação não pode ser maior que hoje."));
    // Has the right shape but names a day that does not exist, so it gets the message for an
    // invalid date and not the one for a future date.
    redigitar(campo("campo_data"), QStringLiteral("31/02/2026"));
    clicar("botao_salvar_investimento");
    EXPECT_EQ(ultima()->texto, QStringLiteral("Data da aplicação inválida. Use o formato DD/MM/AAAA."));
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) FROM investimentos")), 0);
}

// Editing is entered by double click and left by saving. In between, a refused action must not end
// it, or the save would add a second lot instead of changing the first.
TEST_F(TelaDeInvestimentos, EditarPeloDuploCliqueEAtualizar) {
    lote(QStringLiteral("CDB"), QStringLiteral("CDB Banco X"), QString(), 0, 1000, QStringLiteral("2026-01-10"),
         CONTA_ANA, 100, QStringLiteral("2028-01-10"));
    TelaInvestimentos* tela = abrir_pelo_menu();
    clicar_linha(tela, 0);
    QTableView* t = tela->tabela();
    // The mouse event goes to the viewport, which is where an item view receives it. Column 1 is
    // aimed at because column 0 is hidden and has no area to click.
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, t->visualRect(t->model()->index(0, 1)).center());
    processar();
    ASSERT_TRUE(tela->editando());
    EXPECT_EQ(campo("campo_nome")->text(), QStringLiteral("CDB Banco X"));
    // The form writes the amount without a thousands separator, unlike the table, which would show
    // R$ 1.000,00.
    EXPECT_EQ(campo("campo_valor")->text(), QStringLiteral("1000,00"));
    EXPECT_EQ(campo("campo_vencimento")->text(), QStringLiteral("10/01/2028"));
    EXPECT_EQ(campo("campo_data")->text(), QStringLiteral("10/01/2026"));
    EXPECT_EQ(campo("campo_taxa")->text(), QStringLiteral("100"));

    // Applying from a balance creates a new lot, so it is refused while an existing one is being
    // edited. The form stays in edit mode for the save below.
    clicar("botao_aplicar_saldo");
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->texto,
              QStringLiteral("Para aplicar usando saldo, cancele a edição e lance uma nova aplicação."));

    redigitar(campo("campo_valor"), QStringLiteral("1.200,00"));
    clicar("botao_salvar_investimento");
    EXPECT_EQ(ultima()->texto, QStringLiteral("Investimento atualizado."));
    EXPECT_FALSE(tela->editando());
    // Still one row: the save changed lot 1 in place.
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) FROM investimentos")), 1);
    EXPECT_DOUBLE_EQ(lido(1).real(ci::VALOR_APLICADO), 1200);

    // After the save no row is selected any more, so the edit button has nothing to work on and
    // says so.
    clicar("botao_editar_investimento");
    EXPECT_EQ(ultima()->texto, QStringLiteral("Selecione um investimento."));
}

// The two CDB X lots are stored third and fifth, with other lots before and between them. Deleting
// by table row, or by a run of neighbouring ids, would therefore remove the wrong ones and show up
// in the names left over.
TEST_F(TelaDeInvestimentos, ExcluirLinhaAgrupadaApagaSoSeusLotes) {
    lote(QStringLiteral("CDB"), QStringLiteral("CDB A"), QString(), 0, 100, QStringLiteral("2026-01-01"), CONTA_ANA,
         100);
    lote(QStringLiteral("Ação BR"), QStringLiteral("PETR4"), QStringLiteral("PETR4"), 10, 300,
         QStringLiteral("2026-01-02"));
    lote(QStringLiteral("CDB"), QStringLiteral("CDB X"), QString(), 0, 200, QStringLiteral("2026-01-03"), CONTA_ANA,
         100);
    lote(QStringLiteral("FII"), QStringLiteral("MXRF11"), QStringLiteral("MXRF11"), 10, 100,
         QStringLiteral("2026-01-04"));
    lote(QStringLiteral("CDB"), QStringLiteral("CDB X"), QString(), 0, 300, QStringLiteral("2026-01-05"), CONTA_ANA,
         100);
    TelaInvestimentos* tela = abrir_pelo_menu();
    QTableView* t = tela->tabela();
    // Five lots make four rows, because the two CDB X lots share one.
    ASSERT_EQ(t->model()->rowCount(), 4);
    EXPECT_EQ(celula(t, 1, 2), QStringLiteral("CDB X (2 lotes)"));
    EXPECT_EQ(celula(t, 1, 5), QStringLiteral("2 aplicações"));

    clicar_linha(tela, 1);
    // Queued before the key press, since the question is raised and answered while that key is
    // being handled.
    servicos.dialogos->respostas_sim_nao.push_back(true);
    t->setFocus();
    QTest::keyClick(t, Qt::Key_Delete);
    processar();
    ASSERT_TRUE(ultima());
    const auto perguntas = mensagens(QStringLiteral("perguntar"));
    ASSERT_FALSE(perguntas.empty());
    // The question counts lots and not rows: one selected row stands for two lots here.
    EXPECT_EQ(perguntas.back().texto, QStringLiteral("Excluir 2 lote(s)/aplicação(ões) selecionado(s)?"));
    QStringList restantes;
    for (const db::Linha& l : db().listar_investimentos()) restantes << l.texto(ci::NOME);
    // Sorted so that the comparison does not depend on the order in which the store lists its
    // lots.
    restantes.sort();
    EXPECT_EQ(restantes, (QStringList{"CDB A", "MXRF11", "PETR4"}));
    EXPECT_EQ(t->model()->rowCount(), 3);

    // Without a selection the delete key only warns.
    t->clearSelection();
    clicar("botao_excluir_investimento");
    EXPECT_EQ(ultima()->texto, QStringLiteral("Selecione um investimento."));
}

// The two lots differ in account and amount, so the row count, the name and the applied total each
// tell whether the filter took effect.
TEST_F(TelaDeInvestimentos, FiltroDeContaSoMudaATabelaEOResumo) {
    lote(QStringLiteral("CDB"), QStringLiteral("CDB Ana"), QString(), 0, 100, QStringLiteral("2026-01-01"), CONTA_ANA,
         100);
    lote(QStringLiteral("CDB"), QStringLiteral("CDB Bia"), QString(), 0, 400, QStringLiteral("2026-01-01"), CONTA_BIA,
         100);
    TelaInvestimentos* tela = abrir_pelo_menu();
    ASSERT_EQ(tela->tabela()->model()->rowCount(), 2);
    escolher(caixa("filtro_conta_investimentos"), CONTA_BIA);
    processar();
    ASSERT_EQ(tela->tabela()->model()->rowCount(), 1);
    EXPECT_EQ(celula(tela->tabela(), 0, 2), QStringLiteral("CDB Bia"));
    EXPECT_TRUE(texto("resumo_investimentos").startsWith(QStringLiteral("Aplicado: R$ 400,00 |")));

    // The charts stay those of the whole portfolio.
    clicar("botao_modo_graficos");
    auto* tipo = filho<GraficoWidget>(QStringLiteral("grafico_aplicado_atual"));
    ASSERT_TRUE(tipo && tipo->desenho());
    auto* renda_fixa = filho<GraficoWidget>(QStringLiteral("grafico_renda_fixa"))->desenho_como<DesenhoPizza>();
    ASSERT_TRUE(renda_fixa);
    // One slice for each CDB, Ana's and Bia's. Had the filter reached the charts, only Bia's would
    // be left.
    EXPECT_EQ(renda_fixa->itens().size(), 2u);
    EXPECT_EQ(renda_fixa->titulo(), QStringLiteral("Renda fixa / Tesouro"));
}

// The unsaved name typed here is the marker: it is still there at the end only if changing modes
// neither clears nor rebuilds the form.
TEST_F(TelaDeInvestimentos, TrocarDeModoGuardaOFormulario) {
    TelaInvestimentos* tela = abrir_pelo_menu();
    digitar(campo("campo_nome"), QStringLiteral("Reserva"));
    clicar("botao_modo_graficos");
    EXPECT_EQ(tela->modo(), TelaInvestimentos::Modo::graficos);
    EXPECT_FALSE(filho(QStringLiteral("bloco_operacoes"))->isVisible());
    EXPECT_TRUE(filho(QStringLiteral("bloco_graficos"))->isVisible());
    EXPECT_TRUE(filho(QStringLiteral("filtro_conta_investimentos"))->isVisible()) << "shown in both modes";
    // No lot was stored in this test, so this also requires every chart to have a drawing for an
    // empty portfolio.
    for (const char* nome :
         {"grafico_por_tipo", "grafico_renda_fixa", "grafico_bolsa", "grafico_aplicado_atual", "grafico_proventos"}) {
        auto* g = filho<GraficoWidget>(QLatin1String(nome));
        ASSERT_TRUE(g) << nome;
        EXPECT_TRUE(g->desenho()) << nome;
        EXPECT_FALSE(g->animando()) << nome << ": never animated here";
        EXPECT_EQ(g->height(), 220) << nome;
    }
    EXPECT_EQ(filho<QPushButton>(QStringLiteral("botao_modo_graficos"))->property(PROP_ATIVO).toBool(), true);
    clicar("botao_modo_operacoes");
    EXPECT_TRUE(filho(QStringLiteral("bloco_operacoes"))->isVisible());
    EXPECT_EQ(campo("campo_nome")->text(), QStringLiteral("Reserva"));
}

// The lots differ only in their application date, so the table folds them into one row, and the
// history dialog has to unfold them into three.
TEST_F(TelaDeInvestimentos, HistoricoDoAtivoListaTodosOsLotes) {
    for (const char* data : {"2026-01-10", "2026-02-10", "2026-03-10"})
        lote(QStringLiteral("CDB"), QStringLiteral("CDB Banco X"), QString(), 0, 1000, QString::fromLatin1(data),
             CONTA_ANA, 100, QStringLiteral("2028-01-10"));
    TelaInvestimentos* tela = abrir_pelo_menu();
    EXPECT_EQ(celula(tela->tabela(), 0, 2), QStringLiteral("CDB Banco X (3 lotes)"));
    EXPECT_EQ(celula(tela->tabela(), 0, 5), QStringLiteral("3 aplicações"));
    // Clicked first with nothing selected: the button warns and opens no dialog. The same click
    // works once the row is selected.
    clicar("botao_historico_ativo");
    EXPECT_EQ(ultima()->texto, QStringLiteral("Selecione um investimento."));
    clicar_linha(tela, 0);
    clicar("botao_historico_ativo");
    esperar_dialogo();
    auto* d = dialogo<DialogoHistoricoAtivo>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Histórico - CDB Banco X"));
    ASSERT_EQ(d->tabela()->model()->rowCount(), 3);
    // The oldest application comes first. The lots were also stored in that order, so this does
    // not tell sorting by date from order of entry.
    EXPECT_EQ(celula(d->tabela(), 0, 0), QStringLiteral("10/01/2026"));
    EXPECT_EQ(celula(d->tabela(), 2, 2), QStringLiteral("R$ 1.000,00"));
}

// A Treasury lot saved without a rate makes the form look for the bond. When that finds nothing,
// the save is refused and the user is asked for the rate. Typing one lets the same form through at
// the second attempt.
TEST_F(TelaDeInvestimentos, TesouroSemTaxaEncontradaPedeATaxa) {
    // Without consent nothing is looked up: the search finds no bond.
    db().set_config(QStringLiteral("investimentos_termo_aceito"), QStringLiteral("0"));
    abrir_pelo_menu();
    escolher(caixa("campo_tipo"), QStringLiteral("Tesouro Prefixado / Pré-fixado"));
    digitar(campo("campo_nome"), QStringLiteral("2029"));
    redigitar(campo("campo_valor"), QStringLiteral("1000"));
    clicar("botao_salvar_investimento");
    ASSERT_TRUE(ultima());
    // The expected text comes from the program's own function, so rewording the message does not
    // break this test.
    EXPECT_EQ(ultima()->texto, sem_taxa_tesouro_formulario());
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) FROM investimentos")), 0);
    EXPECT_FALSE(filho(QStringLiteral("janela_ocupada"))) << "the busy window closed";

    redigitar(campo("campo_taxa"), QStringLiteral("13,1"));
    clicar("botao_salvar_investimento");
    EXPECT_EQ(ultima()->texto, QStringLiteral("Investimento salvo."));
    const db::Linha l = lido(1);
    EXPECT_EQ(l.texto(ci::NOME), QStringLiteral("2029"));
    // The typed 13,1 is kept as the yearly rate 13.1. No quantity was entered and no bond was
    // found, so the quantity checked next stays at 0.
    EXPECT_DOUBLE_EQ(l.real(ci::TAXA_ANUAL), 13.1);
    EXPECT_EQ(l.real(ci::QUANTIDADE), 0);
    EXPECT_EQ(l.texto(ci::RENTABILIDADE_TIPO), QStringLiteral("Tesouro Direto online"));
}

// The lot is stored without a rate, which then counts as 0%. The notice must be visible as soon as
// the screen opens and must name the lot.
TEST_F(TelaDeInvestimentos, AvisoDeRendaFixaSemTaxa) {
    lote(QStringLiteral("CDB"), QStringLiteral("CDB Parado"), QString(), 0, 100, QStringLiteral("2026-01-01"));
    abrir_pelo_menu();
    auto* aviso = filho<QLabel>(QStringLiteral("aviso_sem_rentabilidade"));
    ASSERT_TRUE(aviso);
    EXPECT_TRUE(aviso->isVisible());
    EXPECT_TRUE(aviso->text().contains(QStringLiteral("(estão com 0%): CDB Parado.")));
}

// The asset table's headings are whole in a full-screen window (a centred
// heading wider than its column loses both ends), and the row still fits it.
TEST_F(TelaDeInvestimentos, CabecalhosInteirosNaTelaCheia) {
    app->showMaximized();
    teste::processar(150);
    // The maximized window takes the size of the screen, so the test needs one 1920 pixels wide.
    // It stops here on another width, where the column checks below would mean something else.
    ASSERT_EQ(app->width(), 1920);
    TelaInvestimentos* tela = abrir_pelo_menu();
    ASSERT_TRUE(tela);
    // Gives the table time to lay out its columns before they are measured.
    teste::processar(50);
    QHeaderView* h = tela->tabela()->horizontalHeader();
    // The size hint is the width a heading needs to be shown whole. Hidden columns are passed over
    // because their section size is 0, which would fail the comparison.
    for (int c = 0; c < h->count(); ++c)
        if (!h->isSectionHidden(c))
            EXPECT_GE(h->sectionSize(c), h->sectionSizeHint(c))
                << tela->tabela()->model()->headerData(c, Qt::Horizontal).toString().toStdString();
    // A scroll bar whose maximum is 0 has nowhere to go, which means that all the visible columns
    // fit in the table's width.
    EXPECT_EQ(tela->tabela()->horizontalScrollBar()->maximum(), 0) << "no sideways scrolling at full screen";
}
