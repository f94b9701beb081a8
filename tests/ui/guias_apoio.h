#pragma once

// The main window with the guides of the program (help, tutorials, release
// notes): the window's own fixture, the guides turned on before it opens
// when a test wants them to appear by themselves, settings written into the
// finance file before the window opens (an earlier version, a tutorial
// already seen), and the guide windows found by name.
#include "local/caminhos.h"
#include "store/banco.h"
#include "ui/tutoriais.h"

#include "telas/saldos_apoio.h"

#include <QLabel>
#include <QPushButton>

#include <utility>
#include <vector>

namespace ourivel::teste {

class JanelaComGuias : public JanelaDeSaldos {
protected:
    // Settings the finance file holds before the window opens, and whether
    // the guides are on (as the program's start turns them on).
    std::vector<std::pair<QString, QString>> config_inicial;
    bool guias_ligados = false;

    void SetUp() override {
        ASSERT_TRUE(pasta.isValid());
        if (!config_inicial.empty()) {
            Banco antes(pasta.filePath(QStringLiteral("financeiro_teste.db")));
            for (const auto& [chave, valor] : config_inicial) antes.set_config(chave, valor);
        }
        if (guias_ligados) instalar_tutoriais();
        JanelaDeSaldos::SetUp();
    }
    void TearDown() override {
        JanelaDeSaldos::TearDown();
        desinstalar_tutoriais();
    }

    // The next start on the same finance file, for another person if asked.
    void reabrir(const QString& display_name = QStringLiteral("Ana"),
                 const QString& username = QStringLiteral("acesso_teste")) {
        RegistroAcesso u = app->user();
        u.display_name = display_name;
        u.nome_identificacao = display_name;
        u.username = username;
        delete app.data();
        descartar_antigos();
        app = new OurivelApp(u);
        app->resize(1600, 1000);
        app->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.data()));
    }

    // The visible guide window with this objectName, or nullptr.
    template <typename T = QWidget>
    T* guia(const char* nome) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(nome) && w->isVisible()) return qobject_cast<T*>(w);
        return nullptr;
    }
    JanelaTutorial* tutorial_inicial() { return guia<JanelaTutorial>("janela_tutorial_inicial"); }
    JanelaTutorial* tutorial_contextual() { return guia<JanelaTutorial>("janela_tutorial_contextual"); }

    static QString texto(QWidget* raiz, const char* nome) {
        auto* l = raiz ? raiz->findChild<QLabel*>(QLatin1String(nome)) : nullptr;
        return l ? l->text() : QStringLiteral("<sem %1>").arg(QLatin1String(nome));
    }
    static QPushButton* botao_de(QWidget* raiz, const char* nome) {
        return raiz ? raiz->findChild<QPushButton*>(QLatin1String(nome)) : nullptr;
    }
    // A click as a person clicks, then the queued work.
    static void clicar_em(QWidget* raiz, const char* nome) {
        QPushButton* b = botao_de(raiz, nome);
        ASSERT_TRUE(b) << nome;
        QTest::mouseClick(b, Qt::LeftButton);
        processar();
    }
    QString config(const char* chave) { return db().get_config(QLatin1String(chave), QStringLiteral("<ausente>")); }
    // The title of the screen in the content area, once the old screens are gone.
    QString titulo_da_tela() {
        descartar_antigos();
        return texto(app->conteudo(), "titulo_tela");
    }
};

}  // namespace ourivel::teste
