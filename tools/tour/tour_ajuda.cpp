// The help window over the login window and over the main window, one step
// of each tutorial and the release notes, after an update and from the
// footer's version button.
#include "tour_apoio.h"

#include "ui/ajuda.h"
#include "ui/login_window.h"
#include "ui/notas_atualizacao.h"
#include "ui/ourivel_app.h"
#include "ui/tutoriais.h"

#include <QPushButton>

namespace ourivel::tour {

namespace {

// Pictures the tutorial's step `passo` (from 0) alone and over the main
// window, then skips the rest.
void fotografar_tutorial(OurivelApp& principal, JanelaTutorial* t, int passo, const QString& nome) {
    if (!t) {
        console() << "o tutorial " << nome << " não abriu" << Qt::endl;
        return;
    }
    esperar(300);
    for (int i = 0; i < passo; ++i) {
        t->avancar();
        esperar(400);
    }
    fotografar(t, nome);
    fotografar_com_popup(&principal, t, nome + QStringLiteral("_sobre_a_janela"));
    if (auto* pular = achar<QPushButton>(t, "botao_tutorial_pular")) pular->click();
    esperar(300);
}

}  // namespace

void fotografar_ajuda_login(LoginWindow& login) {
    login.ajuda_uso();
    esperar(300);
    QWidget* ajuda = janela_visivel(QStringLiteral("janela_ajuda"));
    fotografar(ajuda, QStringLiteral("ajuda_no_login"));
    fechar(ajuda);
}

void fotografar_guias(OurivelApp& principal) {
    escolher(principal, QStringLiteral("Ajuda"), 300);
    QWidget* ajuda = janela_visivel(QStringLiteral("janela_ajuda"));
    fotografar(ajuda, QStringLiteral("ajuda"));
    fechar(ajuda);

    // The first-run tutorial on its second step, which has switched to its
    // screen, and each screen's tutorial on its first step.
    fotografar_tutorial(principal, mostrar_tutorial_inicial(principal), 1, QStringLiteral("tutorial_inicial_passo_2"));
    esperar(300);
    escolher(principal, QStringLiteral("Investimentos BETA"), 300);
    fotografar_tutorial(principal, mostrar_tutorial_investimentos_contextual(principal), 0,
                        QStringLiteral("tutorial_investimentos"));
    escolher(principal, QStringLiteral("Relatórios BETA"), 300);
    fotografar_tutorial(principal, mostrar_tutorial_relatorios_contextual(principal), 0,
                        QStringLiteral("tutorial_relatorios"));

    // The notes after an update, then from the footer's version button.
    escolher(principal, QStringLiteral("Início"), 300);
    if (JanelaNotasAtualizacao* n = mostrar_notas_atualizacao(principal, true, QStringLiteral("1.9.4"))) {
        esperar(300);
        fotografar(n, QStringLiteral("notas_da_atualizacao"));
        fotografar_com_popup(&principal, n, QStringLiteral("notas_da_atualizacao_sobre_a_janela"));
        fechar(n);
    }
    if (auto* versao = principal.findChild<QPushButton*>(QStringLiteral("botao_versao"))) {
        versao->click();
        esperar(300);
        QWidget* n = janela_visivel(QStringLiteral("janela_notas_atualizacao"));
        fotografar(n, QStringLiteral("notas_da_versao"));
        fechar(n);
    }
}

}  // namespace ourivel::tour
