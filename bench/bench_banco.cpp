// Speed of the finance store on the demo data set (50,000 expenses over five
// years, 300 accounts, 20 cards with their purchases, 100 formulas), generated
// once per process into a temporary file.
//
// The writing operations end with the day's snapshot; BM_snapshot measures it on
// its own so that it can be subtracted from them. Benchmarks that change the data
// put it back outside the timed part (manual time), so every iteration sees the
// same 50,000 rows.
#include "common/sqlite.h"
#include "common/valores.h"
#include "demo/dados_demo.h"
#include "store/acesso_direto.h"
#include "store/banco.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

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

QString g_arquivo;

template <class F>
void cronometrar(benchmark::State& state, F&& f) {
    const auto inicio = std::chrono::steady_clock::now();
    f();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count());
}

qint64 quantidade_despesas(Banco& banco) {
    return AcessoDiretoBanco::conexao(banco).escalar(QStringLiteral("SELECT count(*) FROM despesas")).toLongLong();
}

void BM_listar_despesas(benchmark::State& state) {
    Banco banco(g_arquivo);
    banco.listar_despesas();  // the first listing also normalises legacy statuses
    size_t linhas = 0;
    for (auto _ : state) {
        const std::vector<db::Linha> despesas = banco.listar_despesas();
        linhas = despesas.size();
        benchmark::DoNotOptimize(despesas.data());
    }
    state.counters["linhas"] = static_cast<double>(linhas);
}
BENCHMARK(BM_listar_despesas)->Unit(benchmark::kMillisecond);

// What the sheet pays after every status change: the listing with the full
// status scan that a cleared flag asks for.
void BM_listar_despesas_apos_mudanca(benchmark::State& state) {
    Banco banco(g_arquivo);
    for (auto _ : state) {
        banco.invalidar_cache_status();
        const std::vector<db::Linha> despesas = banco.listar_despesas();
        benchmark::DoNotOptimize(despesas.data());
    }
}
BENCHMARK(BM_listar_despesas_apos_mudanca)->Unit(benchmark::kMillisecond);

// The two parts of a listing on their own: the upkeep that runs first, and
// reading every row into db::Linha.
void BM_atualizar_status(benchmark::State& state) {
    Banco banco(g_arquivo);
    for (auto _ : state) banco.atualizar_status();
}
BENCHMARK(BM_atualizar_status)->Unit(benchmark::kMillisecond);

void BM_ler_linhas_despesas(benchmark::State& state) {
    Banco banco(g_arquivo);
    for (auto _ : state) {
        const std::vector<db::Linha> linhas =
            AcessoDiretoBanco::conexao(banco).consultar(QStringLiteral("SELECT * FROM despesas"));
        benchmark::DoNotOptimize(linhas.data());
    }
}
BENCHMARK(BM_ler_linhas_despesas)->Unit(benchmark::kMillisecond);

void BM_snapshot(benchmark::State& state) {
    Banco banco(g_arquivo);
    for (auto _ : state) banco.snapshot();
}
BENCHMARK(BM_snapshot)->Unit(benchmark::kMillisecond);

// The totals alone: what the snapshot computes after every change.
void BM_totais(benchmark::State& state) {
    Banco banco(g_arquivo);
    for (auto _ : state) {
        const Totais t = banco.totais();
        benchmark::DoNotOptimize(t.dividas);
    }
}
BENCHMARK(BM_totais)->Unit(benchmark::kMillisecond);

// The limits screen: every card with its account's limit and usage.
void BM_resumo_cartoes(benchmark::State& state) {
    Banco banco(g_arquivo);
    size_t cartoes = 0;
    for (auto _ : state) {
        const std::vector<ResumoCartao> resumo = banco.resumo_cartoes();
        cartoes = resumo.size();
        benchmark::DoNotOptimize(resumo.data());
    }
    state.counters["cartoes"] = static_cast<double>(cartoes);
}
BENCHMARK(BM_resumo_cartoes)->Unit(benchmark::kMillisecond);

// The expense dialog asks for the remaining limit while the user types.
void BM_limite_cartao(benchmark::State& state) {
    Banco banco(g_arquivo);
    const QString cartao = banco.listar_cartoes().front().texto(QStringLiteral("nome"));
    for (auto _ : state) {
        const LimiteCartao l = banco.limite_cartao(cartao);
        benchmark::DoNotOptimize(l.disponivel);
    }
}
BENCHMARK(BM_limite_cartao)->Unit(benchmark::kMillisecond);

// The home charts: a year read daily, five years read weekly.
void BM_serie_historica(benchmark::State& state) {
    Banco banco(g_arquivo);
    const int dias = static_cast<int>(state.range(0));
    size_t pontos = 0;
    for (auto _ : state) {
        const std::vector<PontoSerie> serie = banco.serie_historica(dias);
        pontos = serie.size();
        benchmark::DoNotOptimize(serie.data());
    }
    state.counters["pontos"] = static_cast<double>(pontos);
}
BENCHMARK(BM_serie_historica)->Arg(30)->Arg(365)->Arg(1825)->Unit(benchmark::kMillisecond);

void BM_historico_mensal(benchmark::State& state) {
    Banco banco(g_arquivo);
    for (auto _ : state) {
        const std::vector<MesHistorico> meses = banco.historico_mensal(24);
        benchmark::DoNotOptimize(meses.data());
    }
}
BENCHMARK(BM_historico_mensal)->Unit(benchmark::kMillisecond);

void BM_dividas_agrupadas(benchmark::State& state) {
    Banco banco(g_arquivo);
    for (auto _ : state) {
        const DividasAgrupadas grupos = banco.dividas_agrupadas(30);
        benchmark::DoNotOptimize(grupos.data());
    }
}
BENCHMARK(BM_dividas_agrupadas)->Unit(benchmark::kMillisecond);

void BM_adicionar_despesa(benchmark::State& state) {
    Banco banco(g_arquivo);
    banco.usuario_atual = QStringLiteral("Ana");
    const QString vencimento = hoje_iso();
    for (auto _ : state) {
        qint64 id = 0;
        cronometrar(state, [&] {
            id = banco.adicionar_despesa(QStringLiteral("Conta de luz Enel"), QStringLiteral("Luz"), 187.45, 0,
                                         vencimento, QStringLiteral("Pendente"), QStringLiteral("Média"), 0.033,
                                         QString(), 0, 0, 1, 1, QString(), 0, QStringLiteral("Ana - Nubank"));
        });
        // The row is the last one, so taking it out needs no renumbering.
        AcessoDiretoBanco::conexao(banco).executar(QStringLiteral("DELETE FROM despesas WHERE id = ?"), {id});
        AcessoDiretoBanco::conexao(banco).executar(
            QStringLiteral("UPDATE sqlite_sequence SET seq = (SELECT max(id) FROM despesas) WHERE name = 'despesas'"));
    }
}
BENCHMARK(BM_adicionar_despesa)->UseManualTime()->Unit(benchmark::kMillisecond);

// Alternates a spread of open rows between paid and open, two real changes.
void BM_definir_status_despesa(benchmark::State& state) {
    Banco banco(g_arquivo);
    std::vector<qint64> ids;
    for (const db::Linha& l : AcessoDiretoBanco::conexao(banco).consultar(
             QStringLiteral("SELECT id FROM despesas WHERE status = 'Pendente' AND permanente = 0 AND formula = '' "
                            "ORDER BY id % 97, id LIMIT 64")))
        ids.push_back(l.inteiro(QStringLiteral("id")));
    if (ids.empty()) {
        state.SkipWithError("sem despesas em aberto");
        return;
    }
    size_t k = 0;
    for (auto _ : state) {
        const qint64 id = ids[(k / 2) % ids.size()];
        banco.definir_status_despesa(id, k % 2 == 0 ? QStringLiteral("Pago no Dinheiro") : QStringLiteral("Pendente"));
        ++k;
    }
}
BENCHMARK(BM_definir_status_despesa)->Unit(benchmark::kMillisecond);

// Deleting renumbers every later row: from the middle of the table (half of it
// moves) and the last row (nothing moves). The deleted row is put back at the
// end, untimed.
void BM_excluir_despesa(benchmark::State& state) {
    const bool do_meio = state.range(0) == 0;
    Banco banco(g_arquivo);
    std::vector<QString> colunas;
    for (const QString& c : banco.cols(QStringLiteral("despesas")))
        if (c != QStringLiteral("id")) colunas.push_back(c);
    QString lista, marcas;
    for (const QString& c : colunas) {
        lista += (lista.isEmpty() ? QString() : QStringLiteral(", ")) + c;
        marcas += marcas.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
    }
    const QString reinserir = QStringLiteral("INSERT INTO despesas (%1) VALUES (%2)").arg(lista, marcas);

    qint64 k = 0;
    for (auto _ : state) {
        const qint64 n = quantidade_despesas(banco);
        const qint64 id = do_meio ? n / 2 + k % 100 : n;
        ++k;
        const std::optional<db::Linha> linha = banco.obter_despesa(id);
        if (!linha) {
            state.SkipWithError("despesa ausente");
            return;
        }
        cronometrar(state, [&] { banco.excluir_despesa(id); });
        db::Parametros valores;
        for (const QString& c : colunas) valores.push_back(linha->valor(c));
        AcessoDiretoBanco::conexao(banco).executar(reinserir, valores);
    }
}
BENCHMARK(BM_excluir_despesa)->Arg(0)->Arg(1)->ArgName("ultima")->UseManualTime()->Unit(benchmark::kMillisecond);

// The engine's own floor for the middle deletion, side by side with it: on a
// copy of the same file (the same rows and indexes), a connection opened with
// the engine's defaults, as its sqlite3 shell opens one, runs the bare shift of
// the later rows and its commit. The row taken out first, untimed, is put back
// at the end afterwards, also untimed.
void BM_excluir_despesa_referencia(benchmark::State& state) {
    const QByteArray copia = (g_arquivo + QStringLiteral(".referencia")).toUtf8();
    QFile::remove(QString::fromUtf8(copia));
    if (!QFile::copy(g_arquivo, QString::fromUtf8(copia))) {
        state.SkipWithError("não consegui copiar o arquivo");
        return;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(copia.constData(), &db) != SQLITE_OK) {
        state.SkipWithError("não consegui abrir a cópia");
        sqlite3_close(db);
        return;
    }
    const auto executar = [&](const char* sql) {
        char* erro = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &erro) != SQLITE_OK) {
            state.SkipWithError(erro ? erro : "falha do motor");
            sqlite3_free(erro);
            return false;
        }
        return true;
    };
    for (auto _ : state) {
        // Keeps the moved row, and puts it back as the newest one.
        if (!executar("CREATE TEMP TABLE IF NOT EXISTS guardada AS SELECT * FROM despesas WHERE 0; "
                      "DELETE FROM guardada; INSERT INTO guardada SELECT * FROM despesas WHERE id = 25000; "
                      "DELETE FROM despesas WHERE id = 25000;"))
            break;
        bool ok = true;
        cronometrar(state, [&] { ok = executar("BEGIN; UPDATE despesas SET id = id - 1 WHERE id > 25000; COMMIT;"); });
        if (!ok || !executar("UPDATE guardada SET id = (SELECT max(id) + 1 FROM despesas); "
                             "INSERT INTO despesas SELECT * FROM guardada;"))
            break;
    }
    sqlite3_close(db);
    QFile::remove(QString::fromUtf8(copia));
}
BENCHMARK(BM_excluir_despesa_referencia)->UseManualTime()->Unit(benchmark::kMillisecond);

// Opening runs creation, migration, the due-day normalisation, the scheduled
// credits and the snapshot on an up-to-date file.
void BM_abrir_banco(benchmark::State& state) {
    for (auto _ : state) {
        Banco banco(g_arquivo);
        benchmark::DoNotOptimize(&banco);
    }
}
BENCHMARK(BM_abrir_banco)->Unit(benchmark::kMillisecond);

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

    g_arquivo = casa.filePath(QStringLiteral("financeiro_demo.db"));
    QElapsedTimer gerar;
    gerar.start();
    {
        Banco banco(g_arquivo);
        banco.usuario_atual = QStringLiteral("Ana");
        const ResumoDemo r = preencher_dados_demo(banco, ParametrosDemo{});
        QTextStream(stderr) << "dados de demonstração: " << r.despesas << " despesas (" << r.compras_cartao
                            << " no cartão), " << r.contas << " contas, " << r.cartoes << " cartões, " << r.formulas
                            << " fórmulas, gerados em " << gerar.elapsed() << " ms\n";
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
