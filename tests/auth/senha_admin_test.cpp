#include "auth/senha_admin.h"

#include "auth_apoio.h"
#include "local/caminhos.h"
#include "local/config_instalacao.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "apoio/pasta_dados.h"

namespace ourivel {
namespace {

using teste::mensagem_de_erro;

// A fresh data folder per test, so the settings file starts absent.
class SenhaAdminTeste : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_raiz.isValid()); }
    static QByteArray conteudo_ini() {
        QFile f(caminho_config_instalacao());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A password as the earlier version stored it, with a cheap hash, and no
    // value of the current form.
    static void gravar_forma_antiga(const QString& senha) {
        ASSERT_TRUE(gravar_valores_instalacao({{QString::fromLatin1(CHAVE_SENHA_ADMIN), QString()},
                                               {QString::fromLatin1(CHAVE_SENHA_ADMIN_SALT), QStringLiteral("sal")},
                                               {QString::fromLatin1(CHAVE_SENHA_ADMIN_HASH),
                                                teste::hash_com_iteracoes(senha, QStringLiteral("sal"), 1000)}}));
    }

private:
    QTemporaryDir m_raiz;
    teste::DadosEmPastaPropria m_dados{m_raiz.path()};
};

TEST_F(SenhaAdminTeste, SemSenhaConfiguradaNadaConfere) {
    EXPECT_FALSE(senha_admin_definida());
    for (const QString& texto : {QString(), QStringLiteral("admin"), QStringLiteral("123456")})
        EXPECT_FALSE(conferir_senha_admin(texto)) << texto.toStdString();
    // An empty hash in the file is no password either, in either form.
    ASSERT_TRUE(gravar_valor_instalacao(QString::fromLatin1(CHAVE_SENHA_ADMIN_SALT), QStringLiteral("x")));
    EXPECT_FALSE(senha_admin_definida());
    EXPECT_FALSE(conferir_senha_admin(QString()));
    ASSERT_TRUE(gravar_valor_instalacao(QString::fromLatin1(CHAVE_SENHA_ADMIN), QStringLiteral("x$")));
    EXPECT_FALSE(senha_admin_definida());
}

TEST_F(SenhaAdminTeste, DefinirRecusaSenhaCurtaOuSemConfirmacao) {
    const struct {
        const char* nome;
        QString senha, confirmacao, mensagem;
    } casos[] = {
        {"cinco caracteres", QStringLiteral("12345"), QStringLiteral("12345"),
         QStringLiteral("A senha ADM precisa ter pelo menos 6 caracteres.")},
        {"cinco emojis são cinco caracteres", QStringLiteral("😀😀😀😀😀"), QStringLiteral("😀😀😀😀😀"),
         QStringLiteral("A senha ADM precisa ter pelo menos 6 caracteres.")},
        {"curta e diferente", QStringLiteral("123"), QStringLiteral("456"),
         QStringLiteral("A senha ADM precisa ter pelo menos 6 caracteres.")},
        {"confirmação diferente", QStringLiteral("segredo1"), QStringLiteral("segredo2"),
         QStringLiteral("As senhas não coincidem.")},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(mensagem_de_erro([&] { definir_senha_admin(caso.senha, caso.confirmacao); }), caso.mensagem)
            << caso.nome;
    EXPECT_FALSE(senha_admin_definida());
    EXPECT_FALSE(QFile::exists(caminho_config_instalacao()));
}

TEST_F(SenhaAdminTeste, GuardadaComoHashNuncaEmClaro) {
    const QString senha = QStringLiteral("Cofre#Família9");
    definir_senha_admin(senha, senha);
    EXPECT_TRUE(senha_admin_definida());

    const QByteArray ini = conteudo_ini();
    EXPECT_FALSE(ini.contains(senha.toUtf8()));
    EXPECT_FALSE(ini.contains("Cofre"));
    // Salt, "$" and the hash in the users-store form, in one value.
    const QString valor = valor_instalacao(QString::fromLatin1(CHAVE_SENHA_ADMIN));
    const QString salt = valor.section(u'$', 0, 0);
    const QString hash = valor.section(u'$', 1);
    EXPECT_EQ(salt.size(), 32) << valor.toStdString();
    EXPECT_TRUE(hash.startsWith(QStringLiteral("pbkdf2_sha256$600000$"))) << valor.toStdString();
    EXPECT_EQ(hash.size(), QStringLiteral("pbkdf2_sha256$600000$").size() + 64);
    EXPECT_FALSE(ini.contains("senha_salt"));
    EXPECT_FALSE(ini.contains("senha_hash"));
    EXPECT_TRUE(conferir_senha_admin(senha));
}

// The checks run on a cheap hash written straight into the file (the count is
// read from the hash itself): every derivation at the real count is slow. The
// file is in the earlier form, salt and hash under two keys, as installations
// of the earlier version have it.
TEST_F(SenhaAdminTeste, ConferidaExatamenteEAlteradaSoComAAtual) {
    const QString senha = QStringLiteral("Cofre#Família9");
    gravar_forma_antiga(senha);
    const struct {
        const char* nome;
        QString texto;
        bool confere;
    } casos[] = {
        {"exata", senha, true},
        {"com espaço", senha + QLatin1Char(' '), false},
        {"outra caixa", senha.toLower(), false},
        {"vazia", QString(), false},
    };
    for (const auto& caso : casos) EXPECT_EQ(conferir_senha_admin(caso.texto), caso.confere) << caso.nome;

    EXPECT_EQ(mensagem_de_erro([&] {
                  alterar_senha_admin(QStringLiteral("errada"), QStringLiteral("nova123"), QStringLiteral("nova123"));
              }),
              QStringLiteral("Senha ADM incorreta."));
    EXPECT_TRUE(conferir_senha_admin(senha));
    alterar_senha_admin(senha, QStringLiteral("nova123"), QStringLiteral("nova123"));
    EXPECT_TRUE(conferir_senha_admin(QStringLiteral("nova123")));
    EXPECT_FALSE(conferir_senha_admin(senha));
    // The new password replaces the earlier form's keys in the same write.
    const QByteArray ini = conteudo_ini();
    EXPECT_FALSE(ini.contains("nova123"));
    EXPECT_FALSE(ini.contains("senha_salt"));
    EXPECT_FALSE(ini.contains("senha_hash"));
}

// A crash at any write of a password change: the change either failed and the
// old password still opens the administration, or it is whole and the new one
// does. Never a salt beside a hash it was not made with, which opens nothing.
TEST_F(SenhaAdminTeste, QuedaEmQualquerGravacaoDeixaUmaSenhaQueAbre) {
    const QString antiga = QStringLiteral("Cofre-antigo1");
    const QString nova = QStringLiteral("Cofre-novo22");
    for (int queda_na_gravacao : {1, 2}) {
        gravar_forma_antiga(antiga);
        int gravacoes = 0;
        definir_gancho_gravacao_instalacao([&] { return ++gravacoes < queda_na_gravacao; });
        const QString erro = mensagem_de_erro([&] { alterar_senha_admin(antiga, nova, nova); });
        definir_gancho_gravacao_instalacao({});

        const bool falhou = !erro.isEmpty();
        if (falhou) EXPECT_EQ(erro, QStringLiteral("Não consegui salvar a senha ADM.")) << queda_na_gravacao;
        EXPECT_EQ(conferir_senha_admin(antiga), falhou) << "queda na gravação " << queda_na_gravacao;
        EXPECT_EQ(conferir_senha_admin(nova), !falhou) << "queda na gravação " << queda_na_gravacao;
    }
}

}  // namespace
}  // namespace ourivel
