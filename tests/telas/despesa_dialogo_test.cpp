// The expense dialog driven as a person would: a card purchase that falls
// into next month's invoice, an imported expense edited without losing what
// was paid on it or the date of its OK mark, the formula that fills the
// total, instalments, refusals that keep the dialog and write nothing, the
// limit line that follows the typing and "+ Criar cartão".
#include "store/colunas_banco.h"
#include "store/planilha.h"
#include "ui/screens/dialogo_cartao.h"
#include "ui/screens/dialogo_despesa.h"

#include "telas/despesa_cartao_apoio.h"

#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>

#include <cstring>

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// Drives the expense dialog over a finance file that starts with two bank balances, 1500 and 500.
// Tests add cards or expenses through the store, open the dialog, act on its fields by object
// name, and then compare the labels, the messages shown and the rows in the table. The callback
// given to the dialog counts the saves it reports.
class DialogoDeDespesa : public JanelaDeDialogos {
protected:
    // The base SetUp has to run first, because it creates the window whose store db() returns.
    void SetUp() override {
        JanelaDeDialogos::SetUp();
        // The two balances add up to 2000, which the formula test relies on, and their accounts
        // are the ones the cards below are tied to.
        db().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 1500);
        db().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Inter"), QStringLiteral("Banco"), 500);
    }

    // A card with a limit of 1.000,00 and the days 8 and 15, which put a purchase of 10/09 on the
    // invoice due 15/10. It returns the card's name as the store built it, "Ana - Nubank - Físico
    // 0113", the same text the dialog lists and saves.
    QString cartao_nubank() {
        return db().adicionar_cartao(QString(), QStringLiteral("1.000,00"), 0, 2.0, QStringLiteral("8"),
                                     QStringLiteral("15"), QStringLiteral("Ana - Nubank"), QStringLiteral("0113"));
    }

    // Opens the dialog to add, or to edit the given id, and waits for it to show. The callback
    // writes to this fixture, so it may run only while the test is alive.
    DialogoDespesa* abrir(std::optional<qint64> did = std::nullopt) {
        return aberto(popup_despesa(*app, did, [this] { ++salvos; }));
    }
    qint64 quantas() { return ler(QStringLiteral("SELECT count(*) FROM despesas")).toLongLong(); }
    QString texto(QWidget* d, const char* nome) { return campo<QLabel>(d, nome)->text(); }

    // Grows by one each time the dialog reports a save; a refused save must leave it alone.
    int salvos = 0;
};

}  // namespace

// Follows one card purchase from an empty dialog to the stored row, and then through an edit,
// where the date rule changes: a new purchase is moved to its invoice's due date, an edited one
// keeps the date that was typed.
TEST_F(DialogoDeDespesa, CompraNovaNoCartaoCaiNaFaturaSeguinte) {
    // The card is created before the dialog opens, so it is already in the list when the category
    // asks for one.
    const QString cartao = cartao_nubank();
    DialogoDespesa* d = abrir();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Adicionar despesa"));
    EXPECT_EQ(campo<QLineEdit>(d, "campo_data_despesa")->text(), QStringLiteral("10/09/2026")) << "today";
    EXPECT_EQ(campo<QComboBox>(d, "campo_categoria")->currentText(), QStringLiteral("Boleto"));
    EXPECT_EQ(texto(d, "linha_limite"), QStringLiteral("Escolha um cartão para ver o limite disponível."));

    // escolher also emits the activated signals. Qt sends these only when the person picks an
    // item, so setCurrentIndex alone would not reach code listening to them.
    escolher(campo<QComboBox>(d, "campo_categoria"), QStringLiteral("Cartão"));
    auto* caixa_data = campo<QLineEdit>(d, "campo_data_despesa")->parentWidget();
    EXPECT_EQ(caixa_data->findChild<QLabel*>()->text(), QStringLiteral("Data da compra"));
    EXPECT_EQ(campo<QComboBox>(d, "campo_cartao")->currentText(), cartao) << "the only card is filled in";
    // isVisibleTo(d) asks whether the field was hidden inside the dialog, whatever the state of
    // the window itself.
    EXPECT_FALSE(campo<QLineEdit>(d, "campo_juros")->isVisibleTo(d));
    EXPECT_FALSE(campo<QLabel>(d, "nota_juros")->isVisibleTo(d));
    EXPECT_FALSE(campo<QComboBox>(d, "campo_conta_vinculada")->isVisibleTo(d));

    digitar(campo<QLineEdit>(d, "campo_nome_despesa"), QStringLiteral("Farmácia"));
    digitar(campo<QLineEdit>(d, "campo_valor_total"), QStringLiteral("120,50"));
    // The limit line is refreshed a moment after the typing, so the test polls for up to a second
    // instead of reading it at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return texto(d, "linha_limite").contains(QLatin1String("120,50")); }, 1000));
    // With 1.000,00 free and 120,50 to enter, 879,50 is left after saving. The purchase of 10/09
    // comes after the card's day 8, so it goes to the invoice of October and not of September.
    EXPECT_EQ(texto(d, "linha_limite"),
              QStringLiteral("Cai na fatura que vence 15/10/2026 | Limite livre: R$ 1.000,00 | A lançar: R$ 120,50 | "
                             "Após salvar: R$ 879,50"));
    clicar(d, "botao_salvar_despesa");

    ASSERT_EQ(quantas(), 1);
    const db::Linha salva = db().obter_despesa(1).value();
    // The stored date is the invoice's due date, not the 10/09 shown in the field as the purchase
    // date.
    EXPECT_EQ(salva.texto(col_despesas::VENCIMENTO), QStringLiteral("2026-10-15"));
    EXPECT_EQ(salva.texto(col_despesas::CARTAO_NOME), cartao);
    EXPECT_EQ(salva.texto(col_despesas::NOME), QStringLiteral("Farmácia"));
    // The test never touches the priority, so this is the value a new expense starts with.
    EXPECT_EQ(salva.texto(col_despesas::PRIORIDADE), QStringLiteral("Média"));
    EXPECT_EQ(servicos.sons->vezes(Som::sucesso), 1);
    EXPECT_EQ(salvos, 1);
    processar(20);
    // A closed dialog may still exist as a child of the window; ultimo_aberto passes over it
    // because it was hidden explicitly.
    EXPECT_FALSE(ultimo_aberto<DialogoDespesa>()) << "the dialog closed";

    // Editing it keeps "Vencimento" and stores the typed date.
    DialogoDespesa* e = abrir(1);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Editar despesa"));
    EXPECT_EQ(campo<QLineEdit>(e, "campo_data_despesa")->parentWidget()->findChild<QLabel*>()->text(),
              QStringLiteral("Vencimento"));
    EXPECT_FALSE(texto(e, "linha_limite").startsWith(QLatin1String("Cai na fatura")));
    EXPECT_TRUE(texto(e, "linha_limite").contains(QLatin1String("Limite livre: R$ 1.000,00")))
        << "the edited purchase does not count against itself";
    // Only digits are typed; the field puts in the slashes, and the date reads as 12/09/2026.
    redigitar(campo<QLineEdit>(e, "campo_data_despesa"), QStringLiteral("12092026"));
    clicar(e, "botao_salvar_despesa");
    // The category is still Cartão, yet the date is stored as typed and is not moved to an invoice
    // again.
    EXPECT_EQ(db().obter_despesa(1)->texto(col_despesas::VENCIMENTO), QStringLiteral("2026-09-12"));
}

// Saving an edit must carry over what the dialog does not let the person type: the part an invoice
// payment already covered and the day the OK mark was given.
TEST_F(DialogoDeDespesa, EdicaoGuardaOPagoDaFaturaEADataDoOk) {
    // An imported purchase of a category the dialog does not offer, with 80 of
    // 200 already covered by an invoice payment and an OK mark from August.
    const QString cartao = cartao_nubank();
    db().adicionar_despesa(QStringLiteral("Loja"), QStringLiteral("Compras online"), 200, 0,
                           QStringLiteral("2026-09-15"), QStringLiteral("Pendente"), QStringLiteral("Alta"), 0, cartao);
    // The payment of 80 covers part of the 200, which leaves 120 open on the purchase.
    db().aplicar_credito_fatura(cartao, 80, QStringLiteral("2026-09-01"));
    // The OK mark is dated by the clock, so the clock goes back to August for this one call and
    // then returns to the fixture's day. An edit that stamped the date again would show September.
    relogio::fixar(QDate(2026, 8, 1));
    db().definir_ok_despesa(1, true);
    relogio::fixar(QDateTime(QDate(2026, 9, 10), QTime(12, 0)));
    // Stops the test here if the payment did not reach the expense, since the checks below depend
    // on these 80.
    ASSERT_DOUBLE_EQ(db().obter_despesa(1)->real(col_despesas::VALOR_PAGO), 80);

    DialogoDespesa* d = abrir(1);
    ASSERT_TRUE(d);
    // "Compras online" is not among the dialog's choices, so it shows Boleto, and saving stores
    // that as the category.
    EXPECT_EQ(campo<QComboBox>(d, "campo_categoria")->currentText(), QStringLiteral("Boleto"));
    EXPECT_EQ(campo<QLineEdit>(d, "campo_valor_total")->text(), QStringLiteral("200,00"));
    EXPECT_TRUE(campo<QCheckBox>(d, "check_ok")->isChecked());
    EXPECT_EQ(texto(d, "linha_ok"), QStringLiteral("Confirmado em 01/08/2026"));
    EXPECT_TRUE(texto(d, "linha_limite").contains(QStringLiteral("A lançar: R$ 120,00")))
        << "what is still open: the total less what was paid: " << texto(d, "linha_limite").toStdString();

    redigitar(campo<QLineEdit>(d, "campo_nome_despesa"), QStringLiteral("Loja de roupas"));
    clicar(d, "botao_salvar_despesa");
    const db::Linha salva = db().obter_despesa(1).value();
    EXPECT_EQ(salva.texto(col_despesas::NOME), QStringLiteral("Loja de roupas"));
    EXPECT_EQ(salva.texto(col_despesas::CATEGORIA), QStringLiteral("Boleto"));
    EXPECT_DOUBLE_EQ(salva.real(col_despesas::VALOR_PAGO), 80) << "the invoice payment stays";
    EXPECT_EQ(salva.texto(col_despesas::CONFIRMADO_EM), QStringLiteral("2026-08-01")) << "the OK date stays";
    EXPECT_EQ(salva.texto(col_despesas::PRIORIDADE), QStringLiteral("Alta"));

    // Settling it pays the whole total; unticking the OK clears its date.
    d = abrir(1);
    // Picking this status also fills in who paid, without the person touching that field.
    escolher(campo<QComboBox>(d, "campo_status"), QStringLiteral("Pago no Cartão"));
    EXPECT_EQ(campo<QComboBox>(d, "campo_quem_pagou")->currentText(), QStringLiteral("Cartão"));
    // marcar clicks near the left edge of the widget, on the box itself, so the dialog gets a real
    // click and updates the line beside it.
    marcar(campo<QCheckBox>(d, "check_ok"));
    EXPECT_EQ(texto(d, "linha_ok"), QStringLiteral("Ainda não confirmado."));
    clicar(d, "botao_salvar_despesa");
    const db::Linha paga = db().obter_despesa(1).value();
    // The 80 already paid rises to the full 200; the new payment is not added on top of it.
    EXPECT_DOUBLE_EQ(paga.real(col_despesas::VALOR_PAGO), 200);
    EXPECT_EQ(paga.texto(col_despesas::QUEM_PAGOU), QStringLiteral("Cartão"));
    EXPECT_EQ(paga.inteiro(col_despesas::CONFIRMADO), 0);
    EXPECT_TRUE(paga.texto(col_despesas::CONFIRMADO_EM).isEmpty());
}

// A formula that cannot be read must stop the save before any row is written, so that correcting
// it and saving again leaves exactly one expense.
TEST_F(DialogoDeDespesa, FormulaPreencheOTotalERecusaNaoDuplica) {
    DialogoDespesa* d = abrir();
    ASSERT_TRUE(d);
    digitar(campo<QLineEdit>(d, "campo_nome_despesa"), QStringLiteral("Imposto"));
    auto* formula = campo<QLineEdit>(d, "campo_formula");
    EXPECT_EQ(texto(d, "previa_formula"), QStringLiteral("Sem fórmula: usa o valor total digitado."));
    digitar(formula, QStringLiteral("=abc"));
    EXPECT_EQ(texto(d, "previa_formula"), QStringLiteral("Não reconheci 'abc' na fórmula."));
    // A good total is typed as well, so the refusal can only come from the formula and the dialog
    // may not quietly fall back on the 10.
    digitar(campo<QLineEdit>(d, "campo_valor_total"), QStringLiteral("10"));

    clicar(d, "botao_salvar_despesa");
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->tipo, QStringLiteral("erro"));
    EXPECT_EQ(ultima()->titulo, QStringLiteral("Erro"));
    EXPECT_EQ(ultima()->texto, QStringLiteral("Não reconheci 'abc' na fórmula."));
    EXPECT_EQ(erros(), 1);
    EXPECT_EQ(quantas(), 0) << "a refused formula leaves nothing behind";
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(campo<QLineEdit>(d, "campo_nome_despesa")->text(), QStringLiteral("Imposto"));

    // The balances are 1500 + 500 = 2000, and 10% of that is 200. The result replaces the 10 typed
    // in the total field.
    redigitar(formula, QStringLiteral("=saldo*10%"));
    EXPECT_EQ(texto(d, "previa_formula"), QStringLiteral("Valor calculado: R$ 200,00"));
    EXPECT_EQ(campo<QLineEdit>(d, "campo_valor_total")->text(), QStringLiteral("200,00"));
    clicar(d, "botao_salvar_despesa");
    ASSERT_EQ(quantas(), 1) << "saved once";
    // Both are stored: the formula as it was typed and the amount it gave.
    EXPECT_EQ(db().obter_despesa(1)->texto(col_despesas::FORMULA), QStringLiteral("=saldo*10%"));
    EXPECT_DOUBLE_EQ(db().obter_despesa(1)->real(col_despesas::VALOR_TOTAL), 200);
}

// One save writes a row for each instalment, each with its own share of the total and of the
// payment.
TEST_F(DialogoDeDespesa, TresParcelasPagasNoDinheiro) {
    DialogoDespesa* d = abrir();
    ASSERT_TRUE(d);
    digitar(campo<QLineEdit>(d, "campo_nome_despesa"), QStringLiteral("Geladeira"));
    digitar(campo<QLineEdit>(d, "campo_valor_total"), QStringLiteral("300"));
    auto* parcelado = campo<QCheckBox>(d, "check_parcelado");
    EXPECT_FALSE(parcelado->isChecked());
    // The field is emptied before typing, so the 3 does not join a number already there.
    redigitar(campo<QLineEdit>(d, "campo_parcelas"), QStringLiteral("3"));
    EXPECT_TRUE(parcelado->isChecked()) << "a count above 1 ticks it";
    // Without interest the total stays at 300, so each of the three instalments is 100.
    EXPECT_EQ(texto(d, "linha_estimativa"),
              QStringLiteral("Estimativa: 3x de R$ 100,00 | Total com juros: R$ 300,00 | Juros parcelado: 0.00% a.m."));
    escolher(campo<QComboBox>(d, "campo_status"), QStringLiteral("Pago no Dinheiro"));
    clicar(d, "botao_salvar_despesa");

    ASSERT_EQ(quantas(), 3);
    const double pagos[] = {100, 100, 100};
    // The rows are written in instalment order in a new file, so id 1 is "Geladeira (1/3)" and id
    // 3 is "Geladeira (3/3)".
    for (qint64 id = 1; id <= 3; ++id) {
        const db::Linha p = db().obter_despesa(id).value();
        EXPECT_EQ(p.texto(col_despesas::NOME), QStringLiteral("Geladeira (%1/3)").arg(id));
        EXPECT_EQ(p.texto(col_despesas::STATUS), QStringLiteral("Pendente")) << id;
        // Each row holds its third of the 300 as paid. The comparison allows a tiny difference
        // because the share comes from a division.
        EXPECT_NEAR(p.real(col_despesas::VALOR_PAGO), pagos[id - 1], 1e-9) << id;
    }

    // A count of 1 unticks it again.
    d = abrir();
    // Going up to 4 first ticks the box, so the 1 that follows has something to untick.
    redigitar(campo<QLineEdit>(d, "campo_parcelas"), QStringLiteral("4"));
    redigitar(campo<QLineEdit>(d, "campo_parcelas"), QStringLiteral("1"));
    EXPECT_FALSE(campo<QCheckBox>(d, "check_parcelado")->isChecked());
}

// Each case has one thing wrong and the rest good, so the sentence shown can be tied to that one
// field. All of them run in the same dialog, which must stay open and usable after every refusal.
TEST_F(DialogoDeDespesa, EntradaRuimMostraAFraseEMantemOQueFoiDigitado) {
    DialogoDespesa* d = abrir();
    ASSERT_TRUE(d);
    // Typed once, before the loop: the name is never the missing part, and it has to outlast each
    // refusal for the next case to reach its own error.
    digitar(campo<QLineEdit>(d, "campo_nome_despesa"), QStringLiteral("Luz"));
    struct {
        const char* nome;
        const char* total;
        const char* data;
        const char* categoria;
        const char* frase;
    } casos[] = {
        {"total", "doze", "10/09/2026", "Luz", "Valor total inválido. Digite um valor em reais, como 1.234,56."},
        {"data", "12", "31/02/2026", "Luz", "Vencimento inválido. Use o formato DD/MM/AAAA."},
        {"cartao sem cartoes", "12", "10/09/2026", "Cartão",
         "Categoria Cartão exige um cartão relacionado. Escolha um cartão ou clique em '+ Criar cartão'."},
        {"da loja: total zero", "0", "10/09/2026", "Luz", "Digite o valor total."},
    };
    // The error sounds add up over the whole test, so the expected number grows with each case,
    // from 1 to 4.
    int esperados = 0;
    for (const auto& caso : casos) {
        // Set again for each case, because the third one moves to Cartão and the fourth needs Luz
        // back. No card was created in this test, so the third case has none to choose.
        escolher(campo<QComboBox>(d, "campo_categoria"), QString::fromUtf8(caso.categoria));
        redigitar(campo<QLineEdit>(d, "campo_valor_total"), QString::fromUtf8(caso.total));
        redigitar(campo<QLineEdit>(d, "campo_data_despesa"), QString::fromUtf8(caso.data));
        // A total of "0" reads as a number, unlike "doze", but it is still refused, with a
        // sentence of its own.
        clicar(d, "botao_salvar_despesa");
        ++esperados;
        ASSERT_TRUE(ultima()) << caso.nome;
        EXPECT_EQ(ultima()->titulo, QStringLiteral("Erro")) << caso.nome;
        EXPECT_EQ(ultima()->texto, QString::fromUtf8(caso.frase)) << caso.nome;
        EXPECT_EQ(erros(), esperados) << caso.nome;
        EXPECT_TRUE(d->isVisible()) << caso.nome;
        // The text stays exactly as it was typed, even when it cannot be read as money, so the
        // person can correct it.
        EXPECT_EQ(campo<QLineEdit>(d, "campo_valor_total")->text(), QString::fromUtf8(caso.total)) << caso.nome;
        EXPECT_EQ(quantas(), 0) << caso.nome;
    }
}

TEST_F(DialogoDeDespesa, LinhaDoLimiteSegueADigitacaoECartaoNovoEntraNaLista) {
    DialogoDespesa* d = abrir();
    ASSERT_TRUE(d);
    // There is no card yet, so the limit line asks for one, in red, instead of showing amounts.
    escolher(campo<QComboBox>(d, "campo_categoria"), QStringLiteral("Cartão"));
    EXPECT_EQ(texto(d, "linha_limite"),
              QStringLiteral("Categoria Cartão: escolha um cartão relacionado ou clique em '+ Criar cartão'."));
    EXPECT_EQ(campo<QLabel>(d, "linha_limite")->property(PROP_COR).toString(), QStringLiteral("vermelho"));

    // "+ Criar cartão": the card dialog, whose save only refreshes these cards.
    clicar(d, "botao_criar_cartao");
    // The card dialog shows itself a moment after it is created. ultimo_aberto also finds one
    // still waiting to show, and aberto then waits for it.
    DialogoCartao* c = aberto(ultimo_aberto<DialogoCartao>());
    ASSERT_TRUE(c);
    // Lower case is enough: the typed "inter" is matched to the account "Ana - Inter". No card
    // number is given, so the card's name ends at "Físico".
    digitar(campo<QComboBox>(c, "campo_conta_cartao")->lineEdit(), QStringLiteral("inter"));
    digitar(campo<QLineEdit>(c, "campo_limite_cartao"), QStringLiteral("500"));
    clicar(c, "botao_salvar_cartao");
    processar(20);
    EXPECT_FALSE(ultimo_aberto<DialogoCartao>());
    // The new card is not only added to the list of the expense dialog but also chosen there.
    EXPECT_EQ(campo<QComboBox>(d, "campo_cartao")->currentText(), QStringLiteral("Ana - Inter - Físico"));
    EXPECT_NE(app->menu_ativo(), QStringLiteral("Limites")) << "the screen behind stays as it was";
    EXPECT_TRUE(d->isVisible());

    // Each key reaches the line after the short pause.
    auto* total = campo<QLineEdit>(d, "campo_valor_total");
    for (const char* parcial : {"6", "60", "600"}) {
        // Sends only the last character of each text, so 6, 0 and 0 build up 600 in the field one
        // key at a time.
        QTest::keyClick(total, parcial[std::strlen(parcial) - 1]);
        // The expected text is made with the same money format the dialog shows, so 60 becomes R$
        // 60,00.
        const QString esperado = QStringLiteral("A lançar: ") + dinheiro(QString::fromLatin1(parcial).toDouble());
        EXPECT_TRUE(QTest::qWaitFor([&] { return texto(d, "linha_limite").contains(esperado); }, 1000)) << parcial;
    }
    // The new card's limit is 500, so 600 goes 100 past it. The line warns in red, but its words
    // say that saving is still allowed.
    EXPECT_TRUE(texto(d, "linha_limite").endsWith(QLatin1String("(fica negativo -- pode salvar assim mesmo)")));
    EXPECT_EQ(campo<QLabel>(d, "linha_limite")->property(PROP_COR).toString(), QStringLiteral("vermelho"));
}

// The typing decides the order of the card list: first the expense's name is the search text, and
// then whatever is typed in the card field takes over.
TEST_F(DialogoDeDespesa, EscolhasDoCartaoSeguemONomeEOTexto) {
    cartao_nubank();
    db().adicionar_cartao(QString(), 0, 0, 0, QString(), QString(), QStringLiteral("Ana - Inter"));
    DialogoDespesa* d = abrir();
    ASSERT_TRUE(d);
    auto* cartao = campo<QComboBox>(d, "campo_cartao");
    digitar(campo<QLineEdit>(d, "campo_nome_despesa"), QStringLiteral("inter"));
    // The list has an empty entry first and then both cards. The name brings the matching card to
    // the top without taking the other one out.
    ASSERT_EQ(cartao->count(), 3);
    EXPECT_TRUE(cartao->itemText(0).isEmpty());
    EXPECT_EQ(cartao->itemText(1), QStringLiteral("Ana - Inter - Físico")) << "the name is the term";
    digitar(cartao->lineEdit(), QStringLiteral("nub"));
    EXPECT_EQ(cartao->itemText(1), QStringLiteral("Ana - Nubank - Físico 0113")) << "then the card text";
    // Refilling the list must not put a card's name over the text the person is in the middle of
    // typing.
    EXPECT_EQ(cartao->currentText(), QStringLiteral("nub")) << "the typing stays";
}

// With an id that has no expense, popup_despesa returns null after showing the message, so callers
// must check the pointer before using it.
TEST_F(DialogoDeDespesa, IdQueNaoExisteNaoAbre) {
    EXPECT_FALSE(popup_despesa(*app, 42));
    ASSERT_TRUE(ultima());
    EXPECT_EQ(ultima()->texto, QStringLiteral("Despesa não encontrada."));
}

// Draws each box in both states and counts the pixels close to the border's gold, because a style
// mistake would not show in any property of the widget.
TEST_F(DialogoDeDespesa, CaixasDeMarcarMostramSuaCaixa) {
    // On the dark dialog an unticked box must still be seen, and a ticked one
    // filled; the box's border is drawn in the palette's gold.
    DialogoDespesa* d = abrir();
    ASSERT_TRUE(d);
    for (const char* nome : {"check_parcelado", "check_recorrente", "check_ok"}) {
        auto* caixa = campo<QCheckBox>(d, nome);
        for (bool marcada : {false, true}) {
            caixa->setChecked(marcada);
            QStyleOptionButton opcao;
            // The option takes on the widget's size and state, and the style then tells where it
            // places the indicator, so the label's text is left out of the count.
            opcao.initFrom(caixa);
            const QRect r = caixa->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opcao, caixa);
            // grab renders the widget with its style sheet into an image, whatever covers the
            // window on the screen.
            const QImage imagem = caixa->grab().toImage();
            int douradas = 0;
            for (int x = r.left(); x <= r.right(); ++x)
                for (int y = r.top(); y <= r.bottom(); ++y) {
                    const QColor c = imagem.pixelColor(x, y);
                    // Each channel may differ from d4af37 by less than 24, which still counts the
                    // blended pixels of smooth edges.
                    if (std::abs(c.red() - 0xd4) < 24 && std::abs(c.green() - 0xaf) < 24 &&
                        std::abs(c.blue() - 0x37) < 24)
                        ++douradas;
                }
            // An unticked box needs more gold pixels than its width, a ticked one more than a
            // third of its area. A box of 18 by 18, for instance, would need more than 18 and more
            // than 108.
            EXPECT_GT(douradas, marcada ? r.width() * r.height() / 3 : r.width()) << nome << " marcada " << marcada;
        }
    }
}

TEST_F(DialogoDeDespesa, AtalhosDoInicioAbremDespesaECartao) {
    // The shortcuts belong to the home screen, so it is opened before they are looked up by name.
    app->tela_inicio();
    struct {
        const char* atalho;
        const char* titulo;
    } casos[] = {
        {"atalho_adicionar_despesa", "Adicionar despesa"},
        {"atalho_adicionar_cartao", "Adicionar cartão"},
    };
    for (const auto& caso : casos) {
        auto* b = app->findChild<QPushButton*>(QLatin1String(caso.atalho));
        ASSERT_TRUE(b) << caso.atalho;
        QTest::mouseClick(b, Qt::LeftButton);
        QDialog* d = nullptr;
        // The two dialogs are different classes, so the name of the shortcut decides which one to
        // look for. strcmp compares the text, not the addresses of the literals.
        if (std::strcmp(caso.atalho, "atalho_adicionar_despesa") == 0)
            d = aberto(ultimo_aberto<DialogoDespesa>());
        else
            d = aberto(ultimo_aberto<DialogoCartao>());
        ASSERT_TRUE(d) << caso.atalho;
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8(caso.titulo)) << caso.atalho;
        // Closed before the next round, so only one dialog is open at a time.
        d->close();
        processar(20);
    }
}

TEST_F(DialogoDeDespesa, JanelaPrincipalAbreOsDialogosDaPlanilha) {
    // The expenses sheet opens them through the main window.
    db().adicionar_despesa(QStringLiteral("Luz"), QStringLiteral("Luz"), 180, 0, QStringLiteral("2026-09-20"));
    // A QPointer turns null if the dialog is deleted, so it does not dangle after the close below.
    QPointer<QDialog> nova = aberto(app->popup_despesa());
    // The main window hands back a plain QDialog; the cast shows that it is the expense dialog.
    ASSERT_TRUE(qobject_cast<DialogoDespesa*>(nova.data()));
    EXPECT_EQ(nova->windowTitle(), QStringLiteral("Adicionar despesa"));
    nova->close();
    QPointer<QDialog> edicao = aberto(app->popup_despesa(1));
    ASSERT_TRUE(qobject_cast<DialogoDespesa*>(edicao.data()));
    EXPECT_EQ(campo<QLineEdit>(edicao, "campo_nome_despesa")->text(), QStringLiteral("Luz"));
    edicao->close();
    // The formula dialog is opened for the expense stored above, with id 1, and with no callback.
    QPointer<QDialog> formula = aberto(app->popup_formula(1, {}));
    ASSERT_TRUE(formula);
    EXPECT_EQ(formula->windowTitle(), QStringLiteral("Fórmula da despesa"));
    formula->close();
    // Only the account and the due date of the sheet's row are set. There is no such card or
    // purchase in the file, and the invoice dialog must still open with the account in its title.
    LinhaPlanilha fatura;
    fatura.conta = QStringLiteral("Ana - Nubank");
    fatura.venc = QStringLiteral("2026-09-15");
    QPointer<QDialog> detalhe = aberto(app->popup_detalhe_fatura(fatura, {}));
    ASSERT_TRUE(detalhe);
    EXPECT_EQ(detalhe->windowTitle(), QStringLiteral("Fatura - Ana - Nubank"));
    detalhe->close();
}
