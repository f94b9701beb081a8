#pragma once

// Fixture of the login window tests: a data folder of its own per test (a
// fresh users file, recovery folder and installation settings), the scripted
// dialog and sound services, and accounts written straight into the users
// file with cheap hashes (few iterations). Every derivation at the real count
// costs a noticeable fraction of a second, and the window's own operations
// (creation, reset, a login's re-hash) already pay it where the test needs it.
//
// The windows' dialogs open with show(), never exec(), so a test clicks a
// button and then finds the dialog by its objectName among the top-level
// widgets; message boxes and prompts come from the scripted service.

#include "auth/acesso_direto.h"
#include "auth/auth_manager.h"
#include "auth/senha.h"
#include "common/sqlite.h"
#include "local/caminhos.h"
#include "local/config_instalacao.h"
#include "ui/login_window.h"
#include "ui/ourivel_app.h"

#include "apoio/impressao_qt.h"
#include "ui/apoio_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include <cstdlib>

namespace ourivel::teste {

// Lets queued events, zero-delay timers and deferred deletions run.
inline void esvaziar(int ms = 0) {
    processar(ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

template <typename T = QWidget>
T* achar(QWidget* raiz, const QString& nome) {
    return raiz ? raiz->findChild<T*>(nome) : nullptr;
}

// The visible top-level window (or dialog) with this objectName.
inline QWidget* janela_aberta(const QString& nome) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == nome && w->isVisible()) return w;
    return nullptr;
}

inline int contar_janelas_abertas(const QString& nome) {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == nome && w->isVisible()) ++n;
    return n;
}

// The main windows that exist (visible or still fading in).
inline std::vector<OurivelApp*> janelas_principais() {
    std::vector<OurivelApp*> r;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* app = qobject_cast<OurivelApp*>(w)) r.push_back(app);
    return r;
}

inline void clicar(QWidget* botao) {
    ASSERT_NE(botao, nullptr);
    QTest::mouseClick(botao, Qt::LeftButton);
}

// Clicks the button `nome` of `raiz`.
inline void clicar(QWidget* raiz, const QString& nome) {
    QPushButton* b = achar<QPushButton>(raiz, nome);
    ASSERT_NE(b, nullptr) << nome.toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
}

// Types into the field `nome` of `raiz`, as a person would, after clearing it.
inline void preencher(QWidget* raiz, const QString& nome, const QString& texto) {
    QLineEdit* campo = achar<QLineEdit>(raiz, nome);
    ASSERT_NE(campo, nullptr) << nome.toStdString();
    campo->setFocus();
    campo->clear();
    digitar(campo, texto);
}

struct PessoaTeste {
    QString nome;
    QString senha;
};

class LoginTeste : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_pasta.isValid());
        m_appdata_anterior = qgetenv("APPDATA");
        const QByteArray appdata = m_pasta.filePath(QStringLiteral("AppData")).toUtf8();
        setenv("APPDATA", appdata.constData(), 1);
        inicializar_caminhos();
        criar_pastas_app();
        m_auth = std::make_unique<AuthManager>(caminho_usuarios_db());
    }

    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<LoginWindow*>(w) || qobject_cast<OurivelApp*>(w)) w->deleteLater();
        esvaziar();
        m_auth.reset();
        setenv("APPDATA", m_appdata_anterior.constData(), 1);
        inicializar_caminhos();
    }

    AuthManager& auth() { return *m_auth; }
    db::Conexao& conn() { return AcessoDiretoAuth::conexao(*m_auth); }
    QString pasta() const { return m_pasta.path(); }

    qint64 contar(const QString& tabela) {
        return conn().escalar(QStringLiteral("SELECT count(*) FROM ") + tabela).toLongLong();
    }

    // An account with its people, hashed with 1000 iterations; returns its id.
    qint64 criar_conta(const QString& nome_login, const std::vector<PessoaTeste>& pessoas,
                       const QString& db_path = QString()) {
        conn().executar(QStringLiteral("INSERT INTO contas (db_path, limite_acessos, nome_login, criado_em)"
                                       " VALUES (?, 5, ?, '2025-01-01T00:00:00')"),
                        {db_path.isNull() ? caminho_banco_usuario(nome_login) : db_path, nome_login});
        const qint64 conta_id = conn().ultimo_id();
        for (const PessoaTeste& p : pessoas) {
            const QString username = QStringLiteral("acesso_%1").arg(++m_acessos, 16, 10, QLatin1Char('0'));
            const QString hash = QString::fromLatin1(senha::hash_pbkdf2(p.senha.toUtf8(), username.toUtf8(), 1000));
            conn().executar(QStringLiteral("INSERT INTO acessos (conta_id, username, nome_identificacao, salt,"
                                           " password_hash, criado_em) VALUES (?, ?, ?, ?, ?, ?)"),
                            {conta_id, username, p.nome, username, hash,
                             QStringLiteral("2025-01-01T00:00:%1").arg(m_acessos % 60, 2, 10, QLatin1Char('0'))});
        }
        return conta_id;
    }

    // The administrator password, stored as the program stores it but cheap.
    void definir_senha_admin_barata(const QString& senha) {
        const QString salt = QStringLiteral("0123456789abcdef0123456789abcdef");
        ASSERT_TRUE(gravar_valor_instalacao(QString::fromLatin1(CHAVE_SENHA_ADMIN_SALT), salt));
        ASSERT_TRUE(
            gravar_valor_instalacao(QString::fromLatin1(CHAVE_SENHA_ADMIN_HASH),
                                    QString::fromLatin1(senha::hash_pbkdf2(senha.toUtf8(), salt.toUtf8(), 1000))));
    }

    // A login window as "Sair para login" opens it: shown at once, no fading.
    LoginWindow* abrir_login() {
        auto* janela = new LoginWindow(false);
        esvaziar(5);
        return janela;
    }

    // The message boxes shown from position `desde` on.
    std::vector<MensagemMostrada> mostradas_desde(std::size_t desde) const {
        const auto& m = servicos.dialogos->mostradas;
        return {m.begin() + static_cast<std::ptrdiff_t>(std::min(desde, m.size())), m.end()};
    }

    ServicosDeTeste servicos;

private:
    QTemporaryDir m_pasta;
    QByteArray m_appdata_anterior;
    std::unique_ptr<AuthManager> m_auth;
    int m_acessos = 0;
};

}  // namespace ourivel::teste
