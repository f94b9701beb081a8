// ourivel_tour: a screenshot tour of the program's windows, for looking at
// them by eye after a change.
//
//   ourivel_tour [pasta_de_saida]        (default: ./tour)
//
// It builds a data folder of its own inside the output folder (the user's real
// data is never touched), with one demo login, "Família Silva", for three
// people (Papai / papai123, Mamãe / mamae123, Júlia / julia123) whose finance
// file holds the demo data; then it opens the login window, each dialog of the
// login, logs in, and saves one PNG per window. Every message box and prompt
// is shown for real, pictured and answered by the tour itself.
//
// Run it on the offscreen platform with a 1920x1080 screen, or under Xvfb:
//   QT_QPA_PLATFORM=offscreen:configfile=tests/apoio/tela_1920.json ourivel_tour
//   xvfb-run -a -s "-screen 0 1920x1080x24" ourivel_tour
#include "auth/auth_manager.h"
#include "auth/senha_admin.h"
#include "common/relogio.h"
#include "demo/dados_demo.h"
#include "importacao/arquivos_sinteticos.h"
#include "local/caminhos.h"
#include "pacote/pacote_conta.h"
#include "store/banco.h"
#include "ui/aplicacao.h"
#include "ui/dialogo_acessos.h"
#include "ui/dialogo_contas.h"
#include "ui/dialogo_criar_conta.h"
#include "ui/dialogo_perfil.h"
#include "ui/dialogo_pessoas.h"
#include "ui/dialogo_recuperar_senha.h"
#include "ui/dialogo_trocar_perfil.h"
#include "ui/estilo.h"
#include "ui/login_window.h"
#include "ui/ourivel_app.h"
#include "ui/perfis.h"
#include "ui/screens/tela_importacao.h"
#include "ui/screens/dialogo_aplicar.h"
#include "ui/screens/dialogo_resgatar.h"
#include "ui/screens/tela_investimentos.h"
#include "ui/screens/tela_relatorios.h"
#include "ui/servicos.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

#include <clocale>
#include <cstdio>
#include <deque>
#include <string_view>

#include <xlsxwriter.h>

namespace {

using namespace ourivel;

QString g_saida;
int g_numero = 0;

QTextStream& console() {
    static QTextStream s(stdout);
    return s;
}

void esperar(int ms) {
    QTest::qWait(ms);
}

// Saves one picture as the next numbered PNG of the output folder.
void salvar(const QPixmap& imagem, const QString& nome) {
    const QString arquivo =
        QDir(g_saida).filePath(QStringLiteral("%1_%2.png").arg(++g_numero, 2, 10, QLatin1Char('0')).arg(nome));
    if (imagem.save(arquivo))
        console() << arquivo << "  (" << imagem.width() << "x" << imagem.height() << ")" << Qt::endl;
    else
        console() << "não consegui salvar " << arquivo << Qt::endl;
}

// Saves what the widget draws, as a user would see it once the fade-in ended.
void fotografar(QWidget* w, const QString& nome) {
    if (!w) {
        console() << "sem janela para " << nome << Qt::endl;
        return;
    }
    QApplication::processEvents();
    salvar(w->grab(), nome);
}

// The user menu is a window of its own above the main window, so a picture of
// the main window alone would not show it: the menu's picture is laid over the
// main window's at the place it has on the screen.
void fotografar_com_menu(QWidget* janela, QWidget* menu, const QString& nome) {
    QApplication::processEvents();
    QPixmap base = janela->grab();
    {
        QPainter p(&base);
        p.drawPixmap(janela->mapFromGlobal(menu->mapToGlobal(QPoint(0, 0))), menu->grab());
    }
    salvar(base, nome);
}

QString nome_de_arquivo(const QString& titulo) {
    QString n = limpar_nome_arquivo(titulo);
    return n.isEmpty() ? QStringLiteral("caixa") : n;
}

// Real boxes and prompts, built as the program builds them, shown without
// blocking, pictured, then answered from the tour's script.
class DialogosDoTour final : public ServicoDialogos {
public:
    std::deque<bool> sim_nao;
    std::deque<QString> textos;
    std::deque<QString> arquivos;

    void informar(QWidget* pai, const QString& titulo, const QString& texto) override {
        caixa(pai, TipoCaixa::informacao, titulo, texto);
    }
    void avisar(QWidget* pai, const QString& titulo, const QString& texto) override {
        caixa(pai, TipoCaixa::aviso, titulo, texto);
    }
    void erro(QWidget* pai, const QString& titulo, const QString& texto) override {
        caixa(pai, TipoCaixa::erro, titulo, texto);
    }
    bool perguntar(QWidget* pai, const QString& titulo, const QString& texto) override {
        caixa(pai, TipoCaixa::pergunta, titulo, texto);
        if (sim_nao.empty()) return false;
        const bool r = sim_nao.front();
        sim_nao.pop_front();
        return r;
    }
    std::optional<QString> pedir_texto(QWidget* pai, const QString& titulo, const QString& texto,
                                       const QString& inicial, bool mascarado) override {
        const auto d = montar_pedido_texto(pai, titulo, texto, inicial, mascarado);
        d->show();
        esperar(150);
        fotografar(d.get(), QStringLiteral("prompt_") + nome_de_arquivo(titulo));
        if (textos.empty()) return std::nullopt;
        const QString r = textos.front();
        textos.pop_front();
        return r;
    }
    QString escolher_arquivo_para_abrir(QWidget*, const QString&, const QString&, const QString&) override {
        return proximo_arquivo();
    }
    QString escolher_arquivo_para_salvar(QWidget*, const QString&, const QString&, const QString&) override {
        return proximo_arquivo();
    }
    void abrir_externo(const QUrl& endereco) override { console() << "abriria: " << endereco.toString() << Qt::endl; }

private:
    QString proximo_arquivo() {
        if (arquivos.empty()) return {};
        const QString a = arquivos.front();
        arquivos.pop_front();
        return a;
    }
    static void caixa(QWidget* pai, TipoCaixa tipo, const QString& titulo, const QString& texto) {
        const auto c = montar_caixa(pai, tipo, titulo, texto);
        c->show();
        esperar(150);
        fotografar(c.get(), QStringLiteral("caixa_") + nome_de_arquivo(titulo));
    }
};

template <typename T>
T* achar(QWidget* raiz, const char* nome) {
    return raiz ? raiz->findChild<T*>(QString::fromLatin1(nome)) : nullptr;
}

OurivelApp* janela_principal() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* app = qobject_cast<OurivelApp*>(w); app && app->isVisible()) return app;
    return nullptr;
}

LoginWindow* janela_login() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* l = qobject_cast<LoginWindow*>(w); l && l->isVisible()) return l;
    return nullptr;
}

void fechar(QWidget* w) {
    if (w) w->close();
    esperar(50);
}

struct Pessoa {
    const char* nome;
    const char* senha;
};
constexpr Pessoa PESSOAS[] = {{"Papai", "papai123"}, {"Mamãe", "mamae123"}, {"Júlia", "julia123"}};

// A Porto Seguro invoice workbook: two months on "Por Fatura", two cards,
// a payment and instalments, with real date cells.
QString fatura_porto_seguro(const QString& caminho) {
    lxw_workbook* wb = workbook_new(caminho.toUtf8().constData());
    if (!wb) return caminho;
    lxw_format* data = workbook_add_format(wb);
    format_set_num_format(data, "dd/mm/yyyy");
    workbook_add_worksheet(wb, "Por cartão");
    lxw_worksheet* aba = workbook_add_worksheet(wb, "Por Fatura");
    struct Linha {
        QDate dia;
        const char* descricao;
        double valor;
        int parcela;
        int parcelas;
    };
    const Linha linhas[] = {
        {QDate(2026, 8, 10), "Total", 1327.3, 0, 0},
        {QDate(2026, 7, 12), "pagamento", -980.0, 0, 0},
        {QDate(), "Subtotal - cartão 0113", 1027.3, 0, 0},
        {QDate(2026, 7, 15), "anuidade", 39.9, 0, 0},
        {QDate(2026, 7, 16), "Loja Virtual*Casa", 150.0, 3, 10},
        {QDate(2026, 7, 18), "Supermercado Pão Dourado", 412.6, 0, 0},
        {QDate(2026, 7, 21), "Posto Avenida", 250.0, 0, 0},
        {QDate(2026, 7, 25), "Farmácia São João", 174.8, 2, 3},
        {QDate(), "Subtotal - cartão 7390", 300.0, 0, 0},
        {QDate(2026, 7, 27), "Restaurante Sabor", 300.0, 0, 0},
        {QDate(), nullptr, 0, 0, 0},
        {QDate(2026, 9, 10), "Total", 420.0, 0, 0},
        {QDate(), "Subtotal - cartão 0113", 420.0, 0, 0},
        {QDate(2026, 8, 16), "Loja Virtual*Casa", 150.0, 4, 10},
        {QDate(2026, 8, 20), "Cinema Shopping", 95.0, 0, 0},
        {QDate(2026, 8, 22), "Pet Shop Amigo", 175.0, 0, 0},
    };
    lxw_row_t r = 0;
    worksheet_write_string(aba, r, 0, "Data", nullptr);
    worksheet_write_string(aba, r, 1, "Descrição", nullptr);
    worksheet_write_string(aba, r, 2, "Valor", nullptr);
    worksheet_write_string(aba, r, 3, "Parcela", nullptr);
    worksheet_write_string(aba, r++, 4, "Quantidade", nullptr);
    for (const Linha& l : linhas) {
        if (l.dia.isValid()) {
            lxw_datetime d{
                l.dia.year(), static_cast<uint8_t>(l.dia.month()), static_cast<uint8_t>(l.dia.day()), 0, 0, 0};
            worksheet_write_datetime(aba, r, 0, &d, data);
        }
        if (l.descricao) {
            worksheet_write_string(aba, r, 1, l.descricao, nullptr);
            worksheet_write_number(aba, r, 2, l.valor, nullptr);
        }
        if (std::string_view(l.descricao ? l.descricao : "") == "Total") {
            worksheet_write_string(aba, r, 3, "Parcela", nullptr);
            worksheet_write_string(aba, r, 4, "Quantidade", nullptr);
        } else if (l.parcelas > 0) {
            worksheet_write_number(aba, r, 3, l.parcela, nullptr);
            worksheet_write_number(aba, r, 4, l.parcelas, nullptr);
        }
        ++r;
    }
    workbook_close(wb);
    return caminho;
}

// The import screen's analysis of one file of each kind the program reads.
void fotografar_importacao(OurivelApp& principal) {
    const QDir pasta(QDir(g_saida).filePath(QStringLiteral("arquivos_importacao")));
    QDir().mkpath(pasta.path());
    const auto escrever = [&](const char* nome, const QByteArray& conteudo) {
        const QString caminho = pasta.filePath(QString::fromUtf8(nome));
        QFile f(caminho);
        if (f.open(QIODevice::WriteOnly)) f.write(conteudo);
        return caminho;
    };
    const std::pair<const char*, QString> arquivos[] = {
        {"importacao_fatura_nubank", escrever("Nubank_2027-01-08.csv", sinteticos::fatura_nubank(80))},
        {"importacao_extrato_nubank", escrever("NU_98765432_01JAN2026_31DEZ2026.csv", sinteticos::extrato_nubank(80))},
        {"importacao_fatura_inter", escrever("fatura-inter-2026-01.csv", sinteticos::fatura_inter(80))},
        {"importacao_porto_seguro", fatura_porto_seguro(pasta.filePath(QStringLiteral("Fatura_Porto_Seguro.xlsx")))},
        {"importacao_tabela_generica", escrever("extrato_banco_exemplo.csv", sinteticos::tabela_generica(80))},
    };
    for (const auto& [foto, caminho] : arquivos) {
        principal.escolher_menu(QStringLiteral("Importar fatura"));
        esperar(300);
        auto* tela = principal.findChild<TelaImportacao*>(QStringLiteral("tela_importacao"));
        if (!tela) {
            console() << "a tela de importação não abriu" << Qt::endl;
            return;
        }
        tela->abrir_arquivos({caminho});
        esperar(300);
        fotografar(&principal, QString::fromLatin1(foto));
    }
}

// The reports screen in both modes, a receipt filled in and saved (its
// "Pronto" box), and the receipt's page as a PDF reader renders it.
void fotografar_relatorios(OurivelApp& principal, DialogosDoTour& roteiro) {
    principal.escolher_menu(QStringLiteral("Relatórios BETA"));
    esperar(600);
    auto* tela = principal.findChild<TelaRelatorios*>(QStringLiteral("tela_relatorios"));
    if (!tela) {
        console() << "a tela de relatórios não abriu" << Qt::endl;
        return;
    }
    const std::pair<const char*, const char*> campos[] = {
        {"empresa", "Padaria São João Ltda"},
        {"empresa_doc", "12.345.678/0001-90"},
        {"referente", "Distribuição de lucros de maio"},
        {"valor", "4.250,00"},
        {"desconto", "150,00"},
        {"conta", "Pix - Banco Inter"},
        {"favorecido", "Conceição Araújo"},
        {"favorecido_doc", "123.456.789-00"},
        {"recibo", "0042"},
        {"talao", "7"},
        {"documento", "RG 12.345.678-9"},
        {"orgao", "SSP/SP"},
        {"localidade", "São Paulo"},
        {"observacao", "Pagamento referente ao exercício de 2026, conforme ata da reunião de sócios."},
    };
    for (const auto& [nome, texto] : campos)
        if (auto* c = tela->findChild<QLineEdit*>(QStringLiteral("campo_recibo_") + QLatin1String(nome)))
            c->setText(QString::fromUtf8(texto));
    esperar(200);
    fotografar(&principal, QStringLiteral("relatorios_recibo"));
    const QString pdf = QDir(g_saida).filePath(QStringLiteral("recibo_exemplo.pdf"));
    roteiro.arquivos = {pdf};
    tela->gerar_recibo();
    esperar(200);
    fotografar(&principal, QStringLiteral("relatorios_historico"));
    tela->definir_modo(TelaRelatorios::Modo::excel);
    esperar(200);
    fotografar(&principal, QStringLiteral("relatorios_excel"));

    const QString base = QDir(g_saida).filePath(QStringLiteral("recibo_pagina"));
    if (QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("110"),
                           QStringLiteral("-singlefile"), pdf, base}) == 0) {
        salvar(QPixmap(base + QStringLiteral(".png")), QStringLiteral("recibo_pagina"));
        QFile::remove(base + QStringLiteral(".png"));
    } else {
        console() << "pdftoppm não rodou para " << pdf << Qt::endl;
    }
}

// The investments screen on the demo lots in both modes, after its terms
// question (pictured and accepted), and its apply and redeem dialogs.
void fotografar_investimentos(OurivelApp& principal, DialogosDoTour& roteiro) {
    roteiro.sim_nao.push_back(true);
    principal.escolher_menu(QStringLiteral("Investimentos BETA"));
    esperar(400);
    auto* tela = principal.findChild<TelaInvestimentos*>(QStringLiteral("tela_investimentos"));
    if (!tela) {
        console() << "a tela de investimentos não abriu" << Qt::endl;
        return;
    }
    fotografar(&principal, QStringLiteral("investimentos"));
    tela->mudar_modo(TelaInvestimentos::Modo::graficos);
    esperar(300);
    fotografar(&principal, QStringLiteral("investimentos_graficos"));
    tela->mudar_modo(TelaInvestimentos::Modo::operacoes);
    if (QDialog* d = tela->abrir_aplicar()) {
        esperar(400);
        fotografar(d, QStringLiteral("investimentos_aplicar"));
        fechar(d);
    }
    if (tela->modelo().rowCount() > 0) {
        tela->tabela()->selectRow(0);
        if (QDialog* d = tela->abrir_resgatar()) {
            esperar(400);
            fotografar(d, QStringLiteral("investimentos_resgatar"));
            fechar(d);
        }
    }
}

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
    g_saida = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("tour")).absolutePath();
    QDir(g_saida).removeRecursively();
    QDir().mkpath(g_saida);
    const QByteArray appdata = (g_saida + QStringLiteral("/dados")).toUtf8();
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
        fotografar_com_menu(principal, menu, QStringLiteral("principal_com_menu"));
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
    fotografar_importacao(*principal);
    fotografar_relatorios(*principal, *roteiro);
    fotografar_investimentos(*principal, *roteiro);

    // Profiles, the people of the account, the switch and the package's questions.
    if (QDialog* d = popup_editar_perfil(*principal)) {
        esperar(400);
        fotografar(d, QStringLiteral("editar_usuario"));
        fechar(d);
    }
    // Room for one more person, so that "Adicionar acesso" opens its window.
    AuthManager().alterar_limite_acessos(principal->user().conta_id, 5);
    if (QDialog* d = popup_gerenciar_acessos(*principal)) {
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
    if (QDialog* d = popup_trocar_perfil(*principal)) {
        esperar(400);
        fotografar(d, QStringLiteral("trocar_de_perfil"));
        fechar(d);
    }
    // The transition alone: nothing waits for its end, so the main window stays.
    auto* transicao = new TransicaoPerfil(principal, QStringLiteral("Papai"), QPixmap(logo_path()));
    esperar(500);
    fotografar(transicao, QStringLiteral("transicao_perfil"));
    esperar(700);
    roteiro->arquivos = {QDir(g_saida).filePath(QStringLiteral("familia_silva.zip"))};
    roteiro->sim_nao = {true};
    exportar_conta_ovk(*principal);
    // A package of the other login, newer than its file here: replacing it
    // asks the question and the password (answered wrong).
    try {
        AuthManager auth;
        if (const auto oficina = auth.conta_por_nome_login(QStringLiteral("Oficina do Zé"))) {
            { Banco criar(oficina->db_path); }
            relogio::fixar(relogio::agora().addDays(1));
            const QString pacote = QDir(g_saida).filePath(QStringLiteral("oficina.ovk"));
            exportar_conta(auth, oficina->id, pacote);
            relogio::liberar();
            roteiro->arquivos = {pacote};
            roteiro->sim_nao = {true};
            roteiro->textos = {QStringLiteral("errada")};
            importar_conta_ovk(*principal);
        }
    } catch (const std::exception& e) {
        console() << "falha no pacote da oficina: " << e.what() << Qt::endl;
    }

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
