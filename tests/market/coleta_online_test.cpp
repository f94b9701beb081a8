/*
 * Checks coletar_dados_online, which takes one request listing indicators, Treasury, quotes and
 * dividends and returns the answers together. The tests fill a PedidoAtualizacaoOnline, run the
 * collection against the local test server, then look at two sides: the returned structure and the
 * server's log of requests. The log shows what the result cannot, namely that duplicates were
 * merged, how many requests overlapped, and that nothing was sent without consent.
 */
#include "market/coleta_online.h"

#include "market/apoio_mercado.h"
#include "market/respostas_servicos.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ourivel;

namespace {

class Coleta : public teste::ComServidor {
protected:
    // The symbol must be given as it appears in the URL, so BRL=X is passed as BRL%3DX.
    static QJsonObject grafico(const QString& simbolo, const QJsonDocument& doc) {
        return rota_json(QStringLiteral("/v8/finance/chart/") + simbolo, doc);
    }
};

TEST_F(Coleta, TudoDeUmaVezCadaSimboloUmaVez) {
    teste::Grafico fii;
    teste::dividendo(fii.dividendos, QDate(2025, 2, 14), 0.10);
    servidor().definir_rotas({
        rota_json(QStringLiteral("/dados/serie/bcdata.sgs.1178/dados/ultimos/1"), teste::serie_bcb("14.90")),
        rota_json(QStringLiteral("/dados/serie/bcdata.sgs.12/dados/ultimos/1"), teste::serie_bcb("0.0551")),
        QJsonObject{{"caminho", "/ckan/api/3/action/package_show"}, {"status", 503}},
        grafico("PETR4.SA", teste::grafico_preco(38)),
        grafico("AAPL", teste::grafico_preco(10, "USD")),
        grafico("MSFT", teste::grafico_preco(20, "USD")),
        grafico("BRL%3DX", teste::grafico_preco(5)),
        QJsonObject{{"caminho", "/v8/finance/chart/MXRF11.SA"},
                    {"corpo", QString::fromUtf8(fii.json().toJson(QJsonDocument::Compact))}},
    });
    PedidoAtualizacaoOnline pedido;
    pedido.indicadores = true;
    pedido.tesouro = true;
    // Seven entries become five results: the three spellings of PETR4 merge, while AAPL, MSFT, the
    // refused PETR/4 and the empty ticker stay separate.
    pedido.cotacoes = {{"PETR4", "", "Ação BR"},      {" petr4 ", "", "Ação BR"},    {"PETR4.SA", "", "Ação"},
                       {"AAPL", "", "Ação exterior"}, {"MSFT", "", "Ação exterior"}, {"PETR/4", "", "Ação BR"},
                       {"", "CDB X", "CDB"}};
    // Three entries become one: the two spellings of MXRF11 merge, keeping the name from the
    // first, and the empty ticker is dropped rather than answered.
    pedido.proventos = {{"MXRF11", "Maxi Renda", "FII"}, {"mxrf11", "", "FIIs"}, {"", "", "FII"}};
    const ColetaOnline c = coletar_dados_online(servicos(), pedido);

    // The Treasury route answers 503, yet its result is present and holds the error; the other
    // parts still arrive with their values.
    ASSERT_TRUE(c.selic && c.cdi && c.tesouro);
    EXPECT_EQ(c.selic->valor, 14.90);
    EXPECT_EQ(c.cdi->linha, QStringLiteral("CDI estimado: 14.89% a.a."));
    EXPECT_TRUE(c.tesouro->titulos.empty());
    EXPECT_EQ(c.tesouro->erro,
              QStringLiteral("O servidor %1 respondeu com erro HTTP 503.").arg(servidor().host("bom1")));

    // Three spellings of PETR4, one request; a refused ticker and an empty one
    // each keep their own answer.
    ASSERT_EQ(c.cotacoes.size(), 5u);
    for (const char* t : {"PETR4", "petr4", "PETR4.SA"}) {
        // PETR4.SA was asked with type Ação and is found here under Ação BR, so the lookup does
        // not need the type text exactly as it was asked.
        const CotacaoColetada* p = c.cotacao(QString::fromLatin1(t), QStringLiteral("Ação BR"));
        ASSERT_NE(p, nullptr) << t;
        EXPECT_EQ(p->cotacao.preco, 38.0) << t;
    }
    // 10 dollars at the route's rate of 5 gives 50 reais.
    EXPECT_EQ(c.cotacao("AAPL", "Ação exterior")->cotacao.preco, 50.0);
    EXPECT_EQ(c.cotacao("MSFT", "Ação exterior")->cotacao.preco, 100.0);
    EXPECT_TRUE(c.cotacao("PETR/4", "Ação BR")->cotacao.fonte.startsWith(QStringLiteral("Código inválido")));
    EXPECT_FALSE(c.cotacao("", "CDB")->cotacao.preco);
    EXPECT_EQ(c.cotacao("VALE3", "Ação BR"), nullptr);

    ASSERT_EQ(c.proventos.size(), 1u);
    const ProventosColetados* p = c.proventos_de("MXRF11", "FII");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->eventos.size(), 1u);
    EXPECT_EQ(p->eventos[0].nome, QStringLiteral("Maxi Renda"));
    EXPECT_TRUE(p->erro.isEmpty());

    QStringList graficos;
    for (const QJsonObject& pedido_visto : servidor().tirar_pedidos()) {
        const QString caminho = pedido_visto.value("caminho").toString();
        if (caminho.startsWith(QStringLiteral("/v8/"))) graficos << caminho.section(u'?', 0, 0);
    }
    // Sorted because concurrent requests can reach the server in varying order.
    graficos.sort();
    // The dollar once for both US stocks.
    EXPECT_EQ(graficos, (QStringList{"/v8/finance/chart/AAPL", "/v8/finance/chart/BRL%3DX", "/v8/finance/chart/MSFT",
                                     "/v8/finance/chart/MXRF11.SA", "/v8/finance/chart/PETR4.SA"}));
}

TEST_F(Coleta, NoMaximoQuatroPedidosAoMesmoTempo) {
    // The prefix route answers any chart symbol, and the delay keeps requests open long enough to
    // overlap.
    servidor().definir_rotas({QJsonObject{{"caminho", "/v8/finance/chart/"},
                                          {"prefixo", true},
                                          {"atraso", 0.4},
                                          {"corpo", QString::fromUtf8(teste::grafico_preco(10).toJson())}}});
    PedidoAtualizacaoOnline pedido;
    // ATIV10 to ATIV21 are twelve different symbols, so merging duplicates cannot lower the
    // request count.
    for (int i = 0; i < 12; ++i)
        pedido.cotacoes.push_back({QStringLiteral("ATIV%1").arg(i + 10), QString(), QStringLiteral("FII")});
    const ColetaOnline c = coletar_dados_online(servicos(), pedido);
    ASSERT_EQ(c.cotacoes.size(), 12u);
    for (const CotacaoColetada& q : c.cotacoes) EXPECT_EQ(q.cotacao.preco, 10.0) << q.ticker.toStdString();

    const auto pedidos = servidor().tirar_pedidos();
    ASSERT_EQ(pedidos.size(), 12u);
    int maximo = 0;
    // The peak is the highest ativos value among the logged requests.
    for (const QJsonObject& p : pedidos) maximo = std::max(maximo, p.value("ativos").toInt());
    EXPECT_LE(maximo, MAXIMO_PEDIDOS_SIMULTANEOS);
    EXPECT_GE(maximo, 2);  // they did run side by side
}

TEST_F(Coleta, SemConsentimentoNadaSaiECadaRespostaDizPorque) {
    PedidoAtualizacaoOnline pedido;
    pedido.indicadores = pedido.tesouro = true;
    pedido.cotacoes = {{"PETR4", "", "Ação BR"}};
    pedido.proventos = {{"MXRF11", "", "FII"}};
    const ColetaOnline c = coletar_dados_online(servicos(false), pedido);
    // The same reason has to appear in each part's own field: linha, erro or fonte.
    const QString motivo = texto_busca_nao_autorizada();
    EXPECT_EQ(c.selic->linha, QStringLiteral("Selic não atualizada: ") + motivo);
    EXPECT_FALSE(c.selic->valor);
    EXPECT_EQ(c.cdi->linha, QStringLiteral("CDI não atualizado: ") + motivo);
    EXPECT_EQ(c.tesouro->erro, motivo);
    EXPECT_EQ(c.cotacoes.at(0).cotacao.fonte, motivo);
    EXPECT_EQ(c.proventos.at(0).erro, motivo);
    EXPECT_TRUE(servidor().tirar_pedidos().empty());

    // Nothing asked, nothing fetched.
    const ColetaOnline vazia = coletar_dados_online(servicos(), {});
    // A default request leaves the optional parts unset instead of filling them with errors.
    EXPECT_FALSE(vazia.selic || vazia.cdi || vazia.tesouro);
    EXPECT_TRUE(vazia.cotacoes.empty() && vazia.proventos.empty());
}

}  // namespace
