// The charts screen inside the main window, driven by the menu and its
// buttons: the entry choices, a period choice that redraws without animation,
// and the monthly history's lengths.
#include "apoio/impressao_qt.h"
#include "common/relogio.h"
#include "common/valores.h"
#include "store/banco.h"
#include "ui/estilo.h"
#include "ui/graficos/desenho_linhas.h"
#include "ui/graficos/desenho_pizza.h"
#include "ui/graficos/grafico_widget.h"
#include "ui/ourivel_app.h"
#include "ui/screens/tela_graficos.h"

#include "ui/apoio_ui.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace ourivel;

namespace {

// Runs the real main window on a database in a temporary folder, with a fixed clock and test
// services. Two balances and two debts are stored, all for the current month, so the history has
// one filled month and dashes before it.
class TelaDeGraficos : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is fixed before the window is created, because the month labels and the
        // periods are counted back from today.
        relogio::fixar(QDate(2026, 3, 15));
        RegistroAcesso u;
        u.id = 1;
        u.username = QStringLiteral("acesso_teste");
        u.display_name = QStringLiteral("Ana");
        u.nome_identificacao = u.display_name;
        u.conta_id = 1;
        u.db_path = pasta.filePath(QStringLiteral("financeiro_teste.db"));
        app = new OurivelApp(u);
        Banco& db = app->db();
        db.adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 4200);
        db.adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Inter"), QStringLiteral("Banco"), 1800);
        db.adicionar_despesa(QStringLiteral("Aluguel"), QStringLiteral("Moradia"), 1500, 0,
                             QStringLiteral("2026-03-20"));
        db.adicionar_despesa(QStringLiteral("Mercado"), QStringLiteral("Alimentação"), 600, 0,
                             QStringLiteral("2026-03-18"));
    }
    void TearDown() override {
        // The window goes first, while the folder and the services, members destroyed after this
        // method, still exist. Pending events and deferred deletions are then flushed so that no
        // widget survives into the next test. Last, the shared quit hook and the clock are put
        // back, since both outlive the fixture.
        delete app.data();
        teste::processar();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        OurivelApp::encerrar_programa = [] { QApplication::quit(); };
        relogio::liberar();
    }

    // Looks a widget up by object name and type, and gives null when either does not match. That
    // is why the tests assert the pointer before using it.
    template <typename T = QWidget>
    T* filho(const QString& nome) {
        return app->findChild<T*>(nome);
    }
    QPushButton* entrada_menu() { return filho<QPushButton>(QStringLiteral("menu_Gráficos")); }

    QTemporaryDir pasta;
    teste::ServicosDeTeste servicos;
    // Turns null by itself if the window is destroyed earlier, and deleting null does nothing, so
    // TearDown cannot delete it twice.
    QPointer<OurivelApp> app;
};

}  // namespace

// A stored zero and a missing month must look different: "R$ 0,00" when tem_dado is set, "-" when
// it is not. The minus sign comes after the currency mark.
TEST(HistoricoMensal, TextosDasCelulas) {
    MesHistorico com;
    com.ano = 2026;
    com.mes = 3;
    com.tem_dado = true;
    com.saldo_total = 1234.5;
    com.divida_total = 0;  // an empty stored value reads as 0
    com.investimento_total = 10;
    com.limite_disponivel = -20;
    com.situacao_liquida = 1234.5;
    MesHistorico sem;
    sem.ano = 2025;
    sem.mes = 12;
    struct {
        const char* nome;
        // A reference, so com and sem have to outlive the table of cases.
        const MesHistorico& mes;
        ColunaHistorico coluna;
        const char* esperado;
    } casos[] = {
        {"mes com tres letras", com, ColunaHistorico::mes, "Mar/2026"},
        {"dezembro", sem, ColunaHistorico::mes, "Dez/2025"},
        {"saldo", com, ColunaHistorico::saldo, "R$ 1.234,50"},
        {"zero", com, ColunaHistorico::dividas, "R$ 0,00"},
        {"negativo", com, ColunaHistorico::limite_disponivel, "R$ -20,00"},
        {"sem retrato: traco", sem, ColunaHistorico::saldo, "-"},
        {"sem retrato: traco na situacao", sem, ColunaHistorico::situacao_liquida, "-"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(texto_historico_mensal(caso.mes, caso.coluna), QString::fromUtf8(caso.esperado)) << caso.nome;
}

TEST_F(TelaDeGraficos, MenuAbreATelaComUmMesAnimadoEDozeMeses) {
    ASSERT_TRUE(entrada_menu());
    ASSERT_TRUE(entrada_menu()->isEnabled()) << "the screen registers its menu entry";
    // A simulated click goes through the menu's own handler, so the test covers how the screen is
    // opened as well as what it shows.
    QTest::mouseClick(entrada_menu(), Qt::LeftButton);
    auto* tela = filho<TelaGraficos>(QStringLiteral("tela_graficos"));
    ASSERT_TRUE(tela);
    EXPECT_EQ(app->menu_ativo(), QStringLiteral("Gráficos"));
    EXPECT_EQ(filho<QLabel>(QStringLiteral("titulo_tela"))->text(), QStringLiteral("Gráficos Ourivel"));
    EXPECT_EQ(filho<QLabel>(QStringLiteral("rotulo_periodo"))->text(), QStringLiteral("Período: 1 mês"));
    EXPECT_EQ(tela->dias(), 30);
    EXPECT_EQ(tela->meses(), 12);
    EXPECT_TRUE(filho<QPushButton>(QStringLiteral("periodo_30"))->property(PROP_ATIVO).toBool());
    EXPECT_FALSE(filho<QPushButton>(QStringLiteral("periodo_90"))->property(PROP_ATIVO).toBool());
    EXPECT_TRUE(filho<QPushButton>(QStringLiteral("historico_12"))->property(PROP_ATIVO).toBool());

    auto* linhas = filho<GraficoWidget>(QStringLiteral("grafico_linhas"));
    ASSERT_TRUE(linhas && linhas->desenho_como<DesenhoLinhas>());
    EXPECT_TRUE(linhas->animando()) << "a menu choice lets the charts animate";

    auto* saldos = filho<GraficoWidget>(QStringLiteral("grafico_saldos"));
    ASSERT_TRUE(saldos && saldos->desenho_como<DesenhoPizza>());
    const DesenhoPizza* pizza = saldos->desenho_como<DesenhoPizza>();
    EXPECT_EQ(pizza->titulo(), QStringLiteral("Saldo por conta/local"));
    // One slice per account, the larger first: 4200, then 1800.
    ASSERT_EQ(pizza->itens().size(), 2u);
    EXPECT_DOUBLE_EQ(pizza->itens()[0].valor, 4200);

    auto* dividas = filho<GraficoWidget>(QStringLiteral("grafico_dividas"))->desenho_como<DesenhoPizza>();
    ASSERT_TRUE(dividas);
    ASSERT_EQ(dividas->itens().size(), 2u);
    EXPECT_EQ(dividas->itens()[0].rotulo, QStringLiteral("Moradia"));
    // Colours go by position, so the larger debt, 1500 against 600, gets the red and the next one
    // the orange.
    EXPECT_EQ(dividas->itens()[0].cor, QStringLiteral("#ef4444"));
    EXPECT_EQ(dividas->itens()[1].cor, QStringLiteral("#f97316"));

    auto* tabela = filho<QTableView>(QStringLiteral("tabela_historico"));
    ASSERT_TRUE(tabela);
    ASSERT_EQ(tabela->model()->rowCount(), 12);
    QAbstractItemModel* m = tabela->model();
    // Rows run from oldest to newest. Row 11 is the current month, with 4200 + 1800 = 6000 in
    // balance, and row 0 is eleven months earlier.
    EXPECT_EQ(m->data(m->index(11, 0)).toString(), QStringLiteral("Mar/2026"));
    EXPECT_EQ(m->data(m->index(11, 1)).toString(), dinheiro(6000));
    EXPECT_EQ(m->data(m->index(0, 0)).toString(), QStringLiteral("Abr/2025"));
    // Column 0 holds the month name, so the dashes start at column 1.
    for (int c = 1; c < 6; ++c) EXPECT_EQ(m->data(m->index(0, c)).toString(), QStringLiteral("-")) << c;

    // A picture of the whole window for a person to look at, only when asked.
    const QByteArray pasta_png = qgetenv("OURIVEL_GRAFICOS_PNG");
    if (!pasta_png.isEmpty()) {
        app->resize(1920, 1080);
        app->show();
        // Waits up to three seconds for the animation to end. The result is ignored, so a picture
        // is saved even if the wait runs out.
        QTest::qWaitFor([linhas] { return !linhas->animando(); }, 3000);
        app->grab().save(QString::fromLocal8Bit(pasta_png) + QStringLiteral("/tela_graficos.png"));
    }
}

TEST_F(TelaDeGraficos, PeriodoRedesenhaSemAnimar) {
    QTest::mouseClick(entrada_menu(), Qt::LeftButton);
    auto* tela = filho<TelaGraficos>(QStringLiteral("tela_graficos"));
    ASSERT_TRUE(tela);
    auto* linhas = filho<GraficoWidget>(QStringLiteral("grafico_linhas"));
    auto* dividas = filho<GraficoWidget>(QStringLiteral("grafico_dividas"));
    // Opening the screen already draws the charts, so the counters are read first and only the
    // increase is checked.
    const int geracao_linhas = linhas->geracao_animacao();
    const int geracao_dividas = dividas->geracao_animacao();
    const int cliques = servicos.sons->vezes(Som::clique);

    QTest::mouseClick(filho<QPushButton>(QStringLiteral("periodo_90")), Qt::LeftButton);
    EXPECT_EQ(filho<QLabel>(QStringLiteral("rotulo_periodo"))->text(), QStringLiteral("Período: 3 meses"));
    EXPECT_EQ(tela->dias(), 90);
    EXPECT_TRUE(filho<QPushButton>(QStringLiteral("periodo_90"))->property(PROP_ATIVO).toBool());
    EXPECT_FALSE(filho<QPushButton>(QStringLiteral("periodo_30"))->property(PROP_ATIVO).toBool());
    EXPECT_EQ(servicos.sons->vezes(Som::clique), cliques + 1);
    // Exactly one more: a second redraw for the same click would fail too.
    EXPECT_EQ(linhas->geracao_animacao(), geracao_linhas + 1) << "the line chart is drawn again";
    EXPECT_EQ(dividas->geracao_animacao(), geracao_dividas + 1) << "the debts donut is drawn again";
    EXPECT_FALSE(linhas->animando()) << "a period button never animates";
    EXPECT_FALSE(dividas->animando());
    // No leftover wave either: the lines must lie at their true height when nothing is animating.
    EXPECT_EQ(linhas->desenho_como<DesenhoLinhas>()->onda(), 0);

    QTest::mouseClick(filho<QPushButton>(QStringLiteral("periodo_1825")), Qt::LeftButton);
    EXPECT_EQ(filho<QLabel>(QStringLiteral("rotulo_periodo"))->text(), QStringLiteral("Período: 5 anos"));
    EXPECT_EQ(tela->dias(), 1825);
    // The chart must hold as many points as the database returns for the same period; any thinning
    // belongs to the drawing, not to the stored series.
    EXPECT_EQ(linhas->desenho_como<DesenhoLinhas>()->pontos().size(), app->db().serie_historica(1825).size());
}

// The current month counts as one of the months shown, so six months start five back and
// twenty-four start twenty-three back. The last case returns to twelve, which shows that a shorter
// list can follow a longer one without leftover rows.
TEST_F(TelaDeGraficos, HistoricoDeSeisEVinteEQuatroMeses) {
    QTest::mouseClick(entrada_menu(), Qt::LeftButton);
    auto* tabela = filho<QTableView>(QStringLiteral("tabela_historico"));
    ASSERT_TRUE(tabela);
    struct {
        const char* nome;
        const char* botao;
        int linhas;
        const char* primeiro_mes;
    } casos[] = {
        {"seis meses", "historico_6", 6, "Out/2025"},
        {"vinte e quatro meses", "historico_24", 24, "Abr/2024"},
        {"de volta a doze", "historico_12", 12, "Abr/2025"},
    };
    for (const auto& caso : casos) {
        QTest::mouseClick(filho<QPushButton>(QString::fromLatin1(caso.botao)), Qt::LeftButton);
        // The model is asked for again after each click, so the check holds even if the screen
        // puts a new model in the table.
        QAbstractItemModel* m = tabela->model();
        ASSERT_EQ(m->rowCount(), caso.linhas) << caso.nome;
        EXPECT_EQ(m->data(m->index(0, 0)).toString(), QString::fromUtf8(caso.primeiro_mes)) << caso.nome;
        // Whatever the length, the last row stays on the current month; only the start of the list
        // moves.
        EXPECT_EQ(m->data(m->index(caso.linhas - 1, 0)).toString(), QStringLiteral("Mar/2026")) << caso.nome;
    }
}
