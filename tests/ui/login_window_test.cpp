// The login window driven as a person would: typing, Enter, clicks, Space.
#include "ui/login_apoio.h"

#include "common/sqlite.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// Each test starts with one account, "familia", that has two people. They share the account name
// and differ only in password, so a login test can tell which person was let in. The tests act on
// the widgets through keys and clicks and then read the result from three places: the open
// windows, the messages recorded in servicos.dialogos and the sounds counted in servicos.sons.
class JanelaLogin : public LoginTeste {
protected:
    void SetUp() override {
        LoginTeste::SetUp();
        conta_id = criar_conta(QStringLiteral("familia"), {{QStringLiteral("Papai"), QStringLiteral("senha-papai")},
                                                           {QStringLiteral("Mamãe"), QStringLiteral("senha-mãe")}});
    }

    // Types the account and password and presses Enter in the password field.
    void entrar(LoginWindow* janela, const QString& conta, const QString& senha) {
        // After a successful login the window has been destroyed by the time this returns, so a
        // caller that looks at it again must hold a QPointer. The final esvaziar() lets the login
        // and the pending deletion run, and checks such as janela.isNull() depend on it.
        preencher(janela, QStringLiteral("campo_usuario"), conta);
        preencher(janela, QStringLiteral("campo_senha"), senha);
        QTest::keyClick(janela->campo_senha(), Qt::Key_Return);
        esvaziar();
    }

    // Set again by SetUp for each test and compared with the account of the person who logged in.
    qint64 conta_id = 0;
};

TEST_F(JanelaLogin, MostraOsTextosDaCaixaComOsBotoesNaOrdem) {
    LoginWindow* janela = abrir_login();
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Ourivel - Controle Financeiro Offline"));
    EXPECT_TRUE(janela->isVisible());
    QWidget* caixa = achar(janela, QStringLiteral("caixa_login"));
    ASSERT_NE(caixa, nullptr);
    // The width of 520 is used again below to place the "?" button: it starts at 520 - 48 = 472
    // and is 34 wide, which leaves 14 pixels to the right edge.
    EXPECT_EQ(caixa->size(), QSize(520, 585));
    QStringList textos;
    for (QLabel* l : caixa->findChildren<QLabel*>()) {
        textos << l->text();
        // With Qt's automatic text format, a label whose text looks like markup would be drawn as
        // rich text. Plain text shows it as written.
        EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->text().toStdString();
    }
    for (const char* esperado : {"Ourivel", "Acesse sua conta financeira local", "Nome da conta", "Senha"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(esperado))) << esperado;
    // Object names are plain ASCII and go through fromLatin1. The shown texts can hold accents, as
    // "Ver usuários" does, and need fromUtf8.
    const struct {
        const char* nome;
        const char* texto;
    } botoes[] = {{"botao_login", "Login"},
                  {"botao_criar_conta", "Criar conta"},
                  {"botao_recuperar_senha", "Recuperar senha"},
                  {"botao_ver_usuarios", "Ver usuários"},
                  {"botao_ajuda", "Ajuda e suporte"},
                  {"botao_interrogacao", "?"},
                  {"botao_mostrar", "Mostrar"}};
    for (const auto& b : botoes) {
        auto* w = achar<QPushButton>(caixa, QString::fromLatin1(b.nome));
        ASSERT_NE(w, nullptr) << b.nome;
        EXPECT_EQ(w->text(), QString::fromUtf8(b.texto)) << b.nome;
        // Enter in a field must never click a button behind the window's back.
        EXPECT_FALSE(w->autoDefault()) << b.nome;
    }
    // A missing logo only leaves the picture out.
    auto* logo = achar<QLabel>(caixa, QStringLiteral("logo_login"));
    ASSERT_NE(logo, nullptr);
    // The expectation follows the disk, so the test passes with or without the image. The next
    // check ties visibility to the picture: a visible logo without a pixmap fails, and so does a
    // loaded one that stays hidden.
    EXPECT_EQ(!logo->isHidden(), QFileInfo::exists(logo_path()));
    EXPECT_EQ(logo->isHidden(), logo->pixmap().isNull());
    QWidget* interrogacao = achar(caixa, QStringLiteral("botao_interrogacao"));
    EXPECT_EQ(interrogacao->geometry(), QRect(520 - 48, 16, 34, 34));
    EXPECT_EQ(janela->campo_senha()->echoMode(), QLineEdit::Password);
}

TEST_F(JanelaLogin, ComOsArquivosDoProgramaMostraOLogoEmNoventaEDois) {
    // The application folder of the source tree holds the real assets.
    inicializar_caminhos(QStringLiteral(OURIVEL_FONTE));
    // Without this precondition a missing asset would show up only as a hidden logo, which the
    // window accepts as a normal state.
    ASSERT_TRUE(QFileInfo::exists(logo_path()));
    LoginWindow* janela = abrir_login();
    auto* logo = achar<QLabel>(janela, QStringLiteral("logo_login"));
    ASSERT_NE(logo, nullptr);
    EXPECT_FALSE(logo->isHidden());
    EXPECT_EQ(logo->pixmap().size(), QSize(92, 92));
}

TEST_F(JanelaLogin, EnterNoCampoDeSenhaEntraEFechaAJanelaDeLogin) {
    // A QPointer turns null when the window is destroyed, which is how the test sees below that
    // the login window is really gone and not just hidden.
    QPointer<LoginWindow> janela = abrir_login();
    // The account name in another case logs in too; the password picks the person.
    entrar(janela, QStringLiteral("FAMILIA"), QStringLiteral("senha-mãe"));
    const std::vector<OurivelApp*> principais = janelas_principais();
    // Stops the test before principais[0] is read if no main window opened.
    ASSERT_EQ(principais.size(), 1u);
    // "senha-mãe" belongs to the second person of the account, so a login that simply took the
    // first one would give Papai and fail here.
    EXPECT_EQ(principais[0]->user().nome_identificacao, QStringLiteral("Mamãe"));
    EXPECT_EQ(principais[0]->user().conta_id, conta_id);
    EXPECT_TRUE(janela.isNull());
    EXPECT_TRUE(servicos.dialogos->mostradas.empty());
}

TEST_F(JanelaLogin, RecusasDoLoginMostramErroNoLoginComSomEAJanelaFica) {
    const struct {
        const char* nome;
        const char* conta;
        const char* senha;
        const char* mensagem;
    } casos[] = {
        {"senha errada", "familia", "outra", "Senha incorreta."},
        {"conta que não existe", "ninguem", "senha-papai", "Usuário não encontrado."},
        {"campos vazios", "", "", "Preencha o nome da conta e a senha."},
    };
    // One window serves all the cases, so each refusal must also leave it able to take the next
    // attempt.
    QPointer<LoginWindow> janela = abrir_login();
    int erros = 0;
    for (const auto& caso : casos) {
        // The last case passes empty strings, which must replace what the case before typed.
        // Otherwise the message would not be the one about empty fields.
        entrar(janela, QString::fromUtf8(caso.conta), QString::fromUtf8(caso.senha));
        ASSERT_FALSE(janela.isNull()) << caso.nome;
        EXPECT_TRUE(janela->isVisible()) << caso.nome;
        EXPECT_TRUE(janelas_principais().empty()) << caso.nome;
        // ultima() is checked for null before its fields are read, because a refusal without a
        // message must fail the test and not crash it.
        const MensagemMostrada* m = servicos.dialogos->ultima();
        ASSERT_NE(m, nullptr) << caso.nome;
        EXPECT_EQ(m->tipo, QStringLiteral("erro")) << caso.nome;
        EXPECT_EQ(m->titulo, QStringLiteral("Erro no login")) << caso.nome;
        EXPECT_EQ(m->texto, QString::fromUtf8(caso.mensagem)) << caso.nome;
        // The sound count grows over the whole test, so the expected value grows with it: 1, 2 and
        // 3, one error sound for each refusal.
        EXPECT_EQ(servicos.sons->vezes(Som::erro), ++erros) << caso.nome;
    }
}

TEST_F(JanelaLogin, ArquivoFinanceiroQueNaoEBancoFicaNoLoginComAFalha) {
    // The finance file of the account is not a database: building the main
    // window fails, and the login window must stay and say why.
    const QString caminho = caminho_banco_usuario(QStringLiteral("quebrada"));
    {
        // The inner block closes the file, so all its bytes are on disk before anything opens it
        // as a database.
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // SQLite takes an empty file for a new database, so the file must have content. These 8192
        // equal bytes lack the header an SQLite file begins with, and it is rejected.
        f.write(QByteArray(8192, '\x5a'));
    }
    criar_conta(QStringLiteral("quebrada"), {{QStringLiteral("Vovó"), QStringLiteral("1234")}}, caminho);
    QPointer<LoginWindow> janela = abrir_login();
    entrar(janela, QStringLiteral("quebrada"), QStringLiteral("1234"));
    ASSERT_FALSE(janela.isNull());
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(janelas_principais().empty());
    const MensagemMostrada* m = servicos.dialogos->ultima();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->titulo, QStringLiteral("Erro no login"));
    // The wording depends on the failure underneath, so only the presence of a reason is checked.
    EXPECT_FALSE(m->texto.isEmpty());
    EXPECT_EQ(servicos.sons->vezes(Som::erro), 1);
}

TEST_F(JanelaLogin, EnterEntraDeQualquerLugarDaJanela) {
    // Enter with the focus on another button still logs in, and does not press it.
    QPointer<LoginWindow> janela = abrir_login();
    preencher(janela, QStringLiteral("campo_usuario"), QStringLiteral("familia"));
    // The wrong password is deliberate. The refused attempt leaves a message to look for and keeps
    // the window open, while a login that worked would destroy it together with the button under
    // test.
    preencher(janela, QStringLiteral("campo_senha"), QStringLiteral("errada"));
    QPushButton* recuperar = achar<QPushButton>(janela, QStringLiteral("botao_recuperar_senha"));
    recuperar->setFocus();
    // This is the Enter of the numeric keypad, which Qt reports as Key_Enter, apart from the
    // Key_Return that entrar() sends. The key goes to the button itself, as it would with the
    // focus there.
    QTest::keyClick(recuperar, Qt::Key_Enter, Qt::KeypadModifier);
    esvaziar();
    EXPECT_EQ(janela_aberta(QStringLiteral("janela_recuperar_senha")), nullptr);
    ASSERT_NE(servicos.dialogos->ultima(), nullptr);
    EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Erro no login"));
    // A single message means that the key started one login attempt and not two.
    EXPECT_EQ(servicos.dialogos->mostradas.size(), 1u);
}

TEST_F(JanelaLogin, EspacoPressionaOBotaoFocadoUmaVezSo) {
    LoginWindow* janela = abrir_login();
    QPushButton* criar = achar<QPushButton>(janela, QStringLiteral("botao_criar_conta"));
    criar->setFocus();
    // keyClick sends both the press and the release. If Space were handled by the window as well
    // as by the button, there would be two windows or two click sounds.
    QTest::keyClick(criar, Qt::Key_Space);
    esvaziar();
    EXPECT_EQ(contar_janelas_abertas(QStringLiteral("janela_criar_conta")), 1);
    EXPECT_EQ(servicos.sons->vezes(Som::clique), 1);
    // And Space in a field is a blank.
    QTest::keyClick(janela_aberta(QStringLiteral("janela_criar_conta")), Qt::Key_Escape);
    esvaziar();
    janela->campo_usuario()->setFocus();
    QTest::keyClick(janela->campo_usuario(), Qt::Key_Space);
    EXPECT_EQ(janela->campo_usuario()->text(), QStringLiteral(" "));
    EXPECT_EQ(contar_janelas_abertas(QStringLiteral("janela_criar_conta")), 0);
}

TEST_F(JanelaLogin, CtrlASelecionaOCampoInteiroEmQualquerCaixa) {
    LoginWindow* janela = abrir_login();
    preencher(janela, QStringLiteral("campo_usuario"), QStringLiteral("família"));
    // Both values are written as Qt::KeyboardModifiers because the list needs one element type,
    // and a single modifier is an enum value while a combination is a flags object.
    for (const Qt::KeyboardModifiers mods :
         {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)}) {
        // Clears the selection left by the previous pass, which would otherwise satisfy the check
        // without the key doing anything.
        janela->campo_usuario()->deselect();
        QTest::keyClick(janela->campo_usuario(), Qt::Key_A, mods);
        EXPECT_EQ(janela->campo_usuario()->selectedText(), QStringLiteral("família"));
    }
}

TEST_F(JanelaLogin, MostrarExibeASenhaEOcultarOuOTempoMascaramDeNovo) {
    LoginWindow* janela = abrir_login();
    QLineEdit* senha = janela->campo_senha();
    QPushButton* mostrar = achar<QPushButton>(janela, QStringLiteral("botao_mostrar"));
    // The timer is looked up by name below the password field, so the test can check its five
    // seconds and later shorten them.
    auto* relogio = senha->findChild<QTimer*>(QStringLiteral("relogio_mascara"));
    ASSERT_NE(relogio, nullptr);
    EXPECT_EQ(relogio->interval(), 5000);

    clicar(mostrar);
    EXPECT_EQ(senha->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(mostrar->text(), QStringLiteral("Ocultar"));
    EXPECT_TRUE(relogio->isActive());

    clicar(mostrar);  // "Ocultar" hides at once
    EXPECT_EQ(senha->echoMode(), QLineEdit::Password);
    EXPECT_EQ(mostrar->text(), QStringLiteral("Mostrar"));
    // Hiding by hand must stop the timer. If it kept running, it could fire during a later reveal
    // and mask the password too early.
    EXPECT_FALSE(relogio->isActive());

    clicar(mostrar);
    EXPECT_EQ(senha->echoMode(), QLineEdit::Normal);
    // The 5000 ms elapse.
    relogio->setInterval(0);
    relogio->start();
    esvaziar(5);
    EXPECT_EQ(senha->echoMode(), QLineEdit::Password);
    EXPECT_EQ(mostrar->text(), QStringLiteral("Mostrar"));
}

TEST_F(JanelaLogin, AjudaESuporteEInterrogacaoAbremAJanelaDeAjuda) {
    LoginWindow* janela = abrir_login();
    for (const char* nome : {"botao_ajuda", "botao_interrogacao"}) {
        // Remembers how many messages there were, so the check below proves that help opens as a
        // window of its own and not as a message box.
        const std::size_t antes = servicos.dialogos->mostradas.size();
        clicar(janela, QString::fromLatin1(nome));
        esvaziar();
        QWidget* ajuda = janela_aberta(QStringLiteral("janela_ajuda"));
        ASSERT_NE(ajuda, nullptr) << nome;
        EXPECT_EQ(ajuda->windowTitle(), QStringLiteral("Ajuda - Ourivel")) << nome;
        EXPECT_EQ(ajuda->parentWidget(), janela) << nome;
        EXPECT_TRUE(mostradas_desde(antes).empty()) << nome;
        // Help must be closed before the second button is tried. A window left from the first
        // would be found again and hide a button that does nothing.
        QTest::keyClick(ajuda, Qt::Key_Escape);
        esvaziar();
        EXPECT_EQ(janela_aberta(QStringLiteral("janela_ajuda")), nullptr) << nome;
    }
}

TEST_F(JanelaLogin, SairParaLoginEVoltarAEntrar) {
    QPointer<LoginWindow> janela = abrir_login();
    entrar(janela, QStringLiteral("familia"), QStringLiteral("senha-papai"));
    ASSERT_EQ(janelas_principais().size(), 1u);
    QPointer<OurivelApp> principal = janelas_principais()[0];

    principal->sair_para_login();
    esvaziar(10);
    // Both outcomes are accepted: the old main window may already be destroyed, or may only be
    // hidden and waiting for it.
    EXPECT_TRUE(principal.isNull() || !principal->isVisible());
    // The window is found by name as a plain QWidget. The cast gives null if it is not a
    // LoginWindow, which the next line catches.
    QPointer<LoginWindow> nova = qobject_cast<LoginWindow*>(janela_aberta(QStringLiteral("janela_login")));
    ASSERT_FALSE(nova.isNull());
    // Shown at once, without fading.
    EXPECT_NEAR(nova->windowOpacity(), 1.0, 0.01);

    entrar(nova, QStringLiteral("familia"), QStringLiteral("senha-papai"));
    EXPECT_TRUE(nova.isNull());
    // Exactly one main window: the one that was left must not be counted beside the new one.
    ASSERT_EQ(janelas_principais().size(), 1u);
    EXPECT_EQ(janelas_principais()[0]->user().nome_identificacao, QStringLiteral("Papai"));
}

// The program's end: closing the login window ends the event loop; the login
// window closing after a login does not. Both run the real event loop, with a
// guard timer that ends it with its own code if the window does not.
TEST_F(JanelaLogin, FecharOLoginEncerraOProgramaMasEntrarNao) {
    // Any value other than 0 would do, since 0 is the code the loop returns when the window ends
    // it.
    constexpr int CODIGO_GUARDA = 77;
    {
        QPointer<LoginWindow> janela = abrir_login();
        // The close has to happen inside exec(), because a request to quit made before the loop
        // runs is lost. A zero timer fires once the loop is running, and the window as its context
        // cancels the call if it is destroyed first.
        QTimer::singleShot(0, janela.data(), [janela] { janela->close(); });
        QTimer guarda;
        QObject::connect(&guarda, &QTimer::timeout, [] { QCoreApplication::exit(CODIGO_GUARDA); });
        // Three seconds is only an upper limit. The guard is destroyed with this block, so it
        // cannot end the second loop.
        guarda.start(3000);
        EXPECT_EQ(QCoreApplication::exec(), 0);
    }
    {
        QPointer<LoginWindow> janela = abrir_login();
        QTimer::singleShot(0, janela.data(), [this, janela] { entrar(janela, "familia", "senha-papai"); });
        QTimer guarda;
        guarda.setSingleShot(true);
        QObject::connect(&guarda, &QTimer::timeout, [] { QCoreApplication::exit(CODIGO_GUARDA); });
        guarda.start(300);
        // Here the guard is expected to win. The login closes its window early in the 300 ms; if
        // that ended the program, exec() would return 0 and not 77.
        EXPECT_EQ(QCoreApplication::exec(), CODIGO_GUARDA);
        EXPECT_TRUE(janela.isNull());
        EXPECT_EQ(janelas_principais().size(), 1u);
    }
}

}  // namespace
