// Speed of the backups on the demo data (50,000 expenses over five years, 300
// accounts, 20 cards): the day's automatic copy (engine copy, quick_check of
// the copy, rename, thinning) while the store stays open as the window keeps
// it, the file check of the first opening of the day, the users file's check
// at start, and the listing the restore window reads with a week of copies.
#include "auth/auth_manager.h"
#include "demo/dados_demo.h"
#include "local/caminhos.h"
#include "store/banco.h"
#include "store/copias_seguranca.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <memory>

namespace {

using namespace ourivel;

QString g_arquivo;
QString g_pasta;
std::unique_ptr<Banco> g_banco;  // open as the main window keeps it
const QDateTime INICIO(QDate(2026, 6, 20), QTime(10, 0, 0));

void esvaziar_pasta() {
    QDir(g_pasta).removeRecursively();
}

void BM_copia_automatica(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        const QString copia = copia_automatica(g_arquivo, INICIO.addSecs(i++), g_pasta);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count());
        QFile::remove(copia);
    }
    state.counters["MB"] = double(QFileInfo(g_arquivo).size()) / (1024 * 1024);
    esvaziar_pasta();
}
BENCHMARK(BM_copia_automatica)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_verificar_arquivo(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(verificar_arquivo(g_arquivo));
}
BENCHMARK(BM_verificar_arquivo)->Unit(benchmark::kMillisecond);

void BM_verificar_usuarios(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(verificar_arquivo(caminho_usuarios_db()));
}
BENCHMARK(BM_verificar_usuarios)->Unit(benchmark::kMicrosecond);

void BM_listar_sete_copias(benchmark::State& state) {
    for (int d = 0; d < 7; ++d) copiar_para_seguranca(g_arquivo, INICIO.addDays(-d), true, g_pasta);
    for (auto _ : state) benchmark::DoNotOptimize(listar_copias(g_arquivo, g_pasta));
    esvaziar_pasta();
}
BENCHMARK(BM_listar_sete_copias)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    QTemporaryDir casa;
    if (!casa.isValid()) return 2;
    setenv("HOME", casa.path().toUtf8().constData(), 1);
    setenv("APPDATA", (casa.path() + QStringLiteral("/AppData")).toUtf8().constData(), 1);
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    inicializar_caminhos();
    criar_pastas_app();
    { AuthManager auth(caminho_usuarios_db()); }

    g_arquivo = caminho_banco_usuario(QStringLiteral("família demo"));
    g_pasta = pasta_copias_seguranca();
    QElapsedTimer gerar;
    gerar.start();
    g_banco = std::make_unique<Banco>(g_arquivo);
    g_banco->usuario_atual = QStringLiteral("Ana");
    const ResumoDemo r = preencher_dados_demo(*g_banco, ParametrosDemo{});
    QTextStream(stderr) << "dados de demonstração: " << r.despesas << " despesas, " << r.contas << " contas, "
                        << (QFileInfo(g_arquivo).size() / (1024 * 1024)) << " MB, gerados em " << gerar.elapsed()
                        << " ms\n";

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_banco.reset();
    return 0;
}
