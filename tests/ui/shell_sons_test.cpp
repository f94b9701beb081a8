// The real sound service: loading in the background and playing without an
// audio device must be silent, never a failure.
#include "local/caminhos.h"
#include "ui/servicos.h"
#include "ui/sons_qt.h"

#include "ui/apoio_ui.h"

#include <gtest/gtest.h>

#include <QMediaPlayer>

using namespace ourivel;

namespace {

// Points the program's folders at `pasta` for one test, then back.
class PastaDoApp {
public:
    explicit PastaDoApp(const QString& pasta) { inicializar_caminhos(pasta); }
    ~PastaDoApp() { inicializar_caminhos(); }
};

}  // namespace

TEST(SonsDoPrograma, SemArquivosFicaMudoSemFalhar) {
    QTemporaryDir vazia;
    PastaDoApp pasta(vazia.path());
    teste::ServicosDeTeste restaurar;  // puts the counting service back afterwards
    instalar_sons_do_programa();
    click();
    positivo();
    erro();
    teste::processar(50);
    EXPECT_EQ(sons_do_programa_prontos(), 0);
}

TEST(SonsDoPrograma, CarregaOsTresArquivosEToca) {
    PastaDoApp pasta(QStringLiteral(OURIVEL_FONTE));
    ASSERT_TRUE(QFileInfo::exists(click_sound()));
    teste::ServicosDeTeste restaurar;
    instalar_sons_do_programa();
    click();  // still loading: nothing happens
    ASSERT_TRUE(QTest::qWaitFor([] { return sons_do_programa_prontos() == 3; }, 5000));
    click();
    positivo();
    erro();
    teste::processar(50);
}

TEST(SonsDoPrograma, EncerrarParaERemoveOsTocadoresAntesDoFimDaAplicacao) {
    PastaDoApp pasta(QStringLiteral(OURIVEL_FONTE));
    teste::ServicosDeTeste restaurar;
    instalar_sons_do_programa();
    ASSERT_TRUE(QTest::qWaitFor([] { return sons_do_programa_prontos() == 3; }, 5000));
    click();
    ASSERT_FALSE(QCoreApplication::instance()->findChildren<QMediaPlayer*>().isEmpty());

    // Left to the application's destruction, the players were torn down after
    // parts of the media back-end were gone.
    encerrar_sons_do_programa();
    EXPECT_TRUE(QCoreApplication::instance()->findChildren<QMediaPlayer*>().isEmpty());
    EXPECT_EQ(sons_do_programa_prontos(), 0);
    click();  // the silent service: nothing, no failure
    encerrar_sons_do_programa();  // twice is harmless

    // A later start installs them again.
    instalar_sons_do_programa();
    EXPECT_TRUE(QTest::qWaitFor([] { return sons_do_programa_prontos() == 3; }, 5000));
    encerrar_sons_do_programa();
}
