// ourivel_tour: a screenshot tour of the program's windows, for looking at
// them by eye after a change.
//
//   ourivel_tour [pasta_de_saida]        (default: ./tour)
//
// It builds a data folder of its own inside the output folder (the user's real
// data is never touched), with one demo login, "Família Silva", for three
// people (Papai / papai123, Mamãe / mamae123, Júlia / julia123) whose finance
// file holds the demo data; then it opens the login window, each dialog of the
// login, logs in, and saves one PNG per window: every screen of the menu with
// its dialogs, filters and questions (one file per screen family, tour_*.cpp).
// Every message box and prompt is shown for real, pictured and answered by the
// tour itself, and the tour ends by itself.
//
// Run it on the offscreen platform with a 1920x1080 screen, or under Xvfb:
//   QT_QPA_PLATFORM=offscreen:configfile=tests/apoio/tela_1920.json ourivel_tour
//   xvfb-run -a -s "-screen 0 1920x1080x24" ourivel_tour
#include "tour_apoio.h"

#include "auth/auth_manager.h"
#include "demo/dados_demo.h"
#include "local/caminhos.h"
#include "store/banco.h"
#include "ui/aplicacao.h"
#include "ui/dialogo_contas.h"
#include "ui/dialogo_criar_conta.h"
#include "ui/dialogo_pessoas.h"
#include "ui/dialogo_recuperar_senha.h"
#include "ui/estilo.h"
#include "ui/login_window.h"
#include "ui/ourivel_app.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace ourivel;
using namespace ourivel::tour;

struct Pessoa {
    const char* nome;
    const char* senha;
};
constexpr Pessoa PESSOAS[] = {{"Papai", "papai123"}, {"Mamãe", "mamae123"}, {"Júlia", "julia123"}};

void preparar_dados() {
    AuthManager auth;
    std::vector<PessoaNova> pessoas;
    for (const Pessoa& p : PESSOAS)
        pessoas.push_back({QString::fromUtf8(p.nome), QString::fromUtf8(p.senha), QString::fromUtf8(p.senha)});
    const RegistroAcesso r = auth.criar_conta_com_pessoas(QStringLiteral("Família Silva"), pessoas);
    Banco banco(r.db_path);
    banco.usuario_atual = r.display_name;
    ParametrosDemo p;
    p.despesas = 3000;
    p.contas = 40;
    p.formulas = 20;
    p.anos = 3;
    p.investimentos = 60;
    preencher_dados_demo(banco, p);
    // A second login, so the administration has more than one row.
    auth.criar_conta_com_pessoas(QStringLiteral("Oficina do Zé"),
                                 {{QStringLiteral("Zé"), QStringLiteral("oficina1"), QStringLiteral("oficina1")}});
}

// The offscreen platform says, at every raise or opacity change, that it cannot
// do it; the pictures do not depend on either.
void filtrar_avisos(QtMsgType tipo, const QMessageLogContext&, const QString& texto) {
    if (texto.startsWith(QLatin1String("This plugin does not support"))) return;
    if (tipo == QtDebugMsg) return;
    std::fprintf(stderr, "%s\n", texto.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
    definir_saida(QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("tour")).absolutePath());
    QDir(saida()).removeRecursively();
    QDir().mkpath(saida());
    const QByteArray appdata = na_saida(QStringLiteral("dados")).toUtf8();
    setenv("APPDATA", appdata.constData(), 1);

    qInstallMessageHandler(&filtrar_avisos);
    QApplication app(argc, argv);
    preparar_aplicacao(app);
    aplicar_estilo_aplicacao(app);

    inicializar_caminhos();
    criar_pastas_app();
    auto dialogos_tour = std::make_unique<DialogosDoTour>();
    DialogosDoTour* roteiro = dialogos_tour.get();
    definir_dialogos(std::move(dialogos_tour));
    // The tour itself ends the program, not the windows it closes.
    OurivelApp::encerrar_programa = [] {};

    // The tour ends by itself: should a window ever wait for an answer the
    // script does not give, the program stops after five minutes instead of
    // hanging a build machine.
    QTimer::singleShot(5 * 60 * 1000, &app, [] {
        console() << "o tour não terminou em cinco minutos: parado" << Qt::endl;
        std::_Exit(3);
    });

    try {
        preparar_dados();
    } catch (const std::exception& e) {
        console() << "falha ao preparar os dados: " << e.what() << Qt::endl;
        return 1;
    }

    // Login window, maximised and at its own size.
    new LoginWindow(false);
    esperar(700);
    LoginWindow* login = janela_login();
    if (!login) {
        console() << "a janela de login não abriu" << Qt::endl;
        return 1;
    }
    fotografar(login, QStringLiteral("login"));
    login->showNormal();
    login->resize(900, 620);
    esperar(300);
    fotografar(login, QStringLiteral("login_900x620"));
    login->showMaximized();
    esperar(300);

    // A wrong password.
    login->campo_usuario()->setText(QStringLiteral("família silva"));
    login->campo_senha()->setText(QStringLiteral("errada"));
    login->login();

    // Account creation for three people.
    if (QDialog* d = login->criar_conta()) {
        esperar(300);
        if (auto* quantas = achar<QComboBox>(d, "combo_pessoas")) quantas->setCurrentIndex(2);
        esperar(200);
        fotografar(d, QStringLiteral("criar_conta"));
        // The reuse question: a finance file left by an old login of that name.
        if (auto* nome = achar<QLineEdit>(d, "campo_nome_conta")) nome->setText(QStringLiteral("Casa Antiga"));
        QFile velho(caminho_banco_usuario(QStringLiteral("Casa Antiga")));
        if (velho.open(QIODevice::WriteOnly)) velho.close();
        for (int i = 1; i <= 3; ++i) {
            const Pessoa& p = PESSOAS[i - 1];
            if (auto* c = d->findChild<QLineEdit*>(QStringLiteral("nome_pessoa_%1").arg(i)))
                c->setText(QString::fromUtf8(p.nome));
            if (auto* c = d->findChild<QLineEdit*>(QStringLiteral("senha_pessoa_%1").arg(i)))
                c->setText(QStringLiteral("outra%1").arg(i * 111));
            if (auto* c = d->findChild<QLineEdit*>(QStringLiteral("confirmar_pessoa_%1").arg(i)))
                c->setText(QStringLiteral("outra%1").arg(i * 111));
        }
        roteiro->sim_nao.push_back(false);
        if (auto* ok = achar<QPushButton>(d, "botao_confirmar_criacao")) ok->click();
        esperar(100);
        fechar(d);
    }

    // Recovery.
    login->campo_usuario()->setText(QStringLiteral("família silva"));
    if (QDialog* d = login->recuperar_senha()) {
        esperar(300);
        fotografar(d, QStringLiteral("recuperar_senha"));
        fechar(d);
    }

    fotografar_ajuda_login(*login);

    // Administration: the first opening sets the administrator password.
    roteiro->textos = {QStringLiteral("admin123"), QStringLiteral("admin123")};
    if (DialogoContas* contas = login->admin_usuarios()) {
        esperar(300);
        fotografar(contas, QStringLiteral("contas_cadastradas"));
        if (contas->modelo().rowCount() > 0) {
            contas->tabela()->selectRow(0);
            const qint64 conta_id = contas->modelo().linha(0).id;
            if (QDialog* pessoas = login->_popup_admin_gerenciar_pessoas(contas, conta_id, [] {})) {
                esperar(300);
                fotografar(pessoas, QStringLiteral("gerenciar_pessoas"));
                fechar(pessoas);
            }
        }
        fechar(contas);
    }

    // Log in and look at the main window.
    login->campo_usuario()->setText(QStringLiteral("família silva"));
    login->campo_senha()->setText(QStringLiteral("mamae123"));
    QElapsedTimer relogio;
    relogio.start();
    login->login();
    esperar(1500);
    OurivelApp* principal = janela_principal();
    if (!principal) {
        console() << "a janela principal não abriu" << Qt::endl;
        return 1;
    }
    fotografar(principal, QStringLiteral("principal"));
    // Opened from the person's card, as a click opens it.
    if (QWidget* menu =
            principal->mostrar_menu_usuario(principal->findChild<QWidget*>(QStringLiteral("cartao_usuario")))) {
        esperar(300);
        fotografar_com_popup(principal, menu, QStringLiteral("principal_com_menu"));
        fotografar(menu, QStringLiteral("menu_usuario"));
        fechar(menu);
    }
    QLineEdit campo_data;
    campo_data.setText(QStringLiteral("15/03/2026"));
    if (QDialog* cal = principal->abrir_calendario(&campo_data)) {
        esperar(300);
        fotografar(cal, QStringLiteral("calendario"));
        fechar(cal);
    }
    if (QDialog* p = principal->popup_base(QStringLiteral("Janela de exemplo"), 640, 420)) {
        esperar(400);
        fotografar(p, QStringLiteral("popup_base"));
        fechar(p);
    }
    fotografar_inicio(*principal);
    fotografar_saldos(*principal, *roteiro);
    fotografar_despesas(*principal, *roteiro);
    fotografar_dialogos_despesa(*principal, *roteiro);
    fotografar_limites(*principal, *roteiro);
    fotografar_graficos(*principal);
    fotografar_importacao(*principal, *roteiro);
    fotografar_relatorios(*principal, *roteiro);
    fotografar_investimentos(*principal, *roteiro);
    fotografar_guias(*principal);
    fotografar_planilha_ourivel(*principal, *roteiro);
    fotografar_copias(*principal, *roteiro);
    fotografar_perfis(*principal, *roteiro);

    principal->showNormal();
    principal->resize(1100, 680);
    esperar(400);
    fotografar(principal, QStringLiteral("principal_1100x680"));

    // Back to the login window.
    principal->sair_para_login();
    esperar(500);
    fotografar(janela_login(), QStringLiteral("login_depois_de_sair"));

    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    esperar(100);
    return 0;
}
