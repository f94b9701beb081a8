// The first-run tutorial: opened by itself on a login's first start, walking
// the screens with "Avançar" and "Voltar", ended by "Finalizar", "Pular",
// Escape or the window's close button, and shown again once its setting
// reads "0"; it waits for the release notes when both are due.
#include "ui/guias_apoio.h"

#include <QPointer>

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// Leaves guias_ligados as the base fixture has it; the tests on this fixture open the tutorial
// themselves through mostrar_tutorial_inicial instead of waiting for its delay.
class TutorialInicial : public JanelaComGuias {};

// The switch is set before the base SetUp runs, so that it already holds while that SetUp does its
// work. The two fixtures derived from this one keep the same order with config_inicial.
class TutorialInicialAutomatico : public JanelaComGuias {
protected:
    void SetUp() override {
        guias_ligados = true;
        JanelaComGuias::SetUp();
    }
};

// A stored version other than the running one makes the release notes due, and with no seen mark
// stored the tutorial is due as well: the case where the two compete.
class TutorialInicialDepoisDeAtualizar : public TutorialInicialAutomatico {
protected:
    void SetUp() override {
        config_inicial = {{QStringLiteral("app_version_instalada"), QStringLiteral("1.9")}};
        TutorialInicialAutomatico::SetUp();
    }
};

// The stored version equals the running one and the tutorial is marked as seen, so neither guide
// is due.
class TutorialInicialJaVisto : public TutorialInicialAutomatico {
protected:
    void SetUp() override {
        config_inicial = {{QStringLiteral("app_version_instalada"), APP_VERSION},
                          {QStringLiteral("tutorial_1_0_final_visto"), QStringLiteral("1")}};
        TutorialInicialAutomatico::SetUp();
    }
};

}  // namespace

TEST_F(TutorialInicialAutomatico, PrimeiraEntradaGravaAVersaoSemNotasEAbreOTutorialNoPrimeiroPasso) {
    // Waits until just after the notes' delay. The tutorial's delay has to be longer than this
    // wait, or the check that it is not open yet would fail.
    processar(ATRASO_NOTAS_MS + 150);
    EXPECT_EQ(config("app_version_instalada"), APP_VERSION);
    EXPECT_EQ(guia("janela_notas_atualizacao"), nullptr) << "no notes on a login's first run";
    EXPECT_EQ(tutorial_inicial(), nullptr) << "not before its time";

    // Added to the first wait, this makes ATRASO_TUTORIAL_INICIAL_MS + 150 in all: the difference
    // between the two delays on top of the notes' delay and its margin of 150 ms.
    processar(ATRASO_TUTORIAL_INICIAL_MS - ATRASO_NOTAS_MS);
    JanelaTutorial* t = tutorial_inicial();
    // An ASSERT and not an EXPECT, because the lines below use the pointer.
    ASSERT_TRUE(t);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Tutorial Ourivel ") + APP_VERSION);
    EXPECT_TRUE(t->isModal());
    EXPECT_EQ(texto(t, "titulo_tutorial"), QStringLiteral("1/6 • Bem-vindo"));
    EXPECT_TRUE(texto(t, "texto_tutorial").startsWith(QStringLiteral("Bem-vindo ao Ourivel, Ana! Este tutorial")));
    EXPECT_EQ(texto(t, "dica_tutorial"),
              QStringLiteral("O tutorial vai trocar as abas automaticamente. Clique em Avançar."));
    EXPECT_FALSE(botao_de(t, "botao_tutorial_voltar")->isEnabled());
    EXPECT_EQ(botao_de(t, "botao_tutorial_avancar")->text(), QStringLiteral("Avançar"));
    EXPECT_EQ(app->menu_ativo(), QStringLiteral("Início"));
    // "<ausente>" is the answer expected for a setting that has not been stored, which differs
    // from a stored "0".
    EXPECT_EQ(config("tutorial_1_0_final_visto"), QStringLiteral("<ausente>")) << "seen only once it ends";
}

TEST_F(TutorialInicialJaVisto, ProximaEntradaNaMesmaVersaoNaoMostraNada) {
    // Waits past the later of the two delays, so that a guide which wrongly opened would be there
    // to be found.
    processar(ATRASO_TUTORIAL_INICIAL_MS + 150);
    EXPECT_EQ(tutorial_inicial(), nullptr);
    EXPECT_EQ(guia("janela_notas_atualizacao"), nullptr);
}

TEST_F(TutorialInicialDepoisDeAtualizar, EsperaAsNotasFecharem) {
    // By now the tutorial's own delay is over too, so its absence comes from the open notes and
    // not from the clock.
    processar(ATRASO_TUTORIAL_INICIAL_MS + 150);
    QWidget* notas = guia("janela_notas_atualizacao");
    ASSERT_TRUE(notas) << "the notes of the update came first";
    EXPECT_EQ(tutorial_inicial(), nullptr) << "one guide at a time";
    clicar_em(notas, "botao_fechar_notas");
    // A short wait is enough: the tutorial must follow the closing of the notes at once and not
    // start its full delay again.
    processar(20);
    ASSERT_TRUE(tutorial_inicial()) << "the tutorial follows the notes";
    EXPECT_EQ(texto(tutorial_inicial(), "titulo_tutorial"), QStringLiteral("1/6 • Bem-vindo"));
}

TEST_F(TutorialInicial, AvancarEVoltarTrocamAsTelasEFinalizarMarcaVistoEVoltaAoInicio) {
    // One row for each step: its title, the menu entry that must be active and the title of the
    // screen. The first two steps share the home screen, so only the title tells them apart.
    const struct {
        const char* titulo;
        const char* menu;
        const char* tela;
    } passos[] = {
        {"1/6 • Bem-vindo", "Início", "Painel Ourivel"},        {"2/6 • Início", "Início", "Painel Ourivel"},
        {"3/6 • Contas e saldos", "Saldos", "Contas e saldos"}, {"4/6 • Cartões", "Limites", "Limites por conta"},
        {"5/6 • Despesas", "Despesas", "Painel de despesas"},   {"6/6 • Gráficos", "Gráficos", "Gráficos Ourivel"},
    };
    // A QPointer becomes null when its object is deleted, which is how the end of this test learns
    // that the tutorial window is gone.
    QPointer<JanelaTutorial> t = mostrar_tutorial_inicial(*app);
    ASSERT_TRUE(t);
    const int n = static_cast<int>(std::size(passos));
    for (int i = 0; i < n; ++i) {
        const auto& p = passos[i];
        EXPECT_EQ(texto(t, "titulo_tutorial"), QString::fromUtf8(p.titulo)) << p.titulo;
        EXPECT_EQ(app->menu_ativo(), QString::fromUtf8(p.menu)) << p.titulo;
        EXPECT_EQ(titulo_da_tela(), QString::fromUtf8(p.tela)) << p.titulo;
        EXPECT_EQ(botao_de(t, "botao_tutorial_voltar")->isEnabled(), i > 0) << p.titulo;
        EXPECT_EQ(botao_de(t, "botao_tutorial_avancar")->text(),
                  i == n - 1 ? QStringLiteral("Finalizar") : QStringLiteral("Avançar"))
            << p.titulo;
        // Only the third step tries the way back: 3/6 to 2/6 and on to 3/6 again. The detour ends
        // where it began, so the loop's index still matches the step shown.
        if (i == 2) {
            // One step back and on again: the screens follow.
            clicar_em(t, "botao_tutorial_voltar");
            EXPECT_EQ(texto(t, "titulo_tutorial"), QString::fromUtf8(passos[1].titulo));
            EXPECT_EQ(titulo_da_tela(), QString::fromUtf8(passos[1].tela));
            clicar_em(t, "botao_tutorial_avancar");
            EXPECT_EQ(titulo_da_tela(), QString::fromUtf8(p.tela));
        }
        // The last step is left without a click, so that the setting can be checked while the
        // tutorial is still open on 6/6.
        if (i < n - 1) clicar_em(t, "botao_tutorial_avancar");
    }
    EXPECT_EQ(config("tutorial_1_0_final_visto"), QStringLiteral("<ausente>"));

    clicar_em(t, "botao_tutorial_avancar");  // "Finalizar"
    // Discards the old windows before the pointer is looked at.
    descartar_antigos();
    EXPECT_TRUE(t.isNull());
    EXPECT_EQ(config("tutorial_1_0_final_visto"), QStringLiteral("1"));
    EXPECT_EQ(app->menu_ativo(), QStringLiteral("Gráficos")) << "home comes a moment later";
    // The return home runs on its own delay after the tutorial closes; the extra 60 ms leave room
    // for the timer.
    processar(ATRASO_INICIO_DEPOIS_DO_TUTORIAL_MS + 60);
    EXPECT_EQ(app->menu_ativo(), QStringLiteral("Início"));
    EXPECT_EQ(titulo_da_tela(), QStringLiteral("Painel Ourivel"));
    EXPECT_EQ(mostrar_tutorial_inicial(*app), nullptr) << "seen: not again";
}

TEST_F(TutorialInicial, PularEscapeEFecharAJanelaContamComoFim) {
    // Each case carries the action that ends the tutorial, so the same checks cover the button,
    // the key and the closing of the window.
    const struct {
        const char* nome;
        std::function<void(JanelaTutorial*)> encerrar;
    } casos[] = {
        {"Pular", [](JanelaTutorial* t) { clicar_em(t, "botao_tutorial_pular"); }},
        {"Escape", [](JanelaTutorial* t) { QTest::keyClick(t, Qt::Key_Escape); }},
        {"botão de fechar da janela", [](JanelaTutorial* t) { t->close(); }},
    };
    for (const auto& caso : casos) {
        // The case before has left "1" in the setting, with which mostrar_tutorial_inicial returns
        // null; "0" makes the tutorial due again.
        db().set_config(QStringLiteral("tutorial_1_0_final_visto"), QStringLiteral("0"));
        QPointer<JanelaTutorial> t = mostrar_tutorial_inicial(*app);
        ASSERT_TRUE(t) << caso.nome;
        // Two steps forward lead to "Saldos". On the first two steps the menu is already "Início",
        // and the return home could not be seen.
        clicar_em(t, "botao_tutorial_avancar");
        clicar_em(t, "botao_tutorial_avancar");
        EXPECT_EQ(app->menu_ativo(), QStringLiteral("Saldos")) << caso.nome;
        caso.encerrar(t);
        descartar_antigos();
        EXPECT_TRUE(t.isNull()) << caso.nome;
        EXPECT_EQ(config("tutorial_1_0_final_visto"), QStringLiteral("1")) << caso.nome;
        processar(ATRASO_INICIO_DEPOIS_DO_TUTORIAL_MS + 60);
        EXPECT_EQ(app->menu_ativo(), QStringLiteral("Início")) << caso.nome;
    }
}

TEST_F(TutorialInicial, ZeroNoAjusteMostraDeNovoDesdeOPrimeiroPasso) {
    db().set_config(QStringLiteral("tutorial_1_0_final_visto"), QStringLiteral("1"));
    EXPECT_EQ(mostrar_tutorial_inicial(*app), nullptr);
    db().set_config(QStringLiteral("tutorial_1_0_final_visto"), QStringLiteral("0"));
    JanelaTutorial* t = mostrar_tutorial_inicial(*app);
    ASSERT_TRUE(t);
    // The step is counted from 0 in the code and from 1 in the title, so step 0 reads "1/6".
    EXPECT_EQ(t->passo(), 0);
    EXPECT_EQ(texto(t, "titulo_tutorial"), QStringLiteral("1/6 • Bem-vindo"));
}

TEST_F(TutorialInicial, BoasVindasChamamAPessoaPeloNomeQueEla) {
    // The greeting takes the display name, then the user name, then the word "usuário". A display
    // name of blanks alone counts as none, as the second case shows.
    const struct {
        const char* nome;
        const char* display_name;
        const char* username;
        const char* inicio;
    } casos[] = {
        {"nome de exibição", "Bia Souza", "acesso_bia", "Bem-vindo ao Ourivel, Bia Souza!"},
        {"sem nome de exibição, o nome de usuário", "  ", "acesso_bia", "Bem-vindo ao Ourivel, acesso_bia!"},
        {"sem nome algum", "", "", "Bem-vindo ao Ourivel, usuário!"},
    };
    for (const auto& caso : casos) {
        // Opens the window anew for the names of the case; app is read again afterwards.
        reabrir(QString::fromUtf8(caso.display_name), QString::fromUtf8(caso.username));
        JanelaTutorial* t = mostrar_tutorial_inicial(*app);
        ASSERT_TRUE(t) << caso.nome;
        EXPECT_TRUE(texto(t, "texto_tutorial").startsWith(QString::fromUtf8(caso.inicio)))
            << caso.nome << ": " << texto(t, "texto_tutorial").toStdString();
        t->close();
        // Closing has marked the tutorial as seen, so the setting goes back to "0" for the next
        // case.
        db().set_config(QStringLiteral("tutorial_1_0_final_visto"), QStringLiteral("0"));
    }
}

TEST_F(TutorialInicial, JanelaFechadaLogoAntesDoInicioNaoTocaNumaJanelaApagada) {
    JanelaTutorial* t = mostrar_tutorial_inicial(*app);
    ASSERT_TRUE(t);
    clicar_em(t, "botao_tutorial_pular");
    // The main window goes while the home screen is still to come.
    delete app.data();
    // Skipping has left a return home pending. Its delay runs out here with the main window
    // already deleted, and the test holds if that does nothing.
    processar(ATRASO_INICIO_DEPOIS_DO_TUTORIAL_MS + 60);
    EXPECT_TRUE(app.isNull());
}

TEST_F(TutorialInicialAutomatico, EsperaAAjudaAbertaPelaPessoaFechar) {
    // The help is opened before the tutorial's delay is over, so it is on screen at the moment the
    // tutorial would start.
    QTest::mouseClick(filho<QPushButton>(QStringLiteral("menu_Ajuda")), Qt::LeftButton);
    processar(ATRASO_TUTORIAL_INICIAL_MS + 150);
    QWidget* ajuda = guia("janela_ajuda");
    ASSERT_TRUE(ajuda);
    EXPECT_EQ(tutorial_inicial(), nullptr) << "not over the help";
    clicar_em(ajuda, "botao_fechar_ajuda");
    // As with the release notes, closing the help lets the waiting tutorial in without another
    // full delay.
    processar(20);
    EXPECT_TRUE(tutorial_inicial());
}
