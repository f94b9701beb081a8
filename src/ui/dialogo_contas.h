#pragma once

#include "ui/dialogo.h"
#include "ui/tabelas.h"

#include <vector>

class QTableView;

namespace ourivel {

// One account of the administration's table.
struct LinhaConta {
    qint64 id = 0;
    QString nome_login;  // as stored; empty when the account has none
    qint64 pessoas = 0;
    QString db_path;
    QString criado_em;  // as stored (ISO)
};

// "Contas cadastradas": every account of this computer, one row each, with
// the actions on the chosen one. The dialog only shows and asks: each action
// button, after checking that a row is chosen ("Atenção" / "Selecione uma
// conta." otherwise), emits its request with the chosen account, and the
// login window runs it and reloads the table through carregar(). Delete on
// the table asks for "Apagar conta", a double click for "Gerenciar pessoas";
// Ctrl+A selects every row.
//
// objectNames: the dialog "janela_contas_cadastradas", the table
// "tabela_contas", "botao_atualizar_lista", "botao_gerenciar_pessoas",
// "botao_renomear_conta", "botao_apagar_conta", "botao_fechar_contas".
class DialogoContas : public JanelaModal {
    Q_OBJECT
public:
    explicit DialogoContas(QWidget* pai);

    // Replaces the rows of the table.
    void carregar(std::vector<LinhaConta> contas);
    const ModeloTabela<LinhaConta>& modelo() const { return *m_modelo; }
    QTableView* tabela() const { return m_tabela; }

signals:
    void pedido_atualizar();
    void pedido_gerenciar_pessoas(const LinhaConta& conta);
    void pedido_renomear(const LinhaConta& conta);
    void pedido_apagar(const LinhaConta& conta);

private:
    // Emits `sinal` with the chosen account, or warns that none is chosen.
    void _com_escolhida(void (DialogoContas::*sinal)(const LinhaConta&));

    ModeloTabela<LinhaConta>* m_modelo = nullptr;
    QTableView* m_tabela = nullptr;
};

// How an account's name reads in the table: "(sem nome)" for none.
QString nome_mostrado_da_conta(const QString& nome_login);

}  // namespace ourivel
