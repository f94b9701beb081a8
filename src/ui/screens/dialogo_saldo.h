#pragma once

#include "store/banco.h"
#include "ui/dialogo.h"
#include "ui/screens/saldos_logica.h"

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace ourivel {

class OurivelApp;

// What "Salvar conta" / "Salvar alterações" hands back: the account (edited
// when `sid` is set) and its scheduled payment, read and checked.
struct PedidoSaldo {
    std::optional<qint64> sid;
    DadosConta conta;
    Banco::DadosPagamentoProgramado pagamento;
};

// "Adicionar conta / saldo" or "Editar conta / saldo": the account's type,
// holder, bank and balance, a live line with the name that will be saved,
// and the scheduled incoming payment. Holder suggestions are given; the bank
// suggestions follow the holder through `bancos_do_titular` (the store's
// listar_bancos_por_titular). Amounts and the date are read here: a text
// that is not an amount or a date is refused over the dialog (error sound,
// "Erro") and nothing is handed back. Everything else is the store's, whose
// refusals the opener shows over the dialog, which stays open.
//
// objectNames: the dialog "popup" (as every popup_base), "campo_tipo_conta",
// "campo_titular", "campo_banco", "campo_valor_saldo", "resumo_conta",
// "check_pagamento", "campo_valor_pagamento", "campo_data_pagamento",
// "campo_descricao_pagamento", "botao_salvar_conta".
class DialogoSaldo : public DialogoPopup {
    Q_OBJECT
public:
    DialogoSaldo(QWidget* janela, const std::optional<LinhaSaldo>& conta, const QStringList& titulares,
                 std::function<QStringList(const QString&)> bancos_do_titular);

    QString resumo() const;

signals:
    void salvar(const PedidoSaldo& pedido);

private:
    void seguir_titular();
    void titular_escolhido();
    void tipo_mudou();
    void atualizar_resumo();
    void _salvar();

    std::optional<qint64> m_sid;
    std::function<QStringList(const QString&)> m_bancos_do_titular;
    QComboBox* m_tipo = nullptr;
    QComboBox* m_titular = nullptr;
    QComboBox* m_banco = nullptr;
    QLineEdit* m_valor = nullptr;
    QLabel* m_resumo = nullptr;
    QCheckBox* m_pagamento = nullptr;
    QLineEdit* m_valor_pagamento = nullptr;
    QLineEdit* m_data_pagamento = nullptr;
    QLineEdit* m_descricao_pagamento = nullptr;
};

// Opens the account dialog over the main window: editing the account `sid`
// (an id no longer in the store shows "Conta/saldo não encontrado." and opens
// nothing), or a new one without it. After a save: the success sound, the
// dialog closes, then `ao_salvar` is called with the saved account's name, or
// without it the balances screen is rebuilt. Returns the dialog (null when
// none opened).
DialogoSaldo* popup_saldo(OurivelApp& app, std::function<void(const QString&)> ao_salvar = {},
                          std::optional<qint64> sid = std::nullopt);

}  // namespace ourivel
