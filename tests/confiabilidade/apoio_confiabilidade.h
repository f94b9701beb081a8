#pragma once

// What the reliability tests share: a comparable picture of a database file,
// the consistency rules every finance and users file must keep, folder
// copies, and the helper program run as a separate process that can be
// killed.
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace ourivel::teste {

// Every table of a file, row by row in rowid order, each value with its type.
// Values a run draws at random (instalment group ids, salts, password hashes,
// internal user names) are replaced by their order of first appearance, so two
// runs of the same operation give the same picture.
struct Retrato {
    std::map<QString, QByteArray> tabelas;

    bool operator==(const Retrato& outro) const { return tabelas == outro.tabelas; }
    // The tables whose content differs, for the failure message.
    QString diferencas(const Retrato& outro) const;
};

// Reads the file as it is through a plain connection (which, like any
// opening, rolls back a transaction a killed process left open).
Retrato retratar(const QString& caminho);

// The rules a finance file keeps whatever happened to the process that wrote
// it: the engine's integrity check, expense, card and lot ids dense 1..n with
// the autoincrement at n, and every instalment series whole (a row for each
// number 1..total, all with the same total). Empty when all hold.
QStringList invariantes_financeiro(const QString& caminho);
// The users store: the integrity check, every person in an account that
// exists, no account beyond its people limit.
QStringList invariantes_usuarios(const QString& caminho);

// Copies a folder with its subfolders into another, emptied first.
void copiar_pasta(const QString& de, const QString& para);

// One run of the helper program.
struct Execucao {
    int status = -1;              // exit status, or -1 when killed
    bool morto = false;           // ended by SIGKILL
    bool pronto = false;          // it printed "pronto"
    bool diario = false;          // a rollback journal with content was there when it died
    QByteArray saida;             // standard output
    QByteArray erros;             // standard error
    double segundos_ate_fim = 0;  // from "pronto" to the end
    long passos = -1;             // from "feito <passos>"
};

struct OpcoesExecucao {
    // Kill with SIGKILL this many microseconds after "pronto".
    std::optional<long> matar_apos_us;
    // Let the helper kill itself right before this disk step.
    std::optional<long> morrer_no_passo;
    // A journal beside this file at the moment of death counts as a kill
    // inside a write.
    QString arquivo_vigiado;
};

Execucao executar_ajudante(const QStringList& argumentos, const OpcoesExecucao& opcoes = {});

// A Portuguese sentence for a person: not empty, starting with a capital, and
// none of the engine's or the library's English words.
bool frase_em_portugues(const QString& texto);

}  // namespace ourivel::teste
