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
constexpr const char* TABELAS_USUARIOS[] = {"acessos", "usuarios"};

QString nativo(const QString& caminho) {
    return QDir::toNativeSeparators(caminho);
}

// A read failure of the engine, with its result code kept so that a file that
// is not a database can be told from one that is only in use.
class FalhaLeitura : public Erro {
public:
    FalhaLeitura(int codigo, QString mensagem) : Erro(std::move(mensagem)), m_codigo(codigo) {}
    bool danificado() const { return m_codigo == SQLITE_NOTADB || m_codigo == SQLITE_CORRUPT; }

private:
    int m_codigo;
};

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

// The connection of this file: read-only, never creating the file, without
// the engine's per-call mutex (one thread uses it). The program's store
// wrapper opens for writing and creates missing files, which a file that is
// not ours must never see; the few statements here need nothing more than
// the C API itself.
class Leitor {
public:
    Leitor(const QString& caminho, int espera_ms) {
        try {
            const int rc = sqlite3_open_v2(QFile::encodeName(caminho).constData(), &m_db,
                                           SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
            if (rc != SQLITE_OK) falhar(rc);
            sqlite3_busy_timeout(m_db, espera_ms);
            // Reading the schema is what proves the file a database.
            m_tabelas = textos("SELECT name FROM sqlite_master WHERE type = 'table'");
        } catch (...) {
            // No destructor runs for a constructor that throws: the handle
            // is closed here and the failure goes on.
            if (m_db) sqlite3_close_v2(m_db);
            m_db = nullptr;
            throw;
        }
    }
    ~Leitor() {
        if (m_db) sqlite3_close_v2(m_db);
    }
    Leitor(const Leitor&) = delete;
    Leitor& operator=(const Leitor&) = delete;

    sqlite3* bruto() const { return m_db; }
    bool tem_tabela(const char* nome) const { return m_tabelas.contains(QLatin1String(nome)); }

    qint64 inteiro(const QByteArray& sql) {
        sqlite3_stmt* c = preparar(sql);
        const int rc = sqlite3_step(c);
        const qint64 valor = rc == SQLITE_ROW ? sqlite3_column_int64(c, 0) : 0;
        sqlite3_finalize(c);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) falhar(rc);
        return valor;
    }

    QStringList textos(const char* sql) {
        sqlite3_stmt* c = preparar(sql);
        QStringList valores;
        int rc;
        while ((rc = sqlite3_step(c)) == SQLITE_ROW) {
            const auto* texto = reinterpret_cast<const char*>(sqlite3_column_text(c, 0));
            valores << (texto ? QString::fromUtf8(texto) : QString());
        }
        sqlite3_finalize(c);
        if (rc != SQLITE_DONE) falhar(rc);
        return valores;
    }

    qint64 contar(const char* tabela, bool so_existencia) {
        const QByteArray nome = QByteArray("\"") + tabela + '"';
        return inteiro(so_existencia ? "SELECT EXISTS(SELECT 1 FROM " + nome + ")" : "SELECT count(*) FROM " + nome);
    }

    [[noreturn]] void falhar(int codigo) {
        const QString motor =
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(codigo));
        throw FalhaLeitura(codigo, descrever_codigo(codigo) + QStringLiteral(" (") + motor + QLatin1Char(')'));
    }

private:
    sqlite3_stmt* preparar(const QByteArray& sql) {
        sqlite3_stmt* c = nullptr;
        const int rc = sqlite3_prepare_v2(m_db, sql.constData(), static_cast<int>(sql.size()), &c, nullptr);
        if (rc != SQLITE_OK) falhar(rc);
        return c;
    }

    sqlite3* m_db = nullptr;
    QStringList m_tabelas;
};

// Why `caminho` is not a regular file that can be read, or empty when it is.
QString motivo_ausencia(const QFileInfo& info) {
    if (info.isSymLink() && !info.exists()) return QStringLiteral("link simbólico quebrado");
    if (info.exists() && !info.isFile()) return QStringLiteral("não é um arquivo comum");
    return QString();
}

template <typename Contagem>
LeituraBanco ler_banco(const QString& caminho, int espera_ms, Contagem contagem) {
    LeituraBanco leitura;
    const QFileInfo info(caminho);
    if (!info.isFile()) {
        leitura.erro = motivo_ausencia(info);
        return leitura;
    }
    try {
        Leitor leitor(caminho, espera_ms);
        leitura.quantidade = contagem(leitor);
        leitura.estado = LeituraBanco::Estado::Lido;
    } catch (const FalhaLeitura& falha) {
        leitura.estado = falha.danificado() ? LeituraBanco::Estado::Danificado : LeituraBanco::Estado::Inacessivel;
        leitura.erro = falha.mensagem();
    }
    return leitura;
}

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
    QFile::remove(temporario + QStringLiteral("-journal"));
    QFile::remove(temporario);
}

}  // namespace

LeituraBanco ler_usuarios_db(const QString& caminho, int espera_ms) {
    return ler_banco(caminho, espera_ms, [](Leitor& leitor) -> qint64 {
        for (const char* tabela : TABELAS_USUARIOS)
            if (leitor.tem_tabela(tabela)) return leitor.contar(tabela, false);
        return 0;
    });
}

LeituraBanco ler_registros_financeiro(const QString& caminho, bool so_existencia, int espera_ms) {
    return ler_banco(caminho, espera_ms, [so_existencia](Leitor& leitor) {
        qint64 total = 0;
        for (const char* tabela : TABELAS_FINANCEIRAS)
            if (leitor.tem_tabela(tabela)) total += leitor.contar(tabela, so_existencia);
        return total;
    });
}

qint64 _contar_usuarios_db(const QString& caminho) {
    const LeituraBanco leitura = ler_usuarios_db(caminho);
    return leitura.lido() ? leitura.quantidade : 0;
}

qint64 _contar_registros_financeiro(const QString& caminho) {
    const LeituraBanco leitura = ler_registros_financeiro(caminho);
    return leitura.lido() ? leitura.quantidade : 0;
}

QStringList ler_textos_banco(const QString& caminho, const char* sql, int espera_ms) {
    const QFileInfo info(caminho);
    if (!info.isFile()) {
        const QString motivo = motivo_ausencia(info);
        throw Erro(motivo.isEmpty() ? QStringLiteral("arquivo não encontrado") : motivo);
    }
    Leitor leitor(caminho, espera_ms);
    return leitor.textos(sql);
}

void copiar_banco(const QString& origem, const QString& destino, int espera_ms) {
    const QFileInfo info(origem);
    if (!info.isFile()) {
        const QString motivo = motivo_ausencia(info);
        throw Erro(motivo.isEmpty() ? QStringLiteral("arquivo não encontrado") : motivo);
    }
    const QDateTime modificacao = info.lastModified();
    const QDateTime acesso = info.lastRead();
    Leitor leitor(origem, espera_ms);

    if (!criar_pasta_privada(QFileInfo(destino).absolutePath()))
        throw Erro(QStringLiteral("não foi possível criar a pasta de %1").arg(nativo(destino)));
    const QString temporario = destino + QStringLiteral(".migracao_tmp");
    remover_temporario(temporario);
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
                if (rc == SQLITE_DONE) rc = fim;
            } else {
                rc = sqlite3_errcode(copia);
            }
        }
        const int fechado = copia ? sqlite3_close(copia) : SQLITE_OK;
        if (rc == SQLITE_OK || rc == SQLITE_DONE) rc = fechado;
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            throw Erro(descrever_codigo(rc) + QStringLiteral(" (") + QString::fromUtf8(sqlite3_errstr(rc)) +
                       QLatin1Char(')'));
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
    if (!saida.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        saida.cancelWriting();
        return falhar(saida.errorString());
    }
    QByteArray bloco(1 << 20, Qt::Uninitialized);
    for (;;) {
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
    if (!saida.commit()) return falhar(saida.errorString());
    try {
        definir_datas(destino, modificacao, acesso);
    } catch (const Erro& falha) {
        return falhar(falha.mensagem());
    }
    return true;
}

QString nome_backup(const QString& caminho) {
    const QString base =
        caminho + QStringLiteral(".backup_") + relogio::agora().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    const auto ocupado = [](const QString& nome) {
        const QFileInfo info(nome);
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
