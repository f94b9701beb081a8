// The people of an account, recovery codes and the administrator's operations
// of the users store, and the store-side checks of the login windows.
#include "auth/auth_manager.h"

#include "auth/auth_interno.h"
#include "auth/colunas_usuarios.h"
#include "common/aleatorio.h"
#include "common/erro.h"
#include "common/relogio.h"
#include "common/valores.h"
#include "local/arquivos.h"
#include "local/caminhos.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace ourivel {

namespace {

using auth_interno::caracteres;
using auth_interno::mesmo_arquivo;

const QString MSG_SENHA_EM_USO =
    QStringLiteral("Essa senha já está em uso por outro acesso desta conta. Escolha uma senha diferente.");
const QString MSG_SENHAS_DIFERENTES = QStringLiteral("As senhas não coincidem.");
const QString MSG_CONTA_NAO_ENCONTRADA = QStringLiteral("Conta não encontrada.");
const QString MSG_USUARIO_NAO_ENCONTRADO = QStringLiteral("Usuário não encontrado.");
const QString MSG_LIMITE_CRIACAO = QStringLiteral("O número de acessos da conta precisa ser entre 1 e 10.");
const QString MSG_CODIGO_INVALIDO = QStringLiteral("Código inválido ou já usado.");

// The photo is written as an empty string, which leaves six values to bind in this order: account,
// username, name, salt, hash, time. adicionar_acesso and criar_conta_com_pessoas both use it, so a
// new column has to be bound in both.
const QString SQL_INSERIR_ACESSO = QStringLiteral(
    "INSERT INTO acessos (conta_id, username, nome_identificacao, salt, password_hash, profile_photo, criado_em)"
    " VALUES (?, ?, ?, ?, ?, '', ?)");

// The number is also spelled out in MSG_LIMITE_CRIACAO and in the message of
// alterar_limite_acessos, which have to change along with it.
constexpr int MAXIMO_ACESSOS = 10;

// A person's block as adicionar_acesso checks it before looking at the account.
void validar_pessoa(const QString& nome_aparado, const QString& senha, const QString& confirmar_senha) {
    if (nome_aparado.isEmpty())
        throw Erro(QStringLiteral("Digite o nome de identificação do acesso (ex.: Papai, Mamãe...)."));
    if (caracteres(senha) < 4) throw Erro(QStringLiteral("A senha precisa ter pelo menos 4 caracteres."));
    if (senha != confirmar_senha) throw Erro(MSG_SENHAS_DIFERENTES);
}

// Shared by redefinir and redefinir_admin, which call it before their first query, so a mistyped
// confirmation costs neither a lookup nor a derivation. The length counts what caracteres counts,
// and exactly 4 is enough.
void validar_nova_senha(const QString& nova_senha, const QString& confirmar_senha) {
    if (caracteres(nova_senha) < 4) throw Erro(QStringLiteral("A nova senha precisa ter pelo menos 4 caracteres."));
    if (nova_senha != confirmar_senha) throw Erro(MSG_SENHAS_DIFERENTES);
}

// The limit typed in a window, when it is a whole number.
std::optional<qint64> numero_inteiro(const QVariant& valor) {
    // Without this, a null number would convert to 0 and be refused as out of range instead of as
    // an invalid limit.
    if (!valor.isValid() || valor.isNull()) return std::nullopt;
    switch (valor.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = valor.toDouble();
            // Beyond this the value is out of range anyway; the cast must not overflow.
            if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 1e15) return std::nullopt;
            return static_cast<qint64>(d);
        }
        // Surrounding blanks are accepted, so " 7 " gives 7, while "7.5", "abc" and an empty text
        // give nothing.
        case QMetaType::QString: {
            bool ok = false;
            const qint64 n = valor.toString().trimmed().toLongLong(&ok);
            return ok ? std::optional<qint64>(n) : std::nullopt;
        }
        default: {
            bool ok = false;
            const qint64 n = valor.toLongLong(&ok);
            return ok ? std::optional<qint64>(n) : std::nullopt;
        }
    }
}

// A recovery code is stored only in this form. The text is hashed exactly as given, so
// pedir_recuperacao_por_identificacao and redefinir must both pass the code in upper case, or a
// correct code would not be found.
QString sha256_hex(const QString& texto) {
    return QString::fromLatin1(QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Runs on the caller's connection, so inside a transaction it also counts rows that transaction
// has inserted but not yet confirmed.
qint64 contar_acessos(db::Conexao& conn, qint64 conta_id) {
    return conn.escalar(QStringLiteral("SELECT count(*) FROM acessos WHERE conta_id = ?"), {conta_id}).toLongLong();
}

// The person of an account by the name shown, ignoring case as the account
// lookup does (ASCII and accented capitals alike); the first in stored order
// when several people share the name.
std::optional<db::Linha> acesso_por_identificacao(db::Conexao& conn, qint64 conta_id, const QString& nome) {
    if (nome.isEmpty()) return std::nullopt;
    const QString chave = nome.toLower();
    for (db::Linha& a : conn.consultar(
             QStringLiteral("SELECT id, username, nome_identificacao FROM acessos WHERE conta_id = ? ORDER BY id"),
             {conta_id}))
        if (a.texto(col_acessos::NOME_IDENTIFICACAO).toLower() == chave) return std::move(a);
    return std::nullopt;
}

// Takes a row that carries the five account columns. The fallback limit of 5 is the one
// adicionar_acesso uses, and the two must stay equal so that the limit shown is the limit
// enforced.
RegistroConta registro_conta(const db::Linha& l) {
    RegistroConta r;
    r.id = l.inteiro(col_contas::ID);
    r.nome_login = l.texto(col_contas::NOME_LOGIN, QStringLiteral(""));
    r.db_path = l.texto(col_contas::DB_PATH);
    r.limite_acessos = l.inteiro(col_contas::LIMITE_ACESSOS, 5);
    r.criado_em = l.texto(col_contas::CRIADO_EM);
    return r;
}

}  // namespace

// ---- people of an account ----

qint64 AuthManager::adicionar_acesso(qint64 conta_id, const QString& nome_identificacao, const QString& senha,
                                     const QString& confirmar_senha) {
    const QString nome = nome_identificacao.trimmed();
    validar_pessoa(nome, senha, confirmar_senha);

    // Checked before the slow derivations and again inside the transaction,
    // which is what decides when another window added someone meanwhile.
    auto verificar_vaga = [&] {
        const std::optional<db::Linha> conta =
            m_conn.consultar_um(QStringLiteral("SELECT limite_acessos FROM contas WHERE id = ?"), {conta_id});
        if (!conta) throw Erro(MSG_CONTA_NAO_ENCONTRADA);
        const qint64 limite = conta->inteiro(col_contas::LIMITE_ACESSOS, 5);
        // The check comes before the insert, so a full account is refused: with a limit of 5, four
        // people leave room for one more and five do not.
        if (contar_acessos(m_conn, conta_id) >= limite)
            throw Erro(QStringLiteral("Essa conta já atingiu o limite de %1 acessos.").arg(limite));
    };
    verificar_vaga();
    if (_senha_em_uso_na_conta(conta_id, senha)) throw Erro(MSG_SENHA_EM_USO);
    const QString salt = _novo_salt();
    const QString hash = hash_senha(senha, salt);

    // The hash is ready by now, so the transaction covers only the second check and the insert and
    // does not stay open during the slow derivation.
    db::Transacao t(m_conn);
    verificar_vaga();
    m_conn.executar(SQL_INSERIR_ACESSO, {conta_id, _gerar_username_interno(), nome, salt, hash, agora_iso()});
    // Has to be read right after the insert, since a later insert on the same connection would
    // replace it.
    const qint64 id = m_conn.ultimo_id();
    t.confirmar();
    return id;
}

// The name is returned twice, under its own column name and as display_name, and a missing photo
// comes back as an empty string. criar_conta_com_pessoas gives the people of a new account the
// same criado_em, so the id decides their order.
std::vector<db::Linha> AuthManager::listar_acessos(qint64 conta_id) {
    return m_conn.consultar(
        QStringLiteral("SELECT id, username, nome_identificacao, nome_identificacao AS display_name,"
                       " COALESCE(profile_photo, '') AS profile_photo, criado_em"
                       " FROM acessos WHERE conta_id = ? ORDER BY criado_em, id"),
        {conta_id});
}

// The count and the deletion share one transaction, so the account cannot drop to zero people
// between them.
void AuthManager::remover_acesso(qint64 acesso_id) {
    db::Transacao t(m_conn);
    const std::optional<db::Linha> acesso =
        m_conn.consultar_um(QStringLiteral("SELECT conta_id, username FROM acessos WHERE id = ?"), {acesso_id});
    if (!acesso) throw Erro(QStringLiteral("Acesso não encontrado."));
    if (contar_acessos(m_conn, acesso->inteiro(col_acessos::CONTA_ID)) <= 1)
        throw Erro(QStringLiteral("Não é possível remover o último acesso da conta."));
    // Recovery codes are tied to the person by username and not by id, so they are deleted with
    // the name read above. Left behind, they would still be found by redefinir, which would then
    // stop at a person that no longer exists.
    m_conn.executar(QStringLiteral("DELETE FROM recuperacao WHERE username = ?"),
                    {acesso->texto(col_acessos::USERNAME)});
    m_conn.executar(QStringLiteral("DELETE FROM acessos WHERE id = ?"), {acesso_id});
    t.confirmar();
}

// Two refusals come before the transaction: a value that is not a whole number and one outside 1
// to 10. The account and its current people are checked inside it, so the count compared is the
// one in force when the limit is written.
void AuthManager::alterar_limite_acessos(qint64 conta_id, const QVariant& novo_limite) {
    const std::optional<qint64> limite = numero_inteiro(novo_limite);
    if (!limite) throw Erro(QStringLiteral("Limite inválido."));
    if (*limite < 1 || *limite > MAXIMO_ACESSOS) throw Erro(QStringLiteral("O limite precisa ser entre 1 e 10."));
    db::Transacao t(m_conn);
    if (!m_conn.escalar(QStringLiteral("SELECT 1 FROM contas WHERE id = ?"), {conta_id}).isValid())
        throw Erro(MSG_CONTA_NAO_ENCONTRADA);
    const qint64 n = contar_acessos(m_conn, conta_id);
    // A limit equal to the current count is accepted and simply leaves the account full: with 4
    // people, 4 is stored and 3 is refused.
    if (*limite < n)
        throw Erro(QStringLiteral("Não é possível reduzir abaixo dos %1 acessos que já existem nessa conta.").arg(n));
    m_conn.executar(QStringLiteral("UPDATE contas SET limite_acessos = ? WHERE id = ?"), {*limite, conta_id});
    t.confirmar();
}

// ---- recovery codes ----

QString AuthManager::caminho_arquivo_recuperacao(const QString& nome_login, const QString& nome_identificacao) {
    // The path depends only on the two names and the recovery folder. That lets redefinir find the
    // file without its path being stored, and it means a second request for the same person
    // targets the same file.
    return QDir(pasta_recuperacao())
        .filePath(QStringLiteral("recuperar_") + limpar_nome_arquivo(nome_login) + QLatin1Char('_') +
                  limpar_nome_arquivo(nome_identificacao) + QStringLiteral(".txt"));
}

// Finds the account and the person, stores the hash of a new code, then writes the code in clear
// to a text file and returns its path. The clear code is never returned or stored in the database,
// so the file is the only place to read it.
QString AuthManager::pedir_recuperacao_por_identificacao(const QString& nome_login, const QString& nome_identificacao) {
    const QString nome = nome_login.trimmed();
    const QString pessoa = nome_identificacao.trimmed();
    // An empty name would find the accounts that have none.
    const std::optional<db::Linha> conta = nome.isEmpty() ? std::nullopt : _conta_por_nome_login(nome);
    if (!conta) throw Erro(QStringLiteral("Não encontrei essa conta."));
    const std::optional<db::Linha> acesso = acesso_por_identificacao(m_conn, conta->inteiro(col_contas::ID), pessoa);
    if (!acesso) throw Erro(QStringLiteral("Não encontrei esse nome de identificação nesta conta."));
    const QString nome_guardado = acesso->texto(col_acessos::NOME_IDENTIFICACAO);

    // Four random bytes become eight hexadecimal digits: 0A 1B 2C 3D is written as 0A1B2C3D.
    // redefinir upper-cases what is typed, so this must stay upper case too.
    const QString codigo = QString::fromLatin1(bytes_aleatorios(4).toHex().toUpper());
    {
        db::Transacao t(m_conn);
        m_conn.executar(
            QStringLiteral("INSERT INTO recuperacao (username, codigo, usado, criado_em) VALUES (?, ?, 0, ?)"),
            {acesso->texto(col_acessos::USERNAME), sha256_hex(codigo), agora_iso()});
        t.confirmar();
    }

    // The stored names: redefinir rebuilds the same path from them. They clean
    // to the same file name as the typed ones, which differ only in case.
    const QString caminho = caminho_arquivo_recuperacao(conta->texto(col_contas::NOME_LOGIN), nome_guardado);
    const QString texto = QStringLiteral("OURIVEL - RECUPERAÇÃO DE SENHA\n") + QString(42, QLatin1Char('=')) +
                          QStringLiteral("\n\nNome da conta: ") + nome + QStringLiteral("\nNome de identificação: ") +
                          nome_guardado + QStringLiteral("\nCódigo de recuperação: ") + codigo + QLatin1Char('\n');
    QDir().mkpath(pasta_recuperacao());
    // The code row stays stored: a code nobody received simply expires.
    if (!gravar_arquivo_atomico(caminho, texto.toUtf8()))
        throw Erro(QStringLiteral("Não consegui salvar o arquivo do código de recuperação em:\n") + caminho);
    return caminho;
}

// Works in three stages: the code is looked up and its age checked, the new hash is derived
// outside a transaction, and a short transaction then spends the code and stores the password
// together. A refusal in the first two stages leaves the code unused, so the person can try again
// with another password.
void AuthManager::redefinir(const QString& codigo, const QString& nova_senha, const QString& confirmar_senha) {
    const QString digitado = codigo.trimmed().toUpper();
    validar_nova_senha(nova_senha, confirmar_senha);

    // Used codes are filtered out here, so a spent code gets the same message as one that never
    // existed. Should two open rows hold the same hash, the newest is taken.
    const std::optional<db::Linha> pedido = m_conn.consultar_um(
        QStringLiteral("SELECT id, username, criado_em FROM recuperacao WHERE usado = 0 AND codigo = ?"
                       " ORDER BY id DESC LIMIT 1"),
        {sha256_hex(digitado)});
    if (!pedido) throw Erro(MSG_CODIGO_INVALIDO);
    const QDateTime criado = QDateTime::fromString(pedido->texto(col_recuperacao::CRIADO_EM), Qt::ISODate);
    // The validity is in minutes and addSecs takes seconds, hence the factor 60. A code is still
    // accepted at the exact second its time runs out, and a stored date that cannot be read counts
    // as expired.
    if (!criado.isValid() || relogio::agora() > criado.addSecs(qint64(RECUPERACAO_VALIDADE_MINUTOS) * 60))
        throw Erro(QStringLiteral("Código expirado. Peça um novo -- ele vale por %1 minutos.")
                       .arg(RECUPERACAO_VALIDADE_MINUTOS));

    // The join also brings the account's login name, which is needed at the end to rebuild the
    // path of the code file.
    const std::optional<db::Linha> acesso =
        m_conn.consultar_um(QStringLiteral("SELECT a.id, a.conta_id, a.nome_identificacao, c.nome_login"
                                           " FROM acessos a JOIN contas c ON c.id = a.conta_id WHERE a.username = ?"),
                            {pedido->texto(col_recuperacao::USERNAME)});
    if (!acesso) throw Erro(QStringLiteral("Esse acesso não existe mais."));
    const qint64 acesso_id = acesso->inteiro(col_acessos::ID);
    if (_senha_em_uso_na_conta(acesso->inteiro(col_acessos::CONTA_ID), nova_senha, acesso_id))
        throw Erro(MSG_SENHA_EM_USO);
    // The hash is valid only with the salt it was derived from, so both are renewed here and
    // written by a single UPDATE.
    const QString salt = _novo_salt();
    const QString hash = hash_senha(nova_senha, salt);

    {
        db::Transacao t(m_conn);
        // Only a code still unused: another window may have redeemed it while
        // the new password was being derived.
        m_conn.executar(QStringLiteral("UPDATE recuperacao SET usado = 1 WHERE id = ? AND usado = 0"),
                        {pedido->inteiro(col_recuperacao::ID)});
        // alteracoes refers to the statement just run, so nothing may come between the two.
        // Throwing here leaves before the password is touched.
        if (m_conn.alteracoes() != 1) throw Erro(MSG_CODIGO_INVALIDO);
        m_conn.executar(QStringLiteral("UPDATE acessos SET salt = ?, password_hash = ? WHERE id = ?"),
                        {salt, hash, acesso_id});
        t.confirmar();
    }
    // The code in clear should not outlive its use; the password is already
    // changed, so a file that is gone or cannot be deleted changes nothing.
    QFile::remove(caminho_arquivo_recuperacao(acesso->texto(col_contas::NOME_LOGIN, QStringLiteral("")),
                                              acesso->texto(col_acessos::NOME_IDENTIFICACAO)));
}

// ---- profile and administration ----

RegistroAcesso AuthManager::atualizar_perfil(const QString& username, std::optional<QString> display_name,
                                             std::optional<QString> profile_photo) {
    // The SQL below compares the username exactly, so a person is found only if the stored
    // username is in lower case without outer blanks.
    const QString usuario = username.trimmed().toLower();
    if (!m_conn.escalar(QStringLiteral("SELECT 1 FROM acessos WHERE username = ?"), {usuario}).isValid())
        throw Erro(MSG_USUARIO_NAO_ENCONTRADO);
    QString nome;
    // An absent value leaves its column as it is, while a present one is written. The name must
    // not be blank, but an empty photo is accepted and clears the stored one.
    if (display_name) {
        nome = display_name->trimmed();
        if (nome.isEmpty()) throw Erro(QStringLiteral("Digite o nome de exibição."));
    }
    {
        db::Transacao t(m_conn);
        if (display_name)
            m_conn.executar(QStringLiteral("UPDATE acessos SET nome_identificacao = ? WHERE username = ?"),
                            {nome, usuario});
        if (profile_photo)
            m_conn.executar(QStringLiteral("UPDATE acessos SET profile_photo = ? WHERE username = ?"),
                            {*profile_photo, usuario});
        t.confirmar();
    }
    // Read back after the commit, so the caller gets the stored record, including the field that
    // was not changed.
    const std::optional<RegistroAcesso> registro = obter_usuario(usuario);
    if (!registro) throw Erro(MSG_USUARIO_NAO_ENCONTRADO);
    return *registro;
}

// Follows the same steps as redefinir but finds the person by username instead of by a recovery
// code. Open recovery codes of that person are left as they are.
void AuthManager::redefinir_admin(const QString& username, const QString& nova_senha, const QString& confirmar_senha) {
    const QString usuario = username.trimmed().toLower();
    validar_nova_senha(nova_senha, confirmar_senha);
    const std::optional<db::Linha> acesso =
        m_conn.consultar_um(QStringLiteral("SELECT id, conta_id FROM acessos WHERE username = ?"), {usuario});
    if (!acesso) throw Erro(MSG_USUARIO_NAO_ENCONTRADO);
    const qint64 acesso_id = acesso->inteiro(col_acessos::ID);
    if (_senha_em_uso_na_conta(acesso->inteiro(col_acessos::CONTA_ID), nova_senha, acesso_id))
        throw Erro(MSG_SENHA_EM_USO);
    const QString salt = _novo_salt();
    const QString hash = hash_senha(nova_senha, salt);
    db::Transacao t(m_conn);
    m_conn.executar(QStringLiteral("UPDATE acessos SET salt = ?, password_hash = ? WHERE id = ?"),
                    {salt, hash, acesso_id});
    // Zero rows means the person was removed while the hash was being derived. Without this check
    // the call would end as if the password had been changed.
    if (m_conn.alteracoes() != 1) throw Erro(MSG_USUARIO_NAO_ENCONTRADO);
    t.confirmar();
}

// The people are counted in a subquery so that an account without people is still listed, with a
// count of 0. A missing login name reads as an empty string and therefore sorts first.
std::vector<db::Linha> AuthManager::listar_contas() {
    return m_conn.consultar(QStringLiteral(
        "SELECT c.id, COALESCE(c.nome_login, '') AS nome_login, c.db_path, c.limite_acessos, c.criado_em,"
        " (SELECT count(*) FROM acessos a WHERE a.conta_id = c.id) AS qtd_acessos"
        " FROM contas c ORDER BY COALESCE(c.nome_login, ''), c.id"));
}

QString AuthManager::renomear_conta_login(qint64 conta_id, const QString& novo_nome_login) {
    const QString novo = novo_nome_login.trimmed();
    if (caracteres(novo) < 3) throw Erro(QStringLiteral("O nome da conta precisa ter pelo menos 3 caracteres."));
    db::Transacao t(m_conn);
    if (!m_conn.escalar(QStringLiteral("SELECT 1 FROM contas WHERE id = ?"), {conta_id}).isValid())
        throw Erro(MSG_CONTA_NAO_ENCONTRADA);
    // The login finds an account by its name ignoring ASCII case, or by the
    // lower case of the typed name; two names that differ only in case,
    // accented capitals included, would make one of the accounts unreachable.
    const QString chave = novo.toLower();
    // The account itself is left out, so changing only the case of its own name, "casa" to "Casa",
    // is allowed. The comparison runs inside the transaction, so no other window can take the name
    // between this check and the update.
    for (const db::Linha& c : m_conn.consultar(
             QStringLiteral(
                 "SELECT nome_login FROM contas WHERE id <> ? AND nome_login IS NOT NULL AND nome_login <> ''"),
             {conta_id}))
        if (c.texto(col_contas::NOME_LOGIN).toLower() == chave)
            throw Erro(QStringLiteral("Já existe outra conta com o nome de login \"") + novo + QStringLiteral("\"."));
    m_conn.executar(QStringLiteral("UPDATE contas SET nome_login = ? WHERE id = ?"), {novo, conta_id});
    t.confirmar();
    return novo;
}

// The rows go first, in one transaction, and the file only after the commit, because a deleted
// file cannot be rolled back. An exception about the file therefore means that the account is
// already gone. Otherwise the path is returned, whether or not a file was deleted.
QString AuthManager::excluir_conta_admin(qint64 conta_id, bool apagar_banco) {
    QString db_path;
    {
        db::Transacao t(m_conn);
        const std::optional<db::Linha> conta =
            m_conn.consultar_um(QStringLiteral("SELECT db_path FROM contas WHERE id = ?"), {conta_id});
        if (!conta) throw Erro(MSG_CONTA_NAO_ENCONTRADA);
        db_path = conta->texto(col_contas::DB_PATH);
        // The codes are found through the usernames of the people, so they must be deleted while
        // those rows still exist.
        m_conn.executar(QStringLiteral("DELETE FROM recuperacao WHERE username IN"
                                       " (SELECT username FROM acessos WHERE conta_id = ?)"),
                        {conta_id});
        m_conn.executar(QStringLiteral("DELETE FROM acessos WHERE conta_id = ?"), {conta_id});
        m_conn.executar(QStringLiteral("DELETE FROM contas WHERE id = ?"), {conta_id});
        t.confirmar();
    }
    if (!apagar_banco || !QFileInfo::exists(db_path)) return db_path;

    auto falha = [&db_path](const QString& erro) {
        return Erro(QStringLiteral("Conta removida, mas não consegui apagar o banco de dados:\n") + db_path +
                    QStringLiteral("\n\nErro: ") + erro);
    };
    // Older stores may hold two accounts on one finance file; deleting it would
    // take the other account's data with it.
    if (conta_dona_do_arquivo(db_path)) throw falha(QStringLiteral("o arquivo também é usado por outra conta."));
    QFile arquivo(db_path);
    if (!arquivo.remove()) throw falha(arquivo.errorString());
    return db_path;
}

// ---- operations of the login windows ----

RegistroAcesso AuthManager::criar_conta_com_pessoas(const QString& nome_login, const std::vector<PessoaNova>& pessoas) {
    const QString nome = nome_login.trimmed().toLower();
    if (pessoas.empty()) throw Erro(MSG_LIMITE_CRIACAO);
    std::vector<QString> nomes;
    nomes.reserve(pessoas.size());
    for (const PessoaNova& p : pessoas) nomes.push_back(p.nome_identificacao.trimmed());

    // Account and person 1 as criar_usuario checks them, the others as
    // adicionar_acesso would, all before anything is written.
    if (nomes[0].isEmpty()) throw Erro(QStringLiteral("Digite o nome de exibição."));
    if (caracteres(nome) < 3) throw Erro(QStringLiteral("O nome da conta precisa ter pelo menos 3 caracteres."));
    if (caracteres(pessoas[0].senha) < 4) throw Erro(QStringLiteral("A senha precisa ter pelo menos 4 caracteres."));
    if (pessoas[0].senha != pessoas[0].confirmar_senha) throw Erro(MSG_SENHAS_DIFERENTES);
    if (pessoas.size() > MAXIMO_ACESSOS) throw Erro(MSG_LIMITE_CRIACAO);
    for (std::size_t i = 1; i < pessoas.size(); ++i) {
        validar_pessoa(nomes[i], pessoas[i].senha, pessoas[i].confirmar_senha);
        // Nothing is stored yet to compare against, so the typed passwords are compared with each
        // other: person 3 is checked against 1 and 2, which covers each pair once.
        for (std::size_t j = 0; j < i; ++j)
            if (pessoas[j].senha == pessoas[i].senha) throw Erro(MSG_SENHA_EM_USO);
    }
    const QString db_path = caminho_banco_usuario(nome);
    _verificar_nome_livre(nome, db_path);

    // salts, pedidos and later hashes follow the order of pessoas, and the insert loop joins them
    // by index. Skipping or reordering a person in one of them would store a hash beside the wrong
    // salt.
    std::vector<QString> salts;
    std::vector<senha::PedidoHash> pedidos;
    for (const PessoaNova& p : pessoas) {
        salts.push_back(_novo_salt());
        pedidos.push_back({p.senha.toUtf8(), salts.back().toUtf8()});
    }
    const std::vector<QByteArray> hashes = senha::hash_pbkdf2_varios(pedidos, PBKDF2_ITERACOES);

    db::Transacao t(m_conn);
    // The first check spares the derivations when the name is taken. This one decides, since
    // another window may have created the account in the meantime.
    _verificar_nome_livre(nome, db_path);
    const QString agora = agora_iso();
    m_conn.executar(
        QStringLiteral("INSERT INTO contas (db_path, limite_acessos, nome_login, criado_em) VALUES (?, ?, ?, ?)"),
        {db_path, static_cast<qint64>(pessoas.size()), nome, agora});
    const qint64 conta_id = m_conn.ultimo_id();
    QString primeiro;
    for (std::size_t i = 0; i < pessoas.size(); ++i) {
        // Each insert is seen by the next uniqueness check of the same transaction.
        const QString username = _gerar_username_interno();
        if (i == 0) primeiro = username;
        m_conn.executar(SQL_INSERIR_ACESSO,
                        {conta_id, username, nomes[i], salts[i], QString::fromLatin1(hashes[i]), agora});
    }
    const std::optional<RegistroAcesso> registro = _registro_por_username(primeiro);
    t.confirmar();
    if (!registro) throw Erro(MSG_USUARIO_NAO_ENCONTRADO);
    return *registro;
}

// A blank name, an empty password, an unknown account or an unknown person gives false instead of
// an error, so false does not prove that the account or the person exists.
bool AuthManager::senha_confere_outra_pessoa(const QString& nome_login, const QString& nome_identificacao,
                                             const QString& senha) {
    const QString nome = nome_login.trimmed();
    if (nome.isEmpty() || senha.isEmpty()) return false;
    const std::optional<db::Linha> conta = _conta_por_nome_login(nome);
    if (!conta) return false;
    const qint64 conta_id = conta->inteiro(col_contas::ID);
    const std::optional<db::Linha> acesso = acesso_por_identificacao(m_conn, conta_id, nome_identificacao.trimmed());
    if (!acesso) return false;
    return _senha_em_uso_na_conta(conta_id, senha, acesso->inteiro(col_acessos::ID));
}

// Blank names are left out, so the list can be shorter than the number of people in the account
// and its positions must not be used to count them.
QStringList AuthManager::nomes_pessoas_da_conta(qint64 conta_id) {
    QStringList nomes;
    for (const db::Linha& l : m_conn.consultar(
             QStringLiteral("SELECT nome_identificacao FROM acessos WHERE conta_id = ? ORDER BY id"), {conta_id})) {
        const QString nome = l.texto(col_acessos::NOME_IDENTIFICACAO).trimmed();
        if (!nome.isEmpty()) nomes << nome;
    }
    return nomes;
}

// Goes through the accounts in id order and returns the first one on that file, so when two share
// it the lower id is reported. A blank path belongs to nobody, which keeps accounts with an empty
// db_path from matching it.
std::optional<RegistroConta> AuthManager::conta_dona_do_arquivo(const QString& caminho) {
    if (caminho.trimmed().isEmpty()) return std::nullopt;
    for (const db::Linha& c : m_conn.consultar(
             QStringLiteral("SELECT id, nome_login, db_path, limite_acessos, criado_em FROM contas ORDER BY id")))
        if (mesmo_arquivo(c.texto(col_contas::DB_PATH), caminho)) return registro_conta(c);
    return std::nullopt;
}

}  // namespace ourivel
