#pragma once

// Fixture of the account package tests: a data folder of its own per test
// with its users store, accounts written straight into it with cheap hashes
// (1000 iterations: the import only ever checks passwords, and a check reads
// the count from the hash), finance files made by the store itself, and
// archives of any shape written with libzip.

#include "apoio/pasta_dados.h"
#include "auth/acesso_direto.h"
#include "auth/auth_manager.h"
#include "auth/senha.h"
#include "common/erro.h"
#include "common/sqlite.h"
#include "local/caminhos.h"
#include "local/config_instalacao.h"
#include "pacote/pacote_conta.h"
#include "store/banco.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ourivel::teste {

struct PessoaTeste {
    QString nome;
    QString senha;
};

// The sentence of the Erro `f` throws; a marker when it throws nothing or
// something else, so a comparison fails with a readable value.
inline std::string erro_de(const std::function<void()>& f) {
    try {
        f();
    } catch (const Erro& e) {
        return e.mensagem().toStdString();
    } catch (const std::exception& e) {
        return std::string("<outra exceção: ") + e.what() + ">";
    }
    return "<nenhuma exceção>";
}

// Writes a zip of the given entries, in order, deflated.
inline bool criar_zip(const QString& caminho, const std::vector<std::pair<QString, QByteArray>>& entradas) {
    QFile::remove(caminho);
    int codigo = 0;
    zip_t* z = zip_open(QFile::encodeName(caminho).constData(), ZIP_CREATE | ZIP_TRUNCATE, &codigo);
    if (!z) return false;
    for (const auto& [nome, dados] : entradas) {
        zip_source_t* s = zip_source_buffer(z, dados.constData(), zip_uint64_t(dados.size()), 0);
        const zip_int64_t i = zip_file_add(z, nome.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
        if (i < 0) {
            zip_source_free(s);
            zip_discard(z);
            return false;
        }
        zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_DEFLATE, 9);
    }
    return zip_close(z) == 0;
}

// The entries of a zip by name, inflated (no caps: test files only).
inline std::vector<std::pair<QString, QByteArray>> ler_zip(const QString& caminho) {
    std::vector<std::pair<QString, QByteArray>> r;
    int codigo = 0;
    zip_t* z = zip_open(QFile::encodeName(caminho).constData(), ZIP_RDONLY, &codigo);
    if (!z) return r;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        QByteArray dados(qsizetype(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        zip_fread(f, dados.data(), st.size);
        zip_fclose(f);
        r.emplace_back(QString::fromUtf8(st.name), dados);
    }
    zip_discard(z);
    return r;
}

// Rewrites the uncompressed size that the local header and the central
// directory declare for `nome`, as a hostile archive would.
inline bool mentir_tamanho(const QString& caminho, const QByteArray& nome, quint32 tamanho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadWrite)) return false;
    QByteArray b = f.readAll();
    int trocas = 0;
    const auto gravar32 = [&](qsizetype pos) {
        for (int k = 0; k < 4; ++k) b[pos + k] = char((tamanho >> (8 * k)) & 0xff);
        ++trocas;
    };
    for (qsizetype i = 0; i + 46 < b.size(); ++i) {
        const auto u16 = [&](qsizetype p) { return quint16(quint8(b[p]) | (quint8(b[p + 1]) << 8)); };
        if (b.mid(i, 4) == QByteArray("PK\x03\x04", 4) && b.mid(i + 30, u16(i + 26)) == nome) gravar32(i + 22);
        if (b.mid(i, 4) == QByteArray("PK\x01\x02", 4) && b.mid(i + 46, u16(i + 28)) == nome) gravar32(i + 24);
    }
    f.seek(0);
    return trocas == 2 && f.write(b) == b.size();
}

inline QByteArray sha256_arquivo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

// The names of the accounts (saldos) of a finance file, read without the
// store, whose opening would write its daily snapshot.
inline QStringList saldos_do_arquivo(const QString& db_path) {
    db::Conexao c(db_path);
    QStringList nomes;
    for (const db::Linha& l : c.consultar(QStringLiteral("SELECT nome FROM saldos ORDER BY id")))
        nomes << l.texto(QStringLiteral("nome"));
    return nomes;
}

class PacoteTeste : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_pasta.isValid());
        m_dados = std::make_unique<DadosEmPastaPropria>(m_pasta.path());
        criar_pastas_app();
        m_auth = std::make_unique<AuthManager>(caminho_usuarios_db());
    }
    void TearDown() override {
        m_auth.reset();
        m_dados.reset();
    }

    AuthManager& auth() { return *m_auth; }
    db::Conexao& conn() { return AcessoDiretoAuth::conexao(*m_auth); }
    QString pasta() const { return m_pasta.path(); }
    QString caminho(const QString& nome) const { return m_pasta.filePath(nome); }

    // An account with its people, hashed cheaply; its finance file is made by
    // the store with one account named `conta_saldo`. Returns the account id.
    qint64 criar_conta(const QString& nome_login, const std::vector<PessoaTeste>& pessoas,
                       const QString& conta_saldo = QStringLiteral("Carteira")) {
        const QString db_path = caminho_banco_usuario(nome_login);
        {
            Banco banco(db_path);
            banco.adicionar_saldo(conta_saldo, QStringLiteral("Dinheiro"), QStringLiteral("Banco"), 123.45);
        }
        conn().executar(QStringLiteral("INSERT INTO contas (db_path, limite_acessos, nome_login, criado_em)"
                                       " VALUES (?, 5, ?, '2025-01-01T00:00:00')"),
                        {db_path, nome_login});
        const qint64 conta_id = conn().ultimo_id();
        for (const PessoaTeste& p : pessoas) {
            const QString username = QStringLiteral("acesso_%1").arg(++m_acessos, 16, 10, QLatin1Char('0'));
            const QString salt = QStringLiteral("%1").arg(m_acessos, 32, 10, QLatin1Char('a'));
            conn().executar(QStringLiteral("INSERT INTO acessos (conta_id, username, nome_identificacao, salt,"
                                           " password_hash, criado_em) VALUES (?, ?, ?, ?, ?, ?)"),
                            {conta_id, username, p.nome, salt, hash_barato(p.senha, salt),
                             QStringLiteral("2025-01-02T00:00:%1").arg(m_acessos % 60, 2, 10, QLatin1Char('0'))});
        }
        return conta_id;
    }

    static QString hash_barato(const QString& senha, const QString& salt) {
        return QString::fromLatin1(senha::hash_pbkdf2(senha.toUtf8(), salt.toUtf8(), 1000));
    }

    void definir_senha_admin_barata(const QString& senha) {
        const QString salt = QStringLiteral("0123456789abcdef0123456789abcdef");
        ASSERT_TRUE(gravar_valor_instalacao(QString::fromLatin1(CHAVE_SENHA_ADMIN_SALT), salt));
        ASSERT_TRUE(gravar_valor_instalacao(QString::fromLatin1(CHAVE_SENHA_ADMIN_HASH), hash_barato(senha, salt)));
    }

    // What a failed import must leave exactly as it was: every account and
    // access row, the recovery codes, and every file of the data folder with
    // its bytes (the users store itself, whose bytes a rolled-back
    // transaction may rewrite, only by rows).
    std::map<std::string, std::string> estado() {
        std::map<std::string, std::string> r;
        for (const char* sql : {"SELECT * FROM contas ORDER BY id", "SELECT * FROM acessos ORDER BY id",
                                "SELECT * FROM recuperacao ORDER BY id"}) {
            QByteArray linhas;
            for (const db::Linha& l : conn().consultar(QString::fromLatin1(sql))) {
                for (const QString& c : l.colunas()) linhas += l.texto(c).toUtf8() + '|';
                linhas += '\n';
            }
            r[sql] = linhas.toStdString();
        }
        QDirIterator it(pasta_dados_app(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (QFileInfo(f).fileName().startsWith(QLatin1String("usuarios.db"))) continue;
            r[QDir(pasta_dados_app()).relativeFilePath(f).toStdString()] = sha256_arquivo(f).toStdString();
        }
        return r;
    }

    // A package of a login made elsewhere: its own data folder and users
    // store, exported there; returns the package's path. The account's
    // finance file holds one account named `conta_saldo`.
    QString pacote_de_outro_computador(const QString& nome_login, const std::vector<PessoaTeste>& pessoas,
                                       const QString& conta_saldo = QStringLiteral("De fora"),
                                       const QString& nome_arquivo = QStringLiteral("pacote.zip")) {
        const QString destino = caminho(nome_arquivo);
        QTemporaryDir outro;
        DadosEmPastaPropria dados(outro.path());
        criar_pastas_app();
        std::unique_ptr<AuthManager> proprio = std::move(m_auth);
        m_auth = std::make_unique<AuthManager>(caminho_usuarios_db());
        const qint64 id = criar_conta(nome_login, pessoas, conta_saldo);
        exportar_conta(*m_auth, id, destino);
        m_auth = std::move(proprio);
        return destino;
    }

private:
    QTemporaryDir m_pasta;
    std::unique_ptr<DadosEmPastaPropria> m_dados;
    std::unique_ptr<AuthManager> m_auth;
    int m_acessos = 0;
};

}  // namespace ourivel::teste
