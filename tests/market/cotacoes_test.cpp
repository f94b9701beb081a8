/*
 * Checks the Yahoo quote code: turning a ticker into a symbol, current and dated prices, the
 * dollar rate, and dividends. The first two tests are pure calculations; the rest use a fixture
 * whose local servers stand for the primary host, bom1, and the secondary, bom2. Ticker and type
 * give a symbol, the symbol gives a chart reply, and a dollar amount then needs a second chart
 * request, for BRL=X, to become reais. Several tests also read the server log to check which
 * requests were sent and in what order.
 */
#include "market/cotacoes.h"

#include "market/apoio_mercado.h"
#include "market/http_seguro.h"
#include "market/respostas_servicos.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

using namespace ourivel;
using teste::Grafico;

namespace {

// Input is trimmed and upper-cased, then the type decides the suffix: .SA for papers listed in
// Brazil, -USD for crypto without a pair, none for the rest. A ticker with a refused character
// gives the same empty string as a blank one, so a / or ? cannot alter the request path or its
// query.
TEST(SimboloYahoo, Normalizacao) {
    const struct {
        const char* nome;
        const char* ticker;
        const char* tipo;
        const char* esperado;
    } casos[] = {
        {"ação BR ganha .SA", " petr4 ", "Ação BR", "PETR4.SA"},
        {"sem segundo .SA", "PETR4.SA", "Ação BR", "PETR4.SA"},
        {"FII da grafia antiga", "mxrf11", "FIIs", "MXRF11.SA"},
        {"ETF", "ivvb11", "ETF", "IVVB11.SA"},
        {"BDR", "aapl34", "BDR", "AAPL34.SA"},
        {"ação exterior igual", "aapl", "Ação exterior", "AAPL"},
        {"cripto ganha -USD", "btc", "Cripto", "BTC-USD"},
        {"cripto com par fica", "eth-brl", "Cripto", "ETH-BRL"},
        {"outro tipo igual", "^bvsp", "Outro", "^BVSP"},
        {"câmbio", "BRL=X", "Outro", "BRL=X"},
        {"vazio", "  ", "Ação BR", ""},
        {"barra recusada", "PETR4/../../x", "Ação BR", ""},
        {"interrogação recusada", "PETR4?range=max", "Ação exterior", ""},
        {"branco no meio recusado", "PETR 4", "Ação BR", ""},
        {"acento recusado", "AÇÃO3", "Ação BR", ""},
        {"por cento recusado", "A%2F", "Outro", ""},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(normalizar_ticker_yahoo(QString::fromUtf8(caso.ticker), QString::fromUtf8(caso.tipo)),
                  QString::fromUtf8(caso.esperado))
            << caso.nome;
}

// Distance is counted in calendar days and a tie goes to the earlier date. Saturday the 14th is
// one day from Friday and two from Monday, so Friday wins; the 18th is one day from both the 17th
// and the 19th, so the 17th wins.
TEST(SimboloYahoo, DiaMaisProximo) {
    const QDate sex(2026, 3, 13), seg(2026, 3, 16), ter(2026, 3, 17), qui(2026, 3, 19);
    const std::vector<std::pair<QDate, double>> pares = {{sex, 1}, {seg, 2}, {ter, 3}, {qui, 4}};
    const struct {
        const char* nome;
        QDate alvo;
        QDate esperado;
    } casos[] = {
        {"sábado fica com sexta", QDate(2026, 3, 14), sex},
        {"domingo fica com segunda", QDate(2026, 3, 15), seg},
        {"feriado entre dois pregões fica com o anterior", QDate(2026, 3, 18), ter},
        {"o próprio dia", qui, qui},
        {"depois de tudo", QDate(2026, 4, 30), qui},
    };
    for (const auto& caso : casos) EXPECT_EQ(dia_mais_proximo(pares, caso.alvo)->first, caso.esperado) << caso.nome;
    EXPECT_FALSE(dia_mais_proximo({}, sex));
}

class Cotacoes : public teste::ComServidor {
protected:
    // servidor_nome picks the host that answers; * is used where both hosts must give the same
    // reply. The symbol goes into the path as it is, so it has to be passed already encoded, as in
    // BRL%3DX.
    static QJsonObject grafico(const char* servidor_nome, const char* simbolo, const QJsonDocument& doc) {
        return rota_json(QStringLiteral("/v8/finance/chart/") + QLatin1String(simbolo), doc, servidor_nome);
    }
    static QJsonObject falha(const char* servidor_nome, const char* simbolo, int status = 500) {
        return QJsonObject{{"caminho", QStringLiteral("/v8/finance/chart/") + QLatin1String(simbolo)},
                           {"servidor", servidor_nome},
                           {"status", status}};
    }
    // The paths with query the server saw, in order.
    static QStringList caminhos_pedidos() {
        QStringList r;
        // Reading takes the entries out of the log, so a later call sees just the requests made in
        // between.
        for (const QJsonObject& p : servidor().tirar_pedidos())
            r << p.value("servidor").toString() + u' ' + p.value("caminho").toString();
        return r;
    }
};

// Each case pairs a set of routes with the result expected from it. The secondary host is tried
// both when the primary fails and when it answers with an empty chart. Prices in BRL pass through,
// USD is converted, and another currency such as EUR is refused with its own sentence.
TEST_F(Cotacoes, CotacaoAtual) {
    Grafico zero;
    // A price of 0 is treated as missing. Both closes are present with different values, so the
    // expected 37.9 shows that previousClose is preferred to chartPreviousClose.
    zero.meta_extra = {{"regularMarketPrice", 0}, {"previousClose", 37.9}, {"chartPreviousClose", 36}};
    const QString h1 = servidor().host("bom1"), h2 = servidor().host("bom2");
    const struct {
        const char* nome;
        const char* ticker;
        const char* tipo;
        QJsonArray rotas;
        std::optional<double> preco;
        // Holds the origin of the price on success and the reason on failure; it is empty when
        // both hosts answered without data.
        QString fonte;
    } casos[] = {
        {"ação BR no primário",
         "petr4",
         "Ação BR",
         {grafico("bom1", "PETR4.SA", teste::grafico_preco(38.12))},
         38.12,
         "Yahoo PETR4.SA BRL"},
        {"preço zero cai para o fechamento anterior",
         "PETR4",
         "Ação BR",
         {grafico("bom1", "PETR4.SA", zero.json())},
         37.9,
         "Yahoo PETR4.SA BRL"},
        {"primário com erro, secundário responde",
         "MXRF11",
         "FII",
         {falha("bom1", "MXRF11.SA"), grafico("bom2", "MXRF11.SA", teste::grafico_preco(9.87))},
         9.87,
         "Yahoo MXRF11.SA BRL"},
        {"primário sem dados, secundário responde",
         "MXRF11",
         "FII",
         {grafico("bom1", "MXRF11.SA", teste::grafico_vazio()),
          grafico("bom2", "MXRF11.SA", teste::grafico_preco(9.5))},
         9.5,
         "Yahoo MXRF11.SA BRL"},
        {"dois erros",
         "MXRF11",
         "FII",
         {falha("bom1", "MXRF11.SA", 500), falha("bom2", "MXRF11.SA", 502)},
         std::nullopt,
         QStringLiteral("O servidor %1 respondeu com erro HTTP 500.; O servidor %2 respondeu com erro HTTP 502.")
             .arg(h1, h2)},
        {"sem dados em lugar nenhum",
         "XXXX11",
         "FII",
         {grafico("*", "XXXX11.SA", teste::grafico_vazio())},
         std::nullopt,
         QString()},
        {"ação americana convertida",
         "aapl",
         "Ação exterior",
         {grafico("bom1", "AAPL", teste::grafico_preco(10, "USD")),
          grafico("bom1", "BRL%3DX", teste::grafico_preco(5.1234))},
         51.234,
         "Yahoo AAPL convertido por USD/BRL 5.1234"},
        // A dollar price is never handed on as if it were reais.
        {"ação americana sem câmbio",
         "AAPL",
         "Ação exterior",
         {grafico("bom1", "AAPL", teste::grafico_preco(10, "USD")), falha("bom1", "BRL%3DX", 503)},
         std::nullopt,
         QStringLiteral("Yahoo AAPL USD: câmbio USD/BRL indisponível, cotação não convertida para reais. "
                        "O servidor %1 respondeu com erro HTTP 503.")
             .arg(h1)},
        {"cripto em dólar convertida",
         "btc",
         "Cripto",
         {grafico("bom1", "BTC-USD", teste::grafico_preco(60000, "USD")),
          grafico("bom1", "BRL%3DX", teste::grafico_preco(5.5))},
         330000,
         "Yahoo BTC-USD convertido por USD/BRL 5.5000"},
        {"cripto em reais",
         "ETH-BRL",
         "Cripto",
         {grafico("bom1", "ETH-BRL", teste::grafico_preco(15000))},
         15000,
         "Yahoo ETH-BRL BRL"},
        {"outra moeda recusada",
         "SAP.DE",
         "Ação exterior",
         {grafico("bom1", "SAP.DE", teste::grafico_preco(200, "EUR"))},
         std::nullopt,
         "Yahoo SAP.DE EUR: cotação em EUR, sem conversão para reais."},
    };
    for (const auto& caso : casos) {
        servidor().definir_rotas(caso.rotas);
        const ResultadoCotacao r =
            obter_cotacao_yahoo(servicos(), QString::fromUtf8(caso.ticker), QString::fromUtf8(caso.tipo));
        // Presence is checked first, with the source text printed, since the price is dereferenced
        // on the next line.
        ASSERT_EQ(r.preco.has_value(), caso.preco.has_value()) << caso.nome << ": " << r.fonte.toStdString();
        if (caso.preco) EXPECT_NEAR(*r.preco, *caso.preco, 1e-9) << caso.nome;
        EXPECT_EQ(r.fonte, caso.fonte) << caso.nome;
        servidor().tirar_pedidos();
    }
}

// The quote is requested before the dollar, because its currency decides whether a rate is needed.
TEST_F(Cotacoes, PedidosDaCotacaoAtual) {
    servidor().definir_rotas({grafico("bom1", "AAPL", teste::grafico_preco(10, "USD")),
                              grafico("bom1", "BRL%3DX", teste::grafico_preco(5))});
    obter_cotacao_yahoo(servicos(), QStringLiteral("AAPL"), QStringLiteral("Ação exterior"));
    EXPECT_EQ(caminhos_pedidos(), (QStringList{"bom1 /v8/finance/chart/AAPL?range=5d&interval=1d",
                                               "bom1 /v8/finance/chart/BRL%3DX?range=5d&interval=1d"}));

    // A refused ticker or a refused consent never reaches the network.
    const ResultadoCotacao recusado =
        obter_cotacao_yahoo(servicos(), QStringLiteral("PETR4/../x"), QStringLiteral("Ação BR"));
    EXPECT_FALSE(recusado.preco);
    EXPECT_TRUE(recusado.fonte.startsWith(QStringLiteral("Código inválido para cotação online: \"PETR4/../x\".")));
    const ResultadoCotacao sem_termo =
        obter_cotacao_yahoo(servicos(false), QStringLiteral("AAPL"), QStringLiteral("Ação exterior"));
    EXPECT_FALSE(sem_termo.preco);
    EXPECT_EQ(sem_termo.fonte, texto_busca_nao_autorizada());
    EXPECT_FALSE(obter_cotacao_yahoo_data(servicos(false), "AAPL", "Ação exterior", "2026-03-10").preco);
    // The dollar rate comes without an error text; 0.0 is its sign for no rate.
    EXPECT_EQ(obter_usd_brl(servicos(false)), 0.0);
    // The earlier read emptied the log, so a request from any of the four calls above would show
    // here.
    EXPECT_TRUE(caminhos_pedidos().isEmpty());
}

// An empty chart and an HTTP error both end as 0.0, so a caller cannot tell them apart and has to
// check for zero before multiplying by the result.
TEST_F(Cotacoes, DolarDeHoje) {
    servidor().definir_rotas({grafico("bom1", "BRL%3DX", teste::grafico_preco(5.4321))});
    EXPECT_DOUBLE_EQ(obter_usd_brl(servicos()), 5.4321);
    servidor().definir_rotas({grafico("bom1", "BRL%3DX", teste::grafico_vazio())});
    EXPECT_DOUBLE_EQ(obter_usd_brl(servicos()), 0.0);
    servidor().definir_rotas({falha("bom1", "BRL%3DX")});
    EXPECT_DOUBLE_EQ(obter_usd_brl(servicos()), 0.0);
    // yahoo_chart_preco returns the currency as the service wrote it, here lower-case brl, so code
    // that compares currencies cannot count on upper case.
    const PrecoGrafico p = [] {
        servidor().definir_rotas({grafico("bom1", "BRL%3DX", teste::grafico_preco(5.1, "brl"))});
        return yahoo_chart_preco(servicos(), QStringLiteral("BRL=X"));
    }();
    EXPECT_DOUBLE_EQ(*p.preco, 5.1);
    EXPECT_EQ(p.moeda, QStringLiteral("brl"));
}

// The closes are Wednesday 30, Thursday null, Friday 31, Monday 32 and Tuesday 33. A target picks
// the nearest day that has a close, and the source text names the day used rather than the day
// asked.
TEST_F(Cotacoes, CotacaoNaData) {
    const QDate qua(2026, 3, 11), qui(2026, 3, 12), sex(2026, 3, 13), seg(2026, 3, 16), ter(2026, 3, 17);
    Grafico petr;
    // Thursday's null is skipped, which leaves the 12th one day from both Wednesday and Friday;
    // the tie goes to the earlier, so 30.0 is expected.
    petr.dias = {{qua, 30.0}, {qui, QJsonValue()}, {sex, 31.0}, {seg, 32.0}, {ter, 33.0}};
    Grafico aapl = petr;
    aapl.moeda = QStringLiteral("USD");
    Grafico dolar;
    // The rate differs by day so that a wrong pick shows: Friday gives 31 times 5.25, or 162.75,
    // while Monday's 5.5 would give 170.5.
    dolar.dias = {{qui, 5.0}, {sex, 5.25}, {seg, 5.5}};
    servidor().definir_rotas({grafico("bom1", "PETR4.SA", petr.json()), grafico("bom1", "AAPL", aapl.json()),
                              grafico("bom1", "BRL%3DX", dolar.json())});
    const struct {
        const char* nome;
        const char* ticker;
        const char* tipo;
        // An ISO date is needed; a time after T is accepted, but 14/03/2026 is not. An empty or
        // unreadable date gives no price and an empty source.
        const char* data;
        std::optional<double> preco;
        const char* fonte;
    } casos[] = {
        {"sábado fica com sexta", "PETR4", "Ação BR", "2026-03-14", 31.0, "Yahoo histórico PETR4.SA BRL em 13/03/2026"},
        {"domingo fica com segunda", "PETR4", "Ação BR", "2026-03-15T10:00:00", 32.0,
         "Yahoo histórico PETR4.SA BRL em 16/03/2026"},
        {"fechamento nulo é pulado", "PETR4", "Ação BR", "2026-03-12", 30.0,
         "Yahoo histórico PETR4.SA BRL em 11/03/2026"},
        // The dollar of the quote's own day (Friday, 5.25), not another day's.
        {"dólar do próprio dia", "AAPL", "Ação exterior", "2026-03-14", 31.0 * 5.25,
         "Yahoo histórico AAPL USD em 13/03/2026 convertido por USD/BRL 5.2500"},
        {"data vazia", "PETR4", "Ação BR", "", std::nullopt, ""},
        {"data ilegível", "PETR4", "Ação BR", "14/03/2026", std::nullopt, ""},
    };
    for (const auto& caso : casos) {
        const ResultadoCotacao r = obter_cotacao_yahoo_data(servicos(), QString::fromUtf8(caso.ticker),
                                                            QString::fromUtf8(caso.tipo), QString::fromUtf8(caso.data));
        ASSERT_EQ(r.preco.has_value(), caso.preco.has_value()) << caso.nome << ": " << r.fonte.toStdString();
        if (caso.preco) EXPECT_NEAR(*r.preco, *caso.preco, 1e-9) << caso.nome;
        EXPECT_EQ(r.fonte, QString::fromUtf8(caso.fonte)) << caso.nome;
    }

    // The window: local midnight five days before to six days after; the
    // dollar's window is around the chosen day.
    servidor().tirar_pedidos();
    // Sunday the 15th is nearest to Monday the 16th, so the quote window is set around the 15th
    // and the dollar window around the 16th.
    obter_cotacao_yahoo_data(servicos(), QStringLiteral("AAPL"), QStringLiteral("Ação exterior"),
                             QStringLiteral("2026-03-15"));
    const auto pedidos = servidor().tirar_pedidos();
    ASSERT_EQ(pedidos.size(), 2u);
    // The log keeps path and query alone; a dummy scheme and host make a full URL that QUrlQuery
    // can take apart.
    const auto periodo = [&](std::size_t i, const char* chave) {
        const QUrl u(QStringLiteral("https://x") + pedidos[i].value("caminho").toString());
        return QUrlQuery(u).queryItemValue(QLatin1String(chave)).toLongLong();
    };
    // QDateTime without a zone uses local time, so the expected seconds follow the machine running
    // the test.
    const auto meia_noite = [](const QDate& d) { return QDateTime(d, QTime(0, 0)).toSecsSinceEpoch(); };
    // Five days before the 15th is the 10th, and six days after it is the 21st.
    EXPECT_EQ(periodo(0, "period1"), meia_noite(QDate(2026, 3, 10)));
    EXPECT_EQ(periodo(0, "period2"), meia_noite(QDate(2026, 3, 21)));
    EXPECT_TRUE(pedidos[0].value("caminho").toString().endsWith(QStringLiteral("&interval=1d&events=history")));
    // Monday the 16th less five days is the 11th; getting the 10th here would mean the window
    // followed the requested date.
    EXPECT_EQ(periodo(1, "period1"), meia_noite(seg.addDays(-5)));
    EXPECT_TRUE(pedidos[1].value("caminho").toString().startsWith(QStringLiteral("/v8/finance/chart/BRL%3DX?")));
}

// The quote is found but its day has no rate on either host. The result has no price, and the text
// still names the symbol, currency and day before giving the reason.
TEST_F(Cotacoes, CotacaoNaDataSemDolarDoDia) {
    Grafico aapl;
    aapl.moeda = QStringLiteral("USD");
    aapl.dias = {{QDate(2026, 3, 13), 31.0}};
    servidor().definir_rotas({grafico("bom1", "AAPL", aapl.json()), grafico("*", "BRL%3DX", teste::grafico_vazio())});
    const ResultadoCotacao r =
        obter_cotacao_yahoo_data(servicos(), QStringLiteral("AAPL"), QStringLiteral("Ação exterior"), "2026-03-13");
    EXPECT_FALSE(r.preco);
    EXPECT_EQ(r.fonte, QStringLiteral("Yahoo histórico AAPL USD em 13/03/2026: câmbio USD/BRL indisponível, cotação "
                                      "não convertida para reais. O serviço de cotações não informou o câmbio "
                                      "USD/BRL dessa data."));
}

// Five dividends go in and two come out, sorted by date although February was added before
// January. A reply without events or a blank ticker gives an empty list, while failure on both
// hosts, a refused ticker or missing consent throws ErroRede, so a caller can tell no events from
// an unknown answer.
TEST_F(Cotacoes, Proventos) {
    Grafico fii;
    teste::dividendo(fii.dividendos, QDate(2025, 2, 14), 0.10);
    teste::dividendo(fii.dividendos, QDate(2025, 1, 15), 0.09);
    teste::dividendo(fii.dividendos, QDate(2025, 3, 14), 0);      // no amount: not an event
    teste::dividendo(fii.dividendos, std::nullopt, 0.2);          // no date: not an event
    teste::dividendo(fii.dividendos, QDate(2025, 4, 14), -0.01);  // negative: not an event
    servidor().definir_rotas({falha("bom1", "MXRF11.SA"), grafico("bom2", "MXRF11.SA", fii.json())});

    const auto eventos =
        buscar_proventos_yahoo(servicos(), QStringLiteral(" mxrf11 "), QString(), QStringLiteral("FII"));
    ASSERT_EQ(eventos.size(), 2u);
    // A dividend in the chart carries one date, which fills both date fields.
    EXPECT_EQ(eventos[0].data_com, QStringLiteral("2025-01-15"));
    EXPECT_EQ(eventos[0].data_pagamento, QStringLiteral("2025-01-15"));
    EXPECT_DOUBLE_EQ(eventos[0].valor, 0.09);
    EXPECT_EQ(eventos[1].data_pagamento, QStringLiteral("2025-02-14"));
    EXPECT_EQ(eventos[1].ticker, QStringLiteral("MXRF11"));
    EXPECT_EQ(eventos[1].nome, QStringLiteral("MXRF11"));  // the ticker when no name is given
    EXPECT_EQ(eventos[1].status, QStringLiteral("Evento por cota/ação informado pela fonte"));
    EXPECT_EQ(eventos[1].fonte, QStringLiteral("Yahoo Finance"));
    EXPECT_EQ(caminhos_pedidos(),
              (QStringList{"bom1 /v8/finance/chart/MXRF11.SA?range=5y&interval=1d&events=div%7Csplit",
                           "bom2 /v8/finance/chart/MXRF11.SA?range=5y&interval=1d&events=div%7Csplit"}));

    EXPECT_EQ(buscar_proventos_yahoo(servicos(), "MXRF11", QStringLiteral("Maxi Renda"))[0].nome,
              QStringLiteral("Maxi Renda"));
    EXPECT_TRUE(buscar_proventos_yahoo(servicos(), "  ").empty());

    servidor().definir_rotas({grafico("*", "MXRF11.SA", teste::grafico_vazio())});
    EXPECT_TRUE(buscar_proventos_yahoo(servicos(), "MXRF11").empty());

    servidor().definir_rotas({falha("bom1", "MXRF11.SA", 500), falha("bom2", "MXRF11.SA", 502)});
    EXPECT_THROW(buscar_proventos_yahoo(servicos(), "MXRF11"), ErroRede);
    EXPECT_THROW(buscar_proventos_yahoo(servicos(), "MX/RF"), ErroRede);
    EXPECT_THROW(buscar_proventos_yahoo(servicos(false), "MXRF11"), ErroRede);
}

TEST_F(Cotacoes, ProventosEmDolarConvertidosPeloDiaDoEvento) {
    Grafico aapl;
    aapl.moeda = QStringLiteral("USD");
    teste::dividendo(aapl.dividendos, QDate(2025, 2, 10), 0.25);
    teste::dividendo(aapl.dividendos, QDate(2025, 5, 12), 0.26);
    Grafico dolar;
    // 12 May has a rate of 0.0 and 13 May has 5.6, so the second event must use the next day: 0.26
    // times 5.6 is 1.456. The first uses its own day: 0.25 times 5.8 is 1.45.
    dolar.dias = {{QDate(2025, 2, 10), 5.8}, {QDate(2025, 5, 12), 0.0}, {QDate(2025, 5, 13), 5.6}};
    servidor().definir_rotas({grafico("bom1", "AAPL", aapl.json()), grafico("bom1", "BRL%3DX", dolar.json())});
    const auto eventos = buscar_proventos_yahoo(servicos(), "AAPL", "Apple", "Ação exterior");
    ASSERT_EQ(eventos.size(), 2u);
    EXPECT_NEAR(eventos[0].valor, 0.25 * 5.8, 1e-12);
    EXPECT_EQ(eventos[0].fonte, QStringLiteral("Yahoo Finance convertido por USD/BRL 5.8000"));
    EXPECT_NEAR(eventos[1].valor, 0.26 * 5.6, 1e-12);  // a zero rate is no rate

    servidor().definir_rotas({grafico("bom1", "AAPL", aapl.json()), grafico("*", "BRL%3DX", teste::grafico_vazio())});
    // With no rate at all the whole call throws instead of returning dollar amounts as if they
    // were reais.
    EXPECT_THROW(buscar_proventos_yahoo(servicos(), "AAPL", "Apple", "Ação exterior"), ErroRede);
}

}  // namespace
