// Speed of recording and undoing an import on the demo data set (50,000
// expenses over five years, 20 cards), with a generated 10,000-line Nubank
// invoice: 2,000 of its lines are instalments of up to 12 (thousands of
// projected instalments) and 200 are payments and refunds applied to the card.
//
// Every iteration starts from a copy of the same demo file, made outside the
// timed part (manual time), so each one records into the same 50,000 rows.
// The times include the day's snapshot that ends both operations.
#include "demo/dados_demo.h"
#include "importacao/arquivos_sinteticos.h"
#include "importadores/nubank_csv.h"
#include "store/acesso_direto.h"
#include "store/banco.h"
#include "store/colunas_banco.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <chrono>
#include <clocale>
#include <cstdlib>

namespace {

using namespace ourivel;

QTemporaryDir* g_pasta = nullptr;
QString g_demo;
std::vector<importadores::Lancamento> g_fatura;

double segundos_desde(std::chrono::steady_clock::time_point inicio) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

// A fresh copy of the demo file, opened.
std::unique_ptr<Banco> copia_da_demo() {
    const QString caminho = g_pasta->filePath(QStringLiteral("trabalho.db"));
    QFile::remove(caminho);
    if (!QFile::copy(g_demo, caminho)) std::abort();
    auto banco = std::make_unique<Banco>(caminho);
    banco->usuario_atual = QStringLiteral("Ana");
    return banco;
}

void BM_gravar_importacao(benchmark::State& state) {
    Banco::ResumoImportacao r;
    for (auto _ : state) {
        std::unique_ptr<Banco> banco = copia_da_demo();
        const auto inicio = std::chrono::steady_clock::now();
        r = banco->gravar_importacao(g_fatura, importadores::nubank_csv::FONTE,
                                     QStringLiteral("Nubank_2027-01-08.csv"));
        state.SetIterationTime(segundos_desde(inicio));
    }
    state.counters["despesas"] = r.quantidade_despesas;
    state.counters["estimadas"] = r.quantidade_estimadas;
    state.counters["reconciliadas"] = r.quantidade_reconciliadas;
    state.counters["movimentacoes"] = r.quantidade_movimentacoes;
}
BENCHMARK(BM_gravar_importacao)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_desfazer_importacao(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<Banco> banco = copia_da_demo();
        const qint64 id =
            banco->gravar_importacao(g_fatura, importadores::nubank_csv::FONTE, QStringLiteral("Nubank_2027-01-08.csv"))
                .importacao_id;
        const auto inicio = std::chrono::steady_clock::now();
        banco->desfazer_importacao(id);
        state.SetIterationTime(segundos_desde(inicio));
    }
}
BENCHMARK(BM_desfazer_importacao)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// What the import screen asks before showing the records: which of the
// file's 10,000 keys were imported before, against a store that holds them.
void BM_verificar_duplicatas(benchmark::State& state) {
    std::unique_ptr<Banco> banco = copia_da_demo();
    banco->gravar_importacao(g_fatura, importadores::nubank_csv::FONTE, QStringLiteral("Nubank_2027-01-08.csv"));
    QStringList chaves;
    for (const importadores::Lancamento& l : g_fatura) chaves << l.origem_import_id;
    size_t achadas = 0;
    for (auto _ : state) achadas = static_cast<size_t>(banco->verificar_duplicatas_import(chaves).size());
    state.counters["achadas"] = double(achadas);
}
BENCHMARK(BM_verificar_duplicatas)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    // Like the tests: nothing the store might look up reaches the real home folder.
    QTemporaryDir casa;
    if (!casa.isValid()) return 2;
    g_pasta = &casa;
    setenv("HOME", casa.path().toUtf8().constData(), 1);
    setenv("APPDATA", (casa.path() + QStringLiteral("/AppData")).toUtf8().constData(), 1);
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");

    g_demo = casa.filePath(QStringLiteral("financeiro_demo.db"));
    QString cartao;
    {
        Banco banco(g_demo);
        banco.usuario_atual = QStringLiteral("Ana");
        const ResumoDemo r = preencher_dados_demo(banco, ParametrosDemo{});
        QTextStream(stderr) << "dados de demonstração: " << r.despesas << " despesas, " << r.cartoes << " cartões\n";
        cartao = banco.listar_cartoes().front().texto(col_cartoes::NOME);
    }

    // The invoice as the import screen hands it over: every record new, on
    // the card the person chose.
    const QString arquivo = casa.filePath(QStringLiteral("Nubank_2027-01-08.csv"));
    {
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly)) return 3;
        f.write(sinteticos::fatura_nubank(10000));
    }
    g_fatura = importadores::nubank_csv::importar(arquivo).lancamentos;
    int parcelas = 0;
    for (importadores::Lancamento& l : g_fatura) {
        l.cartao_nome = cartao;
        parcelas += l.parcelado ? 1 : 0;
    }
    QTextStream(stderr) << "fatura: " << g_fatura.size() << " lançamentos, " << parcelas << " parcelas\n";

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
