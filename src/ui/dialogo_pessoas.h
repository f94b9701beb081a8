#pragma once

#include "ui/dialogo.h"
#include "ui/tabelas.h"

#include <vector>

class QTableView;

namespace ourivel {

// One person of the people table of an account.
struct LinhaPessoa {
    qint64 id = 0;  // access id
    QString nome;   // nome_identificacao
    QString criado_em;
};

// "Gerenciar pessoas": the people of one account, with "Redefinir senha" and
// "Remover pessoa" on the chosen one ("Atenção" / "Selecione uma pessoa."
// without one). As the accounts window, it only shows and asks; the login
// window runs each request and reloads through carregar(). Delete on the
// table asks for "Remover pessoa".
//
// objectNames: the dialog "janela_gerenciar_pessoas", the table
// "tabela_pessoas", "botao_redefinir_pessoa", "botao_remover_pessoa",
// "botao_fechar_pessoas".
class DialogoPessoas : public JanelaModal {
    Q_OBJECT
public:
    DialogoPessoas(QWidget* pai, qint64 conta_id);

    qint64 conta_id() const { return m_conta_id; }
    void carregar(std::vector<LinhaPessoa> pessoas);
    const ModeloTabela<LinhaPessoa>& modelo() const { return *m_modelo; }
    QTableView* tabela() const { return m_tabela; }

signals:
    void pedido_redefinir_senha(const LinhaPessoa& pessoa);
    void pedido_remover(const LinhaPessoa& pessoa);

private:
    void _com_escolhida(void (DialogoPessoas::*sinal)(const LinhaPessoa&));

    qint64 m_conta_id = 0;
    ModeloTabela<LinhaPessoa>* m_modelo = nullptr;
    QTableView* m_tabela = nullptr;
};

}  // namespace ourivel
