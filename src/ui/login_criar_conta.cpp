// "Criar conta": what the login window does with the dialog's request.
#include "ui/login_window.h"

#include "auth/auth_manager.h"
#include "local/caminhos.h"
#include "ui/dialogo_criar_conta.h"
#include "ui/servicos.h"

#include <QFileInfo>

namespace ourivel {

namespace {

QString texto_reaproveitar(const QString& nome) {
    return QStringLiteral(
               "Já existe um banco de dados financeiro salvo com o nome \"%1\" -- provavelmente de uma "
               "conta apagada antes (o app mantém o arquivo por segurança ao apagar uma conta, pra dar "
               "pra recuperar).\n\n"
               "Se continuar, a conta nova vai REAPROVEITAR todos os dados antigos (saldos, despesas, "
               "investimentos, movimentações) em vez de começar do zero.\n\n"
               "Quer continuar e reaproveitar esses dados? Escolha \"Não\" pra cancelar e usar outro nome "
               "de conta.")
        .arg(nome);
}

}  // namespace

DialogoCriarConta* LoginWindow::criar_conta() {
    auto* janela = new DialogoCriarConta(this);
    connect(janela, &DialogoCriarConta::confirmado, this,
            [this, janela](const DadosCriarConta& dados) { _criar_conta(janela, dados); });
    janela->abrir();
    return janela;
}

void LoginWindow::_criar_conta(DialogoCriarConta* janela, const DadosCriarConta& dados) {
    const QString& nome = dados.nome_login;
    // A name the store refuses anyway never gets the question.
    if (nome.size() >= 3) {
        const QString caminho = caminho_banco_usuario(nome);
        std::optional<RegistroConta> dona;
        if (!tentar(janela, [&] { dona = m_auth->conta_dona_do_arquivo(caminho); })) return;
        if (dona) {
            // The same name is refused by the store with its own sentence;
            // a file that an account of another name uses is never shared.
            if (dona->nome_login.compare(nome, Qt::CaseInsensitive) != 0) {
                mostrar_erro(janela, QStringLiteral("Já existe outra conta que guarda os dados no arquivo \"%1\". "
                                                    "Escolha outro nome de conta pra não misturar os dados das duas.")
                                         .arg(QFileInfo(caminho).fileName()));
                return;
            }
        } else if (QFileInfo::exists(caminho)) {
            if (!dialogos().perguntar(janela, QStringLiteral("Já existem dados salvos com esse nome"),
                                      texto_reaproveitar(nome)))
                return;
        }
    }
    // Every block is checked first and everyone is written at once: a
    // refusal leaves no half-made account behind.
    if (!tentar(janela, [&] { m_auth->criar_conta_com_pessoas(nome, dados.pessoas); })) return;
    _preparar_login(nome);
    janela->concluir(QStringLiteral("Sucesso"), QStringLiteral("Conta criada com sucesso."));
}

}  // namespace ourivel
