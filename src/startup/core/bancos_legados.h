#pragma once

#include "common/erro.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct sqlite3;

// Reading and copying the database files of older installations. A file found
// on the computer is outside input that belongs to the person: it is opened
// read-only, never created, and no pending journal of it is ever rolled back,
// so it stays exactly as it was. Files are written only into the data folder,
// through a temporary file beside the destination that is renamed over it,
// with access for the owner alone.
//
// Interface thread at start; nothing here keeps a connection open.
namespace ourivel {

// What reading one database file gave.
struct LeituraBanco {
    enum class Estado {
        Lido,         // a database: `quantidade` holds what was counted
        Ausente,      // no such regular file (a broken link says so in `erro`)
        Danificado,   // a file that is not a database, or a damaged one
        Inacessivel,  // in use by another program, no permission, a read error
    };
    Estado estado = Estado::Ausente;
    qint64 quantidade = 0;
    QString erro;  // why it could not be read, in Portuguese

    bool lido() const { return estado == Estado::Lido; }
    // Counted as empty when deciding whether it may be replaced: missing, a
    // database holding nothing, or not a database at all. A file in use or
    // unreadable never is, since it may be another window's live data.
    bool vazio() const {
        return estado == Estado::Ausente || estado == Estado::Danificado || (lido() && quantidade == 0);
    }
};

// How long a read waits for another program's lock before giving up. Short:
// the start must not hang on a file an old copy of the program holds.
inline constexpr int ESPERA_LEITURA_LEGADO_MS = 500;

// A failure to read a database file; `danificado` when the file is not a
// database at all (or a damaged one), as opposed to one in use or unreadable.
class FalhaLeituraLegado : public Erro {
public:
    FalhaLeituraLegado(QString mensagem, bool danificado) : Erro(std::move(mensagem)), m_danificado(danificado) {}
    bool danificado() const { return m_danificado; }

private:
    bool m_danificado;
};

// A read-only connection to one database file, for a few queries in a row.
// The program's store wrapper opens for writing and creates missing files,
// which a file that is not ours must never see. Every method throws
// FalhaLeituraLegado, the constructor included (a file that is not a
// database fails there, when its schema is read).
class LeitorLegado {
public:
    LeitorLegado(const QString& caminho, int espera_ms);
    ~LeitorLegado();
    LeitorLegado(const LeitorLegado&) = delete;
    LeitorLegado& operator=(const LeitorLegado&) = delete;

    sqlite3* bruto() const { return m_db; }
    const QStringList& tabelas() const { return m_tabelas; }
    bool tem_tabela(const char* nome) const { return m_tabelas.contains(QLatin1String(nome)); }
    // Rows of a table (`tabela` one of the program's own names); with
    // `so_existencia` only 0 or 1.
    qint64 contar(const char* tabela, bool so_existencia);
    // The first `colunas` columns of every row of a query of the program's
    // own, as texts (NULL as a null string).
    std::vector<QStringList> linhas(const char* sql, int colunas = 1);

private:
    [[noreturn]] void falhar(int codigo);

    sqlite3* m_db = nullptr;
    QStringList m_tabelas;
};

// Reads one file through `contagem`, which returns what it counted, and
// classifies the outcome: a missing path, a file that is not a database, or
// one that could not be read are states, never exceptions.
LeituraBanco ler_banco_legado(const QString& caminho, int espera_ms,
                              const std::function<qint64(LeitorLegado&)>& contagem);

// The users of an open users database: rows of `acessos` when that table
// exists, else of `usuarios`, else 0.
qint64 contar_usuarios(LeitorLegado& leitor);

// Users of a users database: rows of `acessos` when that table exists, else of
// `usuarios`, else 0.
LeituraBanco ler_usuarios_db(const QString& caminho, int espera_ms = ESPERA_LEITURA_LEGADO_MS);

// Records of a finance database: the sum of the rows of those of `saldos`,
// `despesas`, `cartoes` and `historico` that exist. With `so_existencia` each
// table only says whether it has a row (0 or 1), which is all that deciding
// "empty or not" needs and costs nothing on a large file.
LeituraBanco ler_registros_financeiro(const QString& caminho, bool so_existencia = false,
                                      int espera_ms = ESPERA_LEITURA_LEGADO_MS);

// The users count and the record count as plain numbers: 0 for a missing
// path or any failure.
qint64 _contar_usuarios_db(const QString& caminho);
qint64 _contar_registros_financeiro(const QString& caminho);

// Copies a database into `destino` (a path in the data folder) through the
// engine's backup of a read-only connection, so the copy is consistent even
// if another program is writing the origin, and the origin is proven to be a
// database before anything is replaced. The copy takes the origin's
// modification and access times and owner-only access. An origin with an
// interrupted write pending in its journal cannot be read without rolling
// that back into it, so it is refused. Throws Erro with the reason; on
// failure `destino` is untouched.
void copiar_banco(const QString& origem, const QString& destino, int espera_ms = ESPERA_LEITURA_LEGADO_MS);

// Copies a file byte for byte into the data folder, keeping its modification
// and access times, through a temporary file. False, with the reason in
// `erro`, when it could not.
bool copiar_arquivo_com_datas(const QString& origem, const QString& destino, QString* erro);

// The backup name of a file: its path + ".backup_" + the local time as
// yyyyMMdd_HHmmss; when two backups of one file fall in the same second, the
// later one gets "_2", "_3"... so that it never overwrites the earlier one.
QString nome_backup(const QString& caminho);

// Copies a file of the data folder to its backup name, keeping its times.
// Logs "Backup criado: <backup>" and returns the backup path; on failure logs
// "Falha ao criar backup de <path>: <reason>" and returns empty.
QString _fazer_backup(const QString& caminho);

}  // namespace ourivel
