/*
 * Checks the fade-in of a window and the icon it takes from the application folder. The fade tests
 * record each opacity the native window reports while the event loop runs, then compare the
 * sequence with evenly spaced steps, or destroy the window halfway. The icon tests point the
 * program's paths at a temporary folder first, because both the probe for optional resources and
 * the icon set-up depend on the logo found there.
 */
#include "startup/janelas/janelas.h"

#include "local/caminhos.h"
#include "startup/janelas/recursos_opcionais.h"

#include "apoio/impressao_qt.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <vector>

using namespace ourivel;

namespace {

// Qt keeps a window's opacity in steps of 1/255.
constexpr double TOLERANCIA_OPACIDADE = 1.0 / 255 + 1e-9;

// The offscreen platform warns at every opacity change that it cannot show
// one; the value is still kept, which is what these tests read.
class SemAvisoDeOpacidade {
public:
    // Only one of these may live at a time: a second would save `filtrar` as the previous handler,
    // and filtrar would then call itself without end.
    SemAvisoDeOpacidade() { s_anterior = qInstallMessageHandler(&filtrar); }
    ~SemAvisoDeOpacidade() { qInstallMessageHandler(s_anterior); }

private:
    static void filtrar(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto) {
        if (!texto.contains(QLatin1String("does not support setting window opacity")) && s_anterior)
            s_anterior(tipo, contexto, texto);
    }
    // Static because a Qt message handler is a plain function and carries no object with it.
    static inline QtMessageHandler s_anterior = nullptr;
};

}  // namespace

TEST(FadeInJanelaTest, OpacidadeSobeEmPassosAteUmEMostraAJanela) {
    const struct {
        const char* nome;
        bool zoom;
        int passos;
        int delay;
    } casos[] = {
        {"valores padrão", false, 14, 18},
        {"com zoom e poucos passos", true, 4, 1},
    };
    const SemAvisoDeOpacidade sem_aviso;
    for (const auto& caso : casos) {
        QWidget janela;
        janela.resize(300, 200);
        janela.winId();  // the native window exists now, so its opacity changes can be watched
        std::vector<double> valores;
        QObject::connect(janela.windowHandle(), &QWindow::opacityChanged,
                         [&valores](qreal opacidade) { valores.push_back(opacidade); });

        fade_in_janela(&janela, caso.zoom, caso.passos, caso.delay);
        EXPECT_TRUE(janela.isVisible()) << caso.nome;
        EXPECT_EQ(janela.isMaximized(), caso.zoom) << caso.nome;
        // The starting zero counts as a value too: 4 steps give 0, 0.25, 0.5, 0.75 and 1, five in
        // all, and 14 steps give fifteen.
        const size_t esperados = static_cast<size_t>(caso.passos) + 1;
        // Returns as soon as the values are in; 14 steps of 18 ms take about 252 ms, so the 5 s
        // only matter on a slow machine.
        EXPECT_TRUE(QTest::qWaitFor([&] { return valores.size() >= esperados; }, 5000)) << caso.nome;
        QTest::qWait(3 * caso.delay + 20);  // no step may come after the last

        // Catches extra values as well as missing ones, and ends the test before the loop compares
        // a sequence of the wrong length.
        ASSERT_EQ(valores.size(), esperados) << caso.nome;
        for (size_t i = 0; i < valores.size(); ++i)
            EXPECT_NEAR(valores[i], static_cast<double>(i) / caso.passos, TOLERANCIA_OPACIDADE)
                << caso.nome << " i=" << i;
        EXPECT_NEAR(janela.windowOpacity(), 1.0, TOLERANCIA_OPACIDADE) << caso.nome;
    }
}

TEST(FadeInJanelaTest, JanelaDestruidaNoMeioDoEfeitoNaoRecebeMaisPassos) {
    const SemAvisoDeOpacidade sem_aviso;
    QPointer<QWidget> janela = new QWidget;
    fade_in_janela(janela, false, 14, 5);
    // The whole effect takes about 14 × 5 = 70 ms, so after 12 ms most steps are still pending.
    QTest::qWait(12);
    delete janela.data();
    QTest::qWait(120);  // pending steps would touch a dead window here
    EXPECT_TRUE(janela.isNull());
}

// An application folder of its own for each case, with or without a logo.
class IconeJanelaTest : public ::testing::Test {
protected:
    // The paths are redirected before the test body runs, so logo_path() leads into `pasta` from
    // its first line.
    void SetUp() override {
        ASSERT_TRUE(pasta.isValid());
        QDir().mkpath(pasta.filePath(QStringLiteral("assets")));
        inicializar_caminhos(pasta.path());
    }
    // Runs while `pasta` still exists, since the fixture's members are destroyed after it.
    void TearDown() override { inicializar_caminhos(); }

    // The file is closed when `f` goes out of scope, so its content is complete by the time the
    // caller probes it.
    void colocar_logo(const QByteArray& conteudo) {
        QFile f(logo_path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }

    QTemporaryDir pasta;
};

// Gives an empty array when the file cannot be read, which lets the test tell a missing source
// image from an icon that failed to load.
QByteArray logo_do_repositorio() {
    QFile f(QStringLiteral(OURIVEL_FONTE "/assets/logo.png"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(IconeJanelaTest, LogoViraIconeDaJanelaEDeSeusDialogos) {
    const QByteArray logo = logo_do_repositorio();
    ASSERT_FALSE(logo.isEmpty());
    colocar_logo(logo);
    EXPECT_TRUE(sondar_recursos_opcionais().logo);

    QWidget janela;
    configurar_icone_janela(&janela);
    ASSERT_FALSE(janela.windowIcon().isNull());
    // QIcon does not enlarge a bitmap, so this size also shows that the icon holds an image of at
    // least 512 pixels.
    EXPECT_EQ(janela.windowIcon().pixmap(512).size(), QSize(512, 512));

    QDialog dialogo(&janela);
    // The dialog was never configured: it takes the icon from its parent, and equal cache keys
    // mean the same icon, not a lookalike.
    EXPECT_EQ(dialogo.windowIcon().cacheKey(), janela.windowIcon().cacheKey());
}

TEST_F(IconeJanelaTest, SemLogoLegivelFicaOIconePadrao) {
    const struct {
        const char* nome;
        bool criar;
        QByteArray conteudo;
    } casos[] = {
        {"sem logo.png", false, {}},
        {"logo.png que não é imagem", true, QByteArray("isto não é um PNG")},
    };
    for (const auto& caso : casos) {
        // SetUp runs once for the whole test, so the cases share a folder and each starts by
        // clearing the logo.
        QFile::remove(logo_path());
        if (caso.criar) colocar_logo(caso.conteudo);
        // Mere existence is not enough: the second case has a file under the right name that does
        // not decode.
        EXPECT_FALSE(sondar_recursos_opcionais().logo) << caso.nome;

        QWidget janela;
        configurar_icone_janela(&janela);
        // A widget without an icon reports the application's, so this also relies on the
        // application having none.
        EXPECT_TRUE(janela.windowIcon().isNull()) << caso.nome;
    }
    EXPECT_NO_THROW(configurar_icone_janela(nullptr));
}
