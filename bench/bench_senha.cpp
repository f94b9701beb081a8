// Cost of the password checks of the users store.
//
// - verificar_senha: one check of a current hash (600000 iterations).
// - comando_openssl: the same derivation by the `openssl kdf` command, as the
//   reference for what one derivation costs on this machine (it includes
//   starting the process, a few milliseconds).
// - login_senha_errada_dez_acessos: a wrong password against an account of ten
//   people, which must try all ten; the checks run in parallel, so on enough
//   cores it should cost little more than one check.
//
// Times are wall-clock (UseRealTime): the command runs in another process and
// the login spreads over threads.
#include "auth/acesso_direto.h"
#include "auth/auth_manager.h"
#include "common/erro.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using ourivel::AuthManager;

const QString SALT = QStringLiteral("0123456789abcdef0123456789abcdef");

void verificar_senha(benchmark::State& state) {
    const QString hash = AuthManager::hash_senha(QStringLiteral("senha123"), SALT);
    for (auto _ : state) {
        const auto resultado = AuthManager::verificar_senha(QStringLiteral("senha123"), SALT, hash);
        if (!resultado.first) state.SkipWithError("a senha deveria conferir");
        benchmark::DoNotOptimize(resultado);
    }
}
BENCHMARK(verificar_senha)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void comando_openssl(benchmark::State& state) {
    const char* comando =
        "openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt pass:senha123"
        " -kdfopt salt:0123456789abcdef0123456789abcdef -kdfopt iter:600000 PBKDF2 2>/dev/null";
    for (auto _ : state) {
        FILE* processo = popen(comando, "r");
        if (!processo) {
            state.SkipWithError("não consegui executar o openssl");
            break;
        }
        std::string saida;
        char bloco[256];
        while (fgets(bloco, sizeof bloco, processo)) saida += bloco;
        if (pclose(processo) != 0 || saida.size() < 64) {
            state.SkipWithError("o openssl falhou");
            break;
        }
    }
}
BENCHMARK(comando_openssl)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// A users file with one account of ten people, each with a current hash.
struct ContaDeDez {
    QTemporaryDir pasta;
    std::unique_ptr<AuthManager> auth;

    ContaDeDez() {
        auth = std::make_unique<AuthManager>(pasta.filePath(QStringLiteral("usuarios.db")));
        auto& c = ourivel::AcessoDiretoAuth::conexao(*auth);
        c.executar(
            QStringLiteral("INSERT INTO contas (db_path, limite_acessos, nome_login, criado_em)"
                           " VALUES ('financeiro_familia.db', 10, 'familia', '2026-01-01T00:00:00')"));
        const qint64 conta = c.ultimo_id();
        for (int i = 0; i < 10; ++i) {
            const QString username = QStringLiteral("pessoa%1").arg(i);
            const QString salt = QStringLiteral("%1").arg(i, 32, 10, QLatin1Char('0'));
            c.executar(
                QStringLiteral("INSERT INTO acessos (conta_id, username, nome_identificacao, salt,"
                               " password_hash, criado_em) VALUES (?, ?, ?, ?, ?, '2026-01-01T00:00:00')"),
                {conta, username, username, salt, AuthManager::hash_senha(QStringLiteral("senha%1").arg(i), salt)});
        }
    }
};

void login_senha_errada_dez_acessos(benchmark::State& state) {
    static ContaDeDez dados;
    for (auto _ : state) {
        try {
            dados.auth->login_por_senha(QStringLiteral("familia"), QStringLiteral("errada"));
            state.SkipWithError("a senha errada entrou");
        } catch (const ourivel::Erro&) {
        }
    }
}
BENCHMARK(login_senha_errada_dez_acessos)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
