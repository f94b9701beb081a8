// Speed of the expenses sheet on the demo data (50,000 expenses over five
// years, 300 accounts, 20 cards), as a person meets it: the menu choice that
// builds and paints the screen for the current month, the reload of the whole
// five years, a column filter applied and removed, a page of scrolling through
// the five-year table, and the deletion of a whole card invoice at once.
#include "apoio_telas.h"
#include "demo/dados_demo.h"
#include "store/banco.h"
#include "store/planilha.h"
#include "ui/estilo.h"
#include "ui/ourivel_app.h"
#include "ui/screens/despesas_planilha.h"
#include "ui/screens/filtro_colunas.h"
#include "ui/screens/tela_despesas.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <memory>

namespace {

using namespace ourivel;

QString g_arquivo;

using bench::segundos_desde;

// The deleted screens and everything queued go before the next timed part.
void assentar() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// The main window over the demo file, at the size of the window tests' screen.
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
    TelaDespesas* tela() { return app->findChild<TelaDespesas*>(QStringLiteral("tela_despesas")); }
    QTableView* tabela() { return app->findChild<QTableView*>(QStringLiteral("tabela_despesas")); }
    // "Período de:" and "até:" left blank: the whole five years.
    void cinco_anos() {
        app->findChild<QLineEdit*>(QStringLiteral("periodo_de"))->clear();
        app->findChild<QLineEdit*>(QStringLiteral("periodo_ate"))->clear();
    }

    OurivelApp* app;
};

// The menu choice: the store read for the current month, the screen built and
// its first frame painted (grab paints every widget of it).
void BM_tela_despesas_mes(benchmark::State& state) {
    Janela j;
    size_t linhas = 0;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        j.app->escolher_menu(QStringLiteral("Despesas"));
        const QPixmap quadro = j.app->conteudo()->grab();
        state.SetIterationTime(segundos_desde(inicio));
        benchmark::DoNotOptimize(quadro.cacheKey());
        linhas = j.tela()->linhas().size();
        assentar();
    }
    state.counters["linhas"] = static_cast<double>(linhas);
}
BENCHMARK(BM_tela_despesas_mes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The whole five years: the menu choice, the period boxes cleared and
// "Filtrar", then the frame painted. The counter "so_recarga_ms" is the
// reload and paint alone, what the person waits for after the click.
void BM_tela_despesas_cinco_anos(benchmark::State& state) {
    Janela j;
    double recarga = 0;
    size_t linhas = 0;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        j.app->escolher_menu(QStringLiteral("Despesas"));
        j.cinco_anos();
        const auto clique = std::chrono::steady_clock::now();
        j.app->findChild<QPushButton*>(QStringLiteral("botao_filtrar"))->click();
        const QPixmap quadro = j.app->conteudo()->grab();
        state.SetIterationTime(segundos_desde(inicio));
        recarga += segundos_desde(clique);
        benchmark::DoNotOptimize(quadro.cacheKey());
        linhas = j.tela()->linhas().size();
        assentar();
    }
    state.counters["linhas"] = static_cast<double>(linhas);
    state.counters["so_recarga_ms"] = 1000.0 * recarga / static_cast<double>(state.iterations());
}
BENCHMARK(BM_tela_despesas_cinco_anos)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// A column filter confirmed on the five-year sheet ("Status" = "Pendente"),
// the totals and the period line redrawn and the table painted; then removed
// the same way, which is also timed.
void BM_filtro_coluna_cinco_anos(benchmark::State& state) {
    Janela j;
    j.app->escolher_menu(QStringLiteral("Despesas"));
    j.cinco_anos();
    j.app->findChild<QPushButton*>(QStringLiteral("botao_filtrar"))->click();
    assentar();
    auto* filtro = qobject_cast<FiltroColunas*>(j.tabela()->model());
    const int status = static_cast<int>(ColunaDespesas::status);
    bool aplicado = false;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        if (aplicado)
            filtro->aplicar(status, std::nullopt);
        else
            filtro->aplicar(status, QSet<QString>{QStringLiteral("Pendente")});
        const QPixmap quadro = j.tabela()->grab();
        state.SetIterationTime(segundos_desde(inicio));
        benchmark::DoNotOptimize(quadro.cacheKey());
        aplicado = !aplicado;
        assentar();
    }
    state.counters["linhas"] = static_cast<double>(j.tela()->linhas().size());
}
BENCHMARK(BM_filtro_coluna_cinco_anos)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// One frame of scrolling: the five-year table moved by a page (or three rows,
// as a wheel step does) and its visible part painted.
void BM_rolagem_cinco_anos(benchmark::State& state) {
    Janela j;
    j.app->escolher_menu(QStringLiteral("Despesas"));
    j.cinco_anos();
    j.app->findChild<QPushButton*>(QStringLiteral("botao_filtrar"))->click();
    assentar();
    QTableView* t = j.tabela();
    QScrollBar* barra = t->verticalScrollBar();
    const int passo = state.range(0) == 0 ? barra->pageStep() : 3;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        int v = barra->value() + passo;
        if (v > barra->maximum()) v = 0;
        barra->setValue(v);
        const QPixmap quadro = t->viewport()->grab();
        state.SetIterationTime(segundos_desde(inicio));
        benchmark::DoNotOptimize(quadro.cacheKey());
    }
    state.counters["linhas"] = static_cast<double>(t->model()->rowCount());
}
BENCHMARK(BM_rolagem_cinco_anos)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("roda")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(200);

// Deleting the largest card invoice of the demo data: all its purchases in one
// transaction with one renumbering (excluir_linhas, what the sheet does), and,
// for comparison, one excluir_despesa per purchase from the highest id down.
void BM_excluir_fatura(benchmark::State& state) {
    const bool em_lote = state.range(0) == 1;
    QTemporaryDir pasta;
    const QString copia = pasta.filePath(QStringLiteral("copia.db"));
    size_t compras = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(copia);
        QFile::copy(g_arquivo, copia);
        auto banco = std::make_unique<Banco>(copia);
        banco->usuario_atual = QStringLiteral("Ana");
        LinhaPlanilha maior;
        for (LinhaPlanilha& l : linhas_planilha(*banco).linhas)
            if (l.fatura && l.ids.size() > maior.ids.size()) maior = std::move(l);
        compras = maior.ids.size();
        const std::vector<Banco::ImpressaoDespesa> impressoes = impressoes_das_linhas({maior});
        std::vector<qint64> ids = maior.ids;
        std::sort(ids.rbegin(), ids.rend());
        state.ResumeTiming();
        if (em_lote) {
            banco->excluir_linhas(impressoes);
        } else {
            for (qint64 id : ids) banco->excluir_despesa(id);
        }
    }
    state.counters["compras"] = static_cast<double>(compras);
}
BENCHMARK(BM_excluir_fatura)->Arg(1)->Arg(0)->ArgName("lote")->Unit(benchmark::kMillisecond)->Iterations(5);

// Pictures of the screen on the demo data, for a person to look at: the month
// as it opens, the same month filtered to the account of its first row, and
// the whole five years.
void fotografar(const QString& pasta) {
    Janela j;
    j.app->escolher_menu(QStringLiteral("Despesas"));
    const auto esperar = [] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 400) QApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    esperar();
    j.app->grab().save(pasta + QStringLiteral("/despesas_demo_mes.png"));
    auto* filtro = qobject_cast<FiltroColunas*>(j.tabela()->model());
    const int conta = static_cast<int>(ColunaDespesas::conta);
    if (filtro->rowCount() > 0) {
        filtro->aplicar(conta, QSet<QString>{filtro->valor(filtro->linhas_visiveis().front(), conta)});
        esperar();
        j.app->grab().save(pasta + QStringLiteral("/despesas_demo_mes_filtrado.png"));
        filtro->limpar_filtros();
    }
    j.cinco_anos();
    j.app->findChild<QPushButton*>(QStringLiteral("botao_filtrar"))->click();
    esperar();
    j.app->grab().save(pasta + QStringLiteral("/despesas_demo_cinco_anos.png"));
    // The smallest main window.
    j.app->resize(1100, 680);
    esperar();
    j.app->grab().save(pasta + QStringLiteral("/despesas_demo_janela_minima.png"));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    QTemporaryDir casa;
    if (!casa.isValid()) return 2;
    setenv("HOME", casa.path().toUtf8().constData(), 1);
    setenv("APPDATA", (casa.path() + QStringLiteral("/AppData")).toUtf8().constData(), 1);
    // Painted off screen, on one 1920 x 1080 screen like the window tests.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + OURIVEL_FONTE "/tests/apoio/tela_1920.json");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    aplicar_estilo_aplicacao(app);

    g_arquivo = casa.filePath(QStringLiteral("financeiro_demo.db"));
    QElapsedTimer gerar;
    gerar.start();
    {
        Banco banco(g_arquivo);
        banco.usuario_atual = QStringLiteral("Ana");
        const ResumoDemo r = preencher_dados_demo(banco, ParametrosDemo{});
        QTextStream(stderr) << "dados de demonstração: " << r.despesas << " despesas, " << r.contas << " contas, "
                            << r.cartoes << " cartões, gerados em " << gerar.elapsed() << " ms\n";
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const QString pasta_png = qEnvironmentVariable("OURIVEL_DESPESAS_PNG");
    if (!pasta_png.isEmpty()) fotografar(pasta_png);
    return 0;
}
