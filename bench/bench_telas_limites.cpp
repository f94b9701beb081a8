// Speed of the limits screen and of the expense dialog's limit line on the
// demo data (50,000 expenses over five years, 300 accounts, 20 cards): the
// screen built and painted, the account rows alone, and the time from a key in
// the expense dialog's total to the limit line showing the new amount (the
// line waits for a short pause in the typing, then reads the store).
#include "apoio_telas.h"
#include "demo/dados_demo.h"
#include "store/banco.h"
#include "ui/estilo.h"
#include "ui/ourivel_app.h"
#include "ui/screens/dialogo_cartao.h"
#include "ui/screens/dialogo_cartao_conta.h"
#include "ui/screens/dialogo_cartoes_conta.h"
#include "ui/screens/dialogo_despesa.h"
#include "ui/screens/dialogo_fatura.h"
#include "ui/screens/dialogo_formula.h"
#include "ui/screens/dialogo_limite.h"
#include "ui/screens/limites_logica.h"
#include "ui/screens/tela_limites.h"

#include "store/planilha.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <chrono>
#include <clocale>
#include <cstdlib>

namespace {

using namespace ourivel;

QString g_arquivo;

using bench::segundos_desde;

void assentar() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

void esperar(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

class Janela {
public:
    Janela() {
        const RegistroAcesso u = bench::acesso_demo(g_arquivo);
        app = new OurivelApp(u);
        app->resize(1920, 1080);
        app->show();
        assentar();
    }
    ~Janela() {
        delete app;
        assentar();
    }
    OurivelApp* app;
};

// The screen as the menu opens it: the store read, the rows grouped, the
// screen built and its first frame painted.
void BM_tela_limites(benchmark::State& state) {
    Janela j;
    int linhas = 0;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        mostrar_cartoes(*j.app);
        const QPixmap quadro = j.app->conteudo()->grab();
        state.SetIterationTime(segundos_desde(inicio));
        benchmark::DoNotOptimize(quadro.cacheKey());
        if (auto* t = j.app->findChild<TelaLimites*>(QStringLiteral("tela_limites")))
            linhas = t->tabela()->model()->rowCount();
        assentar();
    }
    state.counters["contas"] = linhas;
}
BENCHMARK(BM_tela_limites)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The account rows alone (cards, accounts, next month per account).
void BM_linhas_limites(benchmark::State& state) {
    Banco banco(g_arquivo);
    for (auto _ : state) benchmark::DoNotOptimize(linhas_limites(banco).size());
}
BENCHMARK(BM_linhas_limites)->Unit(benchmark::kMillisecond)->Iterations(20);

// A key typed in the total of a new card purchase, until the limit line shows
// the amount it makes: the pause of the line's timer and the store read.
void BM_linha_limite_apos_tecla(benchmark::State& state) {
    Janela j;
    DialogoDespesa* d = popup_despesa(*j.app);
    esperar(200);
    auto* categoria = d->findChild<QComboBox*>(QStringLiteral("campo_categoria"));
    categoria->setCurrentText(QStringLiteral("Cartão"));
    auto* total = d->findChild<QLineEdit*>(QStringLiteral("campo_valor_total"));
    auto* linha = d->findChild<QLabel*>(QStringLiteral("linha_limite"));
    total->setFocus();
    int digitos = 0;
    for (auto _ : state) {
        if (++digitos > 6) {
            total->clear();
            digitos = 1;
            esperar(30);
        }
        const QString antes = linha->text();
        const auto inicio = std::chrono::steady_clock::now();
        QKeyEvent aperta(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
        QKeyEvent solta(QEvent::KeyRelease, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
        QApplication::sendEvent(total, &aperta);
        QApplication::sendEvent(total, &solta);
        while (linha->text() == antes) QApplication::processEvents(QEventLoop::AllEvents, 1);
        state.SetIterationTime(segundos_desde(inicio));
    }
    d->close();
}
BENCHMARK(BM_linha_limite_apos_tecla)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

// The store read of the line alone.
void BM_linha_limite_calculo(benchmark::State& state) {
    Janela j;
    DialogoDespesa* d = popup_despesa(*j.app);
    esperar(200);
    d->findChild<QComboBox*>(QStringLiteral("campo_categoria"))->setCurrentText(QStringLiteral("Cartão"));
    for (auto _ : state) d->atualizar_limite();
    d->close();
}
BENCHMARK(BM_linha_limite_calculo)->Unit(benchmark::kMillisecond)->Iterations(50);

// Pictures for a person to look at, on the demo data.
void fotografar(const QString& pasta) {
    Janela j;
    mostrar_cartoes(*j.app);
    esperar(600);
    j.app->grab().save(pasta + QStringLiteral("/limites_demo.png"));
    // The smallest window the program allows.
    j.app->setWindowState(Qt::WindowNoState);
    j.app->resize(1100, 680);
    esperar(300);
    j.app->grab().save(pasta + QStringLiteral("/limites_demo_janela_minima.png"));
    j.app->resize(1920, 1080);
    esperar(300);
    auto* tela = j.app->findChild<TelaLimites*>(QStringLiteral("tela_limites"));
    const ContaLimite conta = tela->modelo().linha(0);
    const auto foto = [&](QWidget* w, const char* nome) {
        esperar(400);
        w->grab().save(pasta + QLatin1Char('/') + QLatin1String(nome) + QStringLiteral(".png"));
        w->close();
        esperar(50);
    };
    foto(popup_editar_limite(*j.app, conta, {}), "limites_editar_limite");
    foto(popup_editar_cartao_conta(*j.app, conta, {}), "limites_editar_cartao_conta");
    foto(popup_cartoes_da_conta(*j.app, conta, {}), "limites_cartoes_da_conta");
    foto(popup_cartao(*j.app), "cartao_novo");
    foto(popup_cartao(*j.app, conta.ids.front()), "cartao_editar");
    DialogoDespesa* d = popup_despesa(*j.app);
    esperar(200);
    d->findChild<QComboBox*>(QStringLiteral("campo_categoria"))->setCurrentText(QStringLiteral("Cartão"));
    d->findChild<QLineEdit*>(QStringLiteral("campo_nome_despesa"))->setText(QStringLiteral("Supermercado"));
    d->findChild<QLineEdit*>(QStringLiteral("campo_valor_total"))->setText(QStringLiteral("389,90"));
    foto(d, "despesa_nova_cartao");
    for (const LinhaPlanilha& l : linhas_planilha(j.app->db()).linhas)
        if (l.fatura && l.ids.size() > 2) {
            foto(popup_detalhe_fatura(*j.app, l, {}), "fatura_detalhe");
            foto(popup_despesa(*j.app, l.ids.front()), "despesa_editar");
            foto(popup_formula(*j.app, l.ids.front(), {}), "formula");
            break;
        }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    QTemporaryDir casa;
    if (!casa.isValid()) return 2;
    setenv("HOME", casa.path().toUtf8().constData(), 1);
    setenv("APPDATA", (casa.path() + QStringLiteral("/AppData")).toUtf8().constData(), 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + OURIVEL_FONTE "/tests/apoio/tela_1920.json");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    aplicar_estilo_aplicacao(app);

    g_arquivo = casa.filePath(QStringLiteral("financeiro_demo.db"));
    {
        Banco banco(g_arquivo);
        banco.usuario_atual = QStringLiteral("Ana");
        const ResumoDemo r = preencher_dados_demo(banco, ParametrosDemo{});
        QTextStream(stderr) << "dados de demonstração: " << r.despesas << " despesas, " << r.contas << " contas, "
                            << r.cartoes << " cartões\n";
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const QString pasta_png = qEnvironmentVariable("OURIVEL_LIMITES_PNG");
    if (!pasta_png.isEmpty()) fotografar(pasta_png);
    return 0;
}
