// What the account package needs of the users store: an account and its
// people as the package carries them, and the one transaction that writes a
// package's account here.
#include "auth/auth_manager.h"

#include "auth/auth_interno.h"
#include "auth/colunas_usuarios.h"
#include "common/erro.h"
#include "common/valores.h"
#include "local/arquivos.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cstdio>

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

// A package import replaces two files, this store and the account's finance
// file, which no one commit covers. The note lives beside this store from
// just before the finance file is renamed into place until the commit is
// over; one left behind means the process died in between.
QString caminho_nota(const QString& caminho_db) {
    return caminho_db + QStringLiteral("-pacote");
}

class NotaPacote {
public:
    NotaPacote(const QString& caminho_db, const ContaPacote& conta) : m_caminho(caminho_nota(caminho_db)) {
        QJsonArray pessoas;
        // By password hash alone: each carries its own salt, and a person
        // without an internal user name gets one drawn at the insert.
        for (const AcessoPacote& a : conta.acessos) pessoas.append(a.password_hash);
        const QJsonObject o{{QStringLiteral("conta"), conta.nome_login.trimmed()},
                            {QStringLiteral("arquivo"), conta.db_path},
                            {QStringLiteral("copia"), conta.copia_anterior},
                            {QStringLiteral("acessos"), pessoas}};
        if (!gravar_arquivo_atomico(m_caminho, QJsonDocument(o).toJson(QJsonDocument::Compact)))
            throw Erro(
                QStringLiteral("Não consegui gravar a nota de importação %1. Nada foi alterado.").arg(m_caminho));
    }
    ~NotaPacote() { QFile::remove(m_caminho); }
    NotaPacote(const NotaPacote&) = delete;
    NotaPacote& operator=(const NotaPacote&) = delete;

private:
    QString m_caminho;
};

// Copies `origem` over `destino` through a temporary file beside it, so the
// destination is the old file or the whole copy.
bool repor_arquivo(const QString& origem, const QString& destino) {
    const QString temporario = destino + QStringLiteral(".repondo");
    QFile::remove(temporario);
    if (!QFile::copy(origem, temporario)) return false;
    QFile::remove(destino + QStringLiteral("-journal"));
    if (std::rename(QFile::encodeName(temporario).constData(), QFile::encodeName(destino).constData()) != 0) {
        QFile::remove(temporario);
        return false;
    }
    return true;
}

}  // namespace

void AuthManager::_retomar_pacote_interrompido() {
    const QString nota = caminho_nota(m_conn.caminho());
    if (!QFileInfo::exists(nota)) return;
    try {
        // Under the write lock: an import of another window holds it until its
        // commit, and its note is then no sign of an interrupted one.
        db::Transacao t(m_conn);
        QFile f(nota);
        if (!f.open(QIODevice::ReadOnly)) return;  // that import just ended
        const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        f.close();
        const QString arquivo = o.value(QStringLiteral("arquivo")).toString();
        const QString copia = o.value(QStringLiteral("copia")).toString();
        QSet<QString> escritas;
        for (const QJsonValue& v : o.value(QStringLiteral("acessos")).toArray()) escritas.insert(v.toString());
        QSet<QString> aqui;
        const std::optional<RegistroConta> conta = conta_por_nome_login(o.value(QStringLiteral("conta")).toString());
        if (conta)
            for (const db::Linha& a :
                 m_conn.consultar(QStringLiteral("SELECT password_hash FROM acessos WHERE conta_id = ?"), {conta->id}))
                aqui.insert(a.texto(col_acessos::PASSWORD_HASH));
        const bool confirmada = conta && conta->db_path == arquivo && aqui == escritas;
        if (!confirmada && !arquivo.isEmpty()) {
            const bool reposto = copia.isEmpty() ? (QFile::remove(arquivo) || !QFileInfo::exists(arquivo))
                                                 : repor_arquivo(copia, arquivo);
            if (!reposto)
                qWarning("Ourivel: importação de conta interrompida: não consegui repor %s a partir de %s",
                         qUtf8Printable(arquivo), qUtf8Printable(copia));
        }
        QFile::remove(nota);
        t.confirmar();
    } catch (const Erro& e) {
        // The login must still open; the note stays for the next opening.
        qWarning("Ourivel: importação de conta interrompida não retomada: %s", e.what());
    }
}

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
    const NotaPacote nota(m_conn.caminho(), conta);
    if (antes_de_confirmar) antes_de_confirmar();
    t.confirmar();
    return conta_id;
}

}  // namespace ourivel
