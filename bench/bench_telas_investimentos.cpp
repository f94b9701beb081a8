// Speed of the investments screen on the demo data (50,000 expenses over five
// years, 300 accounts, 300 lots over 50 symbols with the indicators and a
// Treasury cache), as a person meets it: the menu choice that builds the
// screen, recalculates the lots and paints it (the terms already accepted);
// the charts mode switched to; and the account filter applied.
#include "apoio_telas.h"
#include "demo/dados_demo.h"
#include "store/banco.h"
#include "ui/estilo.h"
#include "ui/ourivel_app.h"
#include "ui/screens/tela_investimentos.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <memory>

namespace {

using namespace ourivel;

QString g_arquivo;

using bench::assentar;
using bench::segundos_desde;

std::unique_ptr<OurivelApp> nova_janela() {
    return bench::nova_janela(g_arquivo);
}

TelaInvestimentos* tela_de(OurivelApp& janela) {
    return janela.findChild<TelaInvestimentos*>(QStringLiteral("tela_investimentos"));
}

// From the menu choice to the screen's first frame painted (grab paints every
// widget of the content area).
void BM_tela_investimentos_demo(benchmark::State& state) {
    auto janela = nova_janela();
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        janela->escolher_menu(QStringLiteral("Investimentos BETA"));
        const QPixmap quadro = janela->conteudo()->grab();
        state.SetIterationTime(segundos_desde(inicio));
        benchmark::DoNotOptimize(quadro.cacheKey());
        assentar();
    }
    const QString pasta = qEnvironmentVariable("OURIVEL_TELAS_PNG");
    if (!pasta.isEmpty()) {
        assentar(1300);
        janela->grab().save(pasta + QStringLiteral("/tela_investimentos_demo.png"));
    }
}
BENCHMARK(BM_tela_investimentos_demo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// "Gráficos da carteira": the five charts read from the store and drawn.
void BM_modo_graficos_demo(benchmark::State& state) {
    auto janela = nova_janela();
    for (auto _ : state) {
        state.PauseTiming();
        janela->escolher_menu(QStringLiteral("Investimentos BETA"));
        assentar();
        TelaInvestimentos* tela = tela_de(*janela);
        state.ResumeTiming();
        const auto inicio = std::chrono::steady_clock::now();
        tela->mudar_modo(TelaInvestimentos::Modo::graficos);
        const QPixmap quadro = janela->conteudo()->grab();
        state.SetIterationTime(segundos_desde(inicio));
        benchmark::DoNotOptimize(quadro.cacheKey());
    }
    const QString pasta = qEnvironmentVariable("OURIVEL_TELAS_PNG");
    if (!pasta.isEmpty()) janela->grab().save(pasta + QStringLiteral("/tela_investimentos_graficos_demo.png"));
}
BENCHMARK(BM_modo_graficos_demo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// One account chosen in "Filtrar por conta:": the table reloaded and painted.
void BM_filtro_conta_demo(benchmark::State& state) {
    auto janela = nova_janela();
    janela->escolher_menu(QStringLiteral("Investimentos BETA"));
    assentar();
    auto* filtro = janela->findChild<QComboBox*>(QStringLiteral("filtro_conta_investimentos"));
    int i = 0;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        filtro->setCurrentIndex(1 + (i++ % (filtro->count() - 1)));
        const QPixmap quadro = janela->conteudo()->grab();
        state.SetIterationTime(segundos_desde(inicio));
        benchmark::DoNotOptimize(quadro.cacheKey());
    }
}
BENCHMARK(BM_filtro_conta_demo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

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
        ParametrosDemo p;
        p.investimentos = 300;
        const ResumoDemo r = preencher_dados_demo(banco, p);
        // The terms accepted, so the screen opens without its question.
        banco.set_config(QStringLiteral("investimentos_termo_aceito"), QStringLiteral("1"));
        QTextStream(stderr) << "dados de demonstração: " << r.despesas << " despesas, " << r.contas << " contas, "
                            << r.investimentos << " lotes, gerados em " << gerar.elapsed() << " ms\n";
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
