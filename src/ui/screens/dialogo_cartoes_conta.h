#pragma once

#include "ui/dialogo.h"
#include "ui/screens/limites_logica.h"
#include "ui/tabelas.h"

#include <functional>

class QLabel;
class QTableView;

namespace ourivel {

class OurivelApp;

// "Cartões - " + account: the account's limit, usage and what is free, the
// note that the limit is the account's, and its cards with their own usage.
// "Editar cartão" and "Excluir cartão" act on the chosen card through
// `editar` and `excluir` (the opener runs them); "Fechar" closes.
//
// objectNames: "resumo_cartoes_conta", "tabela_cartoes_conta",
// "botao_editar_cartao", "botao_excluir_cartao_lista", "botao_fechar_cartoes".
class DialogoCartoesConta : public DialogoPopup {
    Q_OBJECT
public:
    DialogoCartoesConta(QWidget* janela, const ContaLimite& conta);

    // Shows the account's row again (after a deletion renumbered the cards).
    void mostrar(const ContaLimite& conta);
    const QString& conta() const { return m_conta; }
    QTableView* tabela() const { return m_tabela; }
    const ModeloTabela<CartaoDaConta>& modelo() const { return *m_modelo; }

signals:
    void editar(const CartaoDaConta& cartao);
    void excluir(const CartaoDaConta& cartao);

private:
    void pedir(void (DialogoCartoesConta::*sinal)(const CartaoDaConta&));

    QString m_conta;
    QLabel* m_resumo = nullptr;
    ModeloTabela<CartaoDaConta>* m_modelo = nullptr;
    QTableView* m_tabela = nullptr;
};

// Opens the card list of a row of the limits screen. "Editar cartão" closes
// it and opens the card dialog for that card; "Excluir cartão" asks, deletes
// it (a refusal stays over the list), lists what is left under the renumbered
// ids and runs `recarregar`.
DialogoCartoesConta* popup_cartoes_da_conta(OurivelApp& app, const ContaLimite& conta,
                                            std::function<void()> recarregar);

}  // namespace ourivel
