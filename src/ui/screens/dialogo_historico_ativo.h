#pragma once

#include "ui/dialogo.h"
#include "ui/screens/investimentos_logica.h"
#include "ui/tabelas.h"

#include <vector>

class QTableView;

namespace ourivel {

// "Histórico - {asset}" (980 x 500): every lot of one asset with its date,
// quantity as stored, applied, gross and net values, return, estimated
// taxes and the lot's observation. Read only.
//
// objectNames: "dialogo_historico_ativo", "tabela_historico_ativo".
class DialogoHistoricoAtivo : public DialogoPopup {
    Q_OBJECT
public:
    DialogoHistoricoAtivo(QWidget* janela, const QString& ativo, std::vector<LinhaHistoricoLote> lotes);

    QTableView* tabela() const { return m_tabela; }

private:
    QTableView* m_tabela = nullptr;
};

}  // namespace ourivel
