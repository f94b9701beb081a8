#pragma once

// A fixture for the tests that reach the loopback HTTPS server: one server for
// the whole test program (making its certificates takes a moment), and per
// test a data folder of its own whose installation settings point the four
// service hosts and the CA bundle at it, as a user would set them.
#include "local/config_instalacao.h"
#include "market/servicos_mercado.h"

#include "apoio/impressao_qt.h"
#include "apoio/pasta_dados.h"
#include "market/servidor_teste.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace ourivel::teste {

class ComServidor : public ::testing::Test {
public:
    // Called once at the end of the test program, while Qt still runs.
    static void parar_servidor() { s_servidor.reset(); }

protected:
    static void SetUpTestSuite() {
        if (!s_servidor) s_servidor = std::make_unique<ServidorHttpsTeste>();
    }

    void SetUp() override {
        ASSERT_TRUE(m_raiz.isValid());
        m_dados = std::make_unique<DadosEmPastaPropria>(m_raiz.path());
        configurar(SERVICO_BCB, servidor().host("bom1"));
        configurar(SERVICO_COTACOES, servidor().host("bom1"));
        configurar(SERVICO_COTACOES_SECUNDARIO, servidor().host("bom2"));
        configurar(SERVICO_TESOURO, servidor().host("bom1"));
        ASSERT_TRUE(gravar_valor_instalacao(QString::fromLatin1(CHAVE_CA_SERVICOS), servidor().ca()));
        servidor().definir_rotas({});
        servidor().tirar_pedidos();
    }
    void TearDown() override { m_dados.reset(); }

    static ServidorHttpsTeste& servidor() { return *s_servidor; }
    static void configurar(const char* servico, const QString& host) {
        ASSERT_TRUE(gravar_valor_instalacao(QString::fromLatin1(GRUPO_SERVICOS) + u'/' + QLatin1String(servico), host));
    }
    // The settings as the store hands them to a fetch, with consent.
    static ServicosMercado servicos(bool autorizada = true) { return servicos_mercado_instalacao(autorizada); }
    static QString url(const char* servidor_nome, const QString& caminho) {
        return QStringLiteral("https://") + servidor().host(servidor_nome) + caminho;
    }

    // A route of the test server answering `caminho` with a JSON body.
    static QJsonObject rota_json(const QString& caminho, const QJsonDocument& corpo, const char* servidor_nome = "*") {
        return QJsonObject{{QStringLiteral("caminho"), caminho},
                           {QStringLiteral("servidor"), QString::fromLatin1(servidor_nome)},
                           {QStringLiteral("corpo"), QString::fromUtf8(corpo.toJson(QJsonDocument::Compact))}};
    }

private:
    static inline std::unique_ptr<ServidorHttpsTeste> s_servidor;
    QTemporaryDir m_raiz;
    std::unique_ptr<DadosEmPastaPropria> m_dados;
};

}  // namespace ourivel::teste
