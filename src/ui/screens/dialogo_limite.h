#pragma once

#include "ui/dialogo.h"
#include "ui/screens/limites_logica.h"

#include <functional>

class QLabel;
class QLineEdit;

namespace ourivel {

class OurivelApp;

// "Editar limite": the account, what it uses today, the field "Limite (R$)"
// (focused, its text selected) and the line of what will be available. Enter
// or "Salvar limite" hands the typed text to the opener through `salvar`.
//
// objectNames: "nome_conta_limite", "usado_limite", "campo_limite",
// "previa_limite", "botao_salvar_limite".
class DialogoLimite : public DialogoPopup {
    Q_OBJECT
public:
    DialogoLimite(QWidget* janela, const ContaLimite& conta);

    QString previa() const;

signals:
    void salvar(const QString& limite);

private:
    void atualizar_previa();

    double m_usado = 0;
    QLineEdit* m_limite = nullptr;
    QLabel* m_previa = nullptr;
};

// Opens "Editar limite" for a row of the limits screen. Saving sets the
// account's shared limit; for the cards without account, the row's limit
// (definir_limite_sem_conta_vinculada). Then the success sound, the dialog
// closes and `recarregar` runs; a refusal stays over the dialog.
DialogoLimite* popup_editar_limite(OurivelApp& app, const ContaLimite& conta, std::function<void()> recarregar);

}  // namespace ourivel
