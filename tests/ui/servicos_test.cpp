#include "ui/servicos.h"
#include "ui/construtores.h"

#include "ui/apoio_ui.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

using namespace ourivel;

TEST(TelaDeTeste, TemOTamanhoDeUmMonitorComum) {
    // The main window's minimum (1100 x 680) must fit the test screen.
    QScreen* tela = QGuiApplication::primaryScreen();
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->geometry().size(), QSize(1920, 1080));
}

TEST(Botao, CliqueTocaOSomDepoisExecutaAAcao) {
    teste::ServicosDeTeste servicos;
    int executado = 0;
    // The action copies the click count while it runs: 1 means the sound came first, 0 would mean
    // it came later, and -1 that the action did not run.
    int cliques_ao_executar = -1;
    QWidget pai;
    QPushButton* b = botao(&pai, QStringLiteral("Salvar"), [&] {
        ++executado;
        cliques_ao_executar = servicos.sons->vezes(Som::clique);
    });
    EXPECT_FALSE(b->autoDefault());
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(executado, 1);
    EXPECT_EQ(cliques_ao_executar, 1);
}

TEST(MostrarErro, TocaOSomDeErroEMostraAFraseSemMudanca) {
    teste::ServicosDeTeste servicos;
    mostrar_erro(nullptr, QStringLiteral("Senha incorreta."), QStringLiteral("Erro no login"));
    ASSERT_NE(servicos.dialogos->ultima(), nullptr);
    EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Erro no login"));
    EXPECT_EQ(servicos.dialogos->ultima()->texto, QStringLiteral("Senha incorreta."));
    EXPECT_EQ(servicos.sons->vezes(Som::erro), 1);
}
