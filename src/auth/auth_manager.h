#pragma once

#include "auth/senha.h"
#include "common/sqlite.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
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
// - The connection is the store's own: windows ask the operations below.
//   Tests and tools reach it through AcessoDiretoAuth (auth/acesso_direto.h).
namespace ourivel {

// What a login returns and the main window keeps as its current user.
struct RegistroAcesso {
    qint64 id = 0;  // access id
    QString username;
    QString nome_identificacao;
    QString display_name;   // the same text as nome_identificacao
    QString profile_photo;  // empty when absent
    QString criado_em;
    qint64 conta_id = 0;
    QString db_path;  // the account's finance file
    qint64 limite_acessos = 5;
    QString nome_login;  // empty when absent
};

// One person of an account being created (criar_conta_com_pessoas).
struct PessoaNova {
    QString nome_identificacao;
    QString senha;
    QString confirmar_senha;
};

// An account row (`contas`).
struct RegistroConta {
    qint64 id = 0;
    QString nome_login;  // empty when absent
    QString db_path;
    qint64 limite_acessos = 5;
    QString criado_em;
};

// One person as an account package carries it: the stored texts, password
// hash included, never a password.
struct AcessoPacote {
    QString username;
    QString nome_identificacao;
    QString salt;
    QString password_hash;
    QString criado_em;
};

// An account read from a package, to be written here (gravar_conta_de_pacote).
struct ContaPacote {
    QString nome_login;
    qint64 limite_acessos = 1;
    QString db_path;  // the finance file the account will use
    std::vector<AcessoPacote> acessos;
    // The account of this computer the package replaces (the one whose name is
    // the package's, in full lower case); absent for an account new here.
    std::optional<qint64> conta_substituida;
    // The copy the caller kept of the finance file that the hook of
    // gravar_conta_de_pacote replaces; empty when there was no file.
    QString copia_anterior;
};

class AuthManager {
public:
    // Opens (creating) the users database of the data folder and runs criar_tabelas.
    AuthManager();
    // The same on another file: for tests and tools.
    explicit AuthManager(const QString& caminho_db);
    AuthManager(const AuthManager&) = delete;
    AuthManager& operator=(const AuthManager&) = delete;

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

    // ---- People of an account, recovery codes, administration (acessos.cpp) ----

    // Adds a person to an account; returns the new access id. Refuses an empty
    // name, a short or unconfirmed password, an unknown account, a full account
    // and a password another person of the account already uses.
    qint64 adicionar_acesso(qint64 conta_id, const QString& nome_identificacao, const QString& senha,
                            const QString& confirmar_senha);
    // Rows id, username, nome_identificacao, display_name (the same text),
    // profile_photo (empty when absent), criado_em; ordered by criado_em, then id.
    std::vector<db::Linha> listar_acessos(qint64 conta_id);
    // Removes one person and their recovery codes; never the last of an account.
    void remover_acesso(qint64 acesso_id);
    // `novo_limite` is whatever the window typed: a text or a number that is not
    // a whole number is refused with "Limite inválido.".
    void alterar_limite_acessos(qint64 conta_id, const QVariant& novo_limite);

    // Creates a recovery code for the named person of the named account (both
    // ignoring ASCII case) and writes it, in clear, to a text file of the
    // recovery folder; returns that file's path. Only the code's SHA-256 is
    // stored. Callers must first make sure the one asking may do so (see
    // senha_confere_outra_pessoa and the administrator password): the file is
    // readable by anyone who uses this computer's account.
    QString pedir_recuperacao_por_identificacao(const QString& nome_login, const QString& nome_identificacao);
    // Sets a new password with a recovery code (any case, blanks around it
    // allowed), marks the code used and deletes its recovery file (a file that
    // is missing or cannot be deleted is ignored).
    void redefinir(const QString& codigo, const QString& nova_senha, const QString& confirmar_senha);
    // Validity of a recovery code, counted from its creation with the program's clock.
    static constexpr int RECUPERACAO_VALIDADE_MINUTOS = 30;
    // The recovery file of a person of an account (it may not exist).
    static QString caminho_arquivo_recuperacao(const QString& nome_login, const QString& nome_identificacao);

    // Changes the shown name and/or the photo (an empty photo removes it);
    // absent values are left as they are. Returns the fresh access record.
    RegistroAcesso atualizar_perfil(const QString& username, std::optional<QString> display_name,
                                    std::optional<QString> profile_photo);
    // Sets a person's password without the old one (administration window).
    void redefinir_admin(const QString& username, const QString& nova_senha, const QString& confirmar_senha);

    // Rows id, nome_login (empty when absent), db_path, limite_acessos,
    // criado_em, qtd_acessos; ordered by nome_login, then id.
    std::vector<db::Linha> listar_contas();
    // Renames the login name (case kept); returns the trimmed new name. The
    // finance file keeps its path.
    QString renomear_conta_login(qint64 conta_id, const QString& novo_nome_login);
    // Deletes an account with its people and their recovery codes, then, when
    // `apagar_banco` is set, its finance file. Returns the file's path. A file
    // that cannot be deleted throws Erro after the account is already gone.
    QString excluir_conta_admin(qint64 conta_id, bool apagar_banco);

    // ---- Operations the login windows need ----

    // Creates an account with all its people at once (limit = number of
    // people) and returns person 1's record. Every block is checked before
    // anything is written, with the sentences of criar_usuario (account and
    // person 1) and adicionar_acesso (the others); then one transaction writes
    // the account and everyone, so a refusal leaves nothing behind.
    RegistroAcesso criar_conta_com_pessoas(const QString& nome_login, const std::vector<PessoaNova>& pessoas);

    // True only when the account (ASCII case ignored, trimmed) exists, the named
    // person is in it (the lookup of pedir_recuperacao_por_identificacao), and
    // `senha` is the password of ANOTHER person of the same account. The
    // recovery window asks it before drawing a code, so that someone of one
    // family cannot take over another family's login on a shared computer.
    // Never throws for unknown names or a wrong password: false.
    bool senha_confere_outra_pessoa(const QString& nome_login, const QString& nome_identificacao, const QString& senha);

    // The shown names of the people of an account (nome_identificacao,
    // trimmed), in id order; blank names are left out. Empty for an unknown
    // account.
    QStringList nomes_pessoas_da_conta(qint64 conta_id);

    // The account whose finance file is the file at `caminho` (canonical paths
    // when the files exist, cleaned absolute paths otherwise), so that account
    // creation can refuse to reuse a file another account owns. Absent when no
    // account uses it.
    std::optional<RegistroConta> conta_dona_do_arquivo(const QString& caminho);

    // ---- The account package (acessos_pacote.cpp) ----

    // The account row of an id; absent when there is none.
    std::optional<RegistroConta> obter_conta(qint64 conta_id);
    // The account whose name is `nome` (trimmed) in full lower case, as the
    // login finds it; absent for an empty or unknown name.
    std::optional<RegistroConta> conta_por_nome_login(const QString& nome);
    // Every person of the account as a package carries them, in stored (id) order.
    std::vector<AcessoPacote> acessos_para_pacote(qint64 conta_id);
    // Refuses (Erro) what gravar_conta_de_pacote would refuse, without
    // writing: an internal user name of the package that belongs to another
    // account than the one replaced (user names compared in full lower case),
    // a finance file that another account uses, a name that belongs to
    // another account than `conta_substituida` (or to any, for a new one).
    void verificar_conta_de_pacote(const ContaPacote& conta);
    // Writes the package's account in one transaction: the replaced account
    // takes the package's limit and finance file and loses all its people
    // (and their recovery codes), or a new account is made; then every person
    // of the package, without photo. `antes_de_confirmar` runs after every
    // statement succeeded and before the commit (the caller puts the finance
    // file in place there); when it throws, nothing is committed. Returns the
    // account id. The caller checks who may replace an account.
    // While the hook runs and until the commit, a note beside this file names
    // the finance file, its copy_anterior and the people written: a process
    // killed in between leaves the note, and the next opening of the users
    // store (either constructor) puts the previous finance file back (or
    // removes the new one, when there was none) unless the commit happened.
    qint64 gravar_conta_de_pacote(const ContaPacote& conta, const std::function<void()>& antes_de_confirmar);

private:
    friend struct AcessoDiretoAuth;

    // The account whose name is the typed one ignoring case (ASCII letters and
    // accented capitals alike); the first by id when several match. An account
    // without a name is never found.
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
    // The opening's half of gravar_conta_de_pacote's note (acessos_pacote.cpp).
    void _retomar_pacote_interrompido();

    db::Conexao m_conn;
};

}  // namespace ourivel
