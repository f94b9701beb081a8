#pragma once

#include "store/banco.h"
#include "ui/dialogo.h"

#include <functional>

class QLabel;
class QLineEdit;

namespace ourivel {

class OurivelApp;

// "Fórmula da despesa": the expense's name, the help with examples, the
// formula and its live preview; "Salvar fórmula" hands the text to the opener
// through `salvar`.
//
// objectNames: "nome_despesa_formula", "campo_formula_despesa",
// "previa_formula_despesa", "botao_salvar_formula".
class DialogoFormula : public DialogoPopup {
    Q_OBJECT
public:
    DialogoFormula(QWidget* janela, Banco& db, const db::Linha& despesa);

    QString previa() const;

signals:
    void salvar(const QString& formula);

private:
    void atualizar_previa();

    Banco& m_db;
    ContextoFormulas m_contexto;
    QLineEdit* m_formula = nullptr;
    QLabel* m_previa = nullptr;
};

// Opens the formula dialog for the expense `did`; nothing opens when it no
// longer exists. Saving stores the formula (or removes it when blank) on the
// expense the dialog read; then the success sound, the dialog closes and
// `recarregar` runs; a refusal stays over the dialog.
DialogoFormula* popup_formula(OurivelApp& app, qint64 did, std::function<void()> recarregar);

}  // namespace ourivel
