#pragma once

#include "auth/senha.h"
#include "common/sqlite.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

// The users store: the one database (usuarios.db) that knows who may log in.
// A login is an account (`contas`, one account name and one finance file)
// shared by up to ten people (`acessos`), each with a password of their own;
// the password alone tells which person of the account is entering.
//
// Contract:
// - Each window that needs the store makes its own instance, which owns one
//   connection for its whole life. Every write commits before the operation
//   returns, so instances on the same file see each other's changes on their
//   next read; nothing is cached. An instance is used from one thread.
// - A refused input throws ourivel::Erro with the Portuguese sentence the
//   windows show unchanged; nothing is written then.
// - Database failures (locked, read-only or damaged file) propagate as
//   ourivel::ErroBanco, from the constructor too.
// - Password checks may run on worker threads internally; the connection is
//   only ever touched by the calling thread.
namespace ourivel {

// What a login returns and the main window keeps as its current user.
struct RegistroAcesso {
    qint64 id = 0;  // access id
    QString username;
    QString nome_identificacao;
    QString display_name;  // the same text as nome_identificacao
    QString profile_photo;  // empty when absent
    QString criado_em;
    qint64 conta_id = 0;
    QString db_path;  // the account's finance file
    qint64 limite_acessos = 5;
    QString nome_login;  // empty when absent
};

class AuthManager {
public:
    // Opens (creating) the users database of the data folder and runs criar_tabelas.
    AuthManager();
    // The same on another file: for tests and tools.
    explicit AuthManager(const QString& caminho_db);
    AuthManager(const AuthManager&) = delete;
    AuthManager& operator=(const AuthManager&) = delete;

    // Later windows read `contas` and `acessos` directly through this connection.
    db::Conexao& conn() { return m_conn; }

    // Creates the schema and runs the migrations of older files; safe to run at
    // every opening.
    void criar_tabelas();

    // "pbkdf2_sha256$600000$<64 hex>" for this password and salt text.
    static QString hash_senha(const QString& senha, const QString& salt);
    // (matches, needs re-hash). A malformed hash never throws: it does not match.
    static std::pair<bool, bool> verificar_senha(const QString& senha, const QString& salt,
                                                 const QString& password_hash);

    // Creates an account and its first access in one transaction; returns the
    // account id. `limite_acessos` is read as a whole number (5 when it is not one).
    qint64 criar_usuario(const QString& display_name, const QString& nome_login, const QString& senha,
                         const QString& confirmar_senha, const QVariant& limite_acessos = 5);

    // The login of the login window: account name (any ASCII case) and password;
    // the password picks the person. Falls back to login() when no account has
    // that name.
    RegistroAcesso login_por_senha(const QString& nome_login, const QString& senha);
    // Login by internal user name, for accesses of an account without a name.
    RegistroAcesso login(const QString& usuario, const QString& senha);
    // Checks the password of one known access (switching person).
    RegistroAcesso validar_senha(const QString& username, const QString& senha);
    // The access record of a user name (trimmed and lower-cased first).
    std::optional<RegistroAcesso> obter_usuario(const QString& username);

    // True when an access of the account other than `ignorar_acesso_id`
    // already accepts this password: two people of one account never share one.
    bool _senha_em_uso_na_conta(qint64 conta_id, const QString& senha,
                                std::optional<qint64> ignorar_acesso_id = std::nullopt);
    // "acesso_" + 16 random hex digits that no access uses yet.
    QString _gerar_username_interno();

    // The people of an account, recovery codes and the administrator's
    // operations are further operations of this class, in their own file.

private:
    // The account whose name is the typed one, ignoring ASCII case or in the
    // lower case that creation stores; the first by id when several match.
    std::optional<db::Linha> _conta_por_nome_login(const QString& nome);
    // Refuses a name taken by another account, or whose finance file another
    // account already uses.
    void _verificar_nome_livre(const QString& nome, const QString& db_path);
    // The accesses (id, username, salt, password_hash) that may accept a
    // password: all of an account but one, in ascending id.
    std::vector<db::Linha> _acessos_da_conta(qint64 conta_id, std::optional<qint64> ignorar_acesso_id);
    // Position in `acessos` of the first that accepts the password.
    static std::optional<senha::Acerto> _primeira_que_confere(const std::vector<db::Linha>& acessos,
                                                               const QString& senha);
    // After a successful check: re-hash when asked, then the access record.
    RegistroAcesso _concluir_login(const db::Linha& acesso, const QString& senha, bool precisa_rehash);
    std::optional<RegistroAcesso> _registro_por_username(const QString& username);
    static QString _novo_salt();

    db::Conexao m_conn;
};

}  // namespace ourivel
