// Speed of the investment operations on the demo data set (50,000 expenses,
// 300 accounts, 20 cards) with 300 lots over 50 symbols, generated once per
// process into a temporary file.
//
// The operations that write run on a fresh copy of that file each time
// (copied and opened outside the timed part, manual time), so every iteration
// sees the same lots: the first recalculation of a day, a FIFO redemption of a
// position of 20 lots, and the apply half of an online refresh of the 50
// symbols. Each includes the day's snapshot, as it does for a person.
#include "common/relogio.h"
#include "common/sqlite.h"
#include "demo/dados_demo.h"
#include "market/coleta_online.h"
#include "market/cotacoes.h"
#include "market/tipos_investimento.h"
#include "store/acesso_direto.h"
#include "store/banco.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <memory>

namespace {

using namespace ourivel;

QString g_arquivo;  // the demo file, never written by the benchmarks
QString g_copia;    // the copy each writing iteration works on
const QDateTime HOJE(QDate(2026, 6, 20), QTime(10, 30));
const QString TICKER_20_LOTES = QStringLiteral("ITSA4");

// A fresh copy of the demo file, opened (untimed).
std::unique_ptr<Banco> copia_aberta() {
    QFile::remove(g_copia);
    QFile::remove(g_copia + QStringLiteral("-journal"));
    if (!QFile::copy(g_arquivo, g_copia)) std::abort();
    auto banco = std::make_unique<Banco>(g_copia);
    banco->usuario_atual = QStringLiteral("Ana");
    return banco;
}

template <class F>
void cronometrar(benchmark::State& state, F&& f) {
    const auto inicio = std::chrono::steady_clock::now();
    f();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count());
}

// The screen's load when the valuations are already those of today: every
// lot computed, nothing written.
void BM_recalcular_investimentos_em_dia(benchmark::State& state) {
    relogio::fixar(HOJE);
    Banco banco(g_arquivo);
    int valorados = 0;
    for (auto _ : state) valorados = banco.recalcular_investimentos();
    state.counters["lotes_valorados"] = valorados;
}
BENCHMARK(BM_recalcular_investimentos_em_dia)->Unit(benchmark::kMillisecond);

// The first load of a new day: every fixed-income lot is worth more and is
// written, with the snapshot.
void BM_recalcular_investimentos_novo_dia(benchmark::State& state) {
    for (auto _ : state) {
        relogio::fixar(HOJE);
        auto banco = copia_aberta();
        relogio::fixar(HOJE.addDays(1));
        cronometrar(state, [&] { benchmark::DoNotOptimize(banco->recalcular_investimentos()); });
    }
    relogio::fixar(HOJE);
}
BENCHMARK(BM_recalcular_investimentos_novo_dia)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Selling a position bought in 20 lots: all of it but half of the newest lot.
void BM_resgate_fifo_20_lotes(benchmark::State& state) {
    relogio::fixar(HOJE);
    size_t partes = 0;
    for (auto _ : state) {
        auto banco = copia_aberta();
        const std::vector<db::Linha> lotes =
            banco->lotes_investimento_fifo(QStringLiteral("Ação BR"), TICKER_20_LOTES, TICKER_20_LOTES);
        if (lotes.size() != 20) std::abort();
        cronometrar(state, [&] {
            const ResultadoResgate r = banco->resgatar_investimento_fifo(lotes.front().inteiro(QStringLiteral("id")), 0,
                                                                         19 * 100 + 50, QStringLiteral("Ana - Nubank"));
            partes = static_cast<size_t>(r.lotes.size());
        });
    }
    state.counters["lotes_consumidos"] = static_cast<double>(partes);
}
BENCHMARK(BM_resgate_fifo_20_lotes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// What the worker hands back for every lot's symbol: today's quote, and five
// years of monthly (funds) or quarterly (other listed assets) dividends.
ColetaOnline coleta_dos_50_simbolos(Banco& banco, bool com_proventos) {
    ColetaOnline c;
    c.selic = IndicadorOnline{15.0, QStringLiteral("BCB SGS - 19/06/2026"), QStringLiteral("Selic: 15.00% a.a.")};
    c.cdi = IndicadorOnline{14.9, QStringLiteral("BCB SGS 12 - 19/06/2026 | diário 0.0552%"),
                            QStringLiteral("CDI estimado: 14.90% a.a.")};
    c.tesouro = TesouroColetado{};
    for (const TituloTesouro& t : banco.listar_tesouro_cache()) c.tesouro->titulos.push_back(t);
    const PedidoAtualizacaoOnline pedido = banco.pedido_atualizacao_online(AlcanceOnline::Tudo);
    QSet<QString> vistos;
    for (const AtivoOnline& a : pedido.cotacoes) {
        const QString simbolo = normalizar_ticker_yahoo(a.ticker, a.tipo);
        if (vistos.contains(simbolo)) continue;
        vistos.insert(simbolo);
        const double preco = 10.0 + static_cast<double>(vistos.size());
        c.cotacoes.push_back(
            {a.ticker, a.tipo, simbolo, {preco, QStringLiteral("Yahoo ") + simbolo + " BRL"}, simbolo});
    }
    if (com_proventos) {
        for (const AtivoOnline& a : pedido.proventos) {
            const QString simbolo = normalizar_ticker_yahoo(a.ticker, a.tipo);
            ProventosColetados p{a.ticker.toUpper(), simbolo, {}, QString(), simbolo};
            const int passo = a.tipo == QStringLiteral("FII") ? 1 : 3;
            for (int mes = 0; mes < 60; mes += passo) {
                const QString dia = HOJE.date().addMonths(-60 + mes).toString(Qt::ISODate);
                p.eventos.push_back({a.ticker.toUpper(), a.nome, dia, dia, 0.08 + 0.001 * mes,
                                     QStringLiteral("Evento por cota/ação informado pela fonte"),
                                     QStringLiteral("Yahoo Finance")});
            }
            c.proventos.push_back(std::move(p));
        }
    }
    return c;
}

void aplicar_atualizacao(benchmark::State& state, bool com_proventos, bool proventos_ja_conhecidos) {
    relogio::fixar(HOJE);
    ResultadoAtualizacaoOnline r;
    for (auto _ : state) {
        auto banco = copia_aberta();
        const ColetaOnline coleta = coleta_dos_50_simbolos(*banco, com_proventos);
        if (proventos_ja_conhecidos) banco->aplicar_atualizacao_online(coleta, AlcanceOnline::Tudo);
        cronometrar(state, [&] { r = banco->aplicar_atualizacao_online(coleta, AlcanceOnline::Tudo); });
    }
    state.counters["simbolos"] = 50;
    state.counters["lotes_atualizados"] = r.atualizados;
    state.counters["eventos"] = r.proventos;
}

void BM_aplicar_atualizacao_50_simbolos(benchmark::State& state) {
    aplicar_atualizacao(state, false, false);
}
BENCHMARK(BM_aplicar_atualizacao_50_simbolos)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The first refresh that brings five years of dividends: every event is new
// and those of the lots held are credited.
void BM_aplicar_atualizacao_50_simbolos_proventos_novos(benchmark::State& state) {
    aplicar_atualizacao(state, true, false);
}
BENCHMARK(BM_aplicar_atualizacao_50_simbolos_proventos_novos)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// Every later refresh: the same events come again and are all known.
void BM_aplicar_atualizacao_50_simbolos_proventos_conhecidos(benchmark::State& state) {
    aplicar_atualizacao(state, true, true);
}
BENCHMARK(BM_aplicar_atualizacao_50_simbolos_proventos_conhecidos)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The store-thread half before the fetch: the request for the worker.
void BM_pedido_atualizacao(benchmark::State& state) {
    relogio::fixar(HOJE);
    Banco banco(g_arquivo);
    for (auto _ : state) benchmark::DoNotOptimize(banco.pedido_atualizacao_online(AlcanceOnline::Tudo));
}
BENCHMARK(BM_pedido_atualizacao)->Unit(benchmark::kMillisecond);

// What every write pays for the investments in its snapshot.
void BM_total_investimentos_atual(benchmark::State& state) {
    relogio::fixar(HOJE);
    Banco banco(g_arquivo);
    for (auto _ : state) benchmark::DoNotOptimize(banco.total_investimentos_atual());
}
BENCHMARK(BM_total_investimentos_atual)->Unit(benchmark::kMillisecond);

void BM_snapshot(benchmark::State& state) {
    relogio::fixar(HOJE);
    Banco banco(g_arquivo);
    for (auto _ : state) banco.snapshot();
}
BENCHMARK(BM_snapshot)->Unit(benchmark::kMillisecond);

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

    g_arquivo = casa.filePath(QStringLiteral("financeiro_demo.db"));
    g_copia = casa.filePath(QStringLiteral("financeiro_copia.db"));
    QElapsedTimer gerar;
    gerar.start();
    {
        Banco banco(g_arquivo);
        banco.usuario_atual = QStringLiteral("Ana");
        ParametrosDemo p;
        p.investimentos = 300;
        const ResumoDemo r = preencher_dados_demo(banco, p);
        // The position the redemption sells: 20 lots of 100 shares, a month apart.
        for (int i = 0; i < 20; ++i)
            banco.adicionar_investimento(QStringLiteral("Ação BR"), TICKER_20_LOTES, TICKER_20_LOTES, 100,
                                         9.5 + 0.05 * i, 0, 0, QString(),
                                         HOJE.date().addMonths(-24 + i).toString(Qt::ISODate), QString(), std::nullopt,
                                         QString(), QStringLiteral("Ana - Nubank"));
        for (const db::Linha& l :
             banco.lotes_investimento_fifo(QStringLiteral("Ação BR"), TICKER_20_LOTES, TICKER_20_LOTES))
            banco.atualizar_cotacao_investimento(l.inteiro(QStringLiteral("id")), 11,
                                                 QStringLiteral("Yahoo ITSA4.SA BRL"));
        QTextStream(stderr) << "dados de demonstração: " << r.despesas << " despesas, " << r.contas << " contas, "
                            << r.investimentos << " + 20 lotes, gerados em " << gerar.elapsed() << " ms\n";
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
