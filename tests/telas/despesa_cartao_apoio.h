#pragma once

// A main window over a temporary finance file, the clock fixed on 10/09/2026,
// and the helpers the expense, invoice, formula, card and limits tests drive
// their dialogs with.
#include "common/relogio.h"
#include "common/valores.h"
#include "store/acesso_direto.h"
#include "store/banco.h"
#include "ui/estilo.h"
#include "ui/ourivel_app.h"

#include "ui/apoio_ui.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace ourivel::teste {

class JanelaDeDialogos : public ::testing::Test {
protected:
    void SetUp() override {
        relogio::fixar(QDateTime(QDate(2026, 9, 10), QTime(12, 0)));
        RegistroAcesso u;
        u.id = 1;
        u.username = QStringLiteral("acesso_teste");
        u.display_name = QStringLiteral("Ana");
        u.nome_identificacao = u.display_name;
        u.conta_id = 1;
        u.db_path = pasta.filePath(QStringLiteral("financeiro_silva.db"));
        app = new OurivelApp(u);
        // The home screen draws part of itself right after it is built.
        processar();
    }
    void TearDown() override {
        delete app.data();
        processar();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        OurivelApp::encerrar_programa = [] { QApplication::quit(); };
        relogio::liberar();
    }

    Banco& db() { return app->db(); }

    // Waits for a popup to fade in (it shows itself 45 ms after construction).
    template <typename D>
    D* aberto(D* d) {
        if (d) {
            EXPECT_TRUE(QTest::qWaitFor([d] { return d->isVisible(); }, 2000)) << "the dialog shows itself";
        }
        return d;
    }

    // The newest dialog of a class that is open or about to show itself (a
    // closed one was hidden explicitly), or null.
    template <typename D>
    D* ultimo_aberto() {
        D* achado = nullptr;
        for (D* d : app->findChildren<D*>())
            if (d->isVisible() || !d->testAttribute(Qt::WA_WState_ExplicitShowHide)) achado = d;
        return achado;
    }

    // Ticks or unticks a check box as a click on its box does.
    static void marcar(QCheckBox* caixa) {
        QTest::mouseClick(caixa, Qt::LeftButton, {}, QPoint(8, caixa->height() / 2));
    }

    template <typename T>
    static T* campo(QWidget* d, const char* nome) {
        T* w = d->findChild<T*>(QLatin1String(nome));
        EXPECT_TRUE(w) << nome;
        return w;
    }

    // Replaces a line's text as a person would: select all, then type.
    static void redigitar(QLineEdit* linha, const QString& texto) {
        linha->setFocus();
        linha->selectAll();
        QTest::keyClick(linha, Qt::Key_Backspace);
        digitar(linha, texto);
    }
    static void redigitar(QComboBox* caixa, const QString& texto) { redigitar(caixa->lineEdit(), texto); }

    static void clicar(QWidget* d, const char* botao) {
        QPushButton* b = campo<QPushButton>(d, botao);
        if (b) QTest::mouseClick(b, Qt::LeftButton);
    }

    // Chooses a text of a read-only drop-down as a person picking it would.
    static void escolher(QComboBox* caixa, const QString& texto) {
        const int i = caixa->findText(texto);
        ASSERT_GE(i, 0) << texto.toStdString();
        caixa->setCurrentIndex(i);
        emit caixa->activated(i);
        emit caixa->textActivated(texto);
    }

    static void selecionar_linha(QTableView* tabela, int linha) {
        tabela->setFocus();
        tabela->selectRow(linha);
    }

    int erros() const { return servicos.sons->vezes(Som::erro); }
    const MensagemMostrada* ultima() const { return servicos.dialogos->ultima(); }
    // A number read through the store's own connection.
    QVariant ler(const QString& sql, const db::Parametros& p = {}) {
        return AcessoDiretoBanco::conexao(db()).escalar(sql, p);
    }

    QTemporaryDir pasta;
    ServicosDeTeste servicos;
    QPointer<OurivelApp> app;
};

}  // namespace ourivel::teste
