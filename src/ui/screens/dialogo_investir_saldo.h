#pragma once

#include "ui/dialogo.h"
#include "ui/screens/investimentos_logica.h"

#include <QStringList>

class QComboBox;
class QLineEdit;

namespace ourivel {

class OurivelApp;

// "Investir saldo selecionado": the money of one account put into a new lot.
// Header "Origem: {account} | Disponível: {balance}"; type (CDB at first),
// name, ticker (suggestions), amount, application date (today), quantity,
// yield kind, rate and maturity, with the hint. "Investir este saldo" hands
// the typed fields to the opener through `confirmar`; the opener reads the
// balance again, checks them (ler_investir_saldo) and writes.
//
// objectNames: "dialogo_investir_saldo", "texto_origem_investir", "campo_tipo_investir",
// "campo_nome_investir", "campo_ticker_investir", "campo_valor_investir", "campo_data_investir",
// "campo_quantidade_investir", "campo_rentabilidade_investir", "campo_taxa_investir",
// "campo_vencimento_investir", "botao_investir_saldo".
class DialogoInvestirSaldo : public DialogoPopup {
    Q_OBJECT
public:
    DialogoInvestirSaldo(QWidget* janela, const QString& conta, double saldo, const QStringList& sugestoes);

    CamposInvestirSaldo campos() const;

signals:
    void confirmar(const CamposInvestirSaldo& campos);

private:
    QComboBox* m_tipo = nullptr;
    QLineEdit* m_nome = nullptr;
    QComboBox* m_ticker = nullptr;
    QLineEdit* m_valor = nullptr;
    QLineEdit* m_data = nullptr;
    QLineEdit* m_quantidade = nullptr;
    QComboBox* m_rentabilidade = nullptr;
    QLineEdit* m_taxa = nullptr;
    QLineEdit* m_vencimento = nullptr;
};

// The balances screen's "Investir saldo selecionado" for the chosen account:
// "Atenção" / "Selecione a conta de onde sairá o investimento." without one,
// "Erro" / "Saldo selecionado não encontrado." when it is gone; otherwise the
// dialog. The balance, the lot and the ledger entry change in one
// transaction; afterwards the balances screen is rebuilt and "Pronto" says so.
// Returns the dialog, or null.
DialogoInvestirSaldo* investir_saldo_selecionado(OurivelApp& app, const QString& conta);

}  // namespace ourivel
