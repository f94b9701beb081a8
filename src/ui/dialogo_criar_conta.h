#pragma once

#include "auth/auth_manager.h"
#include "ui/dialogo.h"

#include <vector>

class QComboBox;
class QLineEdit;
class QScrollArea;

namespace ourivel {

// What "Confirmar criação" hands back: the account name (trimmed) and one
// entry per person block, in order, as typed.
struct DadosCriarConta {
    QString nome_login;
    std::vector<PessoaNova> pessoas;
};

// "Criar conta": the account name, how many people (1 to 10) and one block
// per person with name, password and confirmation. Choosing another number
// rebuilds all blocks empty. "Cancelar" (and Escape) closes; "Confirmar
// criação" emits `confirmado`, and the login window creates the account,
// showing a refusal over this dialog, which stays open.
//
// objectNames: the dialog "janela_criar_conta", "campo_nome_conta",
// "combo_pessoas", "area_pessoas", "bloco_pessoa_<n>", "nome_pessoa_<n>",
// "senha_pessoa_<n>", "confirmar_pessoa_<n>" (n from 1), "botao_cancelar",
// "botao_confirmar_criacao".
class DialogoCriarConta : public JanelaModal {
    Q_OBJECT
public:
    explicit DialogoCriarConta(QWidget* pai);

signals:
    void confirmado(const DadosCriarConta& dados);

private:
    struct BlocoPessoa {
        QLineEdit* nome = nullptr;
        QLineEdit* senha = nullptr;
        QLineEdit* confirmar = nullptr;
    };
    void _montar_blocos(int quantas);
    void _confirmar();

    QLineEdit* m_nome = nullptr;
    QComboBox* m_quantas = nullptr;
    QScrollArea* m_area = nullptr;
    std::vector<BlocoPessoa> m_blocos;
};

}  // namespace ourivel
