#pragma once

#include "auth/auth_manager.h"
#include "ui/dialogo.h"
#include "ui/tabelas.h"

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QTableView;

namespace ourivel {

// One person of the account in the people window.
struct LinhaAcesso {
    qint64 id = 0;  // access id
    QString nome;   // nome_identificacao
    QString criado_em;
};

// The line under the explanation: n + " de " + limit + " acessos usados",
// "?" for the limit of an account whose row is missing.
QString texto_acessos_usados(std::size_t n, std::optional<qint64> limite);

// "Gerenciar acessos da família" (maximised over the main window): the people
// of the account with how many of the limit are used, and "Adicionar acesso",
// "Remover selecionado" ("Atenção" / "Selecione um acesso." without a row),
// "Alterar limite de acessos" and "Fechar". It only shows and asks: the
// opener runs each request and reloads through carregar(). Delete on the
// table asks for the removal.
//
// objectNames: "janela_acessos", the table "tabela_acessos", the line
// "acessos_usados", "botao_adicionar_acesso", "botao_remover_acesso",
// "botao_limite_acessos", "botao_fechar_acessos".
class DialogoAcessos : public DialogoPopup {
    Q_OBJECT
public:
    explicit DialogoAcessos(QWidget* janela);

    void carregar(std::vector<LinhaAcesso> acessos, std::optional<qint64> limite);
    const ModeloTabela<LinhaAcesso>& modelo() const { return *m_modelo; }
    QTableView* tabela() const { return m_tabela; }

signals:
    void pedido_adicionar();
    void pedido_remover(const LinhaAcesso& acesso);
    void pedido_limite();

private:
    void _remover_escolhido();

    ModeloTabela<LinhaAcesso>* m_modelo = nullptr;
    QTableView* m_tabela = nullptr;
    QLabel* m_usados = nullptr;
};

// "Adicionar acesso" (420 x 420, in the look of the login windows): the
// person's name and a password typed twice, both masked with "Mostrar".
// "Adicionar" (or Enter in a field) emits `adicionar`; the opener adds the
// person, showing a refusal over this window, which stays open.
//
// objectNames: "janela_novo_acesso", "campo_nome_acesso", "campo_senha_acesso",
// "campo_confirmar_acesso", "botao_confirmar_acesso".
class DialogoNovoAcesso : public JanelaModal {
    Q_OBJECT
public:
    explicit DialogoNovoAcesso(QWidget* pai);

signals:
    void adicionar(const PessoaNova& pessoa);

private:
    QLineEdit* m_nome = nullptr;
    QLineEdit* m_senha = nullptr;
    QLineEdit* m_confirmar = nullptr;
};

}  // namespace ourivel
