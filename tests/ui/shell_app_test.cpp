// The main window's shell: the person's card, the menu, the switching strip,
// the user menu's placement, the calendar and leaving to the login window.
#include "auth/acesso_direto.h"
#include "common/relogio.h"
#include "common/sqlite.h"
#include "ui/calendario.h"
#include "ui/construtores.h"
#include "ui/login_window.h"
#include "ui/menu_usuario.h"
#include "ui/ourivel_app.h"

#include "ui/apoio_ui.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

using namespace ourivel;

namespace {

// A main window on a finance file of its own, for an access record made by
// hand (no password derivation needed).
class JanelaPrincipal : public ::testing::Test {
protected:
    // Destroys the window here, while the services and the temporary folder still exist, since
    // fixture members are only destroyed after this method. The pointer is already null when a
    // test has closed the window, and deleting null does nothing.
    void TearDown() override {
        delete app.data();
        teste::processar();
        // Objects released with deleteLater wait for a DeferredDelete event; sending those events
        // now keeps them from living on into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The hook is static and some tests replace it with a lambda that refers to a local
        // counter, so it must be put back before another test can call it.
        OurivelApp::encerrar_programa = [] { QApplication::quit(); };
    }

    // Builds the access record by hand and keeps the new window in `app`. A second call only
    // overwrites that pointer and does not destroy the earlier window, so a test that opens
    // several must delete each one first.
    OurivelApp* abrir(const QString& display_name, const QString& username = QStringLiteral("acesso_teste")) {
        RegistroAcesso u;
        u.id = 1;
        u.username = username;
        u.display_name = display_name;
        u.nome_identificacao = display_name;
        u.conta_id = 1;
        u.db_path = pasta.filePath(QStringLiteral("financeiro_teste.db"));
        app = new OurivelApp(u);
        return app;
    }

    // Finds a descendant by object name and by type. The result is null when either does not
    // match, so callers that read from it check it first or rely on the widget being there.
    template <typename T = QWidget>
    T* filho(const QString& nome) {
        return app->findChild<T*>(nome);
    }

    // Declared first and so destroyed last: the folder that holds the finance file is removed only
    // after the services are gone.
    QTemporaryDir pasta;
    teste::ServicosDeTeste servicos;
    // Becomes null by itself when the window is destroyed, which lets a test check that the window
    // is really gone.
    QPointer<OurivelApp> app;
};

}  // namespace

// Expects the card to use the display name, then the username when the display name is blank, then
// "Usuário" when both are empty. The avatar takes the upper-case first letters of at most two
// words, so "maria da silva" gives "MD" and "João" gives "J".
TEST_F(JanelaPrincipal, CartaoMostraONomeEAsIniciaisComRecurso) {
    struct {
        const char* nome;
        const char* display_name;
        const char* username;
        const char* nome_cartao;
        const char* avatar;
    } casos[] = {
        {"uma palavra, uma letra", "João", "acesso_1", "João", "J"},
        {"duas primeiras palavras", "maria da silva", "acesso_2", "maria da silva", "MD"},
        {"sem nome de exibição usa o interno", "  ", "acesso_3", "acesso_3", "A"},
        {"sem nome algum", "", "", "Usuário", "U"},
    };
    for (const auto& caso : casos) {
        abrir(QString::fromUtf8(caso.display_name), QString::fromUtf8(caso.username));
        auto* nome = filho<QLabel>(QStringLiteral("nome_usuario"));
        auto* avatar = filho<QLabel>(QStringLiteral("avatar_usuario"));
        ASSERT_TRUE(nome && avatar) << caso.nome;
        EXPECT_EQ(nome->text(), QString::fromUtf8(caso.nome_cartao)) << caso.nome;
        EXPECT_EQ(avatar->text(), QString::fromUtf8(caso.avatar)) << caso.nome;
        EXPECT_EQ(app->windowTitle(), QStringLiteral("Ourivel - ") + nome->text()) << caso.nome;
        // Must happen before the next pass, because abrir would replace the pointer and leave this
        // window alive.
        delete app.data();
    }
}

TEST_F(JanelaPrincipal, MenuTemAsNoveEntradasEMarcaPeloFimDoTexto) {
    abrir(QStringLiteral("Ana"));
    QStringList textos;
    for (QPushButton* b : app->menu_botoes()) textos << b->text();
    EXPECT_EQ(textos, QStringList({QStringLiteral("Início"), QStringLiteral("Saldos"), QStringLiteral("Despesas"),
                                   QStringLiteral("Limites"), QStringLiteral("Importar fatura"),
                                   QStringLiteral("Gráficos"), QStringLiteral("Relatórios BETA"),
                                   QStringLiteral("Investimentos BETA"), QStringLiteral("Ajuda")}));
    EXPECT_EQ(app->menu_ativo(), QStringLiteral("Início"));
    EXPECT_TRUE(app->menu_botoes()[1]->isEnabled());  // the balances screen
    // The name is given without the BETA suffix, and the active entry is reported with the
    // button's full text.
    app->set_menu(QStringLiteral("Relatórios"));
    EXPECT_EQ(app->menu_ativo(), QStringLiteral("Relatórios BETA"));
    app->set_menu(QStringLiteral("Investimentos"));
    EXPECT_EQ(app->menu_ativo(), QStringLiteral("Investimentos BETA"));
}

TEST_F(JanelaPrincipal, EscapeVoltaAoInicio) {
    abrir(QStringLiteral("Ana"));
    int aberta = 0;
    // Replaces the builder of the balances screen with one that counts its runs, so the click
    // below can be shown to build the screen exactly once.
    app->definir_tela(QStringLiteral("Saldos"), [&] {
        ++aberta;
        app->limpar();
        app->titulo(QStringLiteral("Saldos"));
    });
    QTest::mouseClick(app->menu_botoes()[1], Qt::LeftButton);
    EXPECT_EQ(aberta, 1);
    EXPECT_EQ(app->menu_ativo(), QStringLiteral("Saldos"));
    EXPECT_EQ(servicos.sons->vezes(Som::clique), 1);
    // The key goes to a label inside the content and not to the window, so Escape has to work from
    // a child widget too.
    QTest::keyClick(filho(QStringLiteral("titulo_tela")), Qt::Key_Escape);
    EXPECT_EQ(app->menu_ativo(), QStringLiteral("Início"));
    teste::processar();
    // Runs pending deletions before the lookup by name; a replaced title still waiting to be
    // deleted could otherwise be the one found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(filho<QLabel>(QStringLiteral("titulo_tela"))->text(), QStringLiteral("Painel Ourivel"));
}

TEST_F(JanelaPrincipal, DuasEscolhasRapidasDeixamUmaSoFaixaDeTroca) {
    abrir(QStringLiteral("Ana"));
    app->escolher_menu(QStringLiteral("Início"));
    app->escolher_menu(QStringLiteral("Início"));
    teste::processar();
    const auto faixas = app->conteudo()->findChildren<QWidget*>(QStringLiteral("faixa_troca"));
    int visiveis = 0;
    // Counts only strips that are not hidden, since a replaced one may still be a child while it
    // waits for deletion. isVisibleTo asks about visibility relative to the content widget, so the
    // result does not depend on the main window being on screen.
    for (QWidget* f : faixas) visiveis += f->isVisibleTo(app->conteudo()) ? 1 : 0;
    EXPECT_EQ(visiveis, 1);
    // Two choices give 2, so each choice advances the token by one and opening the window adds
    // nothing.
    EXPECT_EQ(app->fade_conteudo_token(), 2);
}

// Places the anchor where a menu aligned to it would leave the screen, and requires the whole menu
// frame to stay inside. QRect::right() is the last pixel, 1919 on a screen 1920 wide, so the first
// anchor starts at x 1879 and, being 180 wide, already crosses the edge; the second starts at
// 1949, wholly outside.
TEST_F(JanelaPrincipal, MenuDoUsuarioAbertoPertoDaBordaFicaNaTela) {
    abrir(QStringLiteral("Ana"));
    const QRect tela = QGuiApplication::primaryScreen()->geometry();
    struct {
        const char* nome;
        QPoint canto;
    } casos[] = {
        {"canto inferior direito", QPoint(tela.right() - 40, tela.bottom() - 20)},
        {"além da borda direita", QPoint(tela.right() + 30, 100)},
        {"canto superior esquerdo", QPoint(0, 0)},
    };
    for (const auto& caso : casos) {
        QWidget ancora;
        ancora.setGeometry(QRect(caso.canto, QSize(180, 48)));
        ancora.show();
        QPointer<QWidget> menu = app->mostrar_menu_usuario(&ancora);
        ASSERT_TRUE(menu) << caso.nome;
        EXPECT_TRUE(tela.contains(menu->frameGeometry())) << caso.nome << " menu em " << menu->x() << "," << menu->y();
        // Closes the menu and runs its pending deletion while the anchor still exists, so no menu
        // is carried into the next case.
        menu->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Mixes two accounts and a blank name in insertion order, so the expected list shows three rules
// at once: "Estranho" is left out for belonging to the other account, the name made of spaces is
// dropped, and "Papai" stays before "Mamãe" because its id is lower.
TEST_F(JanelaPrincipal, NomesDasPessoasDaContaSemOsVaziosNaOrdemDosIds) {
    abrir(QStringLiteral("Ana"));
    ASSERT_NE(app->auth(), nullptr);
    db::Conexao& c = AcessoDiretoAuth::conexao(*app->auth());
    c.executar(QStringLiteral("INSERT INTO contas (db_path, nome_login, criado_em) VALUES (?, ?, ?)"),
               {QStringLiteral("x.db"), QStringLiteral("familia_nomes"), QStringLiteral("2026-01-01T00:00:00")});
    // Read before the next insert, which would change the last id to that of the second account.
    const qint64 conta = c.ultimo_id();
    c.executar(QStringLiteral("INSERT INTO contas (db_path, nome_login, criado_em) VALUES (?, ?, ?)"),
               {QStringLiteral("y.db"), QStringLiteral("outra_familia"), QStringLiteral("2026-01-01T00:00:00")});
    const qint64 outra = c.ultimo_id();
    const std::pair<qint64, const char*> pessoas[] = {
        {conta, "Papai"}, {outra, "Estranho"}, {conta, "  "}, {conta, "Mamãe"}};
    // Numbers the usernames from acesso_nomes_0 to acesso_nomes_3, so no two of these rows share
    // one.
    int n = 0;
    for (const auto& [id_conta, nome] : pessoas)
        c.executar(QStringLiteral("INSERT INTO acessos (conta_id, username, nome_identificacao, salt, password_hash,"
                                  " criado_em) VALUES (?, ?, ?, 's', 'h', '2026-01-01T00:00:00')"),
                   {id_conta, QStringLiteral("acesso_nomes_%1").arg(n++), QString::fromUtf8(nome)});
    // The window looks names up by its own user's account, so a copy of that user is moved to the
    // new account and handed back to it.
    RegistroAcesso u = app->user();
    u.conta_id = conta;
    app->atualizar_usuario_local(u);
    EXPECT_EQ(app->nomes_pessoas_da_conta(), QStringList({QStringLiteral("Papai"), QStringLiteral("Mamãe")}));
}

// With an anchor, the right edges line up: 1000 + 200 = 1200, less 260 is 940, and the top is 6
// below the anchor's bottom, 20 + 50 + 6 = 76. Without one, the window's right edge 1380 less 260
// and a margin of 12 gives 1108, and the top is 80 below the window's own.
TEST(PosicaoMenuUsuario, AlinhaPelaDireitaDaAncoraOuDaJanela) {
    const QRect tela(0, 0, 1920, 1080);
    const QRect janela(100, 50, 1280, 760);
    EXPECT_EQ(posicao_menu_usuario(QRect(1000, 20, 200, 50), janela, tela), QPoint(940, 76));
    EXPECT_EQ(posicao_menu_usuario(std::nullopt, janela, tela), QPoint(100 + 1280 - 260 - 12, 130));
}

TEST_F(JanelaPrincipal, SairParaLoginFechaAJanelaEAbreOLogin) {
    abrir(QStringLiteral("Ana"));
    int encerrou = 0;
    // Counts requests to end the program instead of quitting; the count must stay 0, because going
    // back to login keeps the application running.
    OurivelApp::encerrar_programa = [&] { ++encerrou; };
    QPointer<QWidget> menu = app->mostrar_menu_usuario(filho(QStringLiteral("cartao_usuario")));
    ASSERT_TRUE(menu);
    // The loop only notes the button; it is clicked afterwards, once it is known to exist.
    QPushButton* sair = nullptr;
    for (QPushButton* b : menu->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Sair para login")) sair = b;
    ASSERT_NE(sair, nullptr);
    QTest::mouseClick(sair, Qt::LeftButton);
    teste::processar();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(app.isNull());
    EXPECT_EQ(encerrou, 0);
    // The login window outlives the main window and is not its child, so it is searched for among
    // the application's top-level widgets.
    LoginWindow* login = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* l = qobject_cast<LoginWindow*>(w)) login = l;
    ASSERT_NE(login, nullptr);
    // Allows up to two seconds, since the window may be shown only after further events have run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return login->isVisible(); }, 2000));
    // The fixture deletes only the main window, so the test removes this one itself.
    delete login;
}

TEST_F(JanelaPrincipal, SairDoAppEncerraOPrograma) {
    abrir(QStringLiteral("Ana"));
    int encerrou = 0;
    OurivelApp::encerrar_programa = [&] { ++encerrou; };
    // Called without an anchor, so the menu is placed from the main window. The count is read
    // right after the click, with no events run in between, so the hook has to be called during
    // the click itself.
    QWidget* menu = app->mostrar_menu_usuario();
    for (QPushButton* b : menu->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Sair do app")) QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(encerrou, 1);
}

// Fixes the clock at 10 December 2026, so an empty field opens on a known month and one step
// forward crosses into another year. The clock is released after each test, because it is shared
// with the rest of the program.
class Calendario : public ::testing::Test {
protected:
    void SetUp() override { relogio::fixar(QDate(2026, 12, 10)); }
    void TearDown() override { relogio::liberar(); }

    // The field belongs to `janela`, which deletes it. The call returns while the dialog is still
    // open, so the test can press its buttons.
    QDialog* abrir_com(const QString& texto) {
        campo = new QLineEdit(texto, &janela);
        return abrir_calendario(campo);
    }
    static QString mes(QDialog* c) { return c->findChild<QLabel*>(QStringLiteral("calendario_mes"))->text(); }
    static void clicar(QDialog* c, const QString& nome) {
        QTest::mouseClick(c->findChild<QPushButton*>(nome), Qt::LeftButton);
    }

    teste::ServicosDeTeste servicos;
    QWidget janela;
    QLineEdit* campo = nullptr;
};

TEST_F(Calendario, AvancaParaJaneiroDoAnoSeguinteEEscreveDDMMYYYY) {
    QPointer<QDialog> c = abrir_com(QString());  // no date: the current month
    EXPECT_EQ(mes(c), QStringLiteral("Dezembro 2026"));
    EXPECT_EQ(c->windowTitle(), QStringLiteral("Escolher data"));
    clicar(c, QStringLiteral("calendario_proximo"));
    EXPECT_EQ(mes(c), QStringLiteral("Janeiro 2027"));
    // The button name has no leading zero, but the date written to the field does: day 5 of
    // January becomes 05/01/2027.
    clicar(c, QStringLiteral("dia_5"));
    EXPECT_EQ(campo->text(), QStringLiteral("05/01/2027"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(c.isNull());
}

// The date in the field wins over the fixed clock: the dialog opens on January 2026 and not on
// December 2026. One step back must lower the year as well as wrap the month.
TEST_F(Calendario, AbreNoMesDoCampoEVoltaParaDezembroDoAnoAnterior) {
    QPointer<QDialog> c = abrir_com(QStringLiteral("15/01/2026"));
    EXPECT_EQ(mes(c), QStringLiteral("Janeiro 2026"));
    clicar(c, QStringLiteral("calendario_anterior"));
    EXPECT_EQ(mes(c), QStringLiteral("Dezembro 2025"));
    clicar(c, QStringLiteral("dia_31"));
    EXPECT_EQ(campo->text(), QStringLiteral("31/12/2025"));
}

TEST(FotoPerfil, ArquivoAusenteOuIlegivelNaoDaFoto) {
    QTemporaryDir pasta;
    const QString ruim = pasta.filePath(QStringLiteral("foto.png"));
    QFile f(ruim);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("isto nao e uma imagem");
    // Closing writes the buffered bytes to disk, so the loader meets an existing file whose
    // content is not an image.
    f.close();
    EXPECT_FALSE(OurivelApp::carregar_foto_perfil_tk(pasta.filePath(QStringLiteral("nada.png"))));
    EXPECT_FALSE(OurivelApp::carregar_foto_perfil_tk(ruim));

    // Twice as wide as it is high, to tell fitting from cropping. With its shape kept, the photo
    // takes 34 x 17 of the 34 x 34 square and leaves about 8 rows above and below, so the centre
    // is red while the top row has the card colour. Cropping or stretching would make both red.
    QImage larga(200, 100, QImage::Format_RGB32);
    larga.fill(Qt::red);
    const QString boa = pasta.filePath(QStringLiteral("larga.png"));
    ASSERT_TRUE(larga.save(boa));
    auto foto = OurivelApp::carregar_foto_perfil_tk(boa, 34);
    ASSERT_TRUE(foto);
    EXPECT_EQ(foto->size(), QSize(34, 34));
    const QImage img = foto->toImage();
    EXPECT_EQ(img.pixelColor(17, 17), QColor(Qt::red));                         // the photo, centred
    EXPECT_EQ(img.pixelColor(17, 0), QColor(QLatin1String(COR_CARD_PREMIUM)));  // the square around it
}
