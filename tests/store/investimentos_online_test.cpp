// The online refresh of the investments against the loopback HTTPS server:
// the request made on the store's thread, the fetch on a worker, the apply
// back here; and the quote a lot saved without a price looks up.
#include "store/online_apoio.h"

#include "market/coleta_online.h"
#include "market/tipos_investimento.h"

#include <thread>

using namespace ourivel;
using namespace ourivel::teste;

namespace ci = ourivel::col_investimentos;

namespace {

// Semicolons separate the fields, so the decimal commas can stay inside them: 17.654,32 is one
// number, with a dot for thousands. The two data rows are the "2 títulos em cache" and the
// titulos_tesouro of 2 that the tests expect; another row here changes both.
const char* const CSV_TESOURO =
    "Tipo Titulo;Data Vencimento;Data Base;Taxa Compra Manha;Taxa Venda Manha;PU Compra Manha;PU Venda Manha\r\n"
    "Tesouro Selic;01/03/2031;19/06/2026;0,0918;0,1018;17.654,32;17.640,11\r\n"
    "Tesouro IPCA+;15/05/2035;19/06/2026;7,12;7,24;2.345,67;2.330,00\r\n";

class InvestimentosOnline : public LojaComServidor {
protected:
    // The ticker decides the kind of lot. With one, the lot takes it as its name and has no rate;
    // without one, it is a fixed-income lot named CDB Banco X with taxa_anual 100, read as 100 %
    // of the CDI. The lots are tied to Ana's account, which is where a dividend lands.
    qint64 lote(const QString& tipo, const QString& ticker, double quantidade, double aplicado, const QString& data) {
        DadosInvestimento d;
        d.tipo = tipo;
        d.nome = ticker.isEmpty() ? QStringLiteral("CDB Banco X") : ticker;
        d.ticker = ticker;
        d.quantidade = quantidade;
        d.valor_aplicado = aplicado;
        d.taxa_anual = ticker.isEmpty() ? 100 : 0;
        d.data_aplicacao = data;
        d.conta_vinculada = CONTA_ANA;
        return b().adicionar_investimento(d);
    }
    void carteira() {
        // The order matters: in a fresh finance file these lots get the ids 1 to 6, and the tests
        // read them by number. The two PETR4 lots are there to share one quote, and AAPL to need a
        // dollar rate as well.
        lote(QStringLiteral("Ação BR"), QStringLiteral("PETR4"), 100, 3000, QStringLiteral("2024-01-10"));
        lote(QStringLiteral("Ação BR"), QStringLiteral("PETR4"), 50, 2000, QStringLiteral("2024-03-01"));
        lote(QStringLiteral("Ação exterior"), QStringLiteral("AAPL"), 2, 900, QStringLiteral("2025-01-10"));
        lote(QStringLiteral("FII"), QStringLiteral("MXRF11"), 100, 1000, QStringLiteral("2025-01-10"));
        lote(QStringLiteral("FII"), QStringLiteral("XPML11"), 10, 1000, QStringLiteral("2025-01-10"));
        lote(QStringLiteral("CDB"), QString(), 0, 1000, QStringLiteral("2025-06-20"));
    }
    void rotas_completas() {
        // MXRF11 is quoted at 10.50 and paid 0.10 a share on 14/02/2025, after its lot was bought
        // on 10/01/2025, so 100 shares earn 10.00.
        Grafico fii;
        fii.meta_extra = {{QStringLiteral("regularMarketPrice"), 10.5}};
        dividendo(fii.dividendos, QDate(2025, 2, 14), 0.10);
        // XPML11 gets an empty chart on purpose, to be the one lot that ends in an error. BRL%3DX
        // is the percent-encoded form of BRL=X, as it stands in the request path.
        rotas({{serie(1178, serie_bcb("14.90")), serie(12, serie_bcb("0.0551")),
                grafico(QStringLiteral("PETR4.SA"), grafico_preco(38)),
                grafico(QStringLiteral("AAPL"), grafico_preco(10, QStringLiteral("USD"))),
                grafico(QStringLiteral("BRL%3DX"), grafico_preco(5)), grafico(QStringLiteral("MXRF11.SA"), fii.json()),
                grafico(QStringLiteral("XPML11.SA"), grafico_vazio())},
               rotas_tesouro(CSV_TESOURO)});
    }
    // The three steps of a refresh, the fetch on a thread of its own.
    ResultadoAtualizacaoOnline atualizar(AlcanceOnline alcance = AlcanceOnline::Tudo) {
        // The request and the service settings are taken from the store before the thread starts,
        // so the worker uses just these two locals and never the store.
        const PedidoAtualizacaoOnline pedido = b().pedido_atualizacao_online(alcance);
        const ServicosMercado servicos = b().servicos_mercado();
        ColetaOnline coleta;
        // The lambda captures by reference, so the join has to come before coleta is read and
        // before these locals go out of scope.
        std::thread trabalhador([&] { coleta = coletar_dados_online(servicos, pedido); });
        trabalhador.join();
        return b().aplicar_atualizacao_online(coleta, alcance);
    }
    // The id must belong to a saved lot, since the result is dereferenced without a check.
    double valor_atual(qint64 id) { return b().obter_investimento(id)->real(ci::VALOR_ATUAL); }
};

}  // namespace

TEST_F(InvestimentosOnline, AtualizarTudo) {
    aceitar_termo();
    carteira();
    rotas_completas();
    // Empties the server's list of requests, so the counts further down see just what the refresh
    // asked for.
    caminhos_pedidos();
    const ResultadoAtualizacaoOnline r = atualizar();

    // The CDI comes from the daily rate of 0.0551 % compounded over 252 working days: 1.000551 to
    // the power of 252 is about 1.1489, hence 14.89 % a year.
    EXPECT_EQ(r.mensagens,
              (QStringList{"Selic: 14.90% a.a.", "CDI estimado: 14.89% a.a.", "Tesouro Direto: 2 títulos em cache"}));
    EXPECT_EQ(r.erros, (QStringList{"XPML11: sem cotação encontrada"}));
    // Six lots less XPML11, which found no quote. The CDB counts too, though it is revalued from
    // the CDI and not from a quote.
    EXPECT_EQ(r.atualizados, 5);
    EXPECT_EQ(r.titulos_tesouro, 2);
    EXPECT_EQ(r.proventos, 1);

    EXPECT_EQ(valor_atual(1), 3800);  // 100 x 38
    EXPECT_EQ(valor_atual(2), 1900);
    EXPECT_EQ(valor_atual(3), 100) << "2 x 10 dólares a 5 reais";
    EXPECT_EQ(b().obter_investimento(3)->texto(ci::FONTE_ATUALIZACAO),
              QStringLiteral("Yahoo AAPL convertido por USD/BRL 5.0000"));
    EXPECT_EQ(valor_atual(4), 1050);
    // The CDB at 100 % of the CDI just fetched, for a year.
    EXPECT_NEAR(valor_atual(6), 1148.9, 0.05);
    EXPECT_NEAR(b().get_indicador(QStringLiteral("selic_anual")), 14.9, 1e-9);
    EXPECT_EQ(b().listar_tesouro_cache().size(), 2u);

    // The dividend credited to the account of the lot held on its day.
    EXPECT_NEAR(b().saldo_disponivel(CONTA_ANA), 1010, 1e-9);
    EXPECT_NEAR(b().saldo_proventos_conta(CONTA_ANA), 10, 1e-9);

    // Each quote asked once, however many lots share it.
    int cotacoes_petr4 = 0;
    int dolar = 0;
    // Reads the raw requests, not caminhos_pedidos(), which cuts the query: range=5d is what tells
    // the quote of PETR4 from another request on the same chart path.
    for (const QJsonObject& p : servidor().tirar_pedidos()) {
        const QString caminho = p.value(QStringLiteral("caminho")).toString();
        if (caminho.startsWith(QStringLiteral("/v8/finance/chart/PETR4.SA?range=5d"))) ++cotacoes_petr4;
        if (caminho.startsWith(QStringLiteral("/v8/finance/chart/BRL%3DX"))) ++dolar;
    }
    EXPECT_EQ(cotacoes_petr4, 1);
    EXPECT_EQ(dolar, 1);

    // Again: the same dividend is not credited twice.
    rotas_completas();
    const ResultadoAtualizacaoOnline de_novo = atualizar();
    // The counter says 1 again although nothing new is credited, so it can't be read as the number
    // of new credits. The balance and the single row in proventos are the proof.
    EXPECT_EQ(de_novo.proventos, 1);
    EXPECT_NEAR(b().saldo_disponivel(CONTA_ANA), 1010, 1e-9);
    EXPECT_EQ(AcessoDiretoBanco::conexao(b()).escalar(QStringLiteral("SELECT count(*) FROM proventos")).toInt(), 1);
}

// The chart routes are served as well, so a refresh that ignored the scope would succeed and show:
// PETR4 would go to 3800 instead of staying at the 3000 applied.
TEST_F(InvestimentosOnline, SoTesouroSelicCdiNaoMexeNosLotes) {
    aceitar_termo();
    lote(QStringLiteral("Ação BR"), QStringLiteral("PETR4"), 100, 3000, QStringLiteral("2024-01-10"));
    rotas_completas();
    caminhos_pedidos();
    const ResultadoAtualizacaoOnline r = atualizar(AlcanceOnline::TesouroSelicCdi);
    EXPECT_EQ(r.titulos_tesouro, 2);
    EXPECT_EQ(r.atualizados, 0);
    EXPECT_EQ(valor_atual(1), 3000);
    for (const QString& caminho : caminhos_pedidos()) EXPECT_FALSE(caminho.startsWith(QStringLiteral("/v8/")));
}

TEST_F(InvestimentosOnline, SemTermoAceitoNadaSaiENadaSeBusca) {
    aceitar_termo(false);
    carteira();
    rotas_completas();
    caminhos_pedidos();
    // A value unlike the 14.90 the server offers, so a Selic fetched in spite of the refusal would
    // be noticed.
    b().set_indicador(QStringLiteral("selic_anual"), 10);
    const ResultadoAtualizacaoOnline r = atualizar();
    EXPECT_EQ(b().get_indicador(QStringLiteral("selic_anual")), 10);
    EXPECT_EQ(r.titulos_tesouro, 0);
    EXPECT_EQ(r.atualizados, 1) << "só o CDB, reavaliado sem a internet";
    // The loop below would pass on an empty list, so the list is first required to hold something.
    ASSERT_FALSE(r.erros.isEmpty());
    for (const QString& erro : r.erros) EXPECT_TRUE(erro.contains(texto_busca_nao_autorizada())) << qPrintable(erro);

    // A lot without a price is saved as typed, with nothing looked up.
    DadosInvestimento d;
    d.tipo = QStringLiteral("Ação BR");
    d.nome = QStringLiteral("VALE3");
    d.ticker = QStringLiteral("VALE3");
    d.quantidade = 10;
    d.data_aplicacao = QStringLiteral("2026-06-15");
    const qint64 id = b().adicionar_investimento(d);
    EXPECT_EQ(b().obter_investimento(id)->real(ci::VALOR_APLICADO), 0);
    // The list was last emptied before the refresh, so this covers both the refresh and the lot
    // just saved.
    EXPECT_TRUE(caminhos_pedidos().isEmpty());
}

TEST_F(InvestimentosOnline, LoteSemPrecoBuscaACotacaoDaData) {
    aceitar_termo();
    Grafico historico;
    // The lot is dated 15/06, between a day with another price and a day whose price is null. Only
    // 37.50 gives the 375 expected for 10 shares; taking the first day would give 370.
    historico.dias = {{QDate(2026, 6, 12), 37.0}, {QDate(2026, 6, 15), 37.5}, {QDate(2026, 6, 16), QJsonValue()}};
    rotas({{grafico(QStringLiteral("PETR4.SA"), historico.json()),
            grafico(QStringLiteral("VALE3.SA"), grafico_vazio())}});
    DadosInvestimento d;
    d.tipo = QStringLiteral("Ação BR");
    d.nome = QStringLiteral("PETR4");
    // Typed in lower case, yet the route answers for PETR4.SA: the ticker has to be put in
    // capitals before the request.
    d.ticker = QStringLiteral("petr4");
    d.quantidade = 10;
    d.data_aplicacao = QStringLiteral("2026-06-15");
    d.observacao = QStringLiteral("Compra na XP.");
    const db::Linha l = *b().obter_investimento(b().adicionar_investimento(d));
    EXPECT_EQ(l.real(ci::VALOR_APLICADO), 375);
    EXPECT_EQ(l.real(ci::PRECO_MEDIO), 37.5);
    // The note is built in a fixed order: the tax warning of the type, what the user typed, then
    // how the amount was estimated.
    EXPECT_EQ(l.texto(ci::OBSERVACAO),
              aviso_tributario_investimento(QStringLiteral("Ação BR")) +
                  QStringLiteral(" Compra na XP. Valor aplicado estimado automaticamente por Yahoo histórico "
                                 "PETR4.SA BRL em 15/06/2026: 10 x R$ 37,50."));

    // The other fields of d stay as they were, so the ticker with the empty chart is what makes
    // this lot fail.
    d.ticker = QStringLiteral("VALE3");
    d.nome = QStringLiteral("VALE3");
    const auto antes = retrato(conn());
    try {
        b().adicionar_investimento(d);
        // Without this line a lot saved with no error would skip the catch and leave the message
        // unchecked.
        ADD_FAILURE() << "sem cotação, nada a salvar";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Informe o valor aplicado ou o preço médio. Não consegui buscar cotação "
                                               "para essa data automaticamente."));
    }
    // Both copies of the whole database must match, so the refusal came before a row was written
    // or undid what was.
    EXPECT_EQ(retrato(conn()), antes);
}
