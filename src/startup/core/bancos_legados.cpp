/*
 * Reads SQLite files read-only, counts their rows and copies them, turning engine codes into
 * Portuguese reasons. Counts go through ler_banco_legado, which builds a LeitorLegado, hands it to
 * a counting function and converts a FalhaLeituraLegado into a state; the plain-number wrappers
 * reduce a failed state to 0. copiar_banco uses the same reader as the source of an SQLite backup,
 * while _fazer_backup copies bytes under a free dated name. Both kinds of copy fill a temporary
 * file first and replace the destination only once the content is complete.
 */
#include "startup/core/bancos_legados.h"

#include "common/erro.h"
#include "common/relogio.h"
#include "local/caminhos.h"
#include "local/privacidade.h"
#include "startup/core/caminho_fs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sqlite3.h>

namespace ourivel {

namespace {

// The finance tables whose rows make a file worth keeping, and the users
// tables in the order they are preferred. Only these constants reach SQL.
constexpr const char* TABELAS_FINANCEIRAS[] = {"saldos", "despesas", "cartoes", "historico"};
// Order matters: contar_usuarios stops at the first of these tables that exists.
constexpr const char* TABELAS_USUARIOS[] = {"acessos", "usuarios"};

QString nativo(const QString& caminho) {
    return QDir::toNativeSeparators(caminho);
}

// The cases are primary result codes. The connections here do not turn on extended codes, so a
// variant such as a specific I/O error arrives as plain SQLITE_IOERR and still matches.
QString descrever_codigo(int codigo) {
    switch (codigo) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return QStringLiteral("não é um banco de dados válido");
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return QStringLiteral("o arquivo está em uso por outro programa");
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return QStringLiteral("não foi possível abrir o arquivo");
        case SQLITE_READONLY:
            // A read-only connection meets this only for a journal it would
            // have to roll back into the file first.
            return QStringLiteral("o arquivo tem uma gravação interrompida pendente");
        case SQLITE_IOERR:
            return QStringLiteral("erro de leitura no disco");
        default:
            return QStringLiteral("o arquivo não pôde ser lido");
    }
}

// Why `caminho` is not a regular file that can be read, or empty when it is.
QString motivo_ausencia(const QFileInfo& info) {
    // exists() follows the link, so a link whose target is gone is a symlink that does not exist.
    // A path with nothing at it passes both tests and gives the empty string, which callers word
    // for themselves.
    if (info.isSymLink() && !info.exists()) return QStringLiteral("link simbólico quebrado");
    if (info.exists() && !info.isFile()) return QStringLiteral("não é um arquivo comum");
    return QString();
}

// An invalid date is skipped rather than treated as a failure, since not every file system reports
// both times. Throws Erro when the file cannot be opened or a valid date cannot be set.
void definir_datas(const QString& caminho, const QDateTime& modificacao, const QDateTime& acesso) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("não foi possível reabrir %1: %2").arg(nativo(caminho), arquivo.errorString()));
    if ((modificacao.isValid() && !arquivo.setFileTime(modificacao, QFileDevice::FileModificationTime)) ||
        (acesso.isValid() && !arquivo.setFileTime(acesso, QFileDevice::FileAccessTime)))
        throw Erro(QStringLiteral("não foi possível manter as datas do arquivo: %1").arg(arquivo.errorString()));
}

// The temporary file of a copy into `destino` and the journal the engine may
// leave beside it.
void remover_temporario(const QString& temporario) {
    // Journal first: a leftover journal beside a new temporary file of the same name could be
    // taken by SQLite for that file's own and rolled back into it.
    QFile::remove(temporario + QStringLiteral("-journal"));
    QFile::remove(temporario);
}

}  // namespace

LeitorLegado::LeitorLegado(const QString& caminho, int espera_ms) {
    try {
        const int rc = sqlite3_open_v2(QFile::encodeName(caminho).constData(), &m_db,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        // SQLite usually hands back a handle even when opening fails, so falhar can still read its
        // message before the catch block closes it.
        if (rc != SQLITE_OK) falhar(rc);
        // Set before the first query, because opening alone reads nothing from the file: the
        // schema query below is the first that can meet another program's lock.
        sqlite3_busy_timeout(m_db, espera_ms);
        // Reading the schema is what proves the file a database.
        for (const QStringList& linha : linhas("SELECT name FROM sqlite_master WHERE type = 'table'"))
            m_tabelas << linha.value(0);
    } catch (...) {
        // No destructor runs for a constructor that throws: the handle is
        // closed here and the failure goes on.
        if (m_db) sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw;
    }
}

LeitorLegado::~LeitorLegado() {
    if (m_db) sqlite3_close_v2(m_db);
}

// The name is quoted but not escaped, so it must be one of the constants above. Over several
// tables the two modes differ: with 3, 0 and 2 rows the counts add up to 5, the existence answers
// to 2.
qint64 LeitorLegado::contar(const char* tabela, bool so_existencia) {
    const QByteArray nome = QByteArray("\"") + tabela + '"';
    const QByteArray sql = so_existencia ? "SELECT EXISTS(SELECT 1 FROM " + nome + ")" : "SELECT count(*) FROM " + nome;
    const std::vector<QStringList> r = linhas(sql.constData());
    return r.empty() ? 0 : r.front().value(0).toLongLong();
}

std::vector<QStringList> LeitorLegado::linhas(const char* sql, int colunas) {
    sqlite3_stmt* c = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql, -1, &c, nullptr);
    // Preparing loads the schema, so a file that is not a database or is locked can already fail
    // here. No statement exists then, and there is nothing to finalize.
    if (rc != SQLITE_OK) falhar(rc);
    std::vector<QStringList> resultado;
    while ((rc = sqlite3_step(c)) == SQLITE_ROW) {
        QStringList linha;
        for (int i = 0; i < colunas; ++i) {
            // SQLite owns this text and may free it at the next step, so it is copied into a
            // QString at once. A null pointer stands for NULL and becomes a null string, distinct
            // from an empty one.
            const auto* texto = reinterpret_cast<const char*>(sqlite3_column_text(c, i));
            linha << (texto ? QString::fromUtf8(texto) : QString());
        }
        resultado.push_back(std::move(linha));
    }
    // Finalized before the result is judged, so a failed step does not leave the statement open
    // when falhar throws. The loop ends on any code but SQLITE_ROW, and only SQLITE_DONE means
    // that all rows were read.
    sqlite3_finalize(c);
    if (rc != SQLITE_DONE) falhar(rc);
    return resultado;
}

void LeitorLegado::falhar(int codigo) {
    // The connection's message is the more specific one and describes its latest failed call, so
    // call this before using the connection again. Without a handle only the generic text of the
    // code is left.
    const QString motor = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(codigo));
    throw FalhaLeituraLegado(descrever_codigo(codigo) + QStringLiteral(" (") + motor + QLatin1Char(')'),
                             codigo == SQLITE_NOTADB || codigo == SQLITE_CORRUPT);
}

LeituraBanco ler_banco_legado(const QString& caminho, int espera_ms,
                              const std::function<qint64(LeitorLegado&)>& contagem) {
    LeituraBanco leitura;
    const QFileInfo info(caminho);
    // The state is still Ausente, its default, on this early return. `erro` stays empty when
    // nothing is at the path.
    if (!info.isFile()) {
        leitura.erro = motivo_ausencia(info);
        return leitura;
    }
    try {
        LeitorLegado leitor(caminho, espera_ms);
        // The state becomes Lido only after the count returns, so a failure halfway leaves
        // `quantidade` at 0. Only FalhaLeituraLegado is turned into a state; anything else
        // `contagem` throws reaches the caller.
        leitura.quantidade = contagem(leitor);
        leitura.estado = LeituraBanco::Estado::Lido;
    } catch (const FalhaLeituraLegado& falha) {
        leitura.estado = falha.danificado() ? LeituraBanco::Estado::Danificado : LeituraBanco::Estado::Inacessivel;
        leitura.erro = falha.mensagem();
    }
    return leitura;
}

// The first table that exists decides, even when it is empty: 0 rows in `acessos` and 5 in
// `usuarios` give 0.
qint64 contar_usuarios(LeitorLegado& leitor) {
    for (const char* tabela : TABELAS_USUARIOS)
        if (leitor.tem_tabela(tabela)) return leitor.contar(tabela, false);
    return 0;
}

LeituraBanco ler_usuarios_db(const QString& caminho, int espera_ms) {
    return ler_banco_legado(caminho, espera_ms, contar_usuarios);
}

LeituraBanco ler_registros_financeiro(const QString& caminho, bool so_existencia, int espera_ms) {
    return ler_banco_legado(caminho, espera_ms, [so_existencia](LeitorLegado& leitor) {
        qint64 total = 0;
        for (const char* tabela : TABELAS_FINANCEIRAS)
            if (leitor.tem_tabela(tabela)) total += leitor.contar(tabela, so_existencia);
        return total;
    });
}

// Failure and emptiness look the same here. Code that must tell a locked file from an empty one
// needs the LeituraBanco itself.
qint64 _contar_usuarios_db(const QString& caminho) {
    const LeituraBanco leitura = ler_usuarios_db(caminho);
    return leitura.lido() ? leitura.quantidade : 0;
}

qint64 _contar_registros_financeiro(const QString& caminho) {
    const LeituraBanco leitura = ler_registros_financeiro(caminho);
    return leitura.lido() ? leitura.quantidade : 0;
}

void copiar_banco(const QString& origem, const QString& destino, int espera_ms) {
    const QFileInfo info(origem);
    if (!info.isFile()) {
        const QString motivo = motivo_ausencia(info);
        throw Erro(motivo.isEmpty() ? QStringLiteral("arquivo não encontrado") : motivo);
    }
    // Taken before the origin is opened, since reading it may move its access time.
    const QDateTime modificacao = info.lastModified();
    const QDateTime acesso = info.lastRead();
    // Built before the destination folder is touched: an origin that is no database throws here
    // and leaves nothing to clean up. It must stay alive until the backup is finished.
    LeitorLegado leitor(origem, espera_ms);

    if (!criar_pasta_privada(QFileInfo(destino).absolutePath()))
        throw Erro(QStringLiteral("não foi possível criar a pasta de %1").arg(nativo(destino)));
    const QString temporario = destino + QStringLiteral(".migracao_tmp");
    remover_temporario(temporario);
    // The file is made before SQLite opens it, and the open below has no create flag, so the data
    // goes into the file prepared here. SQLite accepts an empty file as an empty database.
    if (!preparar_arquivo_privado(temporario))
        throw Erro(QStringLiteral("não foi possível criar %1").arg(nativo(temporario)));
    try {
        sqlite3* copia = nullptr;
        int rc = sqlite3_open_v2(QFile::encodeName(temporario).constData(), &copia,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK) {
            // One step copies every page under one read lock of the origin:
            // the copy is a single consistent state of it.
            sqlite3_backup* backup = sqlite3_backup_init(copia, "main", leitor.bruto(), "main");
            if (backup) {
                rc = sqlite3_backup_step(backup, -1);
                const int fim = sqlite3_backup_finish(backup);
                // A finished step gives SQLITE_DONE, and then the result of closing the backup
                // counts. Any other step code, such as SQLITE_BUSY, is the real reason and is
                // kept.
                if (rc == SQLITE_DONE) rc = fim;
            } else {
                rc = sqlite3_errcode(copia);
            }
        }
        // A failed open may still have left a handle to close. The close has to come before the
        // dates and the rename, and its own error counts only if the copy had gone well.
        const int fechado = copia ? sqlite3_close(copia) : SQLITE_OK;
        if (rc == SQLITE_OK || rc == SQLITE_DONE) rc = fechado;
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            throw Erro(descrever_codigo(rc) + QStringLiteral(" (") + QString::fromUtf8(sqlite3_errstr(rc)) +
                       QLatin1Char(')'));
        // Set after the last write, which would change the modification time, and before the
        // rename, so the destination never appears with the wrong dates.
        definir_datas(temporario, modificacao, acesso);
        tornar_privado(temporario);
        const QString falha = renomear_sobre(temporario, destino);
        if (!falha.isEmpty()) throw Erro(falha);
    } catch (...) {
        // The half-made copy is ours, in the data folder; the failure itself
        // goes on to the caller, which logs it.
        remover_temporario(temporario);
        throw;
    }
}

bool copiar_arquivo_com_datas(const QString& origem, const QString& destino, QString* erro) {
    const auto falhar = [erro](const QString& motivo) {
        if (erro) *erro = motivo;
        return false;
    };
    QFile entrada(origem);
    const QFileInfo info(origem);
    const QDateTime modificacao = info.lastModified();
    const QDateTime acesso = info.lastRead();
    if (!entrada.open(QIODevice::ReadOnly)) return falhar(entrada.errorString());
    QSaveFile saida(destino);
    if (!saida.open(QIODevice::WriteOnly)) return falhar(saida.errorString());
    // Narrowed before the first byte is written, so the content is never readable through wider
    // permissions.
    if (!saida.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        saida.cancelWriting();
        return falhar(saida.errorString());
    }
    QByteArray bloco(1 << 20, Qt::Uninitialized);
    for (;;) {
        // Blocks of 1 MiB keep memory flat whatever the file's size. A read of 0 is the end of the
        // file and a negative one an error, which must not pass for the end.
        const qint64 lidos = entrada.read(bloco.data(), bloco.size());
        if (lidos < 0) {
            saida.cancelWriting();
            return falhar(entrada.errorString());
        }
        if (lidos == 0) break;
        if (saida.write(bloco.constData(), lidos) != lidos) {
            saida.cancelWriting();
            return falhar(saida.errorString());
        }
    }
    // Until the commit the data sits in QSaveFile's temporary file, so the failures above leave an
    // existing destination as it was.
    if (!saida.commit()) return falhar(saida.errorString());
    try {
        // Dates go on last, because they belong to the file now under the final name and writing
        // would have changed them.
        definir_datas(destino, modificacao, acesso);
    } catch (const Erro& falha) {
        return falhar(falha.mensagem());
    }
    return true;
}

// For "a.db" at 08:05:09 on 31 January 2024 the name is "a.db.backup_20240131_080509", and if that
// is taken, the same with "_2".
QString nome_backup(const QString& caminho) {
    const QString base =
        caminho + QStringLiteral(".backup_") + relogio::agora().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    const auto ocupado = [](const QString& nome) {
        const QFileInfo info(nome);
        // A broken link does not count as existing but still occupies the name, hence the second
        // test.
        return info.exists() || info.isSymLink();
    };
    if (!ocupado(base)) return base;
    for (int n = 2;; ++n) {
        const QString nome = base + QLatin1Char('_') + QString::number(n);
        if (!ocupado(nome)) return nome;
    }
}

QString _fazer_backup(const QString& caminho) {
    const QString backup = nome_backup(caminho);
    QString erro;
    if (copiar_arquivo_com_datas(caminho, backup, &erro)) {
        _log_migracao(QStringLiteral("Backup criado: ") + nativo(backup));
        return backup;
    }
    _log_migracao(QStringLiteral("Falha ao criar backup de ") + nativo(caminho) + QStringLiteral(": ") + erro);
    return QString();
}

}  // namespace ourivel
