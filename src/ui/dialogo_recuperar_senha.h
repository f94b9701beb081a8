#pragma once

#include "ui/dialogo.h"

class QLineEdit;

namespace ourivel {

// What "Gerar código" hands back: the account, the person and the password
// that authorises drawing a code (another person's of the account, or the
// administrator's), as typed.
struct PedidoCodigo {
    QString nome_login;
    QString nome_identificacao;
    QString autorizacao;
};

// What "Redefinir senha" hands back.
struct RedefinicaoPorCodigo {
    QString nome_login;  // trimmed and in lower case, for the login window's field
    QString codigo;
    QString nova_senha;
    QString confirmacao;
};

// "Recuperar senha": the first step draws a code into a file of the recovery
// folder, the second redeems it for a new password. Each step's fields and
// button share a container, so Enter in a field of one step presses that
// step's button and never the other's. An empty authorisation is refused
// here; everything else is the login window's, which shows refusals over
// this dialog.
//
// objectNames: the dialog "janela_recuperar_senha", "etapa_gerar",
// "campo_rec_conta", "campo_rec_pessoa", "campo_rec_autorizacao",
// "botao_gerar_codigo", "etapa_redefinir", "campo_rec_codigo",
// "campo_rec_nova", "campo_rec_confirmar", "botao_redefinir_senha".
class DialogoRecuperarSenha : public JanelaModal {
    Q_OBJECT
public:
    // `conta` pre-fills the account name (trimmed, in lower case).
    DialogoRecuperarSenha(QWidget* pai, const QString& conta);

    // After a code was drawn: the authorising password is not kept on screen.
    void esquecer_autorizacao();

signals:
    void gerar_codigo(const PedidoCodigo& pedido);
    void redefinir_senha(const RedefinicaoPorCodigo& redefinicao);

private:
    void _gerar();
    void _redefinir();

    QLineEdit* m_conta = nullptr;
    QLineEdit* m_pessoa = nullptr;
    QLineEdit* m_autorizacao = nullptr;
    QLineEdit* m_codigo = nullptr;
    QLineEdit* m_nova = nullptr;
    QLineEdit* m_confirmar = nullptr;
};

}  // namespace ourivel
