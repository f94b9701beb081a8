// The profile windows of the user menu: the person's name and photo, the
// people of the account, the switch of person with its transition, and the
// account package's export and import with their questions.
#include "tour_apoio.h"

#include "auth/auth_manager.h"
#include "common/relogio.h"
#include "local/caminhos.h"
#include "pacote/pacote_conta.h"
#include "store/banco.h"
#include "store/copias_seguranca.h"
#include "ui/copias_janela.h"
#include "ui/dialogo_acessos.h"
#include "ui/dialogo_copias.h"
#include "ui/dialogo_perfil.h"
#include "ui/dialogo_pessoas.h"
#include "ui/dialogo_trocar_perfil.h"
#include "ui/estilo.h"
#include "ui/ourivel_app.h"
#include "ui/perfis.h"

#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace ourivel::tour {

// The restore window of the user menu on this login's copies: three good
// ones of earlier days and a damaged one (in red, not restorable); a copy
// chosen and "Restaurar cópia escolhida" asks, answered "no".
void fotografar_copias(OurivelApp& principal, DialogosDoTour& roteiro) {
    const QString arquivo = principal.user().db_path;
    const QDateTime agora = relogio::agora();
    try {
        for (const int dias : {1, 3, 10}) copiar_para_seguranca(arquivo, agora.addDays(-dias), true);
        QFile danificada(QDir(pasta_copias_seguranca()).filePath(nome_copia_seguranca(arquivo, agora.addDays(-5))));
        if (danificada.open(QIODevice::WriteOnly)) danificada.write(QByteArray(4096, 'x'));
    } catch (const std::exception& e) {
        console() << "cópias de segurança não feitas: " << e.what() << Qt::endl;
    }
    DialogoCopias* d = abrir_restaurar_copias(principal);
    if (!d) {
        console() << "a janela de cópias não abriu" << Qt::endl;
        return;
    }
    for (int i = 0; i < 40 && !d->carregada(); ++i) esperar(50);
    esperar(300);
    fotografar(d, QStringLiteral("restaurar_copia"));
    if (auto* tabela = achar<QTableView>(d, "tabela_copias"); tabela && tabela->model()->rowCount() > 1) {
        tabela->selectRow(1);
        esperar(100);
        fotografar(d, QStringLiteral("restaurar_copia_escolhida"));
        roteiro.sim_nao = {false};
        if (auto* b = achar<QPushButton>(d, "botao_restaurar")) b->click();
        esperar(300);
    }
    fechar(d);
}

void fotografar_perfis(OurivelApp& principal, DialogosDoTour& roteiro) {
    if (QDialog* d = popup_editar_perfil(principal)) {
        esperar(400);
        fotografar(d, QStringLiteral("editar_usuario"));
        fechar(d);
    }
    // Room for one more person, so that "Adicionar acesso" opens its window.
    AuthManager().alterar_limite_acessos(principal.user().conta_id, 5);
    if (QDialog* d = popup_gerenciar_acessos(principal)) {
        esperar(400);
        fotografar(d, QStringLiteral("acessos_da_familia"));
        if (auto* b = achar<QPushButton>(d, "botao_adicionar_acesso")) b->click();
        esperar(300);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("janela_novo_acesso") && w->isVisible()) {
                fotografar(w, QStringLiteral("novo_acesso"));
                fechar(w);
            }
        fechar(d);
    }
    if (QDialog* d = popup_trocar_perfil(principal)) {
        esperar(400);
        fotografar(d, QStringLiteral("trocar_de_perfil"));
        // A click on a card asks that person's password (answered wrong).
        if (QWidget* cartao = achar(d, "cartao_perfil_0")) {
            roteiro.textos = {QStringLiteral("errada")};
            QTest::mouseClick(cartao, Qt::LeftButton, Qt::NoModifier, cartao->rect().center());
            esperar(300);
        }
        fechar(visivel<DialogoTrocarPerfil>());
    }
    // The transition alone: nothing waits for its end, so the main window stays.
    auto* transicao = new TransicaoPerfil(&principal, QStringLiteral("Papai"), QPixmap(logo_path()));
    esperar(500);
    fotografar(transicao, QStringLiteral("transicao_perfil"));
    esperar(700);
    roteiro.arquivos = {na_saida(QStringLiteral("familia_silva.zip"))};
    roteiro.sim_nao = {true};
    exportar_conta_ovk(principal);
    // A package of the other login, newer than its file here: replacing it
    // asks the question and the password (answered wrong).
    try {
        AuthManager auth;
        if (const auto oficina = auth.conta_por_nome_login(QStringLiteral("Oficina do Zé"))) {
            { Banco criar(oficina->db_path); }
            relogio::fixar(relogio::agora().addDays(1));
            const QString pacote = na_saida(QStringLiteral("oficina.ovk"));
            exportar_conta(auth, oficina->id, pacote);
            relogio::liberar();
            roteiro.arquivos = {pacote};
            roteiro.sim_nao = {true};
            roteiro.textos = {QStringLiteral("errada")};
            importar_conta_ovk(principal);
        }
    } catch (const std::exception& e) {
        console() << "falha no pacote da oficina: " << e.what() << Qt::endl;
    }
}

}  // namespace ourivel::tour
