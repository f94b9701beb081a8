#pragma once

// The main window on a finance file of its own, with the clock fixed and the
// scripted dialog and sound services, for the tests of the home and
// balances screens and their dialogs.
#include "common/relogio.h"
#include "store/banco.h"
#include "ui/ourivel_app.h"

#include "ui/apoio_ui.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace ourivel::teste {

class JanelaDeSaldos : public ::testing::Test {
protected:
    void SetUp() override {
        relogio::fixar(QDateTime(QDate(2026, 6, 20), QTime(10, 30)));
        RegistroAcesso u;
        u.id = 1;
        u.username = QStringLiteral("acesso_teste");
        u.display_name = QStringLiteral("Ana");
        u.nome_identificacao = u.display_name;
        u.conta_id = 1;
        u.db_path = pasta.filePath(QStringLiteral("financeiro_teste.db"));
        app = new OurivelApp(u);
        app->resize(1600, 1000);
        app->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.data()));
    }
    void TearDown() override {
        delete app.data();
        processar();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        OurivelApp::encerrar_programa = [] { QApplication::quit(); };
        relogio::liberar();
    }

    Banco& db() { return app->db(); }

    template <typename T = QWidget>
    T* filho(const QString& nome) {
        return app->findChild<T*>(nome);
    }
    // The open (visible) dialog of a type, the newest when several are.
    template <typename T>
    T* dialogo() {
        const QList<T*> todos = app->findChildren<T*>();
        for (auto it = todos.rbegin(); it != todos.rend(); ++it)
            if ((*it)->isVisible()) return *it;
        return nullptr;
    }
    // Lets a popup_base dialog appear (it shows itself 45 ms after being made).
    static void esperar_dialogo() { processar(120); }
    // Removes the screens a rebuild left to be deleted.
    static void descartar_antigos() {
        processar();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A click on a row of a table, as a person clicks it (Ctrl adds to the selection).
    static void clicar_linha(QTableView* tabela, int linha, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        const QModelIndex i = tabela->model()->index(linha, 1);
        QTest::mouseClick(tabela->viewport(), Qt::LeftButton, mods, tabela->visualRect(i).center());
    }
    static void clicar_titulo(QTableView* tabela, int coluna) {
        QHeaderView* h = tabela->horizontalHeader();
        const QPoint meio(h->sectionViewportPosition(coluna) + h->sectionSize(coluna) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, meio);
        processar();
    }

    const MensagemMostrada* ultima() const { return servicos.dialogos->ultima(); }

    QTemporaryDir pasta;
    ServicosDeTeste servicos;
    QPointer<OurivelApp> app;
};

}  // namespace ourivel::teste
