// Speed of the workbook re-import on a workbook of 50,000 expense rows (a
// third on cards of two accounts, one in five an instalment) with its two
// accounts, written once per process as a spreadsheet program saves it.
//
// The analysis reads and checks the whole workbook and writes nothing. The
// merge runs on a fresh copy of a finance file each time (copied and opened
// outside the timed part, manual time): a login that holds only the two
// accounts, the demo data set (50,000 expenses of its own, 300 accounts, 20
// cards), and the same workbook merged a second time, when every row is found
// and skipped. Each merge includes its one snapshot.
#include "common/relogio.h"
#include "demo/dados_demo.h"
#include "importadores/leitor_xlsx.h"
#include "planilha_ourivel/planilha_sintetica.h"
#include "reports/reimportacao_planilha.h"
#include "store/banco.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <memory>

namespace {

using namespace ourivel;

const QDateTime HOJE(QDate(2026, 6, 20), QTime(10, 30));
constexpr int LINHAS = 50000;

QString g_planilha;  // the workbook
QString g_vazio;     // a login with the workbook's two accounts only
QString g_demo;      // the demo data set
QString g_repetido;  // the first login after one merge of the workbook
QString g_copia;     // the copy each merge works on

std::unique_ptr<Banco> copia_aberta(const QString& original) {
    QFile::remove(g_copia);
    QFile::remove(g_copia + QStringLiteral("-journal"));
    if (!QFile::copy(original, g_copia)) std::abort();
    auto banco = std::make_unique<Banco>(g_copia);
    banco->usuario_atual = QStringLiteral("Ana");
    return banco;
}

void contas(Banco& banco) {
    banco.adicionar_saldo(QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 2500);
    banco.adicionar_saldo(QStringLiteral("Bia"), QStringLiteral("Inter"), QStringLiteral("Banco"), 1300);
}

void BM_analisar_planilha_50000_despesas(benchmark::State& state) {
    Banco banco(g_vazio);
    size_t despesas = 0;
    for (auto _ : state) despesas = analisar_planilha_ourivel(banco, g_planilha).despesas.size();
    state.counters["despesas"] = double(despesas);
}
BENCHMARK(BM_analisar_planilha_50000_despesas)->Unit(benchmark::kMillisecond);

// The workbook reader alone on the same sheet, for comparison: what the
// analysis adds on top of it is its own.
void BM_ler_aba_despesas_referencia(benchmark::State& state) {
    for (auto _ : state) {
        importadores::OpcoesXlsx opcoes;
        opcoes.linhas_maximas = importadores::LINHAS_MAXIMAS + 2;
        importadores::LeitorXlsx leitor(g_planilha, opcoes);
        benchmark::DoNotOptimize(leitor.ler_aba(1).linhas.size());
    }
}
BENCHMARK(BM_ler_aba_despesas_referencia)->Unit(benchmark::kMillisecond);

void gravar(benchmark::State& state, const QString& original) {
    AnalisePlanilhaOurivel analise;
    {
        Banco banco(original);
        analise = analisar_planilha_ourivel(banco, g_planilha);
    }
    ResumoPlanilhaOurivel r;
    for (auto _ : state) {
        auto banco = copia_aberta(original);
        const auto inicio = std::chrono::steady_clock::now();
        r = gravar_planilha_ourivel(*banco, analise, {});
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count());
    }
    state.counters["novas"] = r.despesas_novas;
    state.counters["puladas"] = r.despesas_puladas;
    state.counters["cartoes"] = r.cartoes_criados;
}

void BM_gravar_planilha_login_novo(benchmark::State& state) {
    gravar(state, g_vazio);
}
BENCHMARK(BM_gravar_planilha_login_novo)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_gravar_planilha_sobre_demo(benchmark::State& state) {
    gravar(state, g_demo);
}
BENCHMARK(BM_gravar_planilha_sobre_demo)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_gravar_planilha_repetida(benchmark::State& state) {
    gravar(state, g_repetido);
}
BENCHMARK(BM_gravar_planilha_repetida)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    // Like the tests: nothing the store might look up reaches the real home folder.
    QTemporaryDir casa;
    if (!casa.isValid()) return 2;
    setenv("HOME", casa.path().toUtf8().constData(), 1);
    setenv("APPDATA", (casa.path() + QStringLiteral("/AppData")).toUtf8().constData(), 1);
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    relogio::fixar(HOJE);

    g_planilha = casa.filePath(QStringLiteral("outra_instalacao.xlsx"));
    g_vazio = casa.filePath(QStringLiteral("financeiro_vazio.db"));
    g_demo = casa.filePath(QStringLiteral("financeiro_demo.db"));
    g_repetido = casa.filePath(QStringLiteral("financeiro_repetido.db"));
    g_copia = casa.filePath(QStringLiteral("financeiro_copia.db"));
    QElapsedTimer gerar;
    gerar.start();
    const sintetico::AbaSintetica saldos{
        QStringLiteral("Saldos"),
        {sintetico::cabecalho(sintetico::COLUNAS_SALDOS),
         {QStringLiteral("Ana"), QStringLiteral("Nubank"), QStringLiteral("Banco"), 2500.0},
         {QStringLiteral("Bia"), QStringLiteral("Inter"), QStringLiteral("Banco"), 1300.0}}};
    if (!sintetico::escrever_planilha(g_planilha, {saldos, sintetico::despesas_sinteticas(LINHAS)})) return 3;
    {
        Banco banco(g_vazio);
        banco.usuario_atual = QStringLiteral("Ana");
        contas(banco);
    }
    {
        Banco banco(g_demo);
        banco.usuario_atual = QStringLiteral("Ana");
        preencher_dados_demo(banco, ParametrosDemo{});
        contas(banco);
    }
    if (!QFile::copy(g_vazio, g_repetido)) return 4;
    {
        Banco banco(g_repetido);
        banco.usuario_atual = QStringLiteral("Ana");
        gravar_planilha_ourivel(banco, analisar_planilha_ourivel(banco, g_planilha), {});
    }
    QTextStream(stderr) << "planilha de " << LINHAS << " despesas (" << QFile(g_planilha).size() / 1024
                        << " KiB) e arquivos gerados em " << gerar.elapsed() << " ms\n";

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
