// The legacy migration at start: the start of an installation that already
// has its data (no deep search: goal under 10 ms), and the deep search over a
// home folder of 100,000 files (goal under 2 s), alone and as the whole first
// start of an empty installation. Everything happens in a home folder made
// here: HOME and APPDATA point into it before anything else runs.
#include "common/sqlite.h"
#include "local/caminhos.h"
#include "startup/core/busca_legado.h"
#include "startup/core/migracao_legada.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace ourivel;

namespace {

struct Ambiente {
    QTemporaryDir raiz;
    QString casa() const { return raiz.path() + QStringLiteral("/casa"); }
    QString app() const { return casa() + QStringLiteral("/Programas/Ourivel/bin"); }
    QString dados() const { return casa() + QStringLiteral("/.ourivel"); }
};

Ambiente* g_ambiente = nullptr;

void criar_arquivo_vazio(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly)) std::abort();
}

// A finance file in the shape of the store's tables, with `despesas` expenses
// with text columns, so that the file has a realistic size.
void criar_financeiro(const QString& caminho, int despesas) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    db::Conexao c(caminho);
    c.executar_script(QStringLiteral(
        "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY;"
        "CREATE TABLE saldos (id INTEGER PRIMARY KEY, nome TEXT, saldo REAL);"
        "CREATE TABLE despesas (id INTEGER PRIMARY KEY, descricao TEXT, valor REAL, vencimento TEXT, status TEXT,"
        " categoria TEXT, observacao TEXT);"
        "CREATE TABLE cartoes (id INTEGER PRIMARY KEY, nome TEXT);"
        "CREATE TABLE historico (id INTEGER PRIMARY KEY, data TEXT, saldo REAL);"
        "INSERT INTO saldos (nome, saldo) VALUES ('Nubank - Maria', 1520.5), ('Carteira', 80);"
        "INSERT INTO historico (data, saldo) VALUES ('2026-01-01', 1600.5);"));
    db::Transacao t(c);
    for (int i = 0; i < despesas; ++i)
        c.executar(QStringLiteral("INSERT INTO despesas (descricao, valor, vencimento, status, categoria, observacao) "
                                  "VALUES (?, ?, '2026-03-10', 'Pago', 'Mercado', 'compra do mês no cartão')"),
                   {QStringLiteral("Supermercado %1").arg(i), 100.0 + i % 900});
    t.confirmar();
}

void criar_usuarios(const QString& caminho, int contas, const QString& pasta_financeiros) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    db::Conexao c(caminho);
    c.executar_script(QStringLiteral(
        "PRAGMA synchronous = OFF;"
        "CREATE TABLE usuarios (id INTEGER PRIMARY KEY AUTOINCREMENT, username TEXT UNIQUE NOT NULL,"
        " display_name TEXT NOT NULL, salt TEXT NOT NULL, password_hash TEXT NOT NULL, db_path TEXT NOT NULL,"
        " profile_photo TEXT DEFAULT '', criado_em TEXT NOT NULL);"
        "CREATE TABLE contas (id INTEGER PRIMARY KEY AUTOINCREMENT, db_path TEXT NOT NULL,"
        " limite_acessos INTEGER NOT NULL DEFAULT 5, nome_login TEXT DEFAULT '', criado_em TEXT NOT NULL);"
        "CREATE TABLE acessos (id INTEGER PRIMARY KEY AUTOINCREMENT, conta_id INTEGER NOT NULL,"
        " username TEXT UNIQUE NOT NULL, nome_identificacao TEXT NOT NULL, salt TEXT NOT NULL,"
        " password_hash TEXT NOT NULL, profile_photo TEXT DEFAULT '', criado_em TEXT NOT NULL);"));
    for (int i = 0; i < contas; ++i) {
        const QString nome = QStringLiteral("conta%1").arg(i);
        const QString arquivo = pasta_financeiros + QStringLiteral("/financeiro_") + nome + QStringLiteral(".db");
        // A migrated installation: the legacy row, already pointing at the data folder.
        c.executar(QStringLiteral("INSERT INTO usuarios (username, display_name, salt, password_hash, db_path, "
                                  "criado_em) VALUES (?, ?, 's', 'h', ?, '2024-01-01T10:00:00')"),
                   {nome, nome, arquivo});
        c.executar(QStringLiteral("INSERT INTO contas (db_path, nome_login, criado_em) VALUES (?, ?, "
                                  "'2024-01-01T10:00:00')"),
                   {arquivo, nome});
        const qint64 conta = c.ultimo_id();
        for (int p = 0; p < 2; ++p)
            c.executar(QStringLiteral("INSERT INTO acessos (conta_id, username, nome_identificacao, salt, "
                                      "password_hash, criado_em) VALUES (?, ?, 'Pessoa', 's', 'h', "
                                      "'2024-01-01T10:00:00')"),
                       {conta, nome + QStringLiteral("_p%1").arg(p)});
    }
}

// A home folder of `arquivos` files: photos, documents and projects in
// folders of 20 files, up to six levels deep, and a handful of old databases.
void criar_casa(const QString& casa, int arquivos) {
    const QStringList topo = {QStringLiteral("Documentos"), QStringLiteral("Downloads"), QStringLiteral("Imagens"),
                              QStringLiteral("Projetos"),   QStringLiteral("Música"),    QStringLiteral(".config")};
    int feitos = 0;
    for (int pasta = 0; feitos < arquivos; ++pasta) {
        QString caminho = casa + QLatin1Char('/') + topo[pasta % topo.size()];
        for (int nivel = 0, resto = pasta; nivel < 1 + pasta % 6; ++nivel, resto /= 7)
            caminho += QStringLiteral("/pasta_%1").arg(resto % 7);
        caminho += QStringLiteral("/conjunto_%1").arg(pasta);
        QDir().mkpath(caminho);
        for (int i = 0; i < 20 && feitos < arquivos; ++i, ++feitos)
            criar_arquivo_vazio(caminho + QStringLiteral("/arquivo_%1.jpg").arg(i));
    }
    criar_financeiro(casa + QStringLiteral("/Documentos/pasta_3/velho/financeiro_maria.db"), 500);
    criar_financeiro(casa + QStringLiteral("/Projetos/pasta_1/pasta_2/antigo/financeiro_joao.db"), 200);
}

void preparar_instalacao_com_dados(const Ambiente& a) {
    QDir().mkpath(a.dados());
    for (int i = 0; i < 3; ++i)
        criar_financeiro(a.dados() + QStringLiteral("/financeiro_conta%1.db").arg(i), i == 0 ? 50000 : 2000);
    criar_usuarios(a.dados() + QStringLiteral("/usuarios.db"), 3, a.dados());
    // The old installation the data came from is still beside the program.
    criar_usuarios(a.app() + QStringLiteral("/usuarios.db"), 3, a.app());
    for (int i = 0; i < 3; ++i) criar_financeiro(a.app() + QStringLiteral("/financeiro_conta%1.db").arg(i), 300);
    // A Downloads folder that is listed at every start.
    QDir().mkpath(a.casa() + QStringLiteral("/Downloads"));
    for (int i = 0; i < 2000; ++i) criar_arquivo_vazio(a.casa() + QStringLiteral("/Downloads/baixado_%1.pdf").arg(i));
    QDir().mkpath(a.casa() + QStringLiteral("/Desktop"));
    QDir().mkpath(a.casa() + QStringLiteral("/Documents"));
}

void BM_InicioComDados(benchmark::State& estado) {
    Ambiente& a = *g_ambiente;
    static const bool pronto = (preparar_instalacao_com_dados(a), true);
    (void)pronto;
    if (_precisa_busca_profunda()) estado.SkipWithError("the installation should need no deep search");
    for (auto _ : estado) {
        preparar_dados_locais();
    }
    QFile::remove(caminho_log_migracao());
}
BENCHMARK(BM_InicioComDados)->Unit(benchmark::kMillisecond)->MinTime(2.0);

QString casa_grande() {
    static const QString casa = [] {
        const QString c = g_ambiente->raiz.path() + QStringLiteral("/casa_grande");
        criar_casa(c, 100000);
        return c;
    }();
    return casa;
}

void BM_BuscaProfunda100milArquivos(benchmark::State& estado) {
    const QString casa = casa_grande();
    qint64 achados = 0;
    for (auto _ : estado) {
        const ResultadoBusca r = _buscar_dbs_recursivo({casa});
        achados = r.arquivos.size();
        if (r.tempo_esgotado) estado.SkipWithError("the search reached its time limit");
    }
    estado.counters["arquivos_achados"] = static_cast<double>(achados);
}
BENCHMARK(BM_BuscaProfunda100milArquivos)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The first start of an empty installation on that home: the deep search,
// the copies and the report, from an empty data folder every time.
void BM_PrimeiroInicioComBuscaProfunda(benchmark::State& estado) {
    const QString casa = casa_grande();
    const QString home_antes = QDir::homePath();
    qputenv("HOME", casa.toUtf8());
    inicializar_caminhos(casa + QStringLiteral("/Programas/Ourivel"));
    for (auto _ : estado) {
        estado.PauseTiming();
        QDir(pasta_dados_app()).removeRecursively();
        estado.ResumeTiming();
        preparar_dados_locais();
    }
    if (_contar_registros_financeiro(pasta_dados_app() + QStringLiteral("/financeiro_maria.db")) == 0)
        estado.SkipWithError("the old database was not brought in");
    QDir(pasta_dados_app()).removeRecursively();
    qputenv("HOME", home_antes.toUtf8());
    inicializar_caminhos(g_ambiente->app());
}
BENCHMARK(BM_PrimeiroInicioComBuscaProfunda)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    auto ambiente = std::make_unique<Ambiente>();
    if (!ambiente->raiz.isValid()) return 2;
    g_ambiente = ambiente.get();
    // Before anything reads them: no real home or data folder is ever touched.
    qputenv("HOME", ambiente->casa().toUtf8());
    qunsetenv("APPDATA");
    qunsetenv("LOCALAPPDATA");
    qunsetenv("USERPROFILE");
    QDir().mkpath(ambiente->app());
    QDir::setCurrent(ambiente->casa());
    QCoreApplication app(argc, argv);
    inicializar_caminhos(ambiente->app());

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
