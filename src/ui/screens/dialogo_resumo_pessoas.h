#pragma once

#include "store/banco.h"
#include "ui/dialogo.h"

#include <vector>

namespace ourivel {

class OurivelApp;

// "Resumo por usuário da conta": for each holder, in normalised order, a row
// with the holder's total ("TOTAL") and one row per account with its bank,
// type and balance. Read-only.
//
// objectNames: "tabela_resumo_pessoas".
class DialogoResumoPessoas : public DialogoPopup {
    Q_OBJECT
public:
    DialogoResumoPessoas(QWidget* janela, const std::vector<ResumoTitular>& resumo);
};

// Opens the summary over the main window, read from the store now.
DialogoResumoPessoas* popup_resumo_contas_por_pessoa(OurivelApp& app);

}  // namespace ourivel
