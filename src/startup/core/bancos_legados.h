#pragma once

#include <QString>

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

// The text values of the first column of a read-only query on a database
// file (`sql` is one of the program's own constants). Throws Erro with the
// reason when the file cannot be read or the query fails.
QStringList ler_textos_banco(const QString& caminho, const char* sql, int espera_ms = ESPERA_LEITURA_LEGADO_MS);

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
