#include "common/sqlite.h"

#include "common/erro.h"

#include <sqlite3.h>

namespace ourivel::db {

namespace {

[[noreturn]] void falhar(sqlite3* db, const QString& contexto) {
    const char* msg = db ? sqlite3_errmsg(db) : "sem conexão";
    throw ErroBanco(QStringLiteral("Erro no banco de dados (%1): %2").arg(contexto, QString::fromUtf8(msg)));
}

QVariant ler_coluna(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qint64>(sqlite3_column_int64(stmt, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt, i));
        case SQLITE_TEXT: {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            return QVariant(QString::fromUtf8(t, sqlite3_column_bytes(stmt, i)));
        }
        case SQLITE_BLOB: {
            const auto* b = static_cast<const char*>(sqlite3_column_blob(stmt, i));
            return QVariant(QByteArray(b, sqlite3_column_bytes(stmt, i)));
        }
        default:
            return QVariant();
    }
}

}  // namespace

// ---- Linha ----

Linha::Linha(std::shared_ptr<const std::vector<QString>> colunas, std::vector<QVariant> valores)
    : m_colunas(std::move(colunas)), m_valores(std::move(valores)) {}

const std::vector<QString>& Linha::colunas() const {
    static const std::vector<QString> vazio;
    return m_colunas ? *m_colunas : vazio;
}

int Linha::indice(const QString& coluna) const {
    if (!m_colunas) return -1;
    const auto& c = *m_colunas;
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i] == coluna) return static_cast<int>(i);
    return -1;
}

QVariant Linha::valor(const QString& coluna) const {
    const int i = indice(coluna);
    return i < 0 ? QVariant() : m_valores[static_cast<size_t>(i)];
}

QString Linha::texto(const QString& coluna, const QString& padrao) const {
    const QVariant v = valor(coluna);
    if (v.isNull()) return padrao;
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 17);
    return v.toString();
}

double Linha::real(const QString& coluna, double padrao) const {
    const QVariant v = valor(coluna);
    if (v.isNull()) return padrao;
    bool ok = false;
    const double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    return ok ? d : padrao;
}

qint64 Linha::inteiro(const QString& coluna, qint64 padrao) const {
    const QVariant v = valor(coluna);
    if (v.isNull()) return padrao;
    bool ok = false;
    if (v.typeId() == QMetaType::Double) return static_cast<qint64>(v.toDouble());
    const qint64 n = v.typeId() == QMetaType::QString ? v.toString().trimmed().toLongLong(&ok) : v.toLongLong(&ok);
    return ok ? n : padrao;
}

void Linha::definir(const QString& coluna, const QVariant& valor) {
    const int i = indice(coluna);
    if (i >= 0) {
        m_valores[static_cast<size_t>(i)] = valor;
        return;
    }
    auto novas = std::make_shared<std::vector<QString>>(colunas());
    novas->push_back(coluna);
    m_colunas = std::move(novas);
    m_valores.push_back(valor);
}

// ---- Comando ----

Comando::Comando(sqlite3* db, const QString& sql) : m_db(db), m_sql(sql) {
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &m_stmt, nullptr) != SQLITE_OK)
        falhar(db, QStringLiteral("preparar"));
}

Comando::~Comando() {
    if (m_stmt) sqlite3_finalize(m_stmt);
}

Comando::Comando(Comando&& outro) noexcept
    : m_db(outro.m_db), m_stmt(outro.m_stmt), m_sql(std::move(outro.m_sql)), m_nomes(std::move(outro.m_nomes)) {
    outro.m_stmt = nullptr;
}

Comando& Comando::vincular(int indice, const QVariant& valor) {
    int rc = SQLITE_OK;
    if (valor.isNull()) {
        rc = sqlite3_bind_null(m_stmt, indice);
    } else {
        switch (valor.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                rc = sqlite3_bind_int64(m_stmt, indice, valor.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(m_stmt, indice, valor.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = valor.toByteArray();
                rc = sqlite3_bind_blob64(m_stmt, indice, b.constData(), static_cast<sqlite3_uint64>(b.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray t = valor.toString().toUtf8();
                rc = sqlite3_bind_text64(m_stmt, indice, t.constData(), static_cast<sqlite3_uint64>(t.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
        }
    }
    if (rc != SQLITE_OK) falhar(m_db, QStringLiteral("vincular parâmetro"));
    return *this;
}

Comando& Comando::vincular_todos(const Parametros& valores) {
    for (size_t i = 0; i < valores.size(); ++i) vincular(static_cast<int>(i) + 1, valores[i]);
    return *this;
}

bool Comando::proxima() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    falhar(m_db, QStringLiteral("executar"));
}

void Comando::executar() {
    while (proxima()) {
    }
}

void Comando::reiniciar() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Comando::quantidade_colunas() const { return sqlite3_column_count(m_stmt); }

QVariant Comando::coluna(int indice) const { return ler_coluna(m_stmt, indice); }

Linha Comando::linha() const {
    const int n = quantidade_colunas();
    if (!m_nomes) {
        auto nomes = std::make_shared<std::vector<QString>>();
        nomes->reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) nomes->push_back(QString::fromUtf8(sqlite3_column_name(m_stmt, i)));
        const_cast<Comando*>(this)->m_nomes = std::move(nomes);
    }
    std::vector<QVariant> valores;
    valores.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) valores.push_back(ler_coluna(m_stmt, i));
    return Linha(m_nomes, std::move(valores));
}

// ---- Conexao ----

Conexao::Conexao(const QString& caminho) : m_caminho(caminho) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(caminho.toUtf8().constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        const QString msg = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("sem memória");
        if (m_db) sqlite3_close(m_db);
        m_db = nullptr;
        throw ErroBanco(QStringLiteral("Não consegui abrir o banco de dados %1: %2").arg(caminho, msg));
    }
    sqlite3_busy_timeout(m_db, 3000);
    sqlite3_extended_result_codes(m_db, 0);
    if (sqlite3_db_readonly(m_db, "main") == 1) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw ErroBanco(QStringLiteral("O banco de dados %1 só pode ser aberto para leitura.").arg(caminho));
    }
    // Reading the schema now turns a file that is not a database, or one locked
    // by another program, into an error here instead of at the first query.
    try {
        escalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (...) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

Conexao::~Conexao() {
    if (m_db) sqlite3_close_v2(m_db);
}

Comando Conexao::preparar(const QString& sql) { return Comando(m_db, sql); }

void Conexao::executar(const QString& sql, const Parametros& parametros) {
    Comando c(m_db, sql);
    c.vincular_todos(parametros);
    c.executar();
}

void Conexao::executar_script(const QString& sql) {
    char* erro = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &erro) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(erro ? erro : "?");
        sqlite3_free(erro);
        throw ErroBanco(QStringLiteral("Erro no banco de dados (script): %1").arg(msg));
    }
}

std::vector<Linha> Conexao::consultar(const QString& sql, const Parametros& parametros) {
    Comando c(m_db, sql);
    c.vincular_todos(parametros);
    std::vector<Linha> linhas;
    while (c.proxima()) linhas.push_back(c.linha());
    return linhas;
}

std::optional<Linha> Conexao::consultar_um(const QString& sql, const Parametros& parametros) {
    Comando c(m_db, sql);
    c.vincular_todos(parametros);
    if (c.proxima()) return c.linha();
    return std::nullopt;
}

QVariant Conexao::escalar(const QString& sql, const Parametros& parametros) {
    Comando c(m_db, sql);
    c.vincular_todos(parametros);
    if (c.proxima()) return c.coluna(0);
    return QVariant();
}

qint64 Conexao::ultimo_id() const { return sqlite3_last_insert_rowid(m_db); }

int Conexao::alteracoes() const { return sqlite3_changes(m_db); }

std::vector<QString> Conexao::colunas(const QString& tabela) {
    std::vector<QString> nomes;
    // PRAGMA arguments cannot be bound; the table-valued form can.
    for (const Linha& l : consultar(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {tabela}))
        nomes.push_back(l.texto(QStringLiteral("name")));
    return nomes;
}

bool Conexao::tabela_existe(const QString& tabela) {
    return escalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"), {tabela}).isValid();
}

// ---- Transacao ----

Transacao::Transacao(Conexao& conexao) : m_conexao(conexao) {
    if (m_conexao.m_profundidade == 0) {
        m_conexao.executar_script(QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        m_savepoint = QStringLiteral("sp_%1").arg(++m_conexao.m_proximo_savepoint);
        m_conexao.executar_script(QStringLiteral("SAVEPOINT ") + m_savepoint);
    }
    ++m_conexao.m_profundidade;
}

void Transacao::confirmar() {
    if (!m_ativa) return;
    if (m_savepoint.isEmpty())
        m_conexao.executar_script(QStringLiteral("COMMIT"));
    else
        m_conexao.executar_script(QStringLiteral("RELEASE ") + m_savepoint);
    m_ativa = false;
    --m_conexao.m_profundidade;
}

Transacao::~Transacao() {
    if (!m_ativa) return;
    --m_conexao.m_profundidade;
    // A rollback must never throw out of a destructor; a failure here leaves the
    // engine to roll back when the connection closes.
    if (m_savepoint.isEmpty()) {
        sqlite3_exec(m_conexao.m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        const QByteArray sql = QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(m_savepoint).toUtf8();
        sqlite3_exec(m_conexao.m_db, sql.constData(), nullptr, nullptr, nullptr);
    }
}

}  // namespace ourivel::db
