// What the account package needs of the users store: an account and its
// people as the package carries them, and the one transaction that writes a
// package's account here.
#include "auth/auth_manager.h"

#include "auth/auth_interno.h"
#include "auth/colunas_usuarios.h"
#include "common/erro.h"
#include "common/valores.h"

#include <QSet>

namespace ourivel {

namespace {

using auth_interno::mesmo_arquivo;

RegistroConta conta_da_linha(const db::Linha& l) {
    RegistroConta r;
    r.id = l.inteiro(col_contas::ID);
    r.nome_login = l.texto(col_contas::NOME_LOGIN, QStringLiteral(""));
    r.db_path = l.texto(col_contas::DB_PATH);
    r.limite_acessos = l.inteiro(col_contas::LIMITE_ACESSOS, 5);
    r.criado_em = l.texto(col_contas::CRIADO_EM);
    return r;
}

const QString SQL_CONTA =
    QStringLiteral("SELECT id, nome_login, db_path, limite_acessos, criado_em FROM contas WHERE id = ?");

const QString MSG_CONTA_MUDOU = QStringLiteral(
    "Essa conta foi criada, apagada ou trocada em outra janela enquanto o backup era lido. Tente importar de novo.");

}  // namespace

std::optional<RegistroConta> AuthManager::obter_conta(qint64 conta_id) {
    const std::optional<db::Linha> l = m_conn.consultar_um(SQL_CONTA, {conta_id});
    if (!l) return std::nullopt;
    return conta_da_linha(*l);
}

std::optional<RegistroConta> AuthManager::conta_por_nome_login(const QString& nome) {
    const QString aparado = nome.trimmed();
    if (aparado.isEmpty()) return std::nullopt;
    const std::optional<db::Linha> c = _conta_por_nome_login(aparado);
    if (!c) return std::nullopt;
    return obter_conta(c->inteiro(col_contas::ID));
}

std::vector<AcessoPacote> AuthManager::acessos_para_pacote(qint64 conta_id) {
    std::vector<AcessoPacote> r;
    for (const db::Linha& a : m_conn.consultar(
             QStringLiteral("SELECT username, nome_identificacao, salt, password_hash, criado_em FROM acessos"
                            " WHERE conta_id = ? ORDER BY id"),
             {conta_id}))
        r.push_back({a.texto(col_acessos::USERNAME), a.texto(col_acessos::NOME_IDENTIFICACAO),
                     a.texto(col_acessos::SALT), a.texto(col_acessos::PASSWORD_HASH), a.texto(col_acessos::CRIADO_EM)});
    return r;
}

void AuthManager::verificar_conta_de_pacote(const ContaPacote& conta) {
    const std::optional<RegistroConta> dona = conta_por_nome_login(conta.nome_login);
    if ((dona ? std::optional<qint64>(dona->id) : std::nullopt) != conta.conta_substituida) throw Erro(MSG_CONTA_MUDOU);
    const qint64 substituida = conta.conta_substituida.value_or(0);

    // Another account on the same finance file would see its data replaced.
    for (const db::Linha& c : m_conn.consultar(QStringLiteral("SELECT id, db_path FROM contas")))
        if (c.inteiro(col_contas::ID) != substituida && mesmo_arquivo(c.texto(col_contas::DB_PATH), conta.db_path))
            throw Erro(QStringLiteral("O arquivo de dados dessa conta (%1) já é usado por outra conta deste "
                                      "computador. Nada foi alterado.")
                           .arg(conta.db_path));

    // Internal user names are unique over the whole file, and the fallback
    // login folds case, so two names differing only in case would be one.
    QSet<QString> do_pacote;
    for (const AcessoPacote& a : conta.acessos) do_pacote.insert(a.username.toLower());
    for (const db::Linha& a : m_conn.consultar(QStringLiteral("SELECT conta_id, username FROM acessos")))
        if (a.inteiro(col_acessos::CONTA_ID) != substituida &&
            do_pacote.contains(a.texto(col_acessos::USERNAME).toLower()))
            throw Erro(QStringLiteral("O backup tem um acesso (%1) que já pertence a outra conta deste computador. "
                                      "Nada foi alterado.")
                           .arg(a.texto(col_acessos::USERNAME)));
}

qint64 AuthManager::gravar_conta_de_pacote(const ContaPacote& conta, const std::function<void()>& antes_de_confirmar) {
    db::Transacao t(m_conn);
    // Checked again under the write lock: another window may have created or
    // changed an account since the caller looked.
    verificar_conta_de_pacote(conta);
    const QString agora = agora_iso();
    qint64 conta_id = 0;
    if (conta.conta_substituida) {
        conta_id = *conta.conta_substituida;
        m_conn.executar(QStringLiteral("UPDATE contas SET limite_acessos = ?, db_path = ? WHERE id = ?"),
                        {conta.limite_acessos, conta.db_path, conta_id});
        // Codes drawn for the people being replaced must not outlive them.
        m_conn.executar(QStringLiteral("DELETE FROM recuperacao WHERE username IN"
                                       " (SELECT username FROM acessos WHERE conta_id = ?)"),
                        {conta_id});
        m_conn.executar(QStringLiteral("DELETE FROM acessos WHERE conta_id = ?"), {conta_id});
    } else {
        m_conn.executar(
            QStringLiteral("INSERT INTO contas (db_path, limite_acessos, nome_login, criado_em) VALUES (?, ?, ?, ?)"),
            {conta.db_path, conta.limite_acessos, conta.nome_login.trimmed(), agora});
        conta_id = m_conn.ultimo_id();
    }
    for (const AcessoPacote& a : conta.acessos) {
        m_conn.executar(
            QStringLiteral("INSERT INTO acessos (conta_id, username, nome_identificacao, salt, password_hash,"
                           " profile_photo, criado_em) VALUES (?, ?, ?, ?, ?, '', ?)"),
            {conta_id, a.username.isEmpty() ? _gerar_username_interno() : a.username, a.nome_identificacao, a.salt,
             a.password_hash, a.criado_em.isEmpty() ? agora : a.criado_em});
    }
    if (antes_de_confirmar) antes_de_confirmar();
    t.confirmar();
    return conta_id;
}

}  // namespace ourivel
