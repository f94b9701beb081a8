#pragma once

#include "ui/dialogo.h"
#include "ui/screens/limites_logica.h"

#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace ourivel {

class OurivelApp;

// What "Salvar" of the shared card data hands back: the limit as typed and
// each invoice day, absent when left blank (the stored day stays).
struct DadosCartaoConta {
    QString limite;
    std::optional<QString> fechamento;
    std::optional<QString> vencimento;
};

// "Editar cartão" for a whole account: the account and its cards, the invoice
// days and the limit they all share, and the line of what will be available.
//
// objectNames: "conta_cartao_conta", "cartoes_cartao_conta", "campo_fecha_conta",
// "campo_vence_conta", "campo_limite_conta", "previa_cartao_conta",
// "botao_salvar_cartao_conta".
class DialogoCartaoConta : public DialogoPopup {
    Q_OBJECT
public:
    DialogoCartaoConta(QWidget* janela, const ContaLimite& conta);

    QString previa() const;

signals:
    void salvar(const DadosCartaoConta& dados);

private:
    void atualizar_previa();
    void _salvar();

    double m_usado = 0;
    QLineEdit* m_fecha = nullptr;
    QLineEdit* m_vence = nullptr;
    QLineEdit* m_limite = nullptr;
    QLabel* m_previa = nullptr;
};

// Opens it for a row of the limits screen. Saving writes the account's limit
// and days (definir_dados_da_conta); the row of the cards without account is
// refused, pointing to "Ver cartões da conta". Then the success sound, the
// dialog closes and `recarregar` runs; a refusal stays over the dialog.
DialogoCartaoConta* popup_editar_cartao_conta(OurivelApp& app, const ContaLimite& conta,
                                              std::function<void()> recarregar);

}  // namespace ourivel
