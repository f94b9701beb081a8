// "Recuperar senha": a code written to a file of the recovery folder, then the
// code and a new password.
#include "ui/login_window.h"

#include "auth/auth_manager.h"
#include "auth/senha_admin.h"
#include "common/erro.h"
#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/login_interno.h"
#include "ui/servicos.h"
#include "ui/teclado.h"

#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace ourivel {

using namespace login_interno;

namespace {

// One of the two steps of the window: its fields and its button share a
// container, so Enter in a field of the first step presses "Gerar código" and
// never reaches the other step.
QFrame* etapa(QWidget* pai, const QString& nome_objeto) {
    auto* f = new QFrame(pai);
    f->setObjectName(nome_objeto);
    f->setStyleSheet(QStringLiteral("QFrame#%1 { background: transparent; }").arg(nome_objeto));
    auto* v = new QVBoxLayout(f);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    return f;
}

}  // namespace

QDialog* LoginWindow::recuperar_senha() {
    QDialog* janela = nova_janela_modal(this, QStringLiteral("janela_recuperar_senha"),
                                        QStringLiteral("Recuperar senha"), 520, 610, 500, 580);
    QVBoxLayout* v = layout_de(janela);
    v->addWidget(rotulo(janela, QStringLiteral("Recuperar senha"), 20, true, COR_DOURADO_CLARO));
    v->addWidget(rotulo(janela, QStringLiteral("1) Gere o código. 2) Digite o código e a nova senha."), 10, false,
                        COR_TEXTO_FRACO));

    QFrame* gerar = etapa(janela, QStringLiteral("etapa_gerar"));
    QLineEdit* conta = nullptr;
    QLineEdit* pessoa = nullptr;
    QLineEdit* autorizacao = nullptr;
    input(gerar, QStringLiteral("Nome da conta"), conta);
    conta->setObjectName(QStringLiteral("campo_rec_conta"));
    conta->setText(m_var_user->text().trimmed().toLower());
    input(gerar, QStringLiteral("Seu nome de identificação (ex.: Papai, Mamãe)"), pessoa);
    pessoa->setObjectName(QStringLiteral("campo_rec_pessoa"));
    // A code resets a password, so it is only drawn for someone who shows a
    // right over the account: another person of it, or the administrator.
    input(gerar, QStringLiteral("Senha de outra pessoa da conta ou senha ADM"), autorizacao, QChar(0x2022));
    autorizacao->setObjectName(QStringLiteral("campo_rec_autorizacao"));
    QLabel* dica = rotulo(gerar,
                          QStringLiteral("Peça a alguém da sua conta que digite a senha dele(a) aqui, ou use a senha "
                                         "ADM deste computador. Sem isso o código não é gerado."),
                          8, false, COR_TEXTO_FRACO);
    dica->setWordWrap(true);
    gerar->layout()->addWidget(dica);

    QPushButton* b_gerar = botao_colorido(gerar, QStringLiteral("Gerar código"), {}, QLatin1String(COR_DOURADO));
    b_gerar->setObjectName(QStringLiteral("botao_gerar_codigo"));
    gerar->layout()->addWidget(b_gerar);
    v->addWidget(gerar);
    v->addSpacing(10);

    QFrame* redefinir = etapa(janela, QStringLiteral("etapa_redefinir"));
    QLineEdit* codigo = nullptr;
    QLineEdit* nova = nullptr;
    QLineEdit* confirmar = nullptr;
    input(redefinir, QStringLiteral("Código de recuperação"), codigo);
    codigo->setObjectName(QStringLiteral("campo_rec_codigo"));
    input(redefinir, QStringLiteral("Nova senha"), nova, QChar(0x2022));
    nova->setObjectName(QStringLiteral("campo_rec_nova"));
    input(redefinir, QStringLiteral("Confirmar nova senha"), confirmar, QChar(0x2022));
    confirmar->setObjectName(QStringLiteral("campo_rec_confirmar"));
    QPushButton* b_redefinir =
        botao_colorido(redefinir, QStringLiteral("Redefinir senha"), {}, QLatin1String(COR_VERDE));
    b_redefinir->setObjectName(QStringLiteral("botao_redefinir_senha"));
    redefinir->layout()->addWidget(b_redefinir);
    v->addWidget(redefinir);
    v->addStretch(1);

    QObject::connect(b_gerar, &QPushButton::clicked, janela, [this, janela, conta, pessoa, autorizacao] {
        const QString senha_autorizacao = autorizacao->text();
        if (senha_autorizacao.isEmpty()) {
            mostrar_erro(janela, QStringLiteral("Para gerar o código, digite a senha de outra pessoa desta conta ou "
                                                "a senha ADM deste computador."));
            return;
        }
        try {
            const bool autorizado =
                m_auth->senha_confere_outra_pessoa(conta->text(), pessoa->text(), senha_autorizacao) ||
                conferir_senha_admin(senha_autorizacao);
            if (!autorizado) {
                mostrar_erro(janela, QStringLiteral("Não consegui confirmar a autorização: essa senha não é de outra "
                                                    "pessoa desta conta nem a senha ADM. Confira também o nome da "
                                                    "conta e o seu nome de identificação. Nenhum código foi gerado."));
                return;
            }
            const QString caminho = m_auth->pedir_recuperacao_por_identificacao(conta->text(), pessoa->text());
            autorizacao->clear();
            positivo();
            dialogos().informar(janela, QStringLiteral("Código gerado"),
                                QStringLiteral("Código criado com sucesso.\n\nArquivo salvo em:\n") +
                                    QDir::toNativeSeparators(caminho));
            dialogos().abrir_externo(QUrl::fromLocalFile(caminho));
        } catch (...) {
            mostrar_erro(janela, mensagem_da_excecao(std::current_exception()));
        }
    });

    QObject::connect(b_redefinir, &QPushButton::clicked, janela, [this, janela, conta, codigo, nova, confirmar] {
        if (!tentar(janela, [&] { m_auth->redefinir(codigo->text(), nova->text(), confirmar->text()); })) return;
        positivo();
        dialogos().informar(janela, QStringLiteral("Sucesso"), QStringLiteral("Senha redefinida com sucesso."));
        m_var_user->setText(conta->text().trimmed().toLower());
        m_var_pass->clear();
        m_var_pass->setFocus();
        janela->close();
    });

    OpcoesTeclado teclas;
    teclas.ao_escape = [janela] { janela->close(); };
    teclas.apagar = false;
    teclas.editar_somente_leitura = true;
    instalar_teclado(janela, std::move(teclas));

    janela->show();
    (conta->text().isEmpty() ? conta : pessoa)->setFocus();
    return janela;
}

}  // namespace ourivel
