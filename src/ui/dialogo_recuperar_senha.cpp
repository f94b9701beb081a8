/*
 * Collects the input of a two-step password reset and passes it on through two signals. Each step
 * lives in a container made by etapa; _gerar sends what is needed to draw a code, and _redefinir
 * sends the code with the new password. The account field sits in the first step but feeds both,
 * so it must keep its text between them. Codes are neither drawn nor checked here: the receiver
 * does that and calls esquecer_autorizacao after a code was drawn.
 */
#include "ui/dialogo_recuperar_senha.h"

#include "ui/construtores.h"
#include "ui/estilo.h"
#include "ui/login_window.h"
#include "ui/servicos.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ourivel {

namespace {

// One of the two steps of the window: its fields and its button share a
// container, which is what Enter looks in.
QFrame* etapa(QWidget* pai, const QString& nome_objeto) {
    auto* f = new QFrame(pai);
    f->setObjectName(nome_objeto);
    f->setProperty(PROP_PAPEL, QStringLiteral("transparente"));
    // The constructor adds hints and buttons through layout() of the returned frame, which would
    // be null without this layout. Zero margins keep both steps aligned with the rest of the
    // dialog.
    auto* v = new QVBoxLayout(f);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    return f;
}

}  // namespace

DialogoRecuperarSenha::DialogoRecuperarSenha(QWidget* pai, const QString& conta)
    : JanelaModal(pai, QStringLiteral("janela_recuperar_senha"), QStringLiteral("Recuperar senha"), 520, 610, 500,
                  580) {
    QVBoxLayout* v = corpo();
    v->addWidget(rotulo(this, QStringLiteral("Recuperar senha"), 20, true, COR_DOURADO_CLARO));
    v->addWidget(rotulo(this, QStringLiteral("1) Gere o código. 2) Digite o código e a nova senha."), 10, false,
                        COR_TEXTO_FRACO));

    QFrame* gerar = etapa(this, QStringLiteral("etapa_gerar"));
    LoginWindow::input(gerar, QStringLiteral("Nome da conta"), m_conta);
    m_conta->setObjectName(QStringLiteral("campo_rec_conta"));
    // " Familia " is shown as "familia". The field stays editable, so _redefinir normalises it
    // again.
    m_conta->setText(conta.trimmed().toLower());
    LoginWindow::input(gerar, QStringLiteral("Seu nome de identificação (ex.: Papai, Mamãe)"), m_pessoa);
    m_pessoa->setObjectName(QStringLiteral("campo_rec_pessoa"));
    // A code resets a password, so it is only drawn for someone who shows a
    // right over the account: another person of it, or the administrator.
    LoginWindow::input(gerar, QStringLiteral("Senha de outra pessoa da conta ou senha ADM"), m_autorizacao,
                       QChar(0x2022));
    m_autorizacao->setObjectName(QStringLiteral("campo_rec_autorizacao"));
    QLabel* dica = rotulo(gerar,
                          QStringLiteral("Peça a alguém da sua conta que digite a senha dele(a) aqui, ou use a senha "
                                         "ADM deste computador. Sem isso o código não é gerado."),
                          8, false, COR_TEXTO_FRACO);
    dica->setWordWrap(true);
    gerar->layout()->addWidget(dica);
    // The parent is the step's frame and not the dialog; with the dialog as parent, Enter in this
    // step's fields would not find the button.
    QPushButton* b_gerar = botao_colorido(
        gerar, QStringLiteral("Gerar código"), [this] { _gerar(); }, QLatin1String(COR_DOURADO));
    b_gerar->setObjectName(QStringLiteral("botao_gerar_codigo"));
    gerar->layout()->addWidget(b_gerar);
    v->addWidget(gerar);
    v->addSpacing(10);

    QFrame* redefinir = etapa(this, QStringLiteral("etapa_redefinir"));
    LoginWindow::input(redefinir, QStringLiteral("Código de recuperação"), m_codigo);
    m_codigo->setObjectName(QStringLiteral("campo_rec_codigo"));
    LoginWindow::input(redefinir, QStringLiteral("Nova senha"), m_nova, QChar(0x2022));
    m_nova->setObjectName(QStringLiteral("campo_rec_nova"));
    LoginWindow::input(redefinir, QStringLiteral("Confirmar nova senha"), m_confirmar, QChar(0x2022));
    m_confirmar->setObjectName(QStringLiteral("campo_rec_confirmar"));
    QPushButton* b_redefinir = botao_colorido(
        redefinir, QStringLiteral("Redefinir senha"), [this] { _redefinir(); }, QLatin1String(COR_VERDE));
    b_redefinir->setObjectName(QStringLiteral("botao_redefinir_senha"));
    redefinir->layout()->addWidget(b_redefinir);
    v->addWidget(redefinir);
    v->addStretch(1);

    // Must follow the setText above. With an account filled in, typing starts at the person's
    // name; a text of spaces was trimmed to nothing and starts at the account.
    m_foco_inicial = m_conta->text().isEmpty() ? m_conta : m_pessoa;
}

// Clears just this field; the account name has to survive because _redefinir reads it.
void DialogoRecuperarSenha::esquecer_autorizacao() {
    m_autorizacao->clear();
}

void DialogoRecuperarSenha::_gerar() {
    // Tests for an empty field without trimming, since spaces can belong to a password. The
    // account and the person go out unchecked.
    if (m_autorizacao->text().isEmpty()) {
        mostrar_erro(this, QStringLiteral("Para gerar o código, digite a senha de outra pessoa desta conta ou a "
                                          "senha ADM deste computador."));
        return;
    }
    // The values follow the order of PedidoCodigo's members. All three are strings, so a swap
    // would still compile.
    emit gerar_codigo({m_conta->text(), m_pessoa->text(), m_autorizacao->text()});
}

// Takes the account from the first step's field, so a person who already has a code must fill that
// field too. The new password and its confirmation are sent side by side, and comparing them is
// left to the receiver. The order must match RedefinicaoPorCodigo, whose members are all strings.
void DialogoRecuperarSenha::_redefinir() {
    emit redefinir_senha({m_conta->text().trimmed().toLower(), m_codigo->text(), m_nova->text(), m_confirmar->text()});
}

}  // namespace ourivel
