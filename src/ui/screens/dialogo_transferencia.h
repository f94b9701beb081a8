#pragma once

#include "ui/dialogo.h"
#include "ui/screens/saldos_logica.h"

#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

namespace ourivel {

class OurivelApp;

// What "Confirmar operação" hands back: the action (ACAO_TRANSFERIR or
// ACAO_SACAR), the origin kind, the accounts as the boxes name them (the
// stored name when the text means one, else the text as typed, which the
// store then refuses) and the amount, read and above zero.
struct PedidoTransferencia {
    QString origem_tipo;
    QString acao;
    QString origem;
    QString destino;
    double valor = 0;
    QString observacao;
};

// "Sacar / transferir saldo": origin kind, origin account, action,
// destination, amount and a note, with a live preview of what stays in the
// origin (red with a warning when the amount is above it). The preview
// follows every change; when the origin or the action changes, a destination
// that is empty or the origin itself becomes the first other account.
// Amount problems are refused here ("Valor precisa ser maior que zero.");
// the rest is the store's, shown by the opener over the dialog.
//
// The origin kinds are "Saldo em conta" and "Saldo de proventos" (the
// accounts' dividend money); the actions "Transferir para outra conta",
// "Sacar em dinheiro" and "Investir este saldo", which writes nothing and
// takes any amount: it sends the person to the investments screen.
//
// objectNames: "campo_origem_tipo", "campo_origem", "campo_acao",
// "campo_destino", "campo_valor_transferencia", "campo_observacao",
// "previa_transferencia", "botao_confirmar_operacao".
class DialogoTransferencia : public DialogoPopup {
    Q_OBJECT
public:
    // `contas`: every account's name with its balance, in the screen's order;
    // `proventos`: the accounts holding dividend money, with that money.
    DialogoTransferencia(QWidget* janela, std::vector<std::pair<QString, double>> contas,
                         std::vector<std::pair<QString, double>> proventos = {});

    const PreviaTransferencia& previa() const { return m_previa; }

signals:
    void confirmar(const PedidoTransferencia& pedido);

private:
    EntradaTransferencia entrada() const;
    // `ajustar_destino`: the origin or the action changed.
    void atualizar(bool ajustar_destino);
    void _confirmar();

    std::vector<std::pair<QString, double>> m_contas;
    std::vector<std::pair<QString, double>> m_proventos;
    QStringList m_nomes;
    PreviaTransferencia m_previa;
    QComboBox* m_origem_tipo = nullptr;
    QComboBox* m_origem = nullptr;
    QComboBox* m_acao = nullptr;
    QComboBox* m_destino = nullptr;
    QLineEdit* m_valor = nullptr;
    QLineEdit* m_observacao = nullptr;
    QLabel* m_texto_previa = nullptr;
};

// Opens the dialog over the main window, or warns "Cadastre uma conta/saldo
// antes de sacar ou transferir." without accounts (and returns null). After
// the store moved the money: success sound, the dialog closes, the balances
// screen is rebuilt and "Pronto" says what was done.
DialogoTransferencia* popup_sacar_transferir_saldo(OurivelApp& app);

}  // namespace ourivel
