#pragma once

// A home folder built by the test, with the folders of an old installation in
// it, for the legacy search and migration. The process's HOME, APPDATA,
// LOCALAPPDATA, USERPROFILE and working folder point into it for the life of
// the fixture and are put back afterwards; the clock is fixed, so every log
// line can be compared whole.
#include "common/relogio.h"
#include "common/sqlite.h"
#include "local/caminhos.h"

#include "apoio/impressao_qt.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>
#include <thread>
#include <utility>
#include <vector>

#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace ourivel::teste {

inline void criar_pasta(const QString& caminho) {
    ASSERT_TRUE(QDir().mkpath(caminho)) << caminho.toStdString();
}

inline void criar_arquivo(const QString& caminho, const QByteArray& conteudo) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << caminho.toStdString();
    f.write(conteudo);
}

inline QByteArray ler_bytes(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

inline void definir_modificacao(const QString& caminho, const QDateTime& momento) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    ASSERT_TRUE(f.setFileTime(momento, QFileDevice::FileModificationTime));
}

// A finance database with `registros` rows spread over the counted tables
// (and one table that does not count), as the store's schema names them.
// Test files need no protection against a power cut: made without waiting
// for the disk, they cost a fraction of the time.
inline void sem_esperar_o_disco(db::Conexao& c) {
    c.executar_script(QStringLiteral("PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY;"));
}

inline void criar_financeiro(const QString& caminho, int registros) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    db::Conexao c(caminho);
    sem_esperar_o_disco(c);
    c.executar_script(
        QStringLiteral("CREATE TABLE saldos (id INTEGER PRIMARY KEY, nome TEXT);"
                       "CREATE TABLE despesas (id INTEGER PRIMARY KEY, descricao TEXT);"
                       "CREATE TABLE cartoes (id INTEGER PRIMARY KEY, nome TEXT);"
                       "CREATE TABLE historico (id INTEGER PRIMARY KEY, data TEXT);"
                       "CREATE TABLE config (chave TEXT PRIMARY KEY, valor TEXT);"
                       "INSERT INTO config VALUES ('tema', 'escuro');"));
    const char* tabelas[] = {"saldos", "despesas", "cartoes", "historico"};
    db::Transacao t(c);
    for (int i = 0; i < registros; ++i)
        c.executar(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QLatin1String(tabelas[i % 4])));
    t.confirmar();
}

// A users database of the oldest versions: the `usuarios` table alone.
inline void criar_usuarios_legado(const QString& caminho, const std::vector<std::pair<QString, QString>>& usuarios) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    db::Conexao c(caminho);
    sem_esperar_o_disco(c);
    c.executar_script(QStringLiteral(
        "CREATE TABLE usuarios (id INTEGER PRIMARY KEY AUTOINCREMENT, username TEXT UNIQUE NOT NULL,"
        " display_name TEXT NOT NULL, salt TEXT NOT NULL, password_hash TEXT NOT NULL, db_path TEXT NOT NULL,"
        " profile_photo TEXT DEFAULT '', criado_em TEXT NOT NULL)"));
    for (const auto& [nome, db_path] : usuarios)
        c.executar(QStringLiteral("INSERT INTO usuarios (username, display_name, salt, password_hash, db_path, "
                                  "criado_em) VALUES (?, ?, 'sal', 'hash', ?, '2024-01-01T10:00:00')"),
                   {nome, nome, db_path});
}

// A users database of this version: accounts with their people, and the
// legacy table the store keeps (empty here).
struct ContaTeste {
    QString db_path;
    int pessoas = 1;
};
inline void criar_usuarios_atual(const QString& caminho, const std::vector<ContaTeste>& contas) {
    criar_usuarios_legado(caminho, {});
    db::Conexao c(caminho);
    sem_esperar_o_disco(c);
    c.executar_script(QStringLiteral(
        "CREATE TABLE contas (id INTEGER PRIMARY KEY AUTOINCREMENT, db_path TEXT NOT NULL,"
        " limite_acessos INTEGER NOT NULL DEFAULT 5, nome_login TEXT DEFAULT '', criado_em TEXT NOT NULL);"
        "CREATE TABLE acessos (id INTEGER PRIMARY KEY AUTOINCREMENT, conta_id INTEGER NOT NULL,"
        " username TEXT UNIQUE NOT NULL, nome_identificacao TEXT NOT NULL, salt TEXT NOT NULL,"
        " password_hash TEXT NOT NULL, profile_photo TEXT DEFAULT '', criado_em TEXT NOT NULL);"));
    int n = 0;
    for (const ContaTeste& conta : contas) {
        c.executar(QStringLiteral("INSERT INTO contas (db_path, criado_em) VALUES (?, '2025-01-01T10:00:00')"),
                   {conta.db_path});
        const qint64 id = c.ultimo_id();
        for (int p = 0; p < conta.pessoas; ++p)
            c.executar(QStringLiteral("INSERT INTO acessos (conta_id, username, nome_identificacao, salt, "
                                      "password_hash, criado_em) VALUES (?, ?, 'Pessoa', 's', 'h', "
                                      "'2025-01-01T10:00:00')"),
                       {id, QStringLiteral("acesso_%1").arg(++n)});
    }
}

// Holds a write lock on a database, as an old copy of the program in the
// middle of a save would.
class TravaDeEscrita {
public:
    explicit TravaDeEscrita(const QString& caminho) : m_conexao(caminho) {
        m_conexao.executar(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    ~TravaDeEscrita() { m_conexao.executar(QStringLiteral("ROLLBACK")); }

private:
    db::Conexao m_conexao;
};

// Everything under a folder, one sorted line per entry: a file's size,
// modification time and mode, a link's target, a folder's mode (its time
// changes whenever a file beside the program is written), to show that a run
// changed nothing there.
using Retrato = QStringList;
inline Retrato retratar(const QString& pasta, const QStringList& excluidas = {}) {
    Retrato r;
    QDirIterator it(pasta, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        bool fora = false;
        for (const QString& e : excluidas) fora = fora || caminho == e || caminho.startsWith(e + QLatin1Char('/'));
        if (fora) continue;
        const QFileInfo info(caminho);
        const QString modo = QString::number(static_cast<int>(info.permissions()), 8);
        if (info.isSymLink())
            r << caminho + QStringLiteral(" -> ") + info.symLinkTarget();
        else if (info.isDir())
            r << caminho + QStringLiteral("/ ") + modo;
        else
            r << QStringLiteral("%1 %2 %3 %4")
                     .arg(caminho)
                     .arg(info.size())
                     .arg(info.lastModified().toMSecsSinceEpoch())
                     .arg(modo);
    }
    r.sort();
    return r;
}

// Runs `acao` on a thread without the capabilities that let root read any
// folder, so that a folder without permissions is unreadable as it would be
// for the person running the program. False where that cannot be arranged.
template <typename Acao>
bool sem_privilegios_de_leitura(Acao acao) {
#ifdef __linux__
    bool ok = true;
    std::thread t([&] {
        if (::geteuid() == 0) {
            __user_cap_header_struct cabecalho{_LINUX_CAPABILITY_VERSION_3, 0};
            __user_cap_data_struct dados[2]{};
            // Capabilities belong to the thread: the rest of the test process keeps them.
            ok = ::syscall(SYS_capget, &cabecalho, dados) == 0;
            dados[0].effective = dados[1].effective = 0;
            ok = ok && ::syscall(SYS_capset, &cabecalho, dados) == 0;
        }
        if (ok) acao();
    });
    t.join();
    return ok;
#else
    Q_UNUSED(acao);
    return false;
#endif
}

class CasaFalsaTest : public ::testing::Test {
protected:
    static inline const QDateTime AGORA{QDate(2026, 9, 15), QTime(14, 30, 5)};

    void SetUp() override {
        ASSERT_TRUE(m_raiz.isValid());
        for (const char* nome : {"HOME", "APPDATA", "LOCALAPPDATA", "USERPROFILE"})
            m_ambiente.emplace_back(nome,
                                    qEnvironmentVariableIsSet(nome) ? std::optional(qgetenv(nome)) : std::nullopt);
        m_pasta_atual = QDir::currentPath();
        criar_pasta(app());
        qputenv("HOME", casa().toUtf8());
        qputenv("APPDATA", appdata().toUtf8());
        qunsetenv("LOCALAPPDATA");
        qunsetenv("USERPROFILE");
        ASSERT_TRUE(QDir::setCurrent(casa()));
        inicializar_caminhos(app());
        relogio::fixar(AGORA);
    }

    void TearDown() override {
        for (const auto& [nome, valor] : m_ambiente) {
            if (valor)
                qputenv(nome, *valor);
            else
                qunsetenv(nome);
        }
        QDir::setCurrent(m_pasta_atual);
        relogio::liberar();
        inicializar_caminhos();
    }

    QString raiz() const { return m_raiz.path(); }
    QString casa() const { return raiz() + QStringLiteral("/casa"); }
    // Deep enough that the eight folders above it all lie inside the home:
    // the search never leaves the folder the test built.
    QString app() const { return casa() + QStringLiteral("/Programas/Ourivel/v2/1/2/3/4/5/bin"); }
    QString appdata() const { return casa() + QStringLiteral("/AppData/Roaming"); }
    QString dados() const { return appdata() + QStringLiteral("/Ourivel"); }
    QString downloads() const { return casa() + QStringLiteral("/Downloads"); }
    QString no_dados(const QString& nome) const { return dados() + QLatin1Char('/') + nome; }

    static QString linha(const QString& mensagem) {
        return QLatin1Char('[') + AGORA.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("] ") +
               mensagem;
    }

    static QStringList linhas_log() {
        QFile f(caminho_log_migracao());
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList linhas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
        return linhas;
    }

    static QString backup(const QString& caminho) {
        return caminho + QStringLiteral(".backup_") + AGORA.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    }

private:
    QTemporaryDir m_raiz;
    std::vector<std::pair<const char*, std::optional<QByteArray>>> m_ambiente;
    QString m_pasta_atual;
};

}  // namespace ourivel::teste
