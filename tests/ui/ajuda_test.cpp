// The help window, opened from the main window's menu and from the login
// window: its text, the maker's page, and "Repetir tutorial", which shows
// the tutorials again over the main window and only closes over the login
// window.
#include "ui/ajuda.h"

#include "local/config_instalacao.h"

#include "ui/guias_apoio.h"
#include "ui/login_apoio.h"

#include <QPlainTextEdit>
#include <QPointer>

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// The guias_ligados flag stays false here, so the base SetUp skips instalar_tutoriais, and a
// tutorial found by these tests was asked for through the help window.
class AjudaNaJanelaPrincipal : public JanelaComGuias {
protected:
    // The page address lives in the installation settings and not in the finance file, so it is
    // emptied after each test, before the base teardown, to keep an address from reaching the next
    // one.
    void TearDown() override {
        gravar_valor_instalacao(QString::fromLatin1(CHAVE_PAGINA_AUTOR), QString());
        JanelaComGuias::TearDown();
    }
    // Goes through the real menu button, then runs the queued events so the window can appear. The
    // result is nullptr when no visible help window is found, so callers assert it before use.
    QWidget* abrir_pelo_menu() {
        QTest::mouseClick(filho<QPushButton>(QStringLiteral("menu_Ajuda")), Qt::LeftButton);
        processar();
        return guia("janela_ajuda");
    }
};

class AjudaNoLogin : public LoginTeste {};

}  // namespace

TEST_F(AjudaNaJanelaPrincipal, MenuAbreAAjudaSemTrocarATela) {
    // Moves to Saldos first: the later checks on the active menu and the title then show that the
    // help left this screen in place.
    QTest::mouseClick(filho<QPushButton>(QStringLiteral("menu_Saldos")), Qt::LeftButton);
    processar();
    // Both values are baselines. The fade token must come back unchanged, while the click sound
    // must have played exactly once more.
    const int faixas = app->fade_conteudo_token();
    const int cliques = servicos.sons->vezes(Som::clique);
    ASSERT_TRUE(filho<QPushButton>(QStringLiteral("menu_Ajuda"))->isEnabled());
    EXPECT_TRUE(filho<QPushButton>(QStringLiteral("menu_Ajuda"))->toolTip().isEmpty());

    QWidget* ajuda = abrir_pelo_menu();
    ASSERT_TRUE(ajuda);
    EXPECT_EQ(servicos.sons->vezes(Som::clique), cliques + 1);
    EXPECT_EQ(app->menu_ativo(), QStringLiteral("Saldos")) << "the help is a window, not a screen";
    EXPECT_EQ(titulo_da_tela(), QStringLiteral("Contas e saldos"));
    EXPECT_EQ(app->fade_conteudo_token(), faixas);
    EXPECT_EQ(ajuda->windowTitle(), QStringLiteral("Ajuda - Ourivel"));
    EXPECT_TRUE(ajuda->isModal());
    EXPECT_EQ(ajuda->size(), QSize(680, 540));
    EXPECT_EQ(ajuda->minimumSize(), QSize(620, 500));
    EXPECT_EQ(texto(ajuda, "titulo_ajuda"), QStringLiteral("Como usar o Ourivel"));

    auto* t = ajuda->findChild<QPlainTextEdit*>(QStringLiteral("texto_ajuda"));
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->isReadOnly());
    EXPECT_EQ(t->wordWrapMode(), QTextOption::WordWrap);
    // A blank line separates the blocks of text. The count is asserted before blocks 0, 5 and 6
    // are read, because an index past the end of the list would be invalid.
    const QStringList paragrafos = t->toPlainText().split(QStringLiteral("\n\n"));
    ASSERT_EQ(paragrafos.size(), 7);
    EXPECT_EQ(paragrafos[0], QStringLiteral("O Ourivel é um controle financeiro offline para Windows. Seus dados "
                                            "ficam salvos no próprio computador."));
    EXPECT_EQ(paragrafos[5].split(QLatin1Char('\n')).size(), 6) << "the heading and five shortcuts";
    EXPECT_TRUE(paragrafos[6].startsWith(QStringLiteral("Segurança:\nOs dados financeiros")));

    // Escape and the close button are tried in turn on two separate windows. The first pointer is
    // not used after this key, since closing destroys the window; it is looked up again by name.
    QTest::keyClick(ajuda, Qt::Key_Escape);
    descartar_antigos();
    EXPECT_EQ(guia("janela_ajuda"), nullptr);
    abrir_pelo_menu();
    clicar_em(guia("janela_ajuda"), "botao_fechar_ajuda");
    descartar_antigos();
    EXPECT_EQ(guia("janela_ajuda"), nullptr);
}

TEST_F(AjudaNaJanelaPrincipal, SiteOficialAbreOEnderecoDaInstalacao) {
    // The button follows the address: empty and file: addresses leave it disabled, and the https
    // one enables it.
    const struct {
        const char* nome;
        const char* endereco;
        bool habilitado;
    } casos[] = {
        {"sem endereço configurado", "", false},
        {"endereço https", "https://ourivel.example/sobre", true},
        {"endereço que não é da web", "file:///etc/passwd", false},
    };
    for (const auto& caso : casos) {
        // The address is written before the window opens, and each round opens a new help window
        // to read it.
        ASSERT_TRUE(gravar_valor_instalacao(QString::fromLatin1(CHAVE_PAGINA_AUTOR), QString::fromUtf8(caso.endereco)));
        servicos.dialogos->abertos_externamente.clear();
        QWidget* ajuda = abrir_pelo_menu();
        ASSERT_TRUE(ajuda) << caso.nome;
        QPushButton* site = botao_de(ajuda, "botao_site_oficial");
        ASSERT_TRUE(site) << caso.nome;
        EXPECT_EQ(site->text(), QStringLiteral("Abrir site oficial"));
        EXPECT_EQ(site->isEnabled(), caso.habilitado) << caso.nome;
        // The disabled button is clicked as well. Qt gives it no click, so the list emptied above
        // must still be empty; in the https case it holds one address.
        QTest::mouseClick(site, Qt::LeftButton);
        if (caso.habilitado) {
            ASSERT_EQ(servicos.dialogos->abertos_externamente.size(), 1u) << caso.nome;
            EXPECT_EQ(servicos.dialogos->abertos_externamente[0], QUrl(QString::fromUtf8(caso.endereco)));
        } else {
            EXPECT_TRUE(servicos.dialogos->abertos_externamente.empty()) << caso.nome;
        }
        // guia returns the first visible window with the name, so this one has to be gone before
        // the next round opens its own.
        ajuda->close();
        descartar_antigos();
    }
}

TEST_F(AjudaNaJanelaPrincipal, RepetirTutorialMostraOsTutoriaisDeNovo) {
    // Starting from "1" makes the later "0" prove a reset. A key that was deleted instead would
    // read "<ausente>" and fail.
    for (const char* chave :
         {"tutorial_1_0_final_visto", "tutorial_investimentos_v1_07_visto", "tutorial_relatorios_v1_07_visto"})
        db().set_config(QLatin1String(chave), QStringLiteral("1"));
    // Starts away from Início, so the last check shows that repeating the tutorial also changes
    // the screen.
    QTest::mouseClick(filho<QPushButton>(QStringLiteral("menu_Despesas")), Qt::LeftButton);
    processar();
    // The QPointer turns null when the widget is destroyed, so the check below proves more than a
    // hidden window.
    QPointer<QWidget> ajuda = abrir_pelo_menu();
    ASSERT_TRUE(ajuda);
    clicar_em(ajuda, "botao_repetir_tutorial");
    descartar_antigos();
    EXPECT_TRUE(ajuda.isNull()) << "the help closes";
    for (const char* chave :
         {"tutorial_1_0_final_visto", "tutorial_investimentos_v1_07_visto", "tutorial_relatorios_v1_07_visto"})
        EXPECT_EQ(config(chave), QStringLiteral("0")) << chave;
    EXPECT_EQ(tutorial_inicial(), nullptr) << "a moment after the help has gone";
    // Waits 60 ms beyond the delay, so the timer has time to fire and the window to appear.
    processar(ATRASO_REPETIR_TUTORIAL_MS + 60);
    JanelaTutorial* t = tutorial_inicial();
    ASSERT_TRUE(t);
    // Steps count from zero, so step 0 is the one titled 1/6.
    EXPECT_EQ(t->passo(), 0);
    EXPECT_EQ(texto(t, "titulo_tutorial"), QStringLiteral("1/6 • Bem-vindo"));
    EXPECT_EQ(app->menu_ativo(), QStringLiteral("Início"));
}

TEST_F(AjudaNoLogin, RepetirTutorialSoFechaAAjuda) {
    LoginWindow* login = abrir_login();
    clicar(login, QStringLiteral("botao_interrogacao"));
    esvaziar();
    QPointer<QWidget> ajuda = janela_aberta(QStringLiteral("janela_ajuda"));
    ASSERT_TRUE(ajuda);
    EXPECT_EQ(achar<QLabel>(ajuda, QStringLiteral("titulo_ajuda"))->text(), QStringLiteral("Como usar o Ourivel"));
    clicar(ajuda, QStringLiteral("botao_repetir_tutorial"));
    // Waits as long as the main window test does before counting. A shorter wait could miss a
    // tutorial that opens late.
    esvaziar(ATRASO_REPETIR_TUTORIAL_MS + 60);
    EXPECT_TRUE(ajuda.isNull());
    EXPECT_EQ(contar_janelas_abertas(QStringLiteral("janela_tutorial_inicial")), 0);
    EXPECT_TRUE(janelas_principais().empty());
    EXPECT_TRUE(login->isVisible());
    EXPECT_TRUE(servicos.dialogos->mostradas.empty());
}
