// Speed of the account package on the demo data (50,000 expenses over five
// years, 300 accounts, 20 cards, 100 formulas) of an account of three people:
// exporting it, and importing that package on a computer where the account
// is not known (every iteration starts from the same empty users store).
#include "auth/acesso_direto.h"
#include "auth/auth_manager.h"
#include "auth/senha.h"
#include "common/sqlite.h"
#include "demo/dados_demo.h"
#include "local/caminhos.h"
#include "pacote/pacote_conta.h"
#include "store/banco.h"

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

// Both globals are filled in by main before the benchmarks run: the account row that the export
// reads, and the package file that every import reads.
qint64 g_conta = 0;
QString g_pacote;

// Runs f once and hands its wall time, in seconds, to the library. The value counts only for a
// benchmark registered with UseManualTime.
template <class F>
void cronometrar(benchmark::State& state, F&& f) {
    const auto inicio = std::chrono::steady_clock::now();
    f();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count());
}

// Each iteration writes to the same path, so the MB counter gives the size of the last package
// written.
void BM_exportar_conta(benchmark::State& state) {
    AuthManager auth(caminho_usuarios_db());
    const QString destino = QDir(QDir::tempPath()).filePath(QStringLiteral("ourivel_bench_pacote.zip"));
    for (auto _ : state) exportar_conta(auth, g_conta, destino);
    state.counters["MB"] = double(QFileInfo(destino).size()) / (1024 * 1024);
    QFile::remove(destino);
}
BENCHMARK(BM_exportar_conta)->Unit(benchmark::kMillisecond);

// Reading, checking and writing the package into a second data folder where
// the account is new; the folder is emptied again outside the timed part.
void BM_importar_conta(benchmark::State& state) {
    QTemporaryDir destino;
    // Kept so that the data folder set up by main can be put back at the end, whatever order the
    // benchmarks run in.
    const QByteArray appdata_anterior = qgetenv("APPDATA");
    qputenv("APPDATA", destino.filePath(QStringLiteral("AppData")).toUtf8());
    inicializar_caminhos();
    criar_pastas_app();
    for (auto _ : state) {
        // Held by pointer so that the users store can be closed by hand before the iteration ends;
        // opening it stays outside the timed part.
        auto auth = std::make_unique<AuthManager>(caminho_usuarios_db());
        cronometrar(state, [&] {
            // Built inside the lambda, so opening the package is timed together with its import.
            PacoteConta pacote(g_pacote);
            importar_conta(*auth, pacote, {});
        });
        db::Conexao& c = AcessoDiretoAuth::conexao(*auth);
        // Rows of acessos carry a conta_id, so they go before the contas they point to.
        c.executar(QStringLiteral("DELETE FROM acessos"));
        c.executar(QStringLiteral("DELETE FROM contas"));
        auth.reset();
        // The name must match the nome_login that main stores, or the finance file of one import
        // would still be there for the next.
        QFile::remove(caminho_banco_usuario(QStringLiteral("família demo")));
    }
    qputenv("APPDATA", appdata_anterior);
    inicializar_caminhos();
}
BENCHMARK(BM_importar_conta)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    QTemporaryDir casa;
    if (!casa.isValid()) return 2;
    // Set before the paths are initialised, so that the demo files land in the temporary folder,
    // which is deleted when main returns.
    setenv("HOME", casa.path().toUtf8().constData(), 1);
    setenv("APPDATA", (casa.path() + QStringLiteral("/AppData")).toUtf8().constData(), 1);
    QCoreApplication app(argc, argv);
    // Comes after the application object because on Unix Qt adopts the locale of the environment
    // when that is built.
    std::setlocale(LC_NUMERIC, "C");
    inicializar_caminhos();
    criar_pastas_app();

    const QString nome = QStringLiteral("família demo");
    const QString arquivo = caminho_banco_usuario(nome);
    QElapsedTimer gerar;
    gerar.start();
    {
        // The inner block closes the finance file before the export below packs it.
        Banco banco(arquivo);
        banco.usuario_atual = QStringLiteral("Ana");
        const ResumoDemo r = preencher_dados_demo(banco, ParametrosDemo{});
        QTextStream(stderr) << "dados de demonstração: " << r.despesas << " despesas, " << r.contas << " contas, "
                            << (QFileInfo(arquivo).size() / (1024 * 1024)) << " MB, gerados em " << gerar.elapsed()
                            << " ms\n";
    }
    {
        // Three people with hashes of the real format; the import never derives them.
        AuthManager auth(caminho_usuarios_db());
        db::Conexao& c = AcessoDiretoAuth::conexao(auth);
        c.executar(QStringLiteral("INSERT INTO contas (db_path, limite_acessos, nome_login, criado_em)"
                                  " VALUES (?, 5, ?, '2025-01-01T00:00:00')"),
                   {arquivo, nome});
        // Read before the inserts into acessos, which would replace the last id.
        g_conta = c.ultimo_id();
        // Each name is also the password: "Ana" logs in as "acesso_ana" with password "Ana",
        // hashed with only 1000 iterations to keep the setup short.
        for (const char* pessoa : {"Ana", "Beto", "Caio"}) {
            const QString salt = QStringLiteral("0123456789abcdef0123456789abcdef");
            c.executar(QStringLiteral("INSERT INTO acessos (conta_id, username, nome_identificacao, salt,"
                                      " password_hash, criado_em) VALUES (?, ?, ?, ?, ?, '2025-01-01T00:00:00')"),
                       {g_conta, QStringLiteral("acesso_") + QString::fromLatin1(pessoa).toLower(),
                        QString::fromLatin1(pessoa), salt,
                        QString::fromLatin1(senha::hash_pbkdf2(QByteArray(pessoa), salt.toUtf8(), 1000))});
        }
        g_pacote = casa.filePath(QStringLiteral("familia_demo.zip"));
        exportar_conta(auth, g_conta, g_pacote);
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
