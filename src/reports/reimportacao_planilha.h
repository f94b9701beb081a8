#pragma once

#include "importadores/leitor_xlsx.h"
#include "store/planilha_ourivel.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

// The workbook re-import: a workbook with the sheets "Saldos", "Despesas",
// "Investimentos" and "Movimentações", brought from another login or
// installation, is read and checked whole without writing anything, the
// person reviews what it holds (and leaves out accounts that already exist
// here), and then it is merged into this login in one unit of work, skipping
// what already exists here with the same key fields. The balance of an account
// that exists here is never changed. Runs on the store's thread.
namespace ourivel {

class Banco;

// Sheet names, found ignoring letter case and surrounding white space.
extern const QString ABA_SALDOS;         // "Saldos"
extern const QString ABA_DESPESAS;       // "Despesas"
extern const QString ABA_INVESTIMENTOS;  // "Investimentos"
extern const QString ABA_MOVIMENTACOES;  // "Movimentações"

// One sheet read by its first row: the column of each header name (trimmed,
// letter case kept; a repeated name keeps its last column) and the item rows
// below it, without entirely empty rows and totals rows (first cell "TOTAL").
struct AbaPlanilhaOurivel {
    QString nome;
    QHash<QString, int> colunas;
    std::vector<importadores::Linha> linhas;
    // Rows past the reading limit held values (see analisar_planilha_ourivel).
    bool truncada = false;

    // The 0-based column of a header name, or -1 when the sheet has none.
    int coluna(const QString& nome_coluna) const { return colunas.value(nome_coluna, -1); }
};
AbaPlanilhaOurivel _ler_aba_planilha(importadores::Aba aba);

// What a workbook holds, every cell already read: texts trimmed, amounts as
// numbers, dates as ISO text, statuses one of the five. Rows that lack what
// their sheet requires (an account's bank, an expense's name or due date, an
// investment's name, a movement's date or description) are not in it.
struct AnalisePlanilhaOurivel {
    QString arquivo;  // the path read
    std::vector<ContaPlanilhaOurivel> saldos_novos;
    std::vector<ContaPlanilhaOurivel> saldos_existentes;  // accounts with that exact name here
    std::vector<DespesaPlanilhaOurivel> despesas;
    std::vector<InvestimentoPlanilhaOurivel> investimentos;
    std::vector<MovimentacaoPlanilhaOurivel> movimentacoes;
};

// Reads the workbook and writes nothing. The file goes through the import
// checks first (an existing .xlsx of at most 15 MiB, a safe zip); each sheet
// may hold at most LINHAS_MAXIMAS item rows. Throws Erro with the sentence for
// the person: the file's refusal, "Não consegui abrir essa planilha (arquivo
// corrompido ou inválido?): ...", a workbook with none of the four sheets, a
// sheet past the limit, or the sheet, row and column of a cell that is not the
// number or the date it must be.
AnalisePlanilhaOurivel analisar_planilha_ourivel(Banco& banco, const QString& caminho);

// The merge of an analysis without the accounts in `contas_puladas` (account
// names, compared trimmed and lower-cased): their expenses and investments
// are counted as skipped, and such an account is not created. Pure.
GravacaoPlanilhaOurivel gravacao_planilha_ourivel(const AnalisePlanilhaOurivel& analise,
                                                  const QSet<QString>& contas_puladas);

// Merges the analysis into the store (Banco::gravar_planilha_ourivel): one
// transaction, one snapshot. Throws what the store throws; nothing is then written.
ResumoPlanilhaOurivel gravar_planilha_ourivel(Banco& banco, const AnalisePlanilhaOurivel& analise,
                                              const QSet<QString>& contas_puladas);

// The review's three lines: new accounts, accounts that exist here, and the
// rows of the other sheets.
QStringList resumo_analise_planilha(const AnalisePlanilhaOurivel& analise);
// The four lines of "Importação concluída".
QString texto_planilha_importada(const ResumoPlanilhaOurivel& resumo);

}  // namespace ourivel
