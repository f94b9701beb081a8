#pragma once

#include "store/planilha.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace ourivel {

class OurivelApp;

// The "Exportar Excel" command of the expenses sheet and of the reports
// screen: asks where to save ("Salvar planilha do período", proposing
// ourivel_yyyymmdd_hhmmh.xlsx in the reports folder), writes the panel
// workbook of `linhas` and `totais` (the rows as the person sees them) with
// the balances of `contas_saldo` (absent: every account, as "Na conta" then
// adds them all), records it in the store's report register, plays the
// success sound and says "Pronto" with the path. A cancelled choice ends it;
// a failure plays the error sound and shows its sentence in "Erro".
// Returns the path written, empty when nothing was. Interface thread only.
QString comando_exportar_planilha(OurivelApp& app, const std::vector<LinhaPlanilha>& linhas,
                                  const TotaisPlanilha& totais, const QString& rotulo_periodo,
                                  const std::optional<QSet<QString>>& contas_saldo);

// The chosen file name with ".xlsx" added when the person typed none.
QString com_extensao_xlsx(const QString& caminho);

}  // namespace ourivel
