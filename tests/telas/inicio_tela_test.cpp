// The home dashboard: its cards and periods without a window, then the
// screen in the main window driven by clicks: amounts hidden until each
// card's button, the net position's colour, the shortcuts and the chart
// panel's periods (a menu choice animates, a period button never does).
#include "common/valores.h"
#include "ui/estilo.h"
#include "ui/graficos/desenho_evolucao.h"
#include "ui/graficos/desenho_pizza.h"
#include "ui/graficos/geometria_evolucao.h"
#include "ui/graficos/grafico_widget.h"
#include "ui/screens/dialogo_saldo.h"
#include "ui/screens/inicio_logica.h"
#include "ui/screens/tela_inicio.h"
#include "ui/screens/tela_saldos.h"

#include "telas/saldos_apoio.h"

#include <QLabel>
#include <QPushButton>

using namespace ourivel;

// Hand-made totals go straight into cartoes_inicio, so neither a window nor a store takes part.
// The position of a card matters as much as its content: the window tests further down reach the
// cards by these same indexes, 0 for the balance up to 4 for the net position.
TEST(InicioLogica, CartoesComValoresCoresEDetalhes) {
    Totais t;
    t.saldo = 1500;
    t.dividas = 2000.25;
    t.investimentos = 300;
    t.limite_total = 5000;
    t.limite_disponivel = 4200;
    // The net position is a field the caller fills: 1500 - 2000.25 = -500.25. The limits and the
    // investments play no part in it here.
    t.liquido = t.saldo - t.dividas;
    // The second argument is the dividend money. It comes back only as text, "R$ 12,50", in the
    // detail of card 0.
    const auto c = cartoes_inicio(t, 12.5);
    const char* titulos[] = {"Saldo total", "Limite total", "Investimentos totais", "Dívidas totais",
                             "Situação líquida total"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c[i].titulo, QString::fromUtf8(titulos[i])) << i;
    EXPECT_EQ(c[0].detalhe, QStringLiteral("Soma de todas as contas da família • Proventos R$ 12,50"));
    EXPECT_EQ(c[1].detalhe, QStringLiteral("Disponível R$ 4.200,00"));
    EXPECT_DOUBLE_EQ(c[3].valor, 2000.25);
    EXPECT_STREQ(c[1].cor, COR_DOURADO_CLARO);
    EXPECT_STREQ(c[2].cor, COR_ROXO);

    // The colour turns on the sign of the net position, with a tolerance. Adding and subtracting
    // doubles can leave something like -1e-9 where the true result is zero, and a bare "less than
    // zero" would paint that red.
    struct {
        const char* nome;
        double liquido;
        const char* cor;
    } casos[] = {
        {"negativo em vermelho", -500.25, COR_VERMELHO},
        {"zero em verde", 0, COR_VERDE},
        {"resíduo de soma é zero", -1e-9, COR_VERDE},
        {"positivo em verde", 10, COR_VERDE},
    };
    for (const auto& caso : casos) {
        // Only this field changes between cases, while saldo and dividas still differ by -500.25.
        // A green card for 10 therefore shows that the colour follows liquido and is not worked
        // out again from the other two.
        t.liquido = caso.liquido;
        EXPECT_STREQ(cartoes_inicio(t, 0)[4].cor, caso.cor) << caso.nome;
    }
}

// The date is an argument, so the result does not hang on the day the tests run. The first period
// counts from day 1 up to and including the given day, hence 20 for 20 June; the others have fixed
// lengths, with 5 years as 5 x 365 = 1825 and no leap days.
TEST(InicioLogica, PeriodosComOMesAtualPeloDia) {
    const std::vector<PeriodoInicio> p = periodos_inicio(QDate(2026, 6, 20));
    ASSERT_EQ(p.size(), 6u);
    const char* rotulos[] = {"Mês atual", "1 mês", "3 meses", "6 meses", "1 ano", "5 anos"};
    const int dias[] = {20, 30, 90, 180, 365, 1825};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(p[i].rotulo, QString::fromUtf8(rotulos[i])) << i;
        EXPECT_EQ(p[i].dias, dias[i]) << i;
    }
    EXPECT_EQ(periodos_inicio(QDate(2026, 7, 1)).front().dias, 1) << "the first day of a month covers one day";
}

namespace {

// Finds the parts of the home screen by object name. The lookup is repeated at every call instead
// of being kept in members, because each return to the home screen builds new widgets.
class TelaDeInicio : public teste::JanelaDeSaldos {
protected:
    TelaInicio* tela() { return filho<TelaInicio>(QStringLiteral("tela_inicio")); }
    QLabel* valor(int i) { return filho<QLabel>(QStringLiteral("valor_cartao_%1").arg(i)); }
    QPushButton* mostrar(int i) { return filho<QPushButton>(QStringLiteral("botao_mostrar_%1").arg(i)); }
    // Uses the real menu button and not app->tela_inicio(), so the visit brings along the click
    // sound and the chart animation that a menu choice causes, and tests below count on both.
    void voltar_ao_inicio() {
        QTest::mouseClick(filho<QPushButton>(QStringLiteral("menu_Início")), Qt::LeftButton);
        descartar_antigos();
    }
};

}  // namespace

TEST_F(TelaDeInicio, ValoresOcultosAteCadaBotao) {
    // Stored before the visit, so that the screen built by the menu click already has the balance
    // to show.
    db().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 1500);
    voltar_ao_inicio();
    ASSERT_TRUE(tela());
    EXPECT_EQ(filho<QLabel>(QStringLiteral("titulo_tela"))->text(), QStringLiteral("Painel Ourivel"));
    EXPECT_EQ(filho<QLabel>(QStringLiteral("subtitulo_tela"))->text(),
              QStringLiteral("Resumo do saldo, dívidas e limite disponível dos cartões."));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(valor(i)->text(), QStringLiteral("••••••••")) << i;
        EXPECT_EQ(mostrar(i)->text(), QStringLiteral("Mostrar")) << i;
        EXPECT_EQ(filho(QStringLiteral("cartao_inicio_%1").arg(i))->height(), 112) << i;
    }
    QTest::mouseClick(mostrar(0), Qt::LeftButton);
    EXPECT_EQ(valor(0)->text(), QStringLiteral("R$ 1.500,00"));
    EXPECT_EQ(mostrar(0)->text(), QStringLiteral("Ocultar"));
    EXPECT_EQ(valor(1)->text(), QStringLiteral("••••••••")) << "each card on its own";
    // The count is exact and depends on the place of this line: one more click on a card before it
    // would make it 3.
    EXPECT_EQ(servicos.sons->vezes(Som::clique), 2) << "the menu choice and the card's button";
    QTest::mouseClick(mostrar(0), Qt::LeftButton);
    EXPECT_EQ(valor(0)->text(), QStringLiteral("••••••••"));
    EXPECT_EQ(mostrar(0)->text(), QStringLiteral("Mostrar"));

    // Leaves a card revealed on purpose. If the screen kept that choice between visits, the amount
    // would still be readable after the return.
    QTest::mouseClick(mostrar(4), Qt::LeftButton);
    voltar_ao_inicio();
    EXPECT_EQ(valor(4)->text(), QStringLiteral("••••••••")) << "every visit starts hidden";
}

TEST_F(TelaDeInicio, SemNadaTudoZeroESituacaoVerde) {
    voltar_ao_inicio();
    // Each card has to be opened first, since the dots would hide a wrong amount as well as a
    // right one.
    for (int i = 0; i < 5; ++i) {
        QTest::mouseClick(mostrar(i), Qt::LeftButton);
        EXPECT_EQ(valor(i)->text(), QStringLiteral("R$ 0,00")) << i;
    }
    EXPECT_EQ(valor(4)->property(PROP_COR).toString(), QStringLiteral("verde"));
    EXPECT_EQ(filho<QLabel>(QStringLiteral("detalhe_cartao_0"))->text(),
              QStringLiteral("Soma de todas as contas da família • Proventos R$ 0,00"));
}

// A balance of 100 against an expense of 1500 gives 100 - 1500 = -1400. The debt card shows the
// same 1500 without a sign; only the net position goes negative.
TEST_F(TelaDeInicio, SituacaoNegativaEmVermelho) {
    db().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 100);
    db().adicionar_despesa(QStringLiteral("Aluguel"), QStringLiteral("Moradia"), 1500, 0, QStringLiteral("2026-06-25"));
    voltar_ao_inicio();
    QTest::mouseClick(mostrar(4), Qt::LeftButton);
    EXPECT_EQ(valor(4)->text(), QStringLiteral("R$ -1.400,00"));
    EXPECT_EQ(valor(4)->property(PROP_COR).toString(), QStringLiteral("vermelho"));
    QTest::mouseClick(mostrar(3), Qt::LeftButton);
    EXPECT_EQ(valor(3)->text(), QStringLiteral("R$ 1.500,00"));
}

TEST_F(TelaDeInicio, PeriodosRedesenhamSemAnimarEMenuAnima) {
    voltar_ao_inicio();
    // These two pointers are used again after the period click: a period button redraws inside the
    // same widgets, unlike a menu choice, which makes a new screen. The drawings are asked for
    // afresh each time.
    auto* evolucao = filho<GraficoWidget>(QStringLiteral("grafico_evolucao_inicio"));
    auto* pizza = filho<GraficoWidget>(QStringLiteral("grafico_saldo_divida"));
    ASSERT_TRUE(evolucao && pizza);
    EXPECT_TRUE(evolucao->animando()) << "a menu choice lets the charts animate";
    ASSERT_TRUE(evolucao->desenho_como<DesenhoEvolucao>());
    EXPECT_EQ(evolucao->desenho_como<DesenhoEvolucao>()->dias(), 20) << "Mês atual on the 20th";
    EXPECT_EQ(pizza->desenho_como<DesenhoPizza>()->titulo(), QStringLiteral("Saldo x dívida - Mês atual"));
    EXPECT_GE(pizza->width(), 390);
    EXPECT_TRUE(filho<QPushButton>(QStringLiteral("periodo_inicio_0"))->property(PROP_ATIVO).toBool());

    // Button numbers follow the order of periodos_inicio, so 4 is "1 ano" and 365 days.
    QTest::mouseClick(filho<QPushButton>(QStringLiteral("periodo_inicio_4")), Qt::LeftButton);
    EXPECT_EQ(tela()->dias(), 365);
    EXPECT_FALSE(evolucao->animando()) << "a period button never animates";
    EXPECT_FALSE(pizza->animando());
    EXPECT_EQ(evolucao->desenho_como<DesenhoEvolucao>()->rotulo_periodo(), QStringLiteral("1 ano"));
    EXPECT_EQ(pizza->desenho_como<DesenhoPizza>()->titulo(), QStringLiteral("Saldo x dívida - 1 ano"));
    EXPECT_TRUE(filho<QPushButton>(QStringLiteral("periodo_inicio_4"))->property(PROP_ATIVO).toBool());
    EXPECT_FALSE(filho<QPushButton>(QStringLiteral("periodo_inicio_0"))->property(PROP_ATIVO).toBool());
}

TEST_F(TelaDeInicio, AtalhosQueExistemAbremSeusDialogos) {
    // An empty callback leaves the entry without a screen. The home screen decides which shortcuts
    // to show while it is being built, so definir_tela must come before the visit, here and in the
    // second half.
    app->definir_tela(QStringLiteral("Limites"), {});
    voltar_ao_inicio();
    ASSERT_TRUE(filho<QPushButton>(QStringLiteral("atalho_adicionar_saldo")));
    EXPECT_FALSE(filho<QPushButton>(QStringLiteral("atalho_detalhes_cartoes")))
        << "without the cards screen there is no shortcut to it";
    QTest::mouseClick(filho<QPushButton>(QStringLiteral("atalho_adicionar_saldo")), Qt::LeftButton);
    esperar_dialogo();
    ASSERT_TRUE(dialogo<DialogoSaldo>());
    EXPECT_EQ(dialogo<DialogoSaldo>()->windowTitle(), QStringLiteral("Adicionar conta / saldo"));

    // With a screen on the "Limites" entry, the cards shortcut opens it.
    int abertas = 0;
    // The callback holds abertas by reference, so the entry must not be opened once this test body
    // has ended.
    app->definir_tela(QStringLiteral("Limites"), [&] { ++abertas; });
    dialogo<DialogoSaldo>()->close();
    voltar_ao_inicio();
    auto* cartoes = filho<QPushButton>(QStringLiteral("atalho_detalhes_cartoes"));
    ASSERT_TRUE(cartoes);
    QTest::mouseClick(cartoes, Qt::LeftButton);
    EXPECT_EQ(abertas, 1);
    // The shortcut has to move the menu's selection too, not just run the callback.
    EXPECT_EQ(app->menu_ativo(), QStringLiteral("Limites"));
}

TEST_F(TelaDeInicio, GraficoAdiadoNaoCorreDepoisQueATelaSai) {
    db().adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 100);
    // The home screen is built and left at once, before the event loop runs
    // its deferred chart; then the window goes, store and all.
    app->tela_inicio();
    // A QPointer turns null when its object is destroyed. The check after the event loop thus
    // accepts both endings: the screen is gone, or it is still there but has no drawing. The raw
    // chart pointer is read only in the second case.
    QPointer<TelaInicio> antiga = tela();
    ASSERT_TRUE(antiga);
    mostrar_saldos(*app);
    auto* evolucao = antiga->findChild<GraficoWidget*>(QStringLiteral("grafico_evolucao_inicio"));
    teste::processar();
    EXPECT_FALSE(antiga && evolucao->desenho()) << "a screen already removed draws nothing";
    // Second round: the window is deleted while a chart is still pending, and the events processed
    // next must not reach the destroyed screen or its store.
    app->tela_inicio();
    delete app.data();
    EXPECT_NO_THROW(teste::processar());
    // Objects handed to deleteLater can stay queued through ordinary event processing, so their
    // deletion is forced here, inside the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(TelaDeInicio, JanelaEstreitaPoeOsCartoesEmDuasLinhas) {
    voltar_ao_inicio();
    // The window maximises itself 80 ms after it is made: that comes first,
    // then the sizes below.
    teste::processar(120);
    // The maximised state has to be dropped, or the sizes asked for below would not be the ones
    // the window gets.
    app->setWindowState(Qt::WindowNoState);
    // Where the evolution chart gets the width its drawing is laid out on,
    // it is shown whole (the smallest window clips its right edge).
    struct {
        const char* nome;
        QSize janela;
        bool duas_linhas;
        bool evolucao_inteira;
    } casos[] = {
        {"tela cheia: cinco lado a lado", {1920, 1080}, false, true},
        {"notebook de 1366: três e dois", {1366, 720}, true, true},
        {"a menor janela", {1100, 680}, true, false},
    };
    for (const auto& caso : casos) {
        app->resize(caso.janela);
        // The layout settles in a few passes (the body's scroll bar comes or
        // goes after the first one); on a loaded machine 50 ms may not hold
        // them all, so wait until the chart's width stops changing.
        int largura_antes = -1;
        // Stops at two equal widths in a row. Starting from -1, which no widget has, makes at
        // least two passes certain; twenty passes of 50 ms keep the wait to about a second.
        for (int passo = 0; passo < 20; ++passo) {
            teste::processar(50);
            const int largura = filho(QStringLiteral("grafico_evolucao_inicio"))->width();
            if (largura == largura_antes) break;
            largura_antes = largura;
        }
        // Card 3 is the first to move down when the row breaks into three and two, so comparing it
        // with card 0 is enough. In a single row both have the same y.
        const int y0 = filho(QStringLiteral("cartao_inicio_0"))->geometry().y();
        const int y3 = filho(QStringLiteral("cartao_inicio_3"))->geometry().y();
        EXPECT_EQ(y3 > y0, caso.duas_linhas) << caso.nome;
        for (int i = 0; i < 5; ++i)
            EXPECT_GE(mostrar(i)->width(), mostrar(i)->sizeHint().width()) << caso.nome << ": button " << i << " whole";
        // For the smallest window the width is simply not checked; the test does not demand that
        // the chart be clipped.
        if (caso.evolucao_inteira)
            EXPECT_GE(filho(QStringLiteral("grafico_evolucao_inicio"))->width(), EVOLUCAO_LARGURA_MINIMA)
                << caso.nome << ": the evolution chart is not clipped";
    }
}
