#pragma once

#include "reports/estilo_planilha.h"
#include "store/planilha.h"

#include <QSet>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The expense panel workbook: the "Painel de Despesas" sheet with live totals
// and status drop-downs, and its companion sheets (period summary, balances by
// account, limits, investments, monthly history).
namespace ourivel {

class Banco;

// The report register's kind for this workbook. The export does not register
// the file itself: the caller records it (Banco::registrar_relatorio, with this
// kind, the path and no period dates) once exportar_painel_planilha returned,
// and a failure there does not undo the file.
extern const QString TIPO_RELATORIO_PLANILHA;  // "Planilha do período (Excel)"

// The accounts the companion sheets show: absent means every account.
using ContasVisiveis = std::optional<QSet<QString>>;

// Where the panel's "Na conta" comes from: a cell of the balances sheet and the
// value that cell holds now.
struct RefNaConta {
    QString celula;  // 'Saldo por contas'!D8
    double valor = 0;
};

// The sheets, each created after those already in the workbook. They read the
// store where they need it (accounts, cards and limits, investments, the
// monthly history, which also takes today's snapshot).
void _escrever_painel_planilha(WorkbookEstilizado& wb, const std::vector<LinhaPlanilha>& linhas,
                               const TotaisPlanilha& totais, const QString& rotulo_periodo,
                               const QString& nome_aba = QStringLiteral("Painel de Despesas"),
                               const std::optional<RefNaConta>& ref_na_conta = std::nullopt);
void _aba_resumo_planilha(WorkbookEstilizado& wb, const TotaisPlanilha& totais, const QString& rotulo_periodo,
                          const QString& identidade, const std::vector<std::pair<QString, QString>>& extras);
// Returns the reference of its "TOTAL (contas em Sim)" cell.
RefNaConta _aba_saldo_por_contas(WorkbookEstilizado& wb, Banco& banco, const ContasVisiveis& contas_visiveis);
void _aba_limites_planilha(WorkbookEstilizado& wb, Banco& banco, const ContasVisiveis& contas_visiveis);
void _aba_investimentos_planilha(WorkbookEstilizado& wb, Banco& banco, const ContasVisiveis& contas_visiveis);
void _aba_historico_mensal_planilha(WorkbookEstilizado& wb, Banco& banco, int meses = 24);

// Writes the whole panel workbook to `caminho` (through a temporary file beside
// it, renamed into place once complete): "Resumo", "Painel de Despesas",
// "Saldo por contas", "Limites", "Investimentos" and "Histórico mensal".
// `linhas` and `totais` are the sheet as the user sees it (linhas_planilha,
// column filters applied), `rotulo_periodo` its description, `identidade` the
// summary's "Gerado por" (identidade_texto_relatorio). `contas_saldo` names the
// accounts the balances, limits and investments sheets show; absent, all of
// them. The panel's "Na conta" is a live reference to the balances sheet's total.
//
// Throws Erro with the Portuguese sentence to show when the file cannot be
// written; the path then holds what it held before. Database failures
// propagate as ErroBanco.
void exportar_painel_planilha(Banco& banco, const QString& caminho, const std::vector<LinhaPlanilha>& linhas,
                              const TotaisPlanilha& totais, const QString& rotulo_periodo,
                              const ContasVisiveis& contas_saldo, const QString& identidade);

// The file name the save dialog proposes: ourivel_yyyymmdd_hhmmh.xlsx, from the clock.
QString nome_sugerido_planilha();

}  // namespace ourivel
