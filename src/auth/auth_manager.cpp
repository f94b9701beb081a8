#include "auth/auth_manager.h"

#include "auth/auth_interno.h"
#include "auth/colunas_usuarios.h"
#include "common/aleatorio.h"
#include "common/erro.h"
#include "common/valores.h"
#include "local/caminhos.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace ourivel {

namespace {

using auth_interno::caracteres;
using auth_interno::mesmo_arquivo;

const QString SQL_USUARIOS = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS usuarios ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " username TEXT UNIQUE NOT NULL,"
    " display_name TEXT NOT NULL,"
    " salt TEXT NOT NULL,"
    " password_hash TEXT NOT NULL,"
    " db_path TEXT NOT NULL,"
    " profile_photo TEXT DEFAULT '',"
    " criado_em TEXT NOT NULL)");

const QString SQL_RECUPERACAO = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS recuperacao ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " username TEXT NOT NULL,"
    " codigo TEXT NOT NULL,"
    " usado INTEGER DEFAULT 0,"
    " criado_em TEXT NOT NULL)");

const QString SQL_CONTAS = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS contas ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " db_path TEXT NOT NULL,"
    " limite_acessos INTEGER NOT NULL DEFAULT 5,"
    " nome_login TEXT DEFAULT '',"
    " criado_em TEXT NOT NULL)");

const QString SQL_INDICE_NOME_LOGIN = QStringLiteral(
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_contas_nome_login ON contas(nome_login)"
    " WHERE nome_login IS NOT NULL AND nome_login <> ''");

const QString SQL_ACESSOS = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS acessos ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " conta_id INTEGER NOT NULL REFERENCES contas(id),"
    " username TEXT UNIQUE NOT NULL,"
    " nome_identificacao TEXT NOT NULL,"
    " salt TEXT NOT NULL,"
    " password_hash TEXT NOT NULL,"
    " profile_photo TEXT DEFAULT '',"
    " criado_em TEXT NOT NULL)");

const QString SQL_INSERIR_ACESSO = QStringLiteral(
    "INSERT INTO acessos (conta_id, username, nome_identificacao, salt, password_hash, profile_photo, criado_em)"
    " VALUES (?, ?, ?, ?, ?, ?, ?)");

constexpr qint64 LIMITE_PADRAO = 5;
constexpr int TENTATIVAS_USERNAME = 20;

// The limit as a whole number; anything that is not one counts as the default.
qint64 ler_limite(const QVariant& valor) {
    if (!valor.isValid() || valor.isNull()) return LIMITE_PADRAO;
    switch (valor.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = valor.toDouble();
            // Beyond this the value is out of range anyway; the cast must not overflow.
            if (!std::isfinite(d) || std::fabs(d) > 1e15) return std::isfinite(d) ? 0 : LIMITE_PADRAO;
            return static_cast<qint64>(std::trunc(d));
        }
        case QMetaType::QString: {
            bool ok = false;
            const qint64 n = valor.toString().trimmed().toLongLong(&ok);
            return ok ? n : LIMITE_PADRAO;
        }
        default: {
            bool ok = false;
            const qint64 n = valor.toLongLong(&ok);
            return ok ? n : LIMITE_PADRAO;
        }
    }
}

// The default constructor opens a file in the data folder, which may not
// exist yet when a tool builds the store before the start-up created it.
QString caminho_com_pasta(const QString& caminho) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    return caminho;
}

}  // namespace

AuthManager::AuthManager() : m_conn(caminho_com_pasta(caminho_usuarios_db())) {
    criar_tabelas();
    _retomar_pacote_interrompido();
}

AuthManager::AuthManager(const QString& caminho_db) : m_conn(caminho_db) {
    criar_tabelas();
    _retomar_pacote_interrompido();
}

void AuthManager::criar_tabelas() {
    // Each step runs first as a check that writes nothing, and only when it
    // finds something to write again under the write lock: the login window
    // opens this file at every start, and must not wait for (nor block) a
    // main window of another login that is saving in it.
    auto passo = [this](auto&& fazer) {
        if (!fazer(false)) return;
        db::Transacao t(m_conn);
        fazer(true);
        t.confirmar();
    };

    // Only these two additions may fail quietly (an odd older file keeps
    // working without the column); every other failure reaches the caller.
    auto coluna_falta = [this](const QString& tabela, const QString& coluna) {
        const std::vector<QString> existentes = m_conn.colunas(tabela);
        return std::find(existentes.begin(), existentes.end(), coluna) == existentes.end();
    };
    auto adicionar_coluna = [&](const QString& tabela, const QString& coluna, const QString& sql) {
        if (!coluna_falta(tabela, coluna)) return;
        try {
            m_conn.executar(sql);
        } catch (const ErroBanco& e) {
            qWarning("Ourivel: coluna %s de %s não adicionada: %s", qUtf8Printable(coluna), qUtf8Printable(tabela),
                     qUtf8Printable(e.detalhe()));
        }
    };
    passo([&](bool gravar) {
        if (!gravar)
            return !m_conn.tabela_existe(col_usuarios::TABELA) || !m_conn.tabela_existe(col_recuperacao::TABELA) ||
                   !m_conn.tabela_existe(col_contas::TABELA) || !m_conn.tabela_existe(col_acessos::TABELA) ||
                   coluna_falta(col_usuarios::TABELA, col_usuarios::PROFILE_PHOTO) ||
                   coluna_falta(col_contas::TABELA, col_contas::NOME_LOGIN) ||
                   !m_conn
                        .escalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"),
                                 {QStringLiteral("idx_contas_nome_login")})
                        .isValid();
        m_conn.executar(SQL_USUARIOS);
        adicionar_coluna(col_usuarios::TABELA, col_usuarios::PROFILE_PHOTO,
                         QStringLiteral("ALTER TABLE usuarios ADD COLUMN profile_photo TEXT DEFAULT ''"));
        m_conn.executar(SQL_RECUPERACAO);
        m_conn.executar(SQL_CONTAS);
        adicionar_coluna(col_contas::TABELA, col_contas::NOME_LOGIN,
                         QStringLiteral("ALTER TABLE contas ADD COLUMN nome_login TEXT DEFAULT ''"));
        m_conn.executar(SQL_INDICE_NOME_LOGIN);
        m_conn.executar(SQL_ACESSOS);
        return true;
    });

    // Every legacy user becomes an account of one person with the same user
    // name, salt and hash, so old logins and passwords keep working. Users that
    // already have an access are skipped: this runs at every opening.
    passo([&](bool gravar) {
        if (!gravar)
            return m_conn
                .escalar(
                    QStringLiteral("SELECT 1 FROM usuarios u WHERE NOT EXISTS "
                                   "(SELECT 1 FROM acessos a WHERE a.username = coalesce(u.username, '')) LIMIT 1"))
                .isValid();
        for (const db::Linha& u : m_conn.consultar(QStringLiteral("SELECT * FROM usuarios ORDER BY id"))) {
            const QString username = u.texto(col_usuarios::USERNAME, QStringLiteral(""));
            if (m_conn.escalar(QStringLiteral("SELECT 1 FROM acessos WHERE username = ?"), {username}).isValid())
                continue;
            const QString criado_em = u.texto(col_usuarios::CRIADO_EM, QStringLiteral(""));
            m_conn.executar(QStringLiteral("INSERT INTO contas (db_path, limite_acessos, criado_em) VALUES (?, ?, ?)"),
                            {u.texto(col_usuarios::DB_PATH, QStringLiteral("")), LIMITE_PADRAO, criado_em});
            m_conn.executar(SQL_INSERIR_ACESSO,
                            {m_conn.ultimo_id(), username, u.texto(col_usuarios::DISPLAY_NAME, QStringLiteral("")),
                             u.texto(col_usuarios::SALT, QStringLiteral("")),
                             u.texto(col_usuarios::PASSWORD_HASH, QStringLiteral("")),
                             u.texto_se_existir(col_usuarios::PROFILE_PHOTO, QStringLiteral("")), criado_em});
        }
        return true;
    });

    // An account without a name takes the user name of its oldest person, so
    // someone who had a personal login keeps typing the same name. A name
    // another account holds already is left out (the access stays reachable
    // through login()).
    passo([&](bool gravar) {
        const auto sem_nome = m_conn.consultar(
            QStringLiteral("SELECT id FROM contas WHERE nome_login IS NULL OR nome_login = '' ORDER BY id"));
        bool algum = false;
        for (const db::Linha& c : sem_nome) {
            const qint64 conta_id = c.inteiro(col_contas::ID);
            const QString nome =
                m_conn
                    .escalar(QStringLiteral(
                                 "SELECT username FROM acessos WHERE conta_id = ? ORDER BY criado_em, id LIMIT 1"),
                             {conta_id})
                    .toString();
            if (nome.isEmpty()) continue;
            // The same exact comparison as the unique index, asked first so that
            // a refusal is not confused with a real failure of the engine.
            if (m_conn
                    .escalar(QStringLiteral("SELECT 1 FROM contas WHERE nome_login = ? AND id <> ?"), {nome, conta_id})
                    .isValid())
                continue;
            if (!gravar) return true;
            m_conn.executar(QStringLiteral("UPDATE contas SET nome_login = ? WHERE id = ?"), {nome, conta_id});
            algum = true;
        }
        return algum;
    });
}

QString AuthManager::hash_senha(const QString& senha, const QString& salt) {
    return QString::fromLatin1(senha::hash_pbkdf2(senha.toUtf8(), salt.toUtf8(), PBKDF2_ITERACOES));
}

std::pair<bool, bool> AuthManager::verificar_senha(const QString& senha, const QString& salt,
                                                   const QString& password_hash) {
    const senha::Resultado r = senha::conferir(senha.toUtf8(), salt.toUtf8(), password_hash.toUtf8());
    return {r.confere, r.precisa_rehash};
}

QString AuthManager::_novo_salt() {
    return hex_aleatorio(16);
}

QString AuthManager::_gerar_username_interno() {
    for (int tentativa = 0; tentativa < TENTATIVAS_USERNAME; ++tentativa) {
        const QString nome = QStringLiteral("acesso_") + hex_aleatorio(8);
        if (!m_conn.escalar(QStringLiteral("SELECT 1 FROM acessos WHERE username = ?"), {nome}).isValid()) return nome;
    }
    throw Erro(QStringLiteral("Não consegui gerar um identificador interno único. Tente de novo."));
}

std::optional<db::Linha> AuthManager::_conta_por_nome_login(const QString& nome) {
    // Compared in full lower case, which ignores ASCII case as the engine's
    // lower() does and also folds accented capitals: a name renamed to
    // "FAMÍLIA" is found when typed "família", and "JOÃO" finds the stored
    // "joão". Accounts are few, so the scan costs nothing next to the password
    // check that follows. An account without a name is never found by name.
    const QString chave = nome.toLower();
    for (const db::Linha& c : m_conn.consultar(QStringLiteral(
             "SELECT id, nome_login FROM contas WHERE nome_login IS NOT NULL AND nome_login <> '' ORDER BY id")))
        if (c.texto(col_contas::NOME_LOGIN).toLower() == chave)
            return m_conn.consultar_um(QStringLiteral("SELECT * FROM contas WHERE id = ?"),
                                       {c.inteiro(col_contas::ID)});
    return std::nullopt;
}

void AuthManager::_verificar_nome_livre(const QString& nome, const QString& db_path) {
    if (_conta_por_nome_login(nome)) throw Erro(QStringLiteral("Esse nome de conta já existe."));
    // Different names can clean to the same file name ("João" and "jo_o"); two
    // accounts writing one finance file would mix their data.
    for (const db::Linha& c : m_conn.consultar(QStringLiteral("SELECT db_path FROM contas")))
        if (mesmo_arquivo(c.texto(col_contas::DB_PATH), db_path))
            throw Erro(QStringLiteral(
                "Esse nome de conta usaria o mesmo arquivo de dados de outra conta. Escolha outro nome."));
}

qint64 AuthManager::criar_usuario(const QString& display_name, const QString& nome_login, const QString& senha,
                                  const QString& confirmar_senha, const QVariant& limite_acessos) {
    const QString nome_exibicao = display_name.trimmed();
    const QString nome = nome_login.trimmed().toLower();
    if (nome_exibicao.isEmpty()) throw Erro(QStringLiteral("Digite o nome de exibição."));
    if (caracteres(nome) < 3) throw Erro(QStringLiteral("O nome da conta precisa ter pelo menos 3 caracteres."));
    if (caracteres(senha) < 4) throw Erro(QStringLiteral("A senha precisa ter pelo menos 4 caracteres."));
    if (senha != confirmar_senha) throw Erro(QStringLiteral("As senhas não coincidem."));
    const qint64 limite = ler_limite(limite_acessos);
    if (limite < 1 || limite > 10) throw Erro(QStringLiteral("O número de acessos da conta precisa ser entre 1 e 10."));

    const QString db_path = caminho_banco_usuario(nome);
    // Checked before the slow derivation so that a taken name is refused at
    // once, and again inside the transaction, which is what decides.
    _verificar_nome_livre(nome, db_path);
    const QString salt = _novo_salt();
    const QString hash = hash_senha(senha, salt);

    db::Transacao t(m_conn);
    _verificar_nome_livre(nome, db_path);
    const QString username = _gerar_username_interno();
    const QString agora = agora_iso();
    m_conn.executar(
        QStringLiteral("INSERT INTO contas (db_path, limite_acessos, nome_login, criado_em) VALUES (?, ?, ?, ?)"),
        {db_path, limite, nome, agora});
    const qint64 conta_id = m_conn.ultimo_id();
    m_conn.executar(SQL_INSERIR_ACESSO, {conta_id, username, nome_exibicao, salt, hash, QStringLiteral(""), agora});
    t.confirmar();
    return conta_id;
}

std::vector<db::Linha> AuthManager::_acessos_da_conta(qint64 conta_id, std::optional<qint64> ignorar_acesso_id) {
    // "id IS NOT NULL" holds for every row, so no id to ignore excludes none.
    return m_conn.consultar(
        QStringLiteral("SELECT id, username, salt, password_hash FROM acessos WHERE conta_id = ? AND id IS NOT ?"
                       " ORDER BY id"),
        {conta_id, ignorar_acesso_id ? QVariant(*ignorar_acesso_id) : QVariant()});
}

std::optional<senha::Acerto> AuthManager::_primeira_que_confere(const std::vector<db::Linha>& acessos,
                                                                const QString& senha) {
    // Texts become bytes here, on the calling thread; the workers only read them.
    std::vector<senha::Credencial> credenciais;
    credenciais.reserve(acessos.size());
    for (const db::Linha& a : acessos)
        credenciais.push_back({a.texto(col_acessos::SALT).toUtf8(), a.texto(col_acessos::PASSWORD_HASH).toUtf8()});
    return senha::primeira_que_confere(senha.toUtf8(), credenciais);
}

RegistroAcesso AuthManager::_concluir_login(const db::Linha& acesso, const QString& senha, bool precisa_rehash) {
    const QString username = acesso.texto(col_acessos::USERNAME);
    if (precisa_rehash) {
        const QString antigo = acesso.texto(col_acessos::PASSWORD_HASH);
        const QString novo = hash_senha(senha, acesso.texto(col_acessos::SALT));
        db::Transacao t(m_conn);
        // Only over the hash just checked: a password another window changed in
        // the meantime is not overwritten with the old one.
        m_conn.executar(QStringLiteral("UPDATE acessos SET password_hash = ? WHERE id = ? AND password_hash = ?"),
                        {novo, acesso.inteiro(col_acessos::ID), antigo});
        t.confirmar();
    }
    std::optional<RegistroAcesso> registro = _registro_por_username(username);
    if (!registro) throw Erro(QStringLiteral("Usuário não encontrado."));
    return *registro;
}

RegistroAcesso AuthManager::login_por_senha(const QString& nome_login, const QString& senha) {
    const QString nome = nome_login.trimmed();
    if (nome.isEmpty() || senha.isEmpty()) throw Erro(QStringLiteral("Preencha o nome da conta e a senha."));
    const std::optional<db::Linha> conta = _conta_por_nome_login(nome);
    if (!conta) return login(nome, senha);
    // Once the account is known there is no fallback: the password alone picks
    // the person, the first by id that accepts it.
    const std::vector<db::Linha> acessos = _acessos_da_conta(conta->inteiro(col_contas::ID), std::nullopt);
    const std::optional<senha::Acerto> acerto = _primeira_que_confere(acessos, senha);
    if (!acerto) throw Erro(QStringLiteral("Senha incorreta."));
    return _concluir_login(acessos[acerto->indice], senha, acerto->precisa_rehash);
}

RegistroAcesso AuthManager::login(const QString& usuario, const QString& senha) {
    const QString username = usuario.trimmed().toLower();
    const std::optional<db::Linha> acesso = m_conn.consultar_um(
        QStringLiteral("SELECT id, username, salt, password_hash FROM acessos WHERE username = ?"), {username});
    if (!acesso) throw Erro(QStringLiteral("Usuário não encontrado."));
    const auto [confere, precisa_rehash] =
        verificar_senha(senha, acesso->texto(col_acessos::SALT), acesso->texto(col_acessos::PASSWORD_HASH));
    if (!confere) throw Erro(QStringLiteral("Senha incorreta."));
    return _concluir_login(*acesso, senha, precisa_rehash);
}

// Switching person checks one known access exactly as the fallback login does.
RegistroAcesso AuthManager::validar_senha(const QString& username, const QString& senha) {
    return login(username, senha);
}

std::optional<RegistroAcesso> AuthManager::obter_usuario(const QString& username) {
    return _registro_por_username(username.trimmed().toLower());
}

std::optional<RegistroAcesso> AuthManager::_registro_por_username(const QString& username) {
    const std::optional<db::Linha> l = m_conn.consultar_um(
        QStringLiteral("SELECT a.id, a.username, a.nome_identificacao, a.profile_photo, a.criado_em, a.conta_id,"
                       " c.db_path, c.limite_acessos, c.nome_login"
                       " FROM acessos a JOIN contas c ON c.id = a.conta_id WHERE a.username = ?"),
        {username});
    if (!l) return std::nullopt;
    RegistroAcesso r;
    r.id = l->inteiro(col_acessos::ID);
    r.username = l->texto(col_acessos::USERNAME);
    r.nome_identificacao = l->texto(col_acessos::NOME_IDENTIFICACAO);
    r.display_name = r.nome_identificacao;
    r.profile_photo = l->texto(col_acessos::PROFILE_PHOTO, QStringLiteral(""));
    r.criado_em = l->texto(col_acessos::CRIADO_EM);
    r.conta_id = l->inteiro(col_acessos::CONTA_ID);
    r.db_path = l->texto(col_contas::DB_PATH);
    r.limite_acessos = l->inteiro(col_contas::LIMITE_ACESSOS, LIMITE_PADRAO);
    r.nome_login = l->texto(col_contas::NOME_LOGIN, QStringLiteral(""));
    return r;
}

bool AuthManager::_senha_em_uso_na_conta(qint64 conta_id, const QString& senha,
                                         std::optional<qint64> ignorar_acesso_id) {
    return _primeira_que_confere(_acessos_da_conta(conta_id, ignorar_acesso_id), senha).has_value();
}

}  // namespace ourivel
