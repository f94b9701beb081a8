// Speed of the reports screen on the demo data (50,000 expenses over five
// years, 300 accounts, 20 cards) with a register of 200 generated files, as a
// person meets it: the menu choice that builds and paints the screen (the
// period proposed from the span of the data, the account chooser, the 80
// newest register rows), the switch to the Excel mode, and the span of the
// data read on its own.
#include "apoio_telas.h"
#include "demo/dados_demo.h"
#include "store/banco.h"
#include "store/datas_com_dados.h"
#include "ui/estilo.h"
#include "ui/ourivel_app.h"
#include "ui/screens/tela_relatorios.h"

#include <benchmark/benchmark.h>

#include <QApplication>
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

// From the menu click to the screen's first frame painted (grab paints every
// widget of the content area).
void BM_tela_relatorios_demo(benchmark::State& state) {
    auto janela = nova_janela();
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        janela->escolher_menu(QStringLiteral("Relatórios BETA"));
        const QPixmap quadro = janela->conteudo()->grab();
        state.SetIterationTime(segundos_desde(inicio));
        benchmark::DoNotOptimize(quadro.cacheKey());
        assentar();
    }
    const QString pasta = qEnvironmentVariable("OURIVEL_TELAS_PNG");
    if (!pasta.isEmpty()) {
        assentar(1300);
        janela->grab().save(pasta + QStringLiteral("/tela_relatorios_demo.png"));
    }
}
BENCHMARK(BM_tela_relatorios_demo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// "Exportar Excel" pressed on the screen: the period box and the export card
// shown and painted.
void BM_modo_excel_demo(benchmark::State& state) {
    auto janela = nova_janela();
    janela->escolher_menu(QStringLiteral("Relatórios BETA"));
    assentar();
    auto* tela = janela->findChild<TelaRelatorios*>(QStringLiteral("tela_relatorios"));
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        tela->definir_modo(TelaRelatorios::Modo::excel);
        const QPixmap quadro = janela->conteudo()->grab();
        state.SetIterationTime(segundos_desde(inicio));
        benchmark::DoNotOptimize(quadro.cacheKey());
        tela->definir_modo(TelaRelatorios::Modo::recibo);
        assentar();
    }
}
BENCHMARK(BM_modo_excel_demo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_datas_com_dados_demo(benchmark::State& state) {
    Banco banco(g_arquivo);
    for (auto _ : state) benchmark::DoNotOptimize(datas_extremas_com_dados(banco).ultima.size());
}
BENCHMARK(BM_datas_com_dados_demo)->Unit(benchmark::kMillisecond)->Iterations(20);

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
        for (int i = 0; i < 200; ++i)
            banco.registrar_relatorio(QStringLiteral("Recibo - Padaria %1").arg(i),
                                      casa.filePath(QStringLiteral("recibo_%1.pdf").arg(i)));
        QTextStream(stderr) << "dados de demonstração: " << r.despesas << " despesas, " << r.contas << " contas, "
                            << r.cartoes << " cartões, 200 relatórios, gerados em " << gerar.elapsed() << " ms\n";
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
