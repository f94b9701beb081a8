#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A thin RAII layer over the SQLite C API, shared by the users store and the
// finance store. Values travel as QVariant: a null QVariant is SQL NULL,
// integers are qint64, reals double, texts QString. Every value reaches SQL as a
// bound parameter; table and column names pasted into SQL come only from the
// program's own constants.
//
// Every method throws ourivel::ErroBanco when the engine reports an error,
// with a Portuguese sentence for its kind (in use, read-only, disk full,
// damaged, refused) and the engine's own text in its detail.
namespace ourivel::db {

using Parametros = std::vector<QVariant>;

// True in builds where a row read of a column the result lacks aborts (see Linha).
bool leitura_estrita();

// How long a connection waits for a lock that another connection (another
// window, another program) holds before the statement fails with the "in use"
// sentence: 10 s, so that a person never sees a failure while another window
// is only saving. Applies to connections opened afterwards; tests shorten it.
inline constexpr int ESPERA_POR_TRAVA_PADRAO_MS = 10000;
int espera_por_trava_ms();
void definir_espera_por_trava_ms(int ms);

// Column names of a result, shared by all its rows, with a name index.
struct Colunas {
    explicit Colunas(std::vector<QString> nomes);
    int indice(const QString& nome) const;  // -1 when missing
    std::vector<QString> nomes;
    QHash<QString, int> mapa;
};

// One result row, read by column name.
//
// Reading a name that is no column of the result is a programming error (a
// misspelt name would otherwise quietly read 0). In builds made with
// OURIVEL_LEITURA_ESTRITA (the test and sanitizer builds) it aborts the program
// with the name and the result's columns; in other builds it reads as the
// default, as it always has. Code that reads rows of older shapes on purpose
// (a file not yet migrated, a legacy database, a row a caller built with only
// some fields) uses the *_se_existir reads, which give the default for a
// column the row really lacks in every build. A row with no columns at all
// (default-constructed: "no row") reads every name as the default.
//
// A row keeps the engine's values as they came: numbers in place and the bytes
// of all its texts in one buffer, decoded only when read. Listing tens of
// thousands of expenses therefore costs two allocations a row, not one a cell.
class Linha {
public:
    Linha() = default;
    Linha(std::shared_ptr<const std::vector<QString>> colunas, std::vector<QVariant> valores);

    bool vazia() const { return m_celulas.empty(); }
    bool tem(const QString& coluna) const { return indice(coluna) >= 0; }
    const std::vector<QString>& colunas() const;

    // The stored value; a null QVariant when the column is missing or NULL.
    QVariant valor(const QString& coluna) const;
    bool nulo(const QString& coluna) const;
    // NULL or a missing column give the default; other values are converted.
    QString texto(const QString& coluna, const QString& padrao = QString()) const;
    double real(const QString& coluna, double padrao = 0.0) const;
    qint64 inteiro(const QString& coluna, qint64 padrao = 0) const;

    // The same reads for a column that rows of older shapes may lack: absent
    // gives the default in every build.
    QVariant valor_se_existir(const QString& coluna) const;
    QString texto_se_existir(const QString& coluna, const QString& padrao = QString()) const;
    double real_se_existir(const QString& coluna, double padrao = 0.0) const;
    qint64 inteiro_se_existir(const QString& coluna, qint64 padrao = 0) const;

    // Sets a column of this copy of the row (adding it when missing); used by
    // callers that enrich rows with computed fields.
    void definir(const QString& coluna, const QVariant& valor);

private:
    friend class Comando;
    enum class Tipo : unsigned char { Nulo, Inteiro, Real, Texto, Blob, Variante };
    struct Celula {
        Tipo tipo = Tipo::Nulo;
        union {
            qint64 inteiro;
            double real;
            struct {
                qint32 inicio;
                qint32 tamanho;
            } bytes;
            qint64 variante;  // index into m_variantes
        };
        Celula() : inteiro(0) {}
    };

    int indice(const QString& coluna) const;
    // Null when the column is missing (a strict build aborts instead, see above).
    const Celula* celula_de(const QString& coluna) const;
    [[noreturn]] void coluna_inexistente(const QString& coluna) const;
    QVariant valor_celula(const Celula& c) const;

    std::shared_ptr<const Colunas> m_colunas;
    std::vector<Celula> m_celulas;
    QByteArray m_bytes;
    std::vector<QVariant> m_variantes;
};

// A prepared statement. Parameters are 1-based as in SQLite.
class Comando {
public:
    // `texto_utf8`: the database stores texts as UTF-8 (the default), so text
    // bytes can be taken as they are stored.
    Comando(sqlite3* db, const QString& sql, bool texto_utf8 = true);
    ~Comando();
    Comando(const Comando&) = delete;
    Comando& operator=(const Comando&) = delete;
    Comando(Comando&& outro) noexcept;

    Comando& vincular(int indice, const QVariant& valor);
    Comando& vincular_todos(const Parametros& valores);

    // Steps once: true when a row is available.
    bool proxima();
    // Steps until done, discarding rows.
    void executar();
    void reiniciar();

    Linha linha() const;
    QVariant coluna(int indice) const;
    // A cell's text as UTF-8 bytes in the engine's memory, valid until the
    // next step; empty for NULL. For readers of many rows that decode each
    // distinct text once.
    std::string_view bytes_utf8(int indice) const;
    double real(int indice) const;
    qint64 inteiro(int indice) const;
    int quantidade_colunas() const;

private:
    friend class Conexao;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    // The transaction depth of the Conexao that prepared it (none for a
    // statement made on a bare handle): stepping is refused while that depth
    // says a transaction is open and the engine has already rolled it back.
    const int* m_profundidade = nullptr;
    QString m_sql;
    std::shared_ptr<const Colunas> m_nomes;
    bool m_texto_utf8 = true;
    mutable std::vector<const char*> m_origens;  // scratch of linha()
};

// One open database connection. It may be used from a thread other than the
// one that opened it, but never from two at once: the program hands a store to
// a worker only while the window thread waits for it. The connection is opened
// without the engine's per-call mutex, which would otherwise be taken several
// times for every cell read.
class Conexao {
public:
    enum class Modo { gravacao, leitura };
    // Opens, creating the file when missing. Fails (ErroBanco) when the file is
    // not a database, is locked beyond the wait (espera_por_trava_ms), or can
    // only be opened read-only: a store that silently cannot write would lose
    // the user's changes.
    //
    // Modo::leitura opens an existing file for reading only, never creating or
    // changing it (checking and counting a copy leaves it exactly as it was);
    // a missing file fails.
    explicit Conexao(const QString& caminho, Modo modo = Modo::gravacao);
    ~Conexao();
    Conexao(const Conexao&) = delete;
    Conexao& operator=(const Conexao&) = delete;

    sqlite3* bruto() const { return m_db; }
    const QString& caminho() const { return m_caminho; }

    Comando preparar(const QString& sql);
    // Runs one statement with bound parameters, discarding rows.
    void executar(const QString& sql, const Parametros& parametros = {});
    // Runs a script of statements without parameters (our own DDL constants only).
    void executar_script(const QString& sql);
    std::vector<Linha> consultar(const QString& sql, const Parametros& parametros = {});
    std::optional<Linha> consultar_um(const QString& sql, const Parametros& parametros = {});
    // First column of the first row; a null QVariant when there is no row.
    QVariant escalar(const QString& sql, const Parametros& parametros = {});

    qint64 ultimo_id() const;
    int alteracoes() const;

    // Column names of a table, in table order (empty when the table is missing).
    std::vector<QString> colunas(const QString& tabela);
    bool tabela_existe(const QString& tabela);

    // Transaction depth, kept for Transacao.
    int profundidade() const { return m_profundidade; }

private:
    friend class Transacao;
    sqlite3* m_db = nullptr;
    QString m_caminho;
    int m_profundidade = 0;
    int m_proximo_savepoint = 0;
    bool m_texto_utf8 = true;
};

// Copies the whole database of `origem` over that of `destino` through the
// engine's backup interface, in one step under one read lock of the origin:
// the result is one committed state of it, whatever other connections write.
// Throws ErroBanco (a full disk, a read-only destination, a damaged origin).
void copiar_conteudo(Conexao& origem, Conexao& destino);

// Guards one unit of work. The outermost guard opens a transaction and commits
// on confirmar(); a guard created while another is open joins it through a
// savepoint, so building blocks never commit on their own. A guard destroyed
// without confirmar() rolls its part back.
class Transacao {
public:
    explicit Transacao(Conexao& conexao);
    ~Transacao();
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;

    void confirmar();

private:
    Conexao& m_conexao;
    QString m_savepoint;  // empty for the outermost guard
    bool m_ativa = true;
};

}  // namespace ourivel::db
