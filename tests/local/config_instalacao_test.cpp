/*
 * Checks the installation settings kept in ourivel.ini: plain values written and read back, then
 * the two readers built on them, one for the author's page and one for a service's host. Each test
 * starts with no stored values, so a first read shows the default and later reads show what the
 * test wrote.
 */
#include "local/config_instalacao.h"

#include "local/caminhos.h"

#include "apoio/impressao_qt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "apoio/pasta_dados.h"

using namespace ourivel;

namespace {

// A fresh data folder per test; the process environment is restored after.
class ConfigInstalacaoTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_raiz.isValid()); }

private:
    // Declared before m_dados, which needs its path; destruction goes the other way round, so the
    // folder outlasts the environment that points at it.
    QTemporaryDir m_raiz;
    teste::DadosEmPastaPropria m_dados{m_raiz.path()};
};

TEST_F(ConfigInstalacaoTest, ArquivoNaPastaDeDadosCriadoAoGravar) {
    EXPECT_EQ(caminho_config_instalacao(), QDir(pasta_dados_app()).filePath(QStringLiteral("ourivel.ini")));
    // Has to come before the first write: asking for the path must not create the folder.
    EXPECT_FALSE(QDir(pasta_dados_app()).exists());
    EXPECT_EQ(valor_instalacao(QStringLiteral("geral/x"), QStringLiteral("padrão")), QStringLiteral("padrão"));

    // The semicolon, equals sign and quotes all have a meaning in an INI file, so they must be
    // escaped on writing to come back unchanged.
    ASSERT_TRUE(gravar_valor_instalacao(QStringLiteral("geral/x"), QStringLiteral("Olá; = \"mundo\"")));
    EXPECT_TRUE(QFile::exists(caminho_config_instalacao()));
    EXPECT_EQ(valor_instalacao(QStringLiteral("geral/x")), QStringLiteral("Olá; = \"mundo\""));
    // An empty value removes the key, so the default applies again.
    ASSERT_TRUE(gravar_valor_instalacao(QStringLiteral("geral/x"), QString()));
    EXPECT_EQ(valor_instalacao(QStringLiteral("geral/x"), QStringLiteral("padrão")), QStringLiteral("padrão"));
}

TEST_F(ConfigInstalacaoTest, PaginaDoAutorSoComEnderecoWeb) {
    const struct {
        const char* nome;
        QString valor, esperado;
    } casos[] = {
        {"sem configuração", QString(), QString()},
        {"https", QStringLiteral(" https://exemplo.com.br/trabalho "),
         QStringLiteral("https://exemplo.com.br/trabalho")},
        {"http", QStringLiteral("http://exemplo.com"), QStringLiteral("http://exemplo.com")},
        {"HTTPS em maiúsculas", QStringLiteral("HTTPS://exemplo.com"), QStringLiteral("HTTPS://exemplo.com")},
        {"arquivo local", QStringLiteral("file:///usr/bin/xterm"), QString()},
        {"javascript", QStringLiteral("javascript:alert(1)"), QString()},
        {"sem esquema", QStringLiteral("exemplo.com"), QString()},
        {"https sem host", QStringLiteral("https://"), QString()},
    };
    for (const auto& caso : casos) {
        ASSERT_TRUE(gravar_valor_instalacao(QString::fromLatin1(CHAVE_PAGINA_AUTOR), caso.valor)) << caso.nome;
        EXPECT_EQ(pagina_autor(), caso.esperado) << caso.nome;
    }
}

TEST_F(ConfigInstalacaoTest, HostDeServicoComPadraoPublico) {
    // Nothing is stored yet, so the host passed as default comes back.
    EXPECT_EQ(host_servico(QStringLiteral("bcb"), QStringLiteral("api.bcb.gov.br")), QStringLiteral("api.bcb.gov.br"));
    // The key is the group `servicos/` plus the service name given to host_servico; the stored
    // host then wins over the default, without its surrounding spaces.
    ASSERT_TRUE(gravar_valor_instalacao(QStringLiteral("servicos/bcb"), QStringLiteral(" espelho.local ")));
    EXPECT_EQ(host_servico(QStringLiteral("bcb"), QStringLiteral("api.bcb.gov.br")), QStringLiteral("espelho.local"));
}

}  // namespace
