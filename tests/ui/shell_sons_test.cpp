// The real sound service: loading in the background and playing without an
// audio device must be silent, never a failure.
#include "local/caminhos.h"
#include "ui/servicos.h"
#include "ui/sons_qt.h"

#include "ui/apoio_ui.h"

#include <gtest/gtest.h>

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
