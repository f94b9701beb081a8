/*
 * Wraps the SQLite engine so that the rest of the program works with Qt values and with ErroBanco
 * exceptions. A Conexao opens the file and prepares Comandos; a Comando binds parameters, steps
 * through the result and copies the current row into a Linha, which holds its own bytes and stays
 * readable after the next step. Transacao objects nest through a depth counter in the connection:
 * the outermost is a real transaction, the inner ones are savepoints. Each Comando from preparar
 * points to that counter, so a write is refused once the engine has dropped the transaction by
 * itself. Engine failures turn into a Portuguese sentence plus a technical detail in one place.
 */
#include "common/sqlite.h"

#include "common/erro.h"

#include <QStringList>

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace ourivel::db {

namespace {

// The engine's texts are English and name its internals, so a person reads a
// sentence for the kind of failure instead; the engine's text goes to the
// error's detail.
ErroBanco erro_do_motor(int codigo, const QString& detalhe) {
    using T = ErroBanco::Tipo;
    // The low byte is the primary result code; the higher bits only refine it. SQLITE_IOERR_READ,
    // for example, is 266, and 266 & 0xff gives 10, which is SQLITE_IOERR.
    switch (codigo & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return ErroBanco(
                QStringLiteral("O arquivo de dados está em uso por outra janela. Tente de novo em instantes."),
                T::EmUso, detalhe);
        case SQLITE_READONLY:
            return ErroBanco(QStringLiteral("O arquivo de dados está protegido contra gravação (somente leitura). "
                                            "Libere a gravação dele e tente de novo."),
                             T::SomenteLeitura, detalhe);
        case SQLITE_FULL:
            return ErroBanco(QStringLiteral("O disco está cheio e não consegui gravar no arquivo de dados. "
                                            "Libere espaço no disco e tente de novo."),
                             T::DiscoCheio, detalhe);
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return ErroBanco(
                QStringLiteral("O arquivo de dados está danificado ou não é um banco de dados do Ourivel."),
                T::Danificado, detalhe);
        case SQLITE_CONSTRAINT:
            return ErroBanco(QStringLiteral("O banco de dados recusou a gravação: ela repetiria um registro que já "
                                            "existe ou deixaria vazio um campo obrigatório."),
                             T::Recusado, detalhe);
        case SQLITE_IOERR:
            return ErroBanco(QStringLiteral("Não consegui ler ou gravar o arquivo de dados no disco. "
                                            "Verifique o disco e tente de novo."),
                             T::Disco, detalhe);
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return ErroBanco(
                QStringLiteral(
                    "Não consegui abrir o arquivo de dados: o arquivo ou a pasta dele não estão acessíveis."),
                T::SemAcesso, detalhe);
        case SQLITE_NOMEM:
            return ErroBanco(QStringLiteral("Faltou memória para trabalhar com o arquivo de dados."), T::Outro,
                             detalhe);
        default:
            // The sentence shows the full code, before the mask, since no case above describes it.
            return ErroBanco(QStringLiteral("Erro inesperado no arquivo de dados (código %1).").arg(codigo), T::Outro,
                             detalhe);
    }
}

// Gives an empty text for a null handle; an in-memory database has no file name to show either.
QString arquivo_de(sqlite3* db) {
    const char* nome = db ? sqlite3_db_filename(db, "main") : nullptr;
    return nome ? QString::fromUtf8(nome) : QString();
}

[[noreturn]] void falhar_com(sqlite3* db, int codigo, const QString& contexto, const QString& texto_motor) {
    throw erro_do_motor(codigo, QStringLiteral("%1 em %2: %3").arg(contexto, arquivo_de(db), texto_motor));
}

// Must run right after the failing call: the engine keeps only the latest error of a connection,
// and another call on it could replace the code and the message read here.
[[noreturn]] void falhar(sqlite3* db, const QString& contexto) {
    // Without a handle there is no stored error to ask for, so a fixed code is used. SQLITE_MISUSE
    // has no case of its own in erro_do_motor and ends in the general sentence with the code
    // number.
    if (!db) falhar_com(db, SQLITE_MISUSE, contexto, QStringLiteral("sem conexão"));
    falhar_com(db, sqlite3_errcode(db), contexto, QString::fromUtf8(sqlite3_errmsg(db)));
}

// The engine rolls a whole transaction back by itself after some failures (a
// full disk, an I/O error, no memory). A caller that caught such a failure and
// went on (one lot of many, a dividend still recorded) would then write in
// autocommit, every statement committing on its own: half an operation. While
// our count says a transaction is open, the engine must still be inside it.
void exigir_transacao_viva(sqlite3* db, const int* profundidade) {
    // A non-zero autocommit means the engine has no transaction open. A null counter or a depth of
    // 0 skips the test, so the BEGIN of the outermost Transacao gets through.
    if (profundidade && *profundidade > 0 && db && sqlite3_get_autocommit(db))
        throw ErroBanco(QStringLiteral("A gravação foi desfeita inteira por uma falha do disco ou do arquivo de dados, "
                                       "e nada dela ficou gravado. Verifique o espaço no disco e tente de novo."),
                        ErroBanco::Tipo::Disco,
                        QStringLiteral("transação desfeita pelo motor em %1").arg(arquivo_de(db)));
}

// The column's own storage type picks the QVariant type, so an integer arrives as qint64 and a
// real as double. NULL becomes an invalid QVariant.
QVariant ler_coluna(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qint64>(sqlite3_column_int64(stmt, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt, i));
        case SQLITE_TEXT: {
            // The text is fetched before its length: the fetch may convert the value to UTF-8, and
            // sqlite3_column_bytes then counts the converted bytes.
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

namespace {
// Atomic because it belongs to the whole process and may be read by one thread while another
// changes it.
std::atomic<int> g_espera_por_trava_ms{ESPERA_POR_TRAVA_PADRAO_MS};
}

int espera_por_trava_ms() {
    return g_espera_por_trava_ms.load();
}

// A connection takes this value once, while it opens. A change reaches the connections opened
// afterwards and leaves the open ones with the wait they have.
void definir_espera_por_trava_ms(int ms) {
    g_espera_por_trava_ms.store(ms);
}

// Tells at run time how the program was built: in a strict build, celula_de ends the program when
// asked for a column the result does not have.
bool leitura_estrita() {
#ifdef OURIVEL_LEITURA_ESTRITA
    return true;
#else
    return false;
#endif
}

// ---- Colunas / Linha ----

Colunas::Colunas(std::vector<QString> n) : nomes(std::move(n)) {
    // With the names a, b, a the loop below stores a=2, then b=1, then a=0; the last insert
    // replaces the first, so a lookup of a gives 0.
    mapa.reserve(static_cast<qsizetype>(nomes.size()));
    // The first of two equal names wins, as a lookup by name in SQL would.
    for (int i = static_cast<int>(nomes.size()) - 1; i >= 0; --i) mapa.insert(nomes[static_cast<size_t>(i)], i);
}

int Colunas::indice(const QString& nome) const {
    return mapa.value(nome, -1);
}

// Builds a row from ready values instead of from a statement. A null column list is accepted and
// gives a row where every lookup by name fails.
Linha::Linha(std::shared_ptr<const std::vector<QString>> colunas, std::vector<QVariant> valores)
    : m_colunas(colunas ? std::make_shared<const Colunas>(*colunas) : nullptr) {
    m_celulas.resize(valores.size());
    for (size_t i = 0; i < valores.size(); ++i) {
        // Nulls take no place in m_variantes, so a cell's index there can differ from its column.
        // The values 5, null, "x" give two variants, at 0 for the first cell and at 1 for the
        // third.
        if (valores[i].isNull()) continue;
        m_celulas[i].tipo = Tipo::Variante;
        m_celulas[i].variante = static_cast<qint64>(m_variantes.size());
        m_variantes.push_back(std::move(valores[i]));
    }
}

const std::vector<QString>& Linha::colunas() const {
    // The method returns a reference, so a row without a column list needs an empty list that
    // outlives the call.
    static const std::vector<QString> vazio;
    return m_colunas ? m_colunas->nomes : vazio;
}

int Linha::indice(const QString& coluna) const {
    if (!m_colunas) return -1;
    const int i = m_colunas->indice(coluna);
    // The constructor accepts fewer values than names, and a name without a cell counts as
    // missing. The size is cast to int so that -1 passes as -1; compared with an unsigned size it
    // would turn into a huge number.
    return i < static_cast<int>(m_celulas.size()) ? i : -1;
}

QVariant Linha::valor_celula(const Celula& c) const {
    switch (c.tipo) {
        case Tipo::Inteiro:
            return QVariant(c.inteiro);
        case Tipo::Real:
            return QVariant(c.real);
        case Tipo::Texto:
            // Texts and blobs are kept as an offset and a length into the row's single byte
            // buffer, and are decoded anew at each read.
            return QVariant(QString::fromUtf8(m_bytes.constData() + c.bytes.inicio, c.bytes.tamanho));
        case Tipo::Blob:
            return QVariant(m_bytes.mid(c.bytes.inicio, c.bytes.tamanho));
        case Tipo::Variante:
            return m_variantes[static_cast<size_t>(c.variante)];
        case Tipo::Nulo:
            break;
    }
    return QVariant();
}

void Linha::coluna_inexistente(const QString& coluna) const {
    QStringList nomes;
    for (const QString& n : colunas()) nomes << n;
    // qFatal ends the program instead of throwing, so no caller can catch a misspelt column name
    // and go on.
    qFatal("Leitura da coluna \"%s\", que não existe neste resultado (colunas: %s).", qUtf8Printable(coluna),
           qUtf8Printable(nomes.join(QStringLiteral(", "))));
}

// The pointer goes into m_celulas, so it must not be kept across a call to definir, which can
// resize that vector.
const Linha::Celula* Linha::celula_de(const QString& coluna) const {
    const int i = indice(coluna);
    if (i >= 0) return &m_celulas[static_cast<size_t>(i)];
#ifdef OURIVEL_LEITURA_ESTRITA
    // A row with no column list at all, such as a default one, still answers null here, even in a
    // strict build.
    if (m_colunas) coluna_inexistente(coluna);
#endif
    return nullptr;
}

QVariant Linha::valor_se_existir(const QString& coluna) const {
    // tem is asked first, so that a column that may be absent does not reach the fatal check in
    // celula_de. The three methods below do the same with a default value.
    return tem(coluna) ? valor(coluna) : QVariant();
}

QString Linha::texto_se_existir(const QString& coluna, const QString& padrao) const {
    return tem(coluna) ? texto(coluna, padrao) : padrao;
}

double Linha::real_se_existir(const QString& coluna, double padrao) const {
    return tem(coluna) ? real(coluna, padrao) : padrao;
}

qint64 Linha::inteiro_se_existir(const QString& coluna, qint64 padrao) const {
    return tem(coluna) ? inteiro(coluna, padrao) : padrao;
}

QVariant Linha::valor(const QString& coluna) const {
    const Celula* c = celula_de(coluna);
    return c ? valor_celula(*c) : QVariant();
}

bool Linha::nulo(const QString& coluna) const {
    const Celula* c = celula_de(coluna);
    if (!c) return true;
    // definir stores whatever it is given, including a null QVariant, so a cell of this kind has
    // to be looked into.
    if (c->tipo == Tipo::Variante) return m_variantes[static_cast<size_t>(c->variante)].isNull();
    return c->tipo == Tipo::Nulo;
}

QString Linha::texto(const QString& coluna, const QString& padrao) const {
    const Celula* celula = celula_de(coluna);
    if (!celula) return padrao;
    const Celula& c = *celula;
    switch (c.tipo) {
        case Tipo::Nulo:
            return padrao;
        case Tipo::Texto:
            return QString::fromUtf8(m_bytes.constData() + c.bytes.inicio, c.bytes.tamanho);
        case Tipo::Inteiro:
            return QString::number(c.inteiro);
        case Tipo::Real:
            // Seventeen significant digits are enough for any double to be read back exactly. The
            // price is a long text: 0.1 comes out as 0.10000000000000001.
            return QString::number(c.real, 'g', 17);
        default: {
            const QVariant v = valor_celula(c);
            if (v.isNull()) return padrao;
            if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 17);
            return v.toString();
        }
    }
}

// A missing column, a null and a text that is not a number all give padrao, so a caller cannot
// tell them apart by the result.
double Linha::real(const QString& coluna, double padrao) const {
    const Celula* celula = celula_de(coluna);
    if (!celula) return padrao;
    const Celula& c = *celula;
    switch (c.tipo) {
        case Tipo::Nulo:
            return padrao;
        case Tipo::Inteiro:
            return static_cast<double>(c.inteiro);
        case Tipo::Real:
            return c.real;
        default: {
            const QVariant v = valor_celula(c);
            if (v.isNull()) return padrao;
            bool ok = false;
            // Text is trimmed and must use a decimal point: " 12.5 " gives 12.5, while "12,5"
            // fails and gives padrao.
            const double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
            return ok ? d : padrao;
        }
    }
}

qint64 Linha::inteiro(const QString& coluna, qint64 padrao) const {
    const Celula* celula = celula_de(coluna);
    if (!celula) return padrao;
    const Celula& c = *celula;
    switch (c.tipo) {
        case Tipo::Nulo:
            return padrao;
        case Tipo::Inteiro:
            return c.inteiro;
        case Tipo::Real:
            // The cast drops the fraction towards zero: 2.7 gives 2 and -2.7 gives -2.
            return static_cast<qint64>(c.real);
        default: {
            const QVariant v = valor_celula(c);
            if (v.isNull()) return padrao;
            // Handled apart so that it agrees with the cast for real cells above; QVariant's own
            // conversion rounds, and would turn 2.7 into 3.
            if (v.typeId() == QMetaType::Double) return static_cast<qint64>(v.toDouble());
            bool ok = false;
            // The whole text must be an integer: " 12 " gives 12, but "12.0" gives padrao,
            // although real() reads it as 12.
            const qint64 n =
                v.typeId() == QMetaType::QString ? v.toString().trimmed().toLongLong(&ok) : v.toLongLong(&ok);
            return ok ? n : padrao;
        }
    }
}

// Sets a value in this row only. For a new name the column list is copied, extended and replaced,
// because the rows of one query share a single constant list.
void Linha::definir(const QString& coluna, const QVariant& valor) {
    int i = indice(coluna);
    if (i < 0) {
        std::vector<QString> nomes = colunas();
        nomes.push_back(coluna);
        m_colunas = std::make_shared<const Colunas>(std::move(nomes));
        m_celulas.resize(m_colunas->nomes.size());
        i = static_cast<int>(m_celulas.size()) - 1;
    }
    Celula& c = m_celulas[static_cast<size_t>(i)];
    // The new value is appended and the cell redirected to it. A value set earlier for the same
    // column stays unused in m_variantes until the row is destroyed.
    c.tipo = Tipo::Variante;
    c.variante = static_cast<qint64>(m_variantes.size());
    m_variantes.push_back(valor);
}

// ---- Comando ----

Comando::Comando(sqlite3* db, const QString& sql, bool texto_utf8) : m_db(db), m_sql(sql), m_texto_utf8(texto_utf8) {
    const QByteArray utf8 = sql.toUtf8();
    // Only the first statement of the text is compiled, as the null tail pointer discards the
    // rest; several statements at once go through executar_script. On failure the engine leaves
    // m_stmt null, so nothing has to be finalized.
    if (sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &m_stmt, nullptr) != SQLITE_OK)
        falhar(db, QStringLiteral("preparar"));
}

Comando::~Comando() {
    if (m_stmt) sqlite3_finalize(m_stmt);
}

Comando::Comando(Comando&& outro) noexcept
    : m_db(outro.m_db),
      m_stmt(outro.m_stmt),
      m_profundidade(outro.m_profundidade),
      m_sql(std::move(outro.m_sql)),
      m_nomes(std::move(outro.m_nomes)),
      m_texto_utf8(outro.m_texto_utf8) {
    // Leaves the source without a statement, so that only one of the two objects finalizes it.
    outro.m_stmt = nullptr;
}

// Parameter positions start at 1, unlike the result columns, which start at 0.
Comando& Comando::vincular(int indice, const QVariant& valor) {
    int rc = SQLITE_OK;
    // Only an empty QVariant or a null one is bound as NULL. In Qt 6 a QVariant holding a null
    // QString is not null itself, so it is bound as an empty text.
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
                // SQLITE_TRANSIENT makes the engine take its own copy, needed because b is
                // destroyed at the end of this case, before the statement runs. The same holds for
                // the text below.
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
    // The value at index 0 goes to parameter 1. One value too many is refused by the engine and
    // throws; a parameter left without a value reads as NULL.
    for (size_t i = 0; i < valores.size(); ++i) vincular(static_cast<int>(i) + 1, valores[i]);
    return *this;
}

bool Comando::proxima() {
    // Checked before each step, so a statement prepared while the transaction was alive is also
    // stopped once the engine has undone it.
    exigir_transacao_viva(m_db, m_profundidade);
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
    // The result is ignored because it only repeats the failure of the last step, which proxima
    // has already thrown. The reset has to come before new values are bound: the engine refuses to
    // bind on a statement still in progress.
    sqlite3_reset(m_stmt);
    // A reset alone keeps the old values; clearing them turns a parameter not bound again into
    // NULL.
    sqlite3_clear_bindings(m_stmt);
}

int Comando::quantidade_colunas() const {
    return sqlite3_column_count(m_stmt);
}

QVariant Comando::coluna(int indice) const {
    return ler_coluna(m_stmt, indice);
}

// Avoids a copy by pointing into the engine's memory, so the view must be used before the next
// step or reset and while the statement exists. NULL gives an empty view, the same as an empty
// text.
std::string_view Comando::bytes_utf8(int indice) const {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, indice));
    if (!t) return {};
    return {t, static_cast<size_t>(sqlite3_column_bytes(m_stmt, indice))};
}

// The engine converts by itself, so NULL and non-numeric text give 0, with no default to choose as
// in Linha::real. The same goes for inteiro below.
double Comando::real(int indice) const {
    return sqlite3_column_double(m_stmt, indice);
}

qint64 Comando::inteiro(int indice) const {
    return sqlite3_column_int64(m_stmt, indice);
}

// Call it only after proxima returned true. The result owns all its data and survives the
// statement.
Linha Comando::linha() const {
    const int n = quantidade_colunas();
    if (!m_nomes) {
        std::vector<QString> nomes;
        nomes.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) nomes.push_back(QString::fromUtf8(sqlite3_column_name(m_stmt, i)));
        // The names are read once, at the first row, and then shared by all rows of this
        // statement. The method is const for its callers, so the cast is needed to keep them.
        const_cast<Comando*>(this)->m_nomes = std::make_shared<const Colunas>(std::move(nomes));
    }
    Linha l;
    l.m_colunas = m_nomes;
    l.m_celulas.resize(static_cast<size_t>(n));
    // First pass: numbers into their cells, and where each text lies in the
    // engine's memory (valid until the next step); second pass: all text bytes
    // into one buffer of the exact size.
    m_origens.resize(static_cast<size_t>(n));
    // Running size of the buffer and also the start of the next text. Texts of 3 and 5 bytes get
    // the starts 0 and 3, and the total ends at 8.
    qsizetype total = 0;
    for (int i = 0; i < n; ++i) {
        Linha::Celula& c = l.m_celulas[static_cast<size_t>(i)];
        // One value handle per cell: each sqlite3_column_* call costs an API
        // round trip, which dominates when tens of thousands of rows are read.
        sqlite3_value* v = sqlite3_column_value(m_stmt, i);
        const int tipo = sqlite3_value_type(v);
        switch (tipo) {
            case SQLITE_INTEGER:
                c.tipo = Linha::Tipo::Inteiro;
                c.inteiro = sqlite3_value_int64(v);
                break;
            case SQLITE_FLOAT:
                c.tipo = Linha::Tipo::Real;
                c.real = sqlite3_value_double(v);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const bool texto = tipo == SQLITE_TEXT;
                // The blob accessor also serves texts (UTF-8 databases): it hands out
                // the bytes in place, where the text accessor would first copy them
                // to add a terminating zero.
                m_origens[static_cast<size_t>(i)] = texto && !m_texto_utf8
                                                        ? reinterpret_cast<const char*>(sqlite3_value_text(v))
                                                        : static_cast<const char*>(sqlite3_value_blob(v));
                // Read after the accessor above, because converting a text from a UTF-16 database
                // changes its length.
                const int tamanho = sqlite3_value_bytes(v);
                c.tipo = texto ? Linha::Tipo::Texto : Linha::Tipo::Blob;
                c.bytes.inicio = static_cast<qint32>(total);
                c.bytes.tamanho = tamanho;
                total += tamanho;
                break;
            }
            default:
                break;
        }
    }
    if (total > 0) {
        // The buffer can start uninitialized because the copies below fill it from end to end,
        // without gaps.
        l.m_bytes = QByteArray(total, Qt::Uninitialized);
        char* destino = l.m_bytes.data();
        for (int i = 0; i < n; ++i) {
            const Linha::Celula& c = l.m_celulas[static_cast<size_t>(i)];
            // An empty text or blob may have a null origin, which must not be handed to memcpy.
            if ((c.tipo == Linha::Tipo::Texto || c.tipo == Linha::Tipo::Blob) && c.bytes.tamanho > 0)
                std::memcpy(destino + c.bytes.inicio, m_origens[static_cast<size_t>(i)],
                            static_cast<size_t>(c.bytes.tamanho));
        }
    }
    return l;
}

// ---- Conexao ----

Conexao::Conexao(const QString& caminho, Modo modo) : m_caminho(caminho) {
    const bool leitura = modo == Modo::leitura;
    // SQLITE_OPEN_NOMUTEX turns off the engine's own locking of the connection, so two threads
    // must not use the same Conexao at the same time. Only the writing mode creates a missing
    // file.
    const int flags =
        (leitura ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
    const int aberto = sqlite3_open_v2(caminho.toUtf8().constData(), &m_db, flags, nullptr);
    if (aberto != SQLITE_OK) {
        // A failed open normally still returns a handle, which carries the message and has to be
        // closed; it is null only when memory ran out. The message is copied before the close
        // frees it.
        const QString msg = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("sem memória");
        if (m_db) sqlite3_close(m_db);
        m_db = nullptr;
        throw erro_do_motor(aberto, QStringLiteral("abrir %1: %2").arg(caminho, msg));
    }
    sqlite3_busy_timeout(m_db, espera_por_trava_ms());
    sqlite3_extended_result_codes(m_db, 0);
    // Asked to open for writing, the engine falls back to read-only when the file is protected.
    // Refusing here keeps the failure from showing up at the first write.
    if (!leitura && sqlite3_db_readonly(m_db, "main") == 1) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw erro_do_motor(SQLITE_READONLY, QStringLiteral("abrir %1: só pode ser aberto para leitura").arg(caminho));
    }
    // Reading the schema now turns a file that is not a database, or one locked
    // by another program, into an error here instead of at the first query.
    try {
        escalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        // linha uses this to choose between taking text bytes in place and having the engine
        // convert them from UTF-16.
        m_texto_utf8 = escalar(QStringLiteral("PRAGMA encoding")).toString() == QLatin1String("UTF-8");
        // Years of expenses make a file of tens of megabytes that listings and
        // renumbering read whole; the default cache (2 MiB) would send every such
        // read back to the disk. Pages are only allocated as they are used.
        executar_script(QStringLiteral("PRAGMA cache_size = -65536"));
    } catch (...) {
        // Not swallowed: the half-open connection is closed and the failure,
        // whatever it is, goes on to the caller.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

Conexao::~Conexao() {
    // Unlike sqlite3_close, this version accepts statements that are still open and frees the
    // connection after the last one is finalized.
    if (m_db) sqlite3_close_v2(m_db);
}

Comando Conexao::preparar(const QString& sql) {
    Comando c(m_db, sql, m_texto_utf8);
    // The command keeps a pointer to this object's counter, so it must not be stepped after the
    // Conexao is gone.
    c.m_profundidade = &m_profundidade;
    return c;
}

void Conexao::executar(const QString& sql, const Parametros& parametros) {
    Comando c = preparar(sql);
    c.vincular_todos(parametros);
    c.executar();
}

void Conexao::executar_script(const QString& sql) {
    exigir_transacao_viva(m_db, &m_profundidade);
    char* erro = nullptr;
    // Runs all statements of the text in turn and stops at the first failure. Outside a
    // transaction, the effects of the earlier statements remain.
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &erro);
    if (rc != SQLITE_OK) {
        const QString msg = QString::fromUtf8(erro ? erro : "?");
        // The engine allocated this text, so it is freed here, after the copy and before the
        // throw.
        sqlite3_free(erro);
        falhar_com(m_db, rc, QStringLiteral("script"), msg);
    }
}

std::vector<Linha> Conexao::consultar(const QString& sql, const Parametros& parametros) {
    Comando c = preparar(sql);
    c.vincular_todos(parametros);
    std::vector<Linha> linhas;
    while (c.proxima()) linhas.push_back(c.linha());
    return linhas;
}

// Reads the first row at most; further rows are discarded with the statement.
std::optional<Linha> Conexao::consultar_um(const QString& sql, const Parametros& parametros) {
    Comando c = preparar(sql);
    c.vincular_todos(parametros);
    if (c.proxima()) return c.linha();
    return std::nullopt;
}

QVariant Conexao::escalar(const QString& sql, const Parametros& parametros) {
    Comando c = preparar(sql);
    c.vincular_todos(parametros);
    if (c.proxima()) return c.coluna(0);
    // No row gives the same invalid QVariant as a row whose first column is NULL.
    return QVariant();
}

// Belongs to this connection and is overwritten by its next insert, so it should be read right
// after the insert it refers to.
qint64 Conexao::ultimo_id() const {
    return sqlite3_last_insert_rowid(m_db);
}

int Conexao::alteracoes() const {
    return sqlite3_changes(m_db);
}

std::vector<QString> Conexao::colunas(const QString& tabela) {
    std::vector<QString> nomes;
    // PRAGMA arguments cannot be bound; the table-valued form can.
    for (const Linha& l : consultar(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {tabela}))
        nomes.push_back(l.texto(QStringLiteral("name")));
    // A table that does not exist gives an empty list, not an error.
    return nomes;
}

bool Conexao::tabela_existe(const QString& tabela) {
    // The name is compared with its exact case, although SQL itself ignores case in table names.
    // Views are not counted.
    return escalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"), {tabela}).isValid();
}

// ---- Transacao ----

Transacao::Transacao(Conexao& conexao) : m_conexao(conexao) {
    if (m_conexao.m_profundidade == 0) {
        // IMMEDIATE takes the write lock at the start, so waiting for another window, or giving up
        // on it, happens before any work instead of halfway through.
        m_conexao.executar_script(QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        // The number only grows during the connection's life, so nested and later savepoints never
        // share a name.
        m_savepoint = QStringLiteral("sp_%1").arg(++m_conexao.m_proximo_savepoint);
        m_conexao.executar_script(QStringLiteral("SAVEPOINT ") + m_savepoint);
    }
    // Counted only after the engine accepted the start: if that throws, the destructor does not
    // run and nothing would lower the count again.
    ++m_conexao.m_profundidade;
}

void Transacao::confirmar() {
    // A second call does nothing. For an inner level, confirming only hands its changes to the
    // level around it, and they are still lost if that one is undone.
    if (!m_ativa) return;
    if (m_savepoint.isEmpty())
        m_conexao.executar_script(QStringLiteral("COMMIT"));
    else
        m_conexao.executar_script(QStringLiteral("RELEASE ") + m_savepoint);
    // Reached only when the engine accepted the commit. If it throws, the object stays active and
    // its destructor rolls back.
    m_ativa = false;
    --m_conexao.m_profundidade;
}

void copiar_conteudo(Conexao& origem, Conexao& destino) {
    sqlite3_backup* backup = sqlite3_backup_init(destino.bruto(), "main", origem.bruto(), "main");
    if (!backup) falhar(destino.bruto(), QStringLiteral("copiar"));
    // -1 copies all pages in a single step. The previous content of the destination is replaced.
    const int passo = sqlite3_backup_step(backup, -1);
    // finish gives the step's own error; the destination's message says more.
    const int fim = sqlite3_backup_finish(backup);
    if (passo != SQLITE_DONE || fim != SQLITE_OK) {
        // The step's code comes first as the more direct cause: with a step that ended in
        // SQLITE_BUSY the user reads that the file is in use. The code of finish counts only when
        // the step itself was complete.
        const int codigo = passo != SQLITE_DONE ? passo : fim;
        falhar_com(destino.bruto(), codigo, QStringLiteral("copiar %1").arg(origem.caminho()),
                   QString::fromUtf8(sqlite3_errmsg(destino.bruto())));
    }
}

// Leaving the scope without confirmar, by an early return or by an exception, undoes the work of
// this level. Nested objects must end in the reverse order of their creation, as scopes do
// naturally.
Transacao::~Transacao() {
    if (!m_ativa) return;
    --m_conexao.m_profundidade;
    // A rollback must never throw out of a destructor; a failure here leaves the
    // engine to roll back when the connection closes.
    if (m_savepoint.isEmpty()) {
        // Calls the engine directly because executar_script can throw. If the engine has already
        // rolled back, this fails harmlessly and the result is ignored.
        sqlite3_exec(m_conexao.m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, and RELEASE then removes
        // it. Both %1 receive the same name, as in "ROLLBACK TO sp_3; RELEASE sp_3".
        const QByteArray sql = QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(m_savepoint).toUtf8();
        sqlite3_exec(m_conexao.m_db, sql.constData(), nullptr, nullptr, nullptr);
    }
}

}  // namespace ourivel::db
