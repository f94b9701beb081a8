/*
 * Runs the helper as a child process, kills it at a chosen moment, and reads the database files it
 * leaves behind. `executar_ajudante` collects the child's output through two pipes and times the
 * kill from the moment "pronto" arrives. `retratar` turns a file into comparable text, and the two
 * invariant functions return a sentence for each broken rule. All three open the database, which
 * can roll back and remove a leftover journal, so the journal is looked for as soon as the child
 * has ended, and a folder to be kept as it was must be copied first.
 */
#include "apoio_confiabilidade.h"

#include "common/sqlite.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <chrono>
#include <thread>

extern char** environ;

namespace ourivel::teste {

namespace {

// Columns whose values a run draws at random, by table.
bool coluna_sorteada(const QString& tabela, const QString& coluna) {
    // Entries are written "table.column", the form the lookup below builds. A new column with
    // random values must be added here, or two equal runs will give different pictures.
    static const QSet<QString> sorteadas = {
        QStringLiteral("despesas.grupo_parcelamento"),
        QStringLiteral("usuarios.username"),
        QStringLiteral("usuarios.salt"),
        QStringLiteral("usuarios.password_hash"),
        QStringLiteral("acessos.username"),
        QStringLiteral("acessos.salt"),
        QStringLiteral("acessos.password_hash"),
        QStringLiteral("recuperacao.username"),
    };
    return sorteadas.contains(tabela + u'.' + coluna);
}

// The leading letter keeps types apart: the integer 1 gives "I1", the text 1 gives "T1", and NULL
// gives "N" while the text N gives "TN". Seventeen significant digits are enough to tell any two
// different doubles apart.
QByteArray valor_texto(const QVariant& v) {
    if (v.isNull()) return "N";
    switch (v.typeId()) {
        case QMetaType::LongLong:
            return "I" + QByteArray::number(v.toLongLong());
        case QMetaType::Double:
            return "R" + QByteArray::number(v.toDouble(), 'g', 17);
        case QMetaType::QByteArray:
            return "B" + v.toByteArray().toHex();
        default:
            return "T" + v.toString().toUtf8();
    }
}

}  // namespace

QString Retrato::diferencas(const Retrato& outro) const {
    QStringList nomes;
    for (const auto& [tabela, conteudo] : tabelas) {
        const auto it = outro.tabelas.find(tabela);
        if (it == outro.tabelas.end() || it->second != conteudo) nomes << tabela;
    }
    // The first loop sees only the tables of this picture, so those found only in the other one
    // are added here.
    for (const auto& [tabela, conteudo] : outro.tabelas)
        if (!tabelas.count(tabela)) nomes << tabela;
    return nomes.join(QStringLiteral(", "));
}

Retrato retratar(const QString& caminho) {
    db::Conexao c(caminho);
    Retrato r;
    // One map serves all the tables, so a user name that appears in both `acessos` and `usuarios`
    // gets the same number in each, and a broken link between them still shows.
    QHash<QString, QString> sorteios;
    // Numbers are given in reading order, so the tables must come in a fixed order. SQLite's own
    // sqlite_sequence is listed too, which brings the autoincrement counters into the comparison.
    const auto nomes = c.consultar(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    for (const db::Linha& n : nomes) {
        const QString tabela = n.texto(QStringLiteral("name"));
        const std::vector<QString> colunas = c.colunas(tabela);
        QByteArray& saida = r.tabelas[tabela];
        // The column names come first, so a changed schema shows even in a table without rows.
        for (const QString& col : colunas) saida += col.toUtf8() + ',';
        saida += '\n';
        // Our own table names, straight from the file's schema.
        db::Comando cmd = c.preparar(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(tabela));
        while (cmd.proxima()) {
            for (int i = 0; i < cmd.quantidade_colunas(); ++i) {
                QVariant v = cmd.coluna(i);
                // NULL and empty text are kept as they are, so a value that was never filled in
                // does not pass for a drawn one.
                if (coluna_sorteada(tabela, colunas[static_cast<size_t>(i)]) && !v.isNull() &&
                    !v.toString().isEmpty()) {
                    const QString chave = v.toString();
                    // The size is read before the insertion: the first value becomes "#0", the
                    // next new one "#1", and a repeated value keeps its number.
                    if (!sorteios.contains(chave)) sorteios.insert(chave, QStringLiteral("#%1").arg(sorteios.size()));
                    v = sorteios.value(chave);
                }
                saida += valor_texto(v) + '|';
            }
            saida += '\n';
        }
    }
    return r;
}

QStringList invariantes_financeiro(const QString& caminho) {
    QStringList falhas;
    db::Conexao c(caminho);
    const QString integridade = c.escalar(QStringLiteral("PRAGMA integrity_check")).toString();
    if (integridade != QLatin1String("ok")) falhas << QStringLiteral("integrity_check: ") + integridade;
    for (const char* t : {"despesas", "cartoes", "investimentos"}) {
        const QString tabela = QString::fromLatin1(t);
        if (!c.tabela_existe(tabela)) continue;
        // An aggregate without GROUP BY returns one row even for an empty table, so `d` can be
        // read directly. The defaults then give menor 1, maior 0 and n 0, which pass.
        const auto d = c.consultar_um(
            QStringLiteral("SELECT count(*) AS n, coalesce(min(id), 1) AS menor, coalesce(max(id), 0) AS maior "
                           "FROM %1")
                .arg(tabela));
        const qint64 n = d->inteiro(QStringLiteral("n"));
        if (d->inteiro(QStringLiteral("menor")) != 1 && n > 0)
            falhas << tabela + QStringLiteral(": ids não começam em 1");
        // With unique ids starting at 1, the highest equals the row count only when there is no
        // gap: ids 1, 2 and 4 give 3 rows and a maior of 4.
        if (d->inteiro(QStringLiteral("maior")) != n)
            falhas << QStringLiteral("%1: %2 linhas com id maior %3").arg(tabela).arg(n).arg(d->inteiro("maior"));
        const QVariant seq = c.escalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {tabela});
        // SQLite adds a table's sequence row at its first insertion, so a table without one is not
        // checked. Five rows with the counter at 7 fail, even when the ids run from 1 to 5.
        if (seq.isValid() && seq.toLongLong() != n)
            falhas << QStringLiteral("%1: autoincremento em %2 com %3 linhas").arg(tabela).arg(seq.toLongLong()).arg(n);
    }
    if (c.tabela_existe(QStringLiteral("despesas")) && c.colunas(QStringLiteral("despesas")).size() > 20) {
        const auto series = c.consultar(QStringLiteral(
            "SELECT grupo_parcelamento AS g, count(*) AS n, count(DISTINCT parcela_atual) AS distintas, "
            "min(parcela_atual) AS menor, max(parcela_atual) AS maior, min(parcelas_total) AS t1, "
            "max(parcelas_total) AS t2 FROM despesas WHERE parcelado = 1 AND coalesce(grupo_parcelamento, '') <> '' "
            "GROUP BY grupo_parcelamento"));
        for (const db::Linha& s : series) {
            // The lowest total stands for the series, and comparing it with the highest proves
            // that all rows agree. For a total of 3, rows 1, 2, 3, 1, 2, 3 pass, while 1, 1, 3 has
            // enough rows but only two distinct numbers and fails.
            const qint64 total = s.inteiro(QStringLiteral("t1"));
            // Two purchases of one shop with as many instalments on one card
            // share the series key, so a number may appear more than once;
            // none may be missing.
            if (s.inteiro(QStringLiteral("t2")) != total || s.inteiro(QStringLiteral("n")) < total ||
                s.inteiro(QStringLiteral("distintas")) != total || s.inteiro(QStringLiteral("menor")) != 1 ||
                s.inteiro(QStringLiteral("maior")) != total)
                falhas << QStringLiteral("série %1 incompleta: %2 linhas de %3")
                              .arg(s.texto(QStringLiteral("g")))
                              .arg(s.inteiro(QStringLiteral("n")))
                              .arg(total);
        }
    }
    return falhas;
}

QStringList invariantes_usuarios(const QString& caminho) {
    QStringList falhas;
    db::Conexao c(caminho);
    const QString integridade = c.escalar(QStringLiteral("PRAGMA integrity_check")).toString();
    if (integridade != QLatin1String("ok")) falhas << QStringLiteral("integrity_check: ") + integridade;
    // Without this table there are no people to check, so only the integrity result is returned.
    if (!c.tabela_existe(QStringLiteral("acessos"))) return falhas;
    const qint64 orfaos = c.escalar(QStringLiteral("SELECT count(*) FROM acessos WHERE conta_id NOT IN "
                                                   "(SELECT id FROM contas)"))
                              .toLongLong();
    if (orfaos) falhas << QStringLiteral("%1 pessoas sem conta").arg(orfaos);
    // An account exactly at its limit passes: with a limit of 2, two people are accepted and three
    // are reported.
    const qint64 excedidas = c.escalar(QStringLiteral("SELECT count(*) FROM contas c WHERE limite_acessos < "
                                                      "(SELECT count(*) FROM acessos a WHERE a.conta_id = c.id)"))
                                 .toLongLong();
    if (excedidas) falhas << QStringLiteral("%1 contas além do limite de pessoas").arg(excedidas);
    return falhas;
}

namespace {

void copiar_arvore(const QString& de, const QString& para) {
    QDir().mkpath(para);
    // Every file is taken, hidden ones included, so a journal left beside a database travels with
    // it and the copy can still be rolled back.
    for (const QFileInfo& f : QDir(de).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString destino = para + u'/' + f.fileName();
        if (f.isDir())
            copiar_arvore(f.filePath(), destino);
        else
            QFile::copy(f.filePath(), destino);
    }
}

}  // namespace

void copiar_pasta(const QString& de, const QString& para) {
    // QFile::copy does not overwrite, so old files would survive if the target were not removed
    // first. `para` must not be `de` or a folder that contains it, since its content is gone
    // before the copying begins.
    QDir(para).removeRecursively();
    copiar_arvore(de, para);
}

bool frase_em_portugues(const QString& texto) {
    const QString t = texto.trimmed();
    // Refusals that end in what the zip or XML reader said carry no full
    // stop of their own; each still starts as a sentence does.
    if (t.isEmpty() || !t.front().isUpper()) return false;
    // Whole words are matched in any case: "Database is locked" is refused despite its capital,
    // while "Erro" passes because it is not the word "error".
    static const QRegularExpression ingles(
        QStringLiteral(
            "\\b(database|locked|busy|error|failed|sqlite|constraint|disk I/O|unable|cannot|no such|syntax)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return !ingles.match(t).hasMatch();
}

namespace {

bool tem_diario(const QString& arquivo) {
    if (arquivo.isEmpty()) return false;
    // SQLite names the rollback journal after the database file plus "-journal". An empty one
    // holds nothing to roll back and does not count.
    const QFileInfo j(arquivo + QStringLiteral("-journal"));
    return j.exists() && j.size() > 0;
}

}  // namespace

Execucao executar_ajudante(const QStringList& argumentos, const OpcoesExecucao& opcoes) {
    Execucao r;
    int saida[2], erros[2];
    // Close-on-exec keeps the original pipe ends out of the child, which gets only the copies made
    // as descriptors 1 and 2.
    if (pipe2(saida, O_CLOEXEC) != 0 || pipe2(erros, O_CLOEXEC) != 0) return r;
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, saida[1], 1);
    posix_spawn_file_actions_adddup2(&acoes, erros[1], 2);

    std::vector<QByteArray> textos;
    textos.push_back(QByteArray(OURIVEL_AJUDANTE));
    for (const QString& a : argumentos) textos.push_back(a.toUtf8());
    std::vector<char*> argv;
    // These pointers lead into `textos`, which must stay alive and unchanged until the spawn. The
    // same holds for `envp` and `envs` below.
    for (QByteArray& t : textos) argv.push_back(t.data());
    argv.push_back(nullptr);

    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    if (opcoes.morrer_no_passo)
        ambiente.insert(QStringLiteral("OURIVEL_MORTE_NO_PASSO"), QString::number(*opcoes.morrer_no_passo));
    else
        ambiente.remove(QStringLiteral("OURIVEL_MORTE_NO_PASSO"));
    std::vector<QByteArray> envs;
    for (const QString& e : ambiente.toStringList()) envs.push_back(e.toUtf8());
    std::vector<char*> envp;
    for (QByteArray& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &acoes, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&acoes);
    // The parent must drop its write ends, or the pipes would never report their end and the
    // reading loop would not finish.
    close(saida[1]);
    close(erros[1]);
    if (rc != 0) {
        close(saida[0]);
        close(erros[0]);
        r.erros = "posix_spawn falhou";
        return r;
    }

    QElapsedTimer desde_pronto;
    bool matou = false;
    pollfd fds[2] = {{saida[0], POLLIN, 0}, {erros[0], POLLIN, 0}};
    int abertos = 2;
    char buf[4096];
    while (abertos > 0) {
        // -1 waits for output without a limit, which is right when no timed kill is pending.
        int espera = -1;
        if (r.pronto && opcoes.matar_apos_us && !matou) {
            const long passado = static_cast<long>(desde_pronto.nsecsElapsed() / 1000);
            if (passado >= *opcoes.matar_apos_us) {
                // The child is not reaped until waitpid, so `pid` still names it even if it has
                // already ended; the signal then changes nothing and the normal exit status is
                // kept.
                kill(pid, SIGKILL);
                matou = true;
            } else {
                const long falta = *opcoes.matar_apos_us - passado;
                // Short waits are spun, so the kill lands at the microsecond asked.
                if (falta < 2000) {
                    while (desde_pronto.nsecsElapsed() / 1000 < *opcoes.matar_apos_us) std::this_thread::yield();
                    kill(pid, SIGKILL);
                    matou = true;
                } else {
                    // Poll counts in milliseconds and may wake late, so it stops about one early:
                    // with 5000 microseconds left it waits 4 ms, and the next pass spins through
                    // the rest.
                    espera = static_cast<int>((falta - 1000) / 1000);
                }
            }
        }
        if (poll(fds, 2, espera) < 0) {
            // An interrupted wait starts over, and the time left is worked out again from the
            // clock.
            if (errno == EINTR) continue;
            break;
        }
        for (pollfd& p : fds) {
            if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = read(p.fd, buf, sizeof buf);
            if (n <= 0) {
                close(p.fd);
                // Poll ignores negative descriptors, so the other pipe can be read on alone.
                p.fd = -1;
                --abertos;
                continue;
            }
            QByteArray& destino = p.fd == saida[0] ? r.saida : r.erros;
            destino.append(buf, n);
            // The search covers all the output so far, because a read may end in the middle of the
            // word.
            if (!r.pronto && p.fd == saida[0] && r.saida.contains("pronto\n")) {
                r.pronto = true;
                desde_pronto.start();
            }
        }
    }
    int estado = 0;
    // Reached once both pipes have ended; it collects the exit status and frees the process entry.
    waitpid(pid, &estado, 0);
    if (r.pronto) r.segundos_ate_fim = desde_pronto.nsecsElapsed() / 1e9;
    // Covers both a kill sent from here and one the helper raised on itself at a disk step.
    r.morto = WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL;
    r.status = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    r.diario = r.morto && tem_diario(opcoes.arquivo_vigiado);
    const qsizetype feito = r.saida.indexOf("feito ");
    // Skips the six characters of "feito ": "feito 12" gives 12. The field stays at -1 when the
    // helper died before printing it, and for "acaso" it holds the number of writes that returned.
    if (feito >= 0) r.passos = r.saida.mid(feito + 6).trimmed().toLong();
    return r;
}

}  // namespace ourivel::teste
