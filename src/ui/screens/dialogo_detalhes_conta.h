#pragma once

#include "ui/dialogo.h"
#include "ui/screens/saldos_logica.h"
#include "ui/tabelas.h"

class QLabel;
class QLineEdit;
class QTableView;

namespace ourivel {

class Banco;
class OurivelApp;

// "Detalhes da conta - <name>": the account's header, its balance on a
// chosen date ("Consultar", or Enter in the date), the balances its bank
// statements declared (only when it has any) and every ledger entry that
// names it, newest first. Read-only; it reads the store when opened and on
// each query.
//
// objectNames: "nome_conta_detalhes", "cabecalho_conta_detalhes",
// "campo_data_consulta", "botao_consultar", "resultado_saldo_na_data",
// "tabela_ancoras" (absent without anchors), "tabela_movimentos_conta",
// "botao_fechar_detalhes".
class DialogoDetalhesConta : public DialogoPopup {
    Q_OBJECT
public:
    DialogoDetalhesConta(QWidget* janela, Banco& db, const LinhaSaldo& conta);

    void consultar();

private:
    Banco& m_db;
    qint64 m_id = 0;
    QLineEdit* m_data = nullptr;
    QLabel* m_resultado = nullptr;
};

// Opens the details of the account named `saldo_nome`: nothing for an empty
// name; "Conta não encontrada." for a name the store does not have. Returns
// the dialog, or null.
DialogoDetalhesConta* popup_detalhes_conta(OurivelApp& app, const QString& saldo_nome);

}  // namespace ourivel
