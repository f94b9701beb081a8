// "Recuperar senha": what the login window does with the dialog's two requests.
#include "ui/login_window.h"

#include "auth/auth_manager.h"
#include "auth/senha_admin.h"
#include "ui/dialogo_recuperar_senha.h"
#include "ui/servicos.h"

#include <QDir>
#include <QLineEdit>
#include <QUrl>

namespace ourivel {

// The name already typed in the login window is handed to the dialog. Both requests are answered
// through signals, since this method returns without waiting.
DialogoRecuperarSenha* LoginWindow::recuperar_senha() {
    auto* janela = new DialogoRecuperarSenha(this, m_var_user->text());
    connect(janela, &DialogoRecuperarSenha::gerar_codigo, this,
            [this, janela](const PedidoCodigo& pedido) { _gerar_codigo(janela, pedido); });
    connect(janela, &DialogoRecuperarSenha::redefinir_senha, this,
            [this, janela](const RedefinicaoPorCodigo& r) { _redefinir_por_codigo(janela, r); });
    janela->abrir();
    return janela;
}

void LoginWindow::_gerar_codigo(DialogoRecuperarSenha* janela, const PedidoCodigo& pedido) {
    QString caminho;
    bool autorizado = false;
    const bool ok = tentar(janela, [&] {
        // The ADM password is tried only when the first check returns false; if that check throws,
        // neither the second check nor the code request runs.
        autorizado =
            m_auth->senha_confere_outra_pessoa(pedido.nome_login, pedido.nome_identificacao, pedido.autorizacao) ||
            conferir_senha_admin(pedido.autorizacao);
        if (autorizado)
            caminho = m_auth->pedir_recuperacao_por_identificacao(pedido.nome_login, pedido.nome_identificacao);
    });
    // `ok` false means an exception stopped the work, while `autorizado` false means both checks
    // ran and refused. Only the second case needs the message below.
    if (!ok) return;
    if (!autorizado) {
        mostrar_erro(janela, QStringLiteral("Não consegui confirmar a autorização: essa senha não é de outra pessoa "
                                            "desta conta nem a senha ADM. Confira também o nome da conta e o seu "
                                            "nome de identificação. Nenhum código foi gerado."));
        return;
    }
    // Done before the message box opens, so it does not wait for the person to close it.
    janela->esquecer_autorizacao();
    positivo();
    dialogos().informar(
        janela, QStringLiteral("Código gerado"),
        QStringLiteral("Código criado com sucesso.\n\nArquivo salvo em:\n") + QDir::toNativeSeparators(caminho));
    dialogos().abrir_externo(QUrl::fromLocalFile(caminho));
}

// On success the login window is made ready behind the dialog: _preparar_login puts in the
// trimmed, lower-case name (" Silva " becomes "silva"), and any password typed earlier is cleared.
void LoginWindow::_redefinir_por_codigo(DialogoRecuperarSenha* janela, const RedefinicaoPorCodigo& r) {
    if (!tentar(janela, [&] { m_auth->redefinir(r.codigo, r.nova_senha, r.confirmacao); })) return;
    _preparar_login(r.nome_login);
    m_var_pass->clear();
    janela->concluir(QStringLiteral("Sucesso"), QStringLiteral("Senha redefinida com sucesso."));
}

}  // namespace ourivel
