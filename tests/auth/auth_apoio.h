#pragma once

// Shared fixtures of the users-store tests: a real users file in a temporary
// folder with the clock fixed. Accounts that only serve the login logic are
// written straight into the tables with cheap hashes (few iterations), because
// every derivation at the real count costs a noticeable fraction of a second;
// a successful login then re-hashes them at the real count, as it would for a
// user with an old hash.

#include "auth/acesso_direto.h"
#include "auth/auth_manager.h"
#include "auth/senha.h"
#include "common/erro.h"
#include "common/relogio.h"
#include "common/sqlite.h"
#include "local/caminhos.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

// Readable texts in assertion messages.
inline void PrintTo(const QString& texto, std::ostream* os) {
    *os << '"' << texto.toStdString() << '"';
}

namespace ourivel::teste {

inline QDateTime momento_padrao() {
    return QDateTime(QDate(2026, 6, 20), QTime(10, 30, 0));
}

// A current-format hash with the given iteration count.
inline QString hash_com_iteracoes(const QString& senha, const QString& salt, int iteracoes) {
    return QString::fromLatin1(senha::hash_pbkdf2(senha.toUtf8(), salt.toUtf8(), iteracoes));
}

// A legacy hash, computed independently of the code under test.
inline QString hash_legado(const QString& senha, const QString& salt) {
    return QString::fromLatin1(QCryptographicHash::hash((salt + senha).toUtf8(), QCryptographicHash::Sha256).toHex());
}

class AuthTeste : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_pasta.isValid());
        relogio::fixar(momento_padrao());
        inicializar_caminhos();
        // The program's 10 s wait for a lock held elsewhere would make every
        // locking test slow.
        db::definir_espera_por_trava_ms(300);
    }
    void TearDown() override {
        m_auth.reset();
        relogio::liberar();
        db::definir_espera_por_trava_ms(db::ESPERA_POR_TRAVA_PADRAO_MS);
    }

    QString caminho() const { return m_pasta.filePath(QStringLiteral("usuarios.db")); }
    QString pasta() const { return m_pasta.path(); }

    AuthManager& abrir() {
        m_auth.reset();
        m_auth = std::make_unique<AuthManager>(caminho());
        return *m_auth;
    }
    AuthManager& auth() { return m_auth ? *m_auth : abrir(); }
    db::Conexao& conn() { return AcessoDiretoAuth::conexao(auth()); }

    QVariant escalar(const QString& sql, const db::Parametros& parametros = {}) {
        return conn().escalar(sql, parametros);
    }
    qint64 contar(const QString& tabela) {
        return escalar(QStringLiteral("SELECT count(*) FROM ") + tabela).toLongLong();
    }

    qint64 inserir_conta(const QString& nome_login, const QString& db_path = QString()) {
        conn().executar(QStringLiteral("INSERT INTO contas (db_path, limite_acessos, nome_login, criado_em)"
                                       " VALUES (?, 5, ?, '2025-01-01T00:00:00')"),
                        {db_path.isNull() ? caminho_banco_usuario(nome_login) : db_path, nome_login});
        return conn().ultimo_id();
    }
    // An access whose salt is its user name, with a cheap hash unless one is given.
    qint64 inserir_acesso(qint64 conta_id, const QString& username, const QString& senha,
                          const QString& password_hash = QString(),
                          const QString& criado_em = QStringLiteral("2025-01-01T00:00:00")) {
        conn().executar(
            QStringLiteral("INSERT INTO acessos (conta_id, username, nome_identificacao, salt,"
                           " password_hash, criado_em) VALUES (?, ?, ?, ?, ?, ?)"),
            {conta_id, username, username.toUpper(), username,
             password_hash.isNull() ? hash_com_iteracoes(senha, username, 1000) : password_hash, criado_em});
        return conn().ultimo_id();
    }
    QString hash_guardado(const QString& username) {
        return escalar(QStringLiteral("SELECT password_hash FROM acessos WHERE username = ?"), {username}).toString();
    }

private:
    QTemporaryDir m_pasta;
    std::unique_ptr<AuthManager> m_auth;
};

// The message of the ourivel::Erro an operation throws; empty when it throws none.
template <typename F>
QString mensagem_de_erro(F&& operacao) {
    try {
        operacao();
    } catch (const Erro& e) {
        return e.mensagem();
    }
    return QString();
}

}  // namespace ourivel::teste
