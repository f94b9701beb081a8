/*
 * Checks the HTTP layer the market code relies on: headers, decoding, redirects, time and size
 * limits, certificates, consent, and the building of service addresses. The fixture tests send
 * requests to local https servers; a failure surfaces as an ErroRede, whose message is compared
 * with the expected sentence. The server log gives the other half of the proof, since it tells a
 * request refused beforehand from one that was sent and then rejected. The last two tests need no
 * server: they read the installation settings and turn a configured host into a URL.
 */
#include "market/http_seguro.h"

#include "local/config_instalacao.h"
#include "market/apoio_mercado.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

using namespace ourivel;

namespace {

class HttpSeguro : public teste::ComServidor {
protected:
    // The message of the ErroRede a request throws, or "<sem erro>".
    static QString erro_de(const std::function<void()>& pedido, bool* certificado = nullptr) {
        // ErroRede is the one exception expected; another kind escapes and fails the test.
        // certificado is written just when a request throws, so callers have to initialise it.
        try {
            pedido();
        } catch (const ErroRede& e) {
            if (certificado) *certificado = e.certificado();
            return e.mensagem();
        }
        return QStringLiteral("<sem erro>");
    }
};

// The ç shows that the body is decoded as UTF-8, and the logged path shows that the query is sent
// as given.
TEST_F(HttpSeguro, JsonComCabecalhosDoPrograma) {
    servidor().definir_rotas({rota_json(QStringLiteral("/a"), QJsonDocument(QJsonArray{1, QStringLiteral("ç")}))});
    const QJsonDocument doc = http_get_json(servicos(), url("bom1", QStringLiteral("/a?x=1")));
    EXPECT_EQ(doc.array(), (QJsonArray{1, QStringLiteral("ç")}));
    const auto pedidos = servidor().tirar_pedidos();
    ASSERT_EQ(pedidos.size(), 1u);
    const QJsonObject cab = pedidos[0].value(QStringLiteral("cabecalhos")).toObject();
    EXPECT_EQ(cab.value(QStringLiteral("User-Agent")).toString(), QStringLiteral("Mozilla/5.0 Ourivel/1.0"));
    EXPECT_EQ(cab.value(QStringLiteral("Accept")).toString(), QStringLiteral("application/json,text/plain,*/*"));
    EXPECT_EQ(pedidos[0].value(QStringLiteral("caminho")).toString(), QStringLiteral("/a?x=1"));
}

// Text is read as UTF-8 with its leading byte order mark removed, and as Latin-1 when the bytes
// are not valid UTF-8. In Latin-1 the í of Título is one byte followed by an ASCII letter, which
// UTF-8 does not allow, so the two encodings can be told apart.
TEST_F(HttpSeguro, TextoUtf8OuLatin1) {
    servidor().definir_rotas({
        QJsonObject{{"caminho", "/utf8"}, {"corpo", QStringLiteral("\uFEFFTítulo;Preço")}},
        QJsonObject{{"caminho", "/latin1"}, {"corpo", QStringLiteral("Título;Preço")}, {"codificacao", "latin-1"}},
        QJsonObject{{"caminho", "/latin1-json"}, {"corpo", QStringLiteral("[\"Preço\"]")}, {"codificacao", "latin-1"}},
    });
    EXPECT_EQ(http_get_text(servicos(), url("bom1", QStringLiteral("/utf8"))), QStringLiteral("Título;Preço"));
    // JSON is UTF-8 only: a byte that is not is dropped, the answer still read.
    EXPECT_EQ(http_get_json(servicos(), url("bom1", QStringLiteral("/latin1-json"))).array().first().toString(),
              QStringLiteral("Preo"));
    EXPECT_EQ(http_get_text(servicos(), url("bom1", QStringLiteral("/latin1"))), QStringLiteral("Título;Preço"));
    const auto pedidos = servidor().tirar_pedidos();
    ASSERT_EQ(pedidos.size(), 3u);
    EXPECT_EQ(pedidos[0].value("cabecalhos").toObject().value("Accept").toString(),
              QStringLiteral("text/csv,text/plain,*/*"));
}

// The redirect target is relative, so it is resolved against the address that sent it and stays on
// the same host.
TEST_F(HttpSeguro, RedirecionamentoNoMesmoServicoESeguido) {
    servidor().definir_rotas({
        QJsonObject{{"caminho", "/velho"}, {"status", 302}, {"local", "/novo"}},
        rota_json(QStringLiteral("/novo"), QJsonDocument(QJsonObject{{"ok", true}})),
    });
    EXPECT_TRUE(http_get_json(servicos(), url("bom1", QStringLiteral("/velho"))).object().value("ok").toBool());
}

// Requests that must fail, each with its own sentence, and never reach
// anything but the configured https hosts.
TEST_F(HttpSeguro, Falhas) {
    const QString http = QStringLiteral("http://") + servidor().host("http") + QStringLiteral("/x");
    // The oversized bodies are 5 MiB against the 4 MiB JSON limit, one with a declared length and
    // one without, so the limit must also hold when no size is announced.
    servidor().definir_rotas({
        QJsonObject{{"caminho", "/para-http"}, {"status", 302}, {"local", http}},
        QJsonObject{{"caminho", "/para-outro-host"}, {"status", 301}, {"local", url("estranho", "/x")}},
        QJsonObject{{"caminho", "/para-arquivo"}, {"status", 302}, {"local", "file:///etc/passwd"}},
        QJsonObject{{"caminho", "/para-secundario"}, {"status", 307}, {"local", url("bom2", "/x")}},
        QJsonObject{{"caminho", "/ciclo"}, {"status", 302}, {"local", "/ciclo"}},
        QJsonObject{{"caminho", "/lento"}, {"atraso", 2.5}, {"corpo", "[]"}},
        QJsonObject{{"caminho", "/gotejando"}, {"gotejar", 0.2}, {"corpo", QString(40, u' ') + "[]"}},
        QJsonObject{{"caminho", "/truncado"}, {"truncar", true}, {"corpo", "[1,2"}},
        QJsonObject{{"caminho", "/enorme"}, {"repetir", 5 * 1024 * 1024}},
        QJsonObject{{"caminho", "/enorme-sem-tamanho"}, {"repetir", 5 * 1024 * 1024}, {"sem_tamanho", true}},
        QJsonObject{{"caminho", "/quebrado"}, {"corpo", "{\"chart\": "}},
        QJsonObject{{"caminho", "/erro"}, {"status", 500}, {"corpo", "{}"}},
    });
    const struct {
        const char* nome;
        QString url;
        const char* inicio;  // of the sentence
        // Zero means refused before a request was sent. One means the redirect or bad reply came
        // back and nothing further was asked. For /ciclo it is six: the first request plus five
        // redirects followed.
        int pedidos;         // requests the server saw
    } casos[] = {
        {"http direto", http, "Endereço recusado: só são consultados endereços https", 0},
        {"host não configurado", url("estranho", "/x"), "Endereço recusado", 0},
        {"arquivo local", QStringLiteral("file:///etc/passwd"), "Endereço recusado", 0},
        {"usuário no endereço", QStringLiteral("https://eu@") + servidor().host("bom1") + "/x", "Endereço recusado", 0},
        {"redireciona para http", url("bom1", "/para-http"), "O servidor 127.0.0.1", 1},
        {"redireciona para outro host", url("bom1", "/para-outro-host"), "O servidor 127.0.0.1", 1},
        {"redireciona para arquivo", url("bom1", "/para-arquivo"), "O servidor 127.0.0.1", 1},
        {"redireciona para outro serviço", url("bom1", "/para-secundario"), "O servidor 127.0.0.1", 1},
        {"redireciona sem fim", url("bom1", "/ciclo"), "O servidor 127.0.0.1", 6},
        {"lento", url("bom1", "/lento"), "O servidor 127.0.0.1", 1},
        {"gotejando além do prazo total", url("bom1", "/gotejando"), "O servidor 127.0.0.1", 1},
        {"truncado", url("bom1", "/truncado"), "A resposta de 127.0.0.1", 1},
        {"enorme", url("bom1", "/enorme"), "A resposta de 127.0.0.1", 1},
        {"enorme sem tamanho", url("bom1", "/enorme-sem-tamanho"), "A resposta de 127.0.0.1", 1},
        {"JSON quebrado", url("bom1", "/quebrado"), "A resposta de 127.0.0.1", 1},
        {"erro HTTP", url("bom1", "/erro"), "O servidor 127.0.0.1", 1},
    };
    for (const auto& caso : casos) {
        // The short limits 1 and 2 keep the slow cases brief: the 2.5 delay of /lento is beyond
        // both. /gotejando keeps sending bytes, so a limit on silence alone would not stop it and
        // the total one has to.
        const QString msg = erro_de([&] { http_get_json(servicos(), caso.url, 1, 2); });
        EXPECT_TRUE(msg.startsWith(QString::fromUtf8(caso.inicio))) << caso.nome << ": " << msg.toStdString();
        EXPECT_EQ(servidor().tirar_pedidos().size(), static_cast<size_t>(caso.pedidos)) << caso.nome;
    }
}

// The whole sentence is compared here, where Falhas checks the opening. Each names the server
// asked, and the redirect one also names the refused target.
TEST_F(HttpSeguro, MensagensDasFalhas) {
    servidor().definir_rotas({
        QJsonObject{{"caminho", "/para-http"}, {"status", 302}, {"local", "http://127.0.0.1:1/x"}},
        QJsonObject{{"caminho", "/lento"}, {"atraso", 2.5}, {"corpo", "[]"}},
        QJsonObject{{"caminho", "/enorme"}, {"repetir", 5 * 1024 * 1024}, {"sem_tamanho", true}},
        QJsonObject{{"caminho", "/truncado"}, {"truncar", true}, {"corpo", "[1,2"}},
        QJsonObject{{"caminho", "/erro"}, {"status", 503}},
    });
    const QString h = servidor().host("bom1");
    const struct {
        const char* caminho;
        QString esperado;
    } casos[] = {
        {"/para-http",
         QStringLiteral("O servidor %1 redirecionou para um endereço não permitido (http://127.0.0.1:1/x); "
                        "só endereços https do mesmo serviço são seguidos.")
             .arg(h)},
        {"/lento", QStringLiteral("O servidor %1 não respondeu a tempo. Tente novamente mais tarde.").arg(h)},
        {"/enorme", QStringLiteral("A resposta de %1 passou do limite de 4 MiB e foi descartada.").arg(h)},
        {"/truncado", QStringLiteral("A resposta de %1 chegou incompleta. Tente novamente mais tarde.").arg(h)},
        {"/erro", QStringLiteral("O servidor %1 respondeu com erro HTTP 503.").arg(h)},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(erro_de([&] { http_get_json(servicos(), url("bom1", caso.caminho), 1, 3); }), caso.esperado)
            << caso.caminho;
}

// 6 MiB is above the 4 MiB allowed for JSON and below the 64 MiB allowed for text, so it must
// arrive whole; 65 MiB must be dropped.
TEST_F(HttpSeguro, TextoGrandeAteSeuLimite) {
    // Above the JSON cap, within the text cap: a Treasury table may be this big.
    servidor().definir_rotas({
        QJsonObject{{"caminho", "/tabela"}, {"repetir", 6 * 1024 * 1024}},
        QJsonObject{{"caminho", "/tabela-demais"}, {"repetir", 65 * 1024 * 1024}, {"sem_tamanho", true}},
    });
    EXPECT_EQ(http_get_text(servicos(), url("bom1", "/tabela")).size(), 6 * 1024 * 1024);
    EXPECT_EQ(
        erro_de([&] { http_get_text(servicos(), url("bom1", "/tabela-demais")); }),
        QStringLiteral("A resposta de %1 passou do limite de 64 MiB e foi descartada.").arg(servidor().host("bom1")));
}

TEST_F(HttpSeguro, CertificadosVerificados) {
    // Both hosts are made configured services first. Otherwise they would be refused as unknown
    // addresses, as in Falhas, and the certificate check would not be reached.
    configurar(SERVICO_COTACOES, servidor().host("estranho"));
    configurar(SERVICO_COTACOES_SECUNDARIO, servidor().host("nome_errado"));
    servidor().definir_rotas({rota_json(QStringLiteral("/a"), QJsonDocument(QJsonArray{}))});
    const struct {
        const char* nome;
        const char* servidor;
        bool sem_bundle;
    } casos[] = {
        {"autoridade desconhecida", "estranho", false},
        {"certificado de outro nome", "nome_errado", false},
        // Without the configured bundle the system's store is used, which does
        // not know the test authority: proof that the setting is what trusts it.
        {"sem o arquivo de certificados", "bom1", true},
    };
    for (const auto& caso : casos) {
        // Written afresh in each round, ahead of the request, because the cases differ in this
        // setting.
        ASSERT_TRUE(gravar_valor_instalacao(QString::fromLatin1(CHAVE_CA_SERVICOS),
                                            caso.sem_bundle ? QString() : servidor().ca()));
        // Starts as false in each round, so a true from the case before cannot hide a missing
        // flag.
        bool certificado = false;
        const QString msg = erro_de([&] { http_get_json(servicos(), url(caso.servidor, "/a"), 2, 4); }, &certificado);
        EXPECT_TRUE(msg.startsWith(QStringLiteral("Falha de certificado SSL ao acessar a internet. ")))
            << caso.nome << ": " << msg.toStdString();
        EXPECT_TRUE(msg.contains(QStringLiteral(" Detalhe técnico: "))) << caso.nome;
        EXPECT_TRUE(certificado) << caso.nome;
    }
    // The connection fails during the TLS handshake, before an HTTP request is sent, so the log
    // stays empty.
    EXPECT_TRUE(servidor().tirar_pedidos().empty());
}

// The route exists and would answer, so the empty log shows that consent is checked before the
// network is used.
TEST_F(HttpSeguro, SemConsentimentoNadaSai) {
    servidor().definir_rotas({rota_json(QStringLiteral("/a"), QJsonDocument(QJsonArray{}))});
    EXPECT_EQ(erro_de([&] { http_get_json(servicos(false), url("bom1", "/a")); }), texto_busca_nao_autorizada());
    EXPECT_TRUE(servidor().tirar_pedidos().empty());
}

TEST(ServicosMercado, HostsDaInstalacao) {
    QTemporaryDir raiz;
    // Keeps the installation data in a temporary folder, apart from the real settings. It has to
    // come before the first read, and after raiz, since locals are destroyed in reverse order and
    // the folder must outlive it.
    teste::DadosEmPastaPropria dados(raiz.path());
    // Nothing is stored in the new folder yet, so these are the default hosts.
    const ServicosMercado padrao = servicos_mercado_instalacao(false);
    EXPECT_EQ(padrao.host_bcb, QStringLiteral("api.bcb.gov.br"));
    EXPECT_EQ(padrao.host_cotacoes, QStringLiteral("query1.finance.yahoo.com"));
    EXPECT_EQ(padrao.host_cotacoes_secundario, QStringLiteral("query2.finance.yahoo.com"));
    EXPECT_EQ(padrao.host_tesouro, QStringLiteral("www.tesourotransparente.gov.br"));
    EXPECT_TRUE(padrao.ca_bundle.isEmpty());
    EXPECT_FALSE(padrao.busca_autorizada);
    EXPECT_TRUE(ssl_contexto_seguro(padrao).ca_bundle.isEmpty());

    ASSERT_TRUE(gravar_valor_instalacao(QStringLiteral("servicos/tesouro"), QStringLiteral("espelho.local:8443")));
    ASSERT_TRUE(gravar_valor_instalacao(QStringLiteral("servicos/ca_bundle"), QStringLiteral("/nao/existe.pem")));
    const ServicosMercado s = servicos_mercado_instalacao(true);
    EXPECT_EQ(s.host_tesouro, QStringLiteral("espelho.local:8443"));
    EXPECT_TRUE(s.busca_autorizada);
    // A bundle that is not there leaves the system's store.
    EXPECT_TRUE(ssl_contexto_seguro(s).ca_bundle.isEmpty());
}

// Host text is trimmed and lower-cased, the default port 443 is dropped, and an IPv6 address keeps
// its brackets. A path, user or scheme in the setting, an empty setting or an unreadable port is
// refused with ErroRede, so the setting can choose host and port but not the rest of the URL.
TEST(ServicosMercado, EnderecosDosServicos) {
    const struct {
        const char* nome;
        const char* host;
        const char* esperado;  // nullptr: refused
    } casos[] = {
        {"nome", "api.bcb.gov.br", "https://api.bcb.gov.br/p?q=1"},
        {"maiúsculas e brancos", " API.BCB.gov.br ", "https://api.bcb.gov.br/p?q=1"},
        {"porta", "127.0.0.1:8443", "https://127.0.0.1:8443/p?q=1"},
        {"porta padrão some", "exemplo.com:443", "https://exemplo.com/p?q=1"},
        {"IPv6", "[::1]:8443", "https://[::1]:8443/p?q=1"},
        {"com caminho", "exemplo.com/outro", nullptr},
        {"com usuário", "eu@exemplo.com", nullptr},
        {"com esquema", "http://exemplo.com", nullptr},
        {"vazio", "", nullptr},
        {"porta ilegível", "exemplo.com:abc", nullptr},
    };
    for (const auto& caso : casos) {
        QString obtido;
        try {
            obtido = url_servico(QString::fromUtf8(caso.host), QStringLiteral("/p"), QStringLiteral("q=1"));
        } catch (const ErroRede& e) {
            // A throw is right just for the cases marked nullptr. The opposite mistake, a bad host
            // that yields a URL, is caught by the ASSERT_NE below, which the continue skips for
            // refused cases.
            EXPECT_EQ(caso.esperado, nullptr) << caso.nome << ": " << e.mensagem().toStdString();
            EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("O endereço configurado para o serviço online")));
            continue;
        }
        ASSERT_NE(caso.esperado, nullptr) << caso.nome << ": " << obtido.toStdString();
        EXPECT_EQ(obtido, QString::fromUtf8(caso.esperado)) << caso.nome;
    }
}

}  // namespace
