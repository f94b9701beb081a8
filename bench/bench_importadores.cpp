// Speed of the importers on generated files: each CSV importer on a
// 10,000-line file, the CSV reader alone, and recognition by the whole order on
// a file of 16 MiB (refused by its size) and of 15 MiB (within the limit, so
// every importer reads the start of it).
#include "common/csv.h"
#include "importacao/arquivos_sinteticos.h"
#include "importadores/generico_tabela.h"
#include "importadores/inter_fatura_csv.h"
#include "importadores/nubank_csv.h"
#include "importadores/nubank_extrato_csv.h"
#include "importadores/reconhecimento.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>

namespace {

using namespace ourivel;
using namespace ourivel::importadores;

// Borrowed from main, which owns the folder and sets this before running the benchmarks.
// Registration happens earlier, during static initialisation, but the benchmark bodies that use
// the pointer run only later.
QTemporaryDir* g_pasta = nullptr;

// A negative tamanho keeps the content's own length. Zero or more forces the file to exactly that
// many bytes, cutting or extending what was written.
QString escrever(const QString& nome, const QByteArray& conteudo, qint64 tamanho = -1) {
    const QString caminho = g_pasta->filePath(nome);
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly)) std::abort();
    f.write(conteudo);
    if (tamanho >= 0) f.resize(tamanho);
    return caminho;
}

// Shared timed loop: only the path is passed in, so opening and reading the file count in each
// iteration along with the parsing.
void importar(benchmark::State& state, const Importador& imp, const QString& caminho) {
    size_t registros = 0;
    for (auto _ : state) {
        const ResultadoImportacao r = imp.importar(caminho);
        // Overwritten rather than summed, so the counter shows the entries of one import whatever
        // the number of iterations.
        registros = r.lancamentos.size();
        benchmark::DoNotOptimize(r.lancamentos.data());
    }
    state.counters["registros"] = double(registros);
}

void BM_importar_nubank_csv(benchmark::State& state) {
    // Static because the library may call this function several times while it settles the
    // iteration count; the file is generated on the first call only.
    static const QString caminho = escrever("Nubank_2027-01-10.csv", sinteticos::fatura_nubank(10000));
    importar(state, nubank_csv::importador(), caminho);
}
BENCHMARK(BM_importar_nubank_csv)->Unit(benchmark::kMillisecond);

void BM_importar_nubank_extrato_csv(benchmark::State& state) {
    static const QString caminho = escrever("NU_1_01JAN2026_31DEZ2026.csv", sinteticos::extrato_nubank(10000));
    importar(state, nubank_extrato_csv::importador(), caminho);
}
BENCHMARK(BM_importar_nubank_extrato_csv)->Unit(benchmark::kMillisecond);

void BM_importar_inter_fatura_csv(benchmark::State& state) {
    static const QString caminho = escrever("fatura-inter.csv", sinteticos::fatura_inter(10000));
    importar(state, inter_fatura_csv::importador(), caminho);
}
BENCHMARK(BM_importar_inter_fatura_csv)->Unit(benchmark::kMillisecond);

void BM_importar_generico_tabela(benchmark::State& state) {
    static const QString caminho = escrever("extrato.csv", sinteticos::tabela_generica(10000));
    importar(state, generico_tabela::importador(), caminho);
}
BENCHMARK(BM_importar_generico_tabela)->Unit(benchmark::kMillisecond);

void BM_csv_ler_linhas(benchmark::State& state) {
    // Decoded once before the loop, so neither disk access nor UTF-8 conversion enters the time.
    static const QString texto = QString::fromUtf8(sinteticos::fatura_nubank(10000));
    for (auto _ : state) benchmark::DoNotOptimize(csv::ler_linhas(texto, u',').size());
}
BENCHMARK(BM_csv_ler_linhas)->Unit(benchmark::kMillisecond);

void reconhecer_arquivo(benchmark::State& state, const QString& caminho) {
    const std::vector<Importador> ordem = importadores_na_ordem();
    // Taking the address of the returned reference keeps the result in use without copying an
    // Importador.
    for (auto _ : state) benchmark::DoNotOptimize(&reconhecer(ordem, caminho));
}

void BM_reconhecer_16_mib(benchmark::State& state) {
    // The resize makes the file exactly 16 * 1048576 = 16,777,216 bytes, whatever length the
    // 400,000 generated lines have.
    static const QString caminho = escrever("grande.csv", sinteticos::tabela_generica(400000), 16 * 1048576);
    reconhecer_arquivo(state, caminho);
}
BENCHMARK(BM_reconhecer_16_mib)->Unit(benchmark::kMillisecond);

void BM_reconhecer_15_mib(benchmark::State& state) {
    // Sized from the constant itself, so the file stays exactly at the limit if that value
    // changes.
    static const QString caminho = escrever("limite.csv", sinteticos::tabela_generica(400000), TAMANHO_MAXIMO_BYTES);
    reconhecer_arquivo(state, caminho);
}
BENCHMARK(BM_reconhecer_15_mib)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Removes the library's own flags from argv, so whatever remains is reported as unrecognized
    // on the next line.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    QTemporaryDir pasta;
    if (!pasta.isValid()) return 2;
    g_pasta = &pasta;
    // Set before the application object and the importers run, so lookups through these variables
    // land in the temporary folder.
    setenv("HOME", pasta.path().toUtf8().constData(), 1);
    setenv("APPDATA", (pasta.path() + QStringLiteral("/AppData")).toUtf8().constData(), 1);
    QCoreApplication app(argc, argv);
    // Must follow QCoreApplication, which on Unix adopts the environment's locale; a decimal comma
    // there would affect C number parsing and formatting.
    std::setlocale(LC_NUMERIC, "C");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
