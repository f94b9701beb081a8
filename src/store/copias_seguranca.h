#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

// Backups of the finance files. Each login's file is copied through the
// engine's backup interface into the "backups" folder of the data folder as
// <finance file name>.<YYYYMMDD_HHMMSS, local time>.db; copies are private to
// the person (0600), checked before they take their name, and thinned out by
// age (the last 7 days that have copies, then one a week for 4 weeks, one a
// month for 12 months). Only files of exactly that name form inside that
// folder are ever deleted: the package import's ".backup_" copies and anything
// else there are left alone.
//
// Every function here opens connections of its own and touches no store
// object, so it may run on any thread; none reads the clock (the caller
// passes the moment), none writes the log. Failures are ourivel::Erro with a
// Portuguese sentence naming what happened.
namespace ourivel {

// Data folder + "backups" (the same folder the account package keeps the
// files it replaces in).
QString pasta_copias_seguranca();

// "financeiro_maria.db" copied at 2026-06-20 10:30:05 →
// "financeiro_maria.db.20260620_103005.db".
QString nome_copia_seguranca(const QString& arquivo_financeiro, const QDateTime& momento);
// The moment in the name of a copy of `arquivo_financeiro` (a path or a file
// name); absent for any other name, or a date or time that does not exist.
std::optional<QDateTime> momento_da_copia(const QString& nome_copia, const QString& arquivo_financeiro);

// What PRAGMA quick_check said of a file, on a read-only connection of its own.
struct VerificacaoArquivo {
    enum class Estado {
        bom,
        danificado,  // the engine found damage, or it is no database at all
        vazio,       // the file exists with 0 bytes
        ausente,
        indeterminado,  // could not be checked now (locked by another program, unreadable)
    };
    Estado estado = Estado::ausente;
    QString detalhe;  // the engine's answer or failure, for the log
    bool bom() const { return estado == Estado::bom; }
};
VerificacaoArquivo verificar_arquivo(const QString& caminho);

// One copy of a finance file, as the restore window lists it.
struct CopiaSeguranca {
    QString caminho;
    QDateTime momento;
    qint64 tamanho = 0;  // bytes
    qint64 despesas = 0;
    qint64 contas = 0;
    // Not a finance store of the right shape (damaged, not a database, or
    // without the tables and columns of one): listed, never restored.
    bool danificada = false;
    QString motivo;  // why it is damaged, in Portuguese
};

// The tables a finance store has from its first opening on, each with the
// columns every version gave it; a copy lacking any is not of the right shape.
bool forma_de_banco_financeiro(const QString& caminho, QString* motivo = nullptr);

// The copies of `arquivo_financeiro` in `pasta`, newest first, each opened
// read-only to be checked (quick_check and the shape) and counted. Reads the
// whole of every copy: on many large copies this takes a while, so windows
// run it on a worker.
std::vector<CopiaSeguranca> listar_copias(const QString& arquivo_financeiro,
                                          const QString& pasta = pasta_copias_seguranca());
// The newest copy that is fit to restore.
std::optional<CopiaSeguranca> copia_boa_mais_recente(const std::vector<CopiaSeguranca>& copias);

// Which of these moments the thinning keeps: the newest copy of each of the
// 7 latest days that have copies, of each of the 4 latest weeks (Monday to
// Sunday) and of each of the 12 latest months, and every copy of the latest
// day. Pure; any order in, the kept ones newest first.
std::vector<QDateTime> copias_mantidas(std::vector<QDateTime> momentos);
// Deletes the copies of `arquivo_financeiro` in `pasta` that copias_mantidas
// does not keep; returns the paths deleted. A file that cannot be deleted is
// left (and not returned).
QStringList aplicar_retencao(const QString& arquivo_financeiro, const QString& pasta = pasta_copias_seguranca());

// Copies the finance file into `pasta` under the name of `momento` (a later
// second when a copy of that second exists: a copy never replaces another),
// through a temporary file beside it that is checked with quick_check before
// it is renamed. With `so_se_integro`, a finance file whose copy fails the
// check is refused ("... está danificado ..."), so that a damaged file never
// takes a good copy's place; without it (the copy kept before a restore)
// even a damaged file is kept, byte for byte when the engine cannot read it,
// since it may be all that is left. Returns the copy's path. Throws Erro: the
// folder read-only or not creatable, the disk full, the file missing or
// damaged. On failure nothing is left in the folder.
QString copiar_para_seguranca(const QString& arquivo_financeiro, const QDateTime& momento, bool so_se_integro,
                              const QString& pasta = pasta_copias_seguranca());

// The day's automatic copy: copiar_para_seguranca with the check, then the
// thinning. Returns the copy's path.
QString copia_automatica(const QString& arquivo_financeiro, const QDateTime& momento,
                         const QString& pasta = pasta_copias_seguranca());

// Puts a copy back: refuses a copy that is not fit to restore, then keeps a
// copy of the current file (copiar_para_seguranca without the check, at
// `momento`), then replaces the finance file's content with the copy's through
// the backup interface. The store windows have open on the file must hold no
// transaction; they read the new content on their next statement, but the
// program rebuilds them anyway. Returns the path of the copy of the file as it
// was. Throws Erro; when the safety copy fails nothing is replaced.
QString restaurar_copia(const QString& copia, const QString& arquivo_financeiro, const QDateTime& momento,
                        const QString& pasta = pasta_copias_seguranca());

// The worker of the copies and checks of the windows: jobs run one after
// another, in order, off the calling thread, so two copies of one file never
// overlap and a restore waits for a copy under way. Each job runs on a thread
// of its own that first joins the thread of the job before it, so joins alone
// order them. Jobs are queued and waited for from one thread (the interface
// thread); they must not throw (one that does is dropped with a warning).
// Destroying the queue waits for the jobs queued.
class FilaCopias {
public:
    FilaCopias() = default;
    ~FilaCopias();
    FilaCopias(const FilaCopias&) = delete;
    FilaCopias& operator=(const FilaCopias&) = delete;

    void enfileirar(std::function<void()> tarefa);
    // Waits until every job queued so far has run.
    void aguardar();

    // The program's one queue.
    static FilaCopias& global();

private:
    std::thread m_ultima;  // the thread of the last job queued
};

}  // namespace ourivel
