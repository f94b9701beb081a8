#pragma once

// The store operations the crash tests kill, shared by the test, which
// prepares their files, and by the helper program, which runs one of them on
// real files until it is killed.
//
// Each operation works inside one folder: the finance file FINANCEIRO, the
// users store USUARIOS, and whatever input it reads. Both processes run with
// the clock fixed at momento(), so that a run killed and a run left to finish
// write the same timestamps and their files can be compared byte for byte.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace ourivel::confiabilidade {

inline const QString FINANCEIRO = QStringLiteral("financeiro.db");
inline const QString USUARIOS = QStringLiteral("usuarios.db");

QDateTime momento();

// Sets what both processes share: the fixed clock and the data folder inside
// `pasta` (for the operations that find files through it).
void preparar_processo(const QString& pasta);

struct Operacao {
    QString nome;
    // The files whose content must be all of the operation or none of it.
    QStringList arquivos;
    // The operation moves money between accounts and writes the ledger entries
    // that explain it.
    bool mexe_saldos = false;
    // The operation is the opening itself (a migration): the next opening must
    // complete it, so only the finished state counts.
    bool na_abertura = false;
    // Fills the folder with the files the operation starts from (in the test
    // process, before any run).
    std::function<void(const QString& pasta)> preparar;
    // Runs the operation on the folder; calls `pronto` once everything before
    // the write itself (opening the store, reading the input) is done.
    std::function<void(const QString& pasta, const std::function<void()>& pronto)> executar;
    // Kills it gets: fewer for the operations on the largest files, whose
    // every reopening and comparison takes a second.
    int mortes = 40;
};

// Every operation, in a fixed order.
const std::vector<Operacao>& operacoes();
// A transfer written as two commits, which a kill can split: the crash test
// checks on it that it tells such an operation apart.
const Operacao& operacao_em_dois_commits();
// Any of the above by name.
const Operacao* operacao(const QString& nome);

// Two instances on one account: random store operations on FINANCEIRO of
// `pasta` for `segundos`, as instance `instancia` (1 or 2), logging each write
// that returned and each refusal to `pasta`/instancia_<n>.log. Returns the
// number of writes that returned.
int operar_ao_acaso(const QString& pasta, int instancia, double segundos, unsigned semente);

// What the two-instance run starts from: a finance file both instances share.
void preparar_concorrencia(const QString& pasta);

}  // namespace ourivel::confiabilidade
