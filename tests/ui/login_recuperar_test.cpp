// "Recuperar senha": the code is drawn only behind another person's password
// or the administrator's, read from its file, redeemed, and the file removed.
#include "ui/login_apoio.h"

#include "auth/auth_manager.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// Drives the password recovery window in its two halves and checks that message, recovery file and
// recuperacao table agree. SetUp() writes two accounts and the administrator password; abrir()
// carries the account name over from the login field, and gerar() asks for a code. The message box
// gives the path of the file but not the code, so a test that redeems one must read it from disk
// first. Refusals are checked through codigos() and arquivos_de_recuperacao(), which must show
// that nothing was left behind.
class RecuperarSenha : public LoginTeste {
protected:
    void SetUp() override {
        // Has to run first: it points APPDATA at the temporary folder and opens the users file
        // that the accounts below are written to.
        LoginTeste::SetUp();
        criar_conta(QStringLiteral("casa"), {{QStringLiteral("Papai"), QStringLiteral("senha-pai")},
                                             {QStringLiteral("Mamãe"), QStringLiteral("senha-mae")}});
        // A second account supplies a password that is valid, but for someone outside "casa".
        criar_conta(QStringLiteral("vizinhos"), {{QStringLiteral("Zé"), QStringLiteral("senha-ze")}});
        definir_senha_admin_barata(QStringLiteral("admin-123"));
    }

    QWidget* abrir(const QString& conta_no_login) {
        login = abrir_login();
        // Typed before the click, because the recovery window takes its account from this field
        // when it opens.
        preencher(login, QStringLiteral("campo_usuario"), conta_no_login);
        clicar(login, QStringLiteral("botao_recuperar_senha"));
        esvaziar();
        return janela_aberta(QStringLiteral("janela_recuperar_senha"));
    }

    // Types the person and the authorisation and presses "Gerar código".
    void gerar(QWidget* janela, const QString& pessoa, const QString& autorizacao) {
        // preencher() clears each field first, so an empty autorizacao really submits an empty
        // field and not the text of the case before.
        preencher(janela, QStringLiteral("campo_rec_pessoa"), pessoa);
        preencher(janela, QStringLiteral("campo_rec_autorizacao"), autorizacao);
        clicar(janela, QStringLiteral("botao_gerar_codigo"));
        esvaziar();
    }

    // Counts used and unused codes alike.
    qint64 codigos() { return contar(QStringLiteral("recuperacao")); }
    // A folder that does not exist also gives an empty list.
    QStringList arquivos_de_recuperacao() const { return QDir(pasta_recuperacao()).entryList(QDir::Files); }

    QPointer<LoginWindow> login;
};

TEST_F(RecuperarSenha, SemAutorizacaoValidaNenhumCodigoEGerado) {
    // Each case fails for one reason. "senha-pai" is the right password for Papai, but nobody may
    // authorise their own recovery; "senha-mae" would authorise within this account, but "Titia"
    // is not in it.
    const struct {
        const char* nome;
        const char* pessoa;
        const char* autorizacao;
    } casos[] = {
        {"nada digitado", "Papai", ""},
        {"senha errada", "Papai", "chute"},
        {"a senha da própria pessoa", "Papai", "senha-pai"},
        {"a senha de alguém de outra conta", "Papai", "senha-ze"},
        {"pessoa que não existe na conta", "Titia", "senha-mae"},
    };
    // The recovery window must show the account as "casa", without the spaces and capitals typed
    // at login.
    QWidget* janela = abrir(QStringLiteral("  CASA "));
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(achar<QLineEdit>(janela, QStringLiteral("campo_rec_conta"))->text(), QStringLiteral("casa"));
    int erros = 0;
    for (const auto& caso : casos) {
        const std::size_t antes = servicos.dialogos->mostradas.size();
        gerar(janela, QString::fromUtf8(caso.pessoa), QString::fromUtf8(caso.autorizacao));
        const auto novas = mostradas_desde(antes);
        ASSERT_EQ(novas.size(), 1u) << caso.nome;
        EXPECT_EQ(novas[0].tipo, QStringLiteral("erro")) << caso.nome;
        EXPECT_EQ(novas[0].titulo, QStringLiteral("Erro")) << caso.nome;
        EXPECT_FALSE(novas[0].texto.isEmpty()) << caso.nome;
        // The sound count runs over the whole test, so the third case expects 3, not 1.
        EXPECT_EQ(servicos.sons->vezes(Som::erro), ++erros) << caso.nome;
        // A refusal must leave no row, no file and nothing opened outside the program; checking
        // one of them would miss a code that was drawn and then reported as refused.
        EXPECT_EQ(codigos(), 0) << caso.nome;
        EXPECT_TRUE(arquivos_de_recuperacao().isEmpty()) << caso.nome;
        EXPECT_TRUE(servicos.dialogos->abertos_externamente.empty()) << caso.nome;
    }
}

TEST_F(RecuperarSenha, CodigoDoArquivoRedefineASenhaEOArquivoSomeDepois) {
    const struct {
        const char* nome;
        const char* autorizacao;
    } casos[] = {
        {"senha de outra pessoa da conta", "senha-mae"},
        {"senha ADM", "admin-123"},
    };
    for (const auto& caso : casos) {
        QWidget* janela = abrir(QStringLiteral("casa"));
        ASSERT_NE(janela, nullptr) << caso.nome;
        const std::size_t antes = servicos.dialogos->mostradas.size();
        // The person is typed as "papai", while the expected path below is built from "Papai": the
        // name matches regardless of case and the file uses the stored spelling.
        gerar(janela, QStringLiteral("papai"), QString::fromUtf8(caso.autorizacao));

        auto novas = mostradas_desde(antes);
        ASSERT_EQ(novas.size(), 1u) << caso.nome;
        EXPECT_EQ(novas[0].titulo, QStringLiteral("Código gerado")) << caso.nome;
        const QString caminho =
            AuthManager::caminho_arquivo_recuperacao(QStringLiteral("casa"), QStringLiteral("Papai"));
        EXPECT_EQ(novas[0].texto, QStringLiteral("Código criado com sucesso.\n\nArquivo salvo em:\n") +
                                      QDir::toNativeSeparators(caminho))
            << caso.nome;
        ASSERT_FALSE(servicos.dialogos->abertos_externamente.empty()) << caso.nome;
        // The list of opened files grows over both rounds, hence the last entry.
        EXPECT_EQ(servicos.dialogos->abertos_externamente.back(), QUrl::fromLocalFile(caminho)) << caso.nome;
        // The secret typed to authorise is not left in the window.
        EXPECT_TRUE(achar<QLineEdit>(janela, QStringLiteral("campo_rec_autorizacao"))->text().isEmpty());

        // The person reads the code from the file and types it, in lower case.
        QFile arquivo(caminho);
        // The file has to be read before the code is redeemed, since a successful reset removes
        // it.
        ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly)) << caso.nome;
        const QRegularExpressionMatch achado =
            QRegularExpression(QStringLiteral("Código de recuperação: ([0-9A-F]{8})"))
                .match(QString::fromUtf8(arquivo.readAll()));
        // Closed before the reset because some systems refuse to remove a file that is still open.
        arquivo.close();
        ASSERT_TRUE(achado.hasMatch()) << caso.nome;
        preencher(janela, QStringLiteral("campo_rec_codigo"), achado.captured(1).toLower());
        // In the second round this is already Papai's password, so the reset must accept the
        // person's own current password.
        preencher(janela, QStringLiteral("campo_rec_nova"), QStringLiteral("nova-senha"));
        preencher(janela, QStringLiteral("campo_rec_confirmar"), QStringLiteral("nova-senha"));
        clicar(janela, QStringLiteral("botao_redefinir_senha"));
        esvaziar();

        EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Sucesso")) << caso.nome;
        EXPECT_EQ(servicos.dialogos->ultima()->texto, QStringLiteral("Senha redefinida com sucesso.")) << caso.nome;
        EXPECT_EQ(janela_aberta(QStringLiteral("janela_recuperar_senha")), nullptr) << caso.nome;
        EXPECT_EQ(login->campo_usuario()->text(), QStringLiteral("casa")) << caso.nome;
        EXPECT_FALSE(QFile::exists(caminho)) << caso.nome;
        // Redeemed codes stay in the table marked as used. caso is a reference into casos, so the
        // subtraction gives its index: 1 used code is expected after the first round and 2 after
        // the second.
        EXPECT_EQ(conn().escalar(QStringLiteral("SELECT count(*) FROM recuperacao WHERE usado = 1")).toInt(),
                  static_cast<int>(&caso - casos) + 1)
            << caso.nome;
    }
    // The last new password opens Papai's access.
    EXPECT_EQ(auth().login_por_senha(QStringLiteral("casa"), QStringLiteral("nova-senha")).nome_identificacao,
              QStringLiteral("Papai"));
}

TEST_F(RecuperarSenha, CodigoErradoMostraARecusaDoArmazemEAJanelaFica) {
    QWidget* janela = abrir(QStringLiteral("casa"));
    // It has the shape of a real code, eight hexadecimal digits, but no code was drawn in this
    // test.
    preencher(janela, QStringLiteral("campo_rec_codigo"), QStringLiteral("ABCDEF12"));
    preencher(janela, QStringLiteral("campo_rec_nova"), QStringLiteral("nova-senha"));
    preencher(janela, QStringLiteral("campo_rec_confirmar"), QStringLiteral("nova-senha"));
    // Enter in this half of the window presses nothing: no "Gerar código" behind its back.
    QTest::keyClick(achar(janela, QStringLiteral("campo_rec_confirmar")), Qt::Key_Return);
    esvaziar();
    // An empty list shows that Enter triggered neither button, as a reset with this code would
    // have reported an error.
    EXPECT_TRUE(servicos.dialogos->mostradas.empty());
    clicar(janela, QStringLiteral("botao_redefinir_senha"));
    esvaziar();
    ASSERT_NE(servicos.dialogos->ultima(), nullptr);
    EXPECT_EQ(servicos.dialogos->ultima()->titulo, QStringLiteral("Erro"));
    EXPECT_EQ(servicos.dialogos->ultima()->texto, QStringLiteral("Código inválido ou já usado."));
    // The same window must still be open, so the person can correct the code.
    EXPECT_EQ(janela_aberta(QStringLiteral("janela_recuperar_senha")), janela);
}

}  // namespace
