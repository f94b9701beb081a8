// The one-time tutorials of the investments and reports screens: offered a
// moment after the screen opens from the menu, shown once per login, and
// never once the screen has been left or is gone.
#include "local/caminhos.h"
#include "ui/tutoriais.h"

#include "telas/investimentos_apoio.h"

#include <QElapsedTimer>
#include <QPointer>

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// The screen's own delay before it offers its tutorial.
constexpr int ESPERA_OFERTA_MS = 450 + 100;

// What the tests need to know about one screen, so that the same steps run for each: the menu
// entry to click, the object name to find, the stored key that turns from "0" to "1" once the
// tutorial is seen, and the page titles in the order they appear. The number of titles is also the
// number of clicks to the end. The window title ends in a space because the version is added to
// it.
struct TelaComTutorial {
    const char* nome;
    const char* menu;
    const char* objeto_tela;
    const char* chave;
    const char* titulo_janela;
    std::vector<const char*> titulos;
};

// Built on the first call and kept until the program ends, so references to its entries stay
// valid. The order counts: one test pairs each entry with a way of closing by position.
const std::vector<TelaComTutorial>& telas() {
    static const std::vector<TelaComTutorial> t = {
        {"investimentos",
         "Investimentos BETA",
         "tela_investimentos",
         "tutorial_investimentos_v1_07_visto",
         "Tutorial de Investimentos - Ourivel ",
         {"1/5 • Aplicar", "2/5 • Conta de origem", "3/5 • Renda variável", "4/5 • Gráficos", "5/5 • Atenção"}},
        {"relatórios",
         "Relatórios BETA",
         "tela_relatorios",
         "tutorial_relatorios_v1_07_visto",
         "Tutorial de Relatórios - Ourivel ",
         {"1/4 • Período por mês", "2/4 • Conta", "3/4 • Recibo", "4/4 • Exportar Excel"}},
    };
    return t;
}

class TutoriaisDasTelas : public JanelaDeInvestimentos {
protected:
    void SetUp() override {
        JanelaDeInvestimentos::SetUp();
        if (HasFatalFailure()) return;
        // Copied while the window exists, since reopening needs the user after the window has been
        // deleted.
        usuario = app->user();
        instalar_tutoriais();
    }
    void TearDown() override {
        // The window goes first and the tutorials are uninstalled afterwards, the reverse of
        // SetUp.
        JanelaDeInvestimentos::TearDown();
        desinstalar_tutoriais();
    }

    // The next start on the same finance file.
    void reabrir_janela() {
        app = new OurivelApp(usuario);
        app->resize(1600, 1000);
        app->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.data()));
    }
    // Clears the screen left behind before looking, so that a second visit finds the new screen
    // and not the old one of the same name. The result may be null, which callers assert where
    // they need it.
    QWidget* abrir_tela(const TelaComTutorial& t) {
        QTest::mouseClick(filho<QPushButton>(QString::fromUtf8("menu_") + QString::fromUtf8(t.menu)), Qt::LeftButton);
        descartar_antigos();
        return app->conteudo()->findChild<QWidget*>(QLatin1String(t.objeto_tela), Qt::FindDirectChildrenOnly);
    }
    // Looks among the top-level windows, since the tutorial has one of its own. Asking for a
    // visible one leaves out a window closed but not yet deleted.
    static JanelaTutorial* tutorial() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("janela_tutorial_contextual") && w->isVisible())
                return qobject_cast<JanelaTutorial*>(w);
        return nullptr;
    }
    static QString titulo(JanelaTutorial* t) {
        auto* l = t->findChild<QLabel*>(QStringLiteral("titulo_tutorial"));
        return l ? l->text() : QString();
    }
    // A key never written reads as "0", the same as not seen.
    QString config(const char* chave) { return db().get_config(QLatin1String(chave), QStringLiteral("0")); }
    // Time passes with the events of the interface but without the deferred
    // deletions, as inside a nested event loop: a screen taken out is still
    // waiting to be deleted when its timer comes.
    static void passar_sem_apagar(int ms) {
        // Qt holds back a deleteLater posted at this loop level when processEvents is called by
        // hand, which is what keeps the old screen alive here.
        QElapsedTimer relogio;
        relogio.start();
        while (relogio.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    RegistroAcesso usuario;
};

}  // namespace

TEST_F(TutoriaisDasTelas, AparecemUmaVezPorLoginEPassamSemTrocarDeTela) {
    for (const TelaComTutorial& t : telas()) {
        // A guarded pointer turns null if the screen is deleted, so the loop below can tell that
        // the same screen is still there.
        QPointer<QWidget> tela = abrir_tela(t);
        ASSERT_TRUE(tela) << t.nome;
        EXPECT_EQ(tutorial(), nullptr) << t.nome << ": not at once";
        processar(ESPERA_OFERTA_MS);
        JanelaTutorial* janela = tutorial();
        ASSERT_TRUE(janela) << t.nome;
        EXPECT_EQ(janela->windowTitle(), QString::fromUtf8(t.titulo_janela) + APP_VERSION) << t.nome;
        EXPECT_EQ(janela->findChild<QLabel*>(QStringLiteral("dica_tutorial"))->text(),
                  QStringLiteral("Este tutorial aparece só uma vez. Você pode rever pela Ajuda."));
        const QString menu = app->menu_ativo();
        for (std::size_t i = 0; i < t.titulos.size(); ++i) {
            EXPECT_EQ(titulo(janela), QString::fromUtf8(t.titulos[i])) << t.nome;
            EXPECT_EQ(janela->findChild<QPushButton*>(QStringLiteral("botao_tutorial_avancar"))->text(),
                      i + 1 == t.titulos.size() ? QStringLiteral("Finalizar") : QStringLiteral("Avançar"))
                << t.nome;
            // Checked before every click, the last one included: paging through does not count as
            // seen, finishing does.
            EXPECT_EQ(config(t.chave), QStringLiteral("0")) << t.nome;
            QTest::mouseClick(janela->findChild<QPushButton*>(QStringLiteral("botao_tutorial_avancar")),
                              Qt::LeftButton);
            processar();
            EXPECT_EQ(app->menu_ativo(), menu) << t.nome << ": the screen stays";
            EXPECT_FALSE(tela.isNull()) << t.nome;
        }
        descartar_antigos();
        EXPECT_EQ(tutorial(), nullptr) << t.nome;
        EXPECT_EQ(config(t.chave), QStringLiteral("1")) << t.nome;

        // A new visit makes a new screen and waits the full delay again, so silence now comes from
        // the stored key.
        abrir_tela(t);
        processar(ESPERA_OFERTA_MS);
        EXPECT_EQ(tutorial(), nullptr) << t.nome << ": seen";
    }
}

TEST_F(TutoriaisDasTelas, FecharOuPularTambemMarcaVisto) {
    // Paired with the screens by index: the first is skipped with the button, the second closed as
    // a window. A further screen needs a further entry here, or the index runs past the end.
    const struct {
        const char* nome;
        std::function<void(JanelaTutorial*)> encerrar;
    } modos[] = {
        {"Pular",
         [](JanelaTutorial* j) {
             QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("botao_tutorial_pular")), Qt::LeftButton);
         }},
        {"botão de fechar da janela", [](JanelaTutorial* j) { j->close(); }},
    };
    for (std::size_t i = 0; i < telas().size(); ++i) {
        const TelaComTutorial& t = telas()[i];
        const auto& modo = modos[i];
        abrir_tela(t);
        processar(ESPERA_OFERTA_MS);
        ASSERT_TRUE(tutorial()) << t.nome;
        modo.encerrar(tutorial());
        descartar_antigos();
        EXPECT_EQ(tutorial(), nullptr) << t.nome << " / " << modo.nome;
        EXPECT_EQ(config(t.chave), QStringLiteral("1")) << t.nome << " / " << modo.nome;
    }
}

TEST_F(TutoriaisDasTelas, SairDaTelaAntesDoTutorialCancelaEle) {
    for (const TelaComTutorial& t : telas()) {
        QPointer<QWidget> tela = abrir_tela(t);
        ASSERT_TRUE(tela) << t.nome;
        // 100 ms is well short of the 450 ms delay, so the offer is still pending when the user
        // leaves.
        processar(100);
        QTest::mouseClick(filho<QPushButton>(QStringLiteral("menu_Saldos")), Qt::LeftButton);
        // The delay runs out while the old screen still exists. With the screen already deleted,
        // the check would not show that leaving is enough to cancel the offer.
        passar_sem_apagar(ESPERA_OFERTA_MS);
        EXPECT_FALSE(tela.isNull()) << t.nome << ": still waiting to be deleted";
        EXPECT_EQ(tutorial(), nullptr) << t.nome << ": not over the balances screen";
        descartar_antigos();
        EXPECT_TRUE(tela.isNull()) << t.nome;
        EXPECT_EQ(config(t.chave), QStringLiteral("0")) << t.nome << ": still to be seen";

        abrir_tela(t);
        processar(ESPERA_OFERTA_MS);
        ASSERT_TRUE(tutorial()) << t.nome << ": offered on the next visit";
        // Closed so that the next screen starts with no tutorial showing.
        tutorial()->close();
        descartar_antigos();
    }
}

TEST_F(TutoriaisDasTelas, JanelaFechadaAntesDoTutorialNaoDeixaNadaPorTras) {
    for (const TelaComTutorial& t : telas()) {
        // The first round uses the window from SetUp; later ones need a new one, as each round
        // ends by deleting it.
        if (!app) reabrir_janela();
        ASSERT_TRUE(abrir_tela(t)) << t.nome;
        processar(100);
        // Deleted directly, with the offer pending, so the wait that follows would bring out a
        // timer that outlived its window. The guarded pointer becomes null by itself.
        delete app.data();
        processar(ESPERA_OFERTA_MS);
        EXPECT_TRUE(app.isNull());
        EXPECT_EQ(tutorial(), nullptr) << t.nome;
    }
}

TEST_F(TutoriaisDasTelas, NaoAparecemSobreOutraJanelaDeGuia) {
    const TelaComTutorial& t = telas()[0];
    abrir_tela(t);
    // Opens the other guide within the delay, so it is already showing when the offer falls due.
    // The key stays "0", which leaves the tutorial for a later visit.
    QTest::mouseClick(filho<QPushButton>(QStringLiteral("botao_versao")), Qt::LeftButton);
    processar(ESPERA_OFERTA_MS);
    EXPECT_EQ(tutorial(), nullptr);
    EXPECT_EQ(config(t.chave), QStringLiteral("0"));
}
