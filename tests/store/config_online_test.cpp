// The indicators and the Treasury cache refreshed from the loopback HTTPS
// server: what a good answer stores, and that a bad one keeps what was cached.
#include "store/online_apoio.h"

#include "market/http_seguro.h"
#include "market/tesouro.h"

using namespace ourivel;
using namespace ourivel::teste;

namespace {

// Stops the shared server at the end of the tests, before the Qt application
// object it was started under goes away (every test of this program that
// reaches it goes through ComServidor).
class PararServidor : public ::testing::Environment {
public:
    void TearDown() override { ComServidor::parar_servidor(); }
};
// Registered while globals are being set up, before the tests run. Googletest owns the environment
// and deletes it, so nothing here may delete it; the pointer exists only to give the call a place
// to run.
const auto* const g_parar = ::testing::AddGlobalTestEnvironment(new PararServidor);

// Three rows for two bonds: the IPCA+ one appears on two base dates with different rates, 7,12 on
// the 19th and 7,10 on the 18th. That gap separates the newest rate from the rate of a given day.
const char* const CSV_TESOURO =
    "Tipo Titulo;Data Vencimento;Data Base;Taxa Compra Manha;Taxa Venda Manha;PU Compra Manha;PU Venda Manha\r\n"
    "Tesouro Selic;01/03/2031;19/06/2026;0,0918;0,1018;17.654,32;17.640,11\r\n"
    "Tesouro IPCA+;15/05/2035;19/06/2026;7,12;7,24;2.345,67;2.330,00\r\n"
    "Tesouro IPCA+;15/05/2035;18/06/2026;7,10;7,22;2.340,00;2.329,00\r\n";

class IndicadoresOnline : public LojaComServidor {
protected:
    // Plants values that no route serves, so a test can tell a kept indicator from a refreshed
    // one.
    void guardar_anteriores() {
        b().set_indicador(QStringLiteral("selic_anual"), 10.5, QStringLiteral("BCB SGS - antes"));
        b().set_indicador(QStringLiteral("cdi_anual"), 10.4, QStringLiteral("BCB SGS 12 - antes"));
    }
};

}  // namespace

TEST_F(IndicadoresOnline, RespostasDoBancoCentral) {
    // "linhas" is the exact report the refresh returns, Selic first, then CDI. The last two fields
    // are what must be stored afterwards, which in the failing case are the planted 10.5 and 10.4.
    const struct {
        const char* nome;
        std::vector<QJsonObject> rotas;
        QStringList linhas;
        double selic;
        double cdi;
    } casos[] = {
        {"1178 e CDI diário",
         {serie(1178, serie_bcb("14,90", "19/06/2026")), serie(12, serie_bcb("0.0551", "19/06/2026"))},
         {"Selic: 14.90% a.a.", "CDI estimado: 14.89% a.a."},
         14.90,
         14.891},
        {"1178 em zero cai para 4189",
         {serie(1178, serie_bcb("0")), serie(4189, serie_bcb("14.65")), serie(12, serie_bcb("0.0551"))},
         {"Selic: 14.65% a.a.", "CDI estimado: 14.89% a.a."},
         14.65,
         14.891},
        {"1178 com falha ainda tenta 4189",
         {falha(QStringLiteral("/dados/serie/bcdata.sgs.1178/dados/ultimos/1")), serie(4189, serie_bcb("14.65")),
          serie(12, serie_bcb("0.0551"))},
         {"Selic: 14.65% a.a.", "CDI estimado: 14.89% a.a."},
         14.65,
         14.891},
        {"resposta sem valor não apaga o cache",
         {serie(1178, serie_bcb(QJsonValue::Undefined)), serie(4189, serie_bcb(QJsonValue::Null)),
          serie(12, serie_bcb(QJsonValue::Undefined))},
         {"Selic não atualizada: o Banco Central não informou a taxa Selic.",
          "CDI não atualizado: o Banco Central não informou a taxa do CDI."},
         10.5,
         10.4},
    };
    // Without the accepted term no request would go out and no case could store anything.
    aceitar_termo();
    for (const auto& caso : casos) {
        // Planted again in each round, or a rate stored by the case before could pass for one that
        // was kept.
        guardar_anteriores();
        rotas({caso.rotas});
        EXPECT_EQ(b().atualizar_indicadores_online(), caso.linhas) << caso.nome;
        EXPECT_NEAR(b().get_indicador(QStringLiteral("selic_anual")), caso.selic, 1e-9) << caso.nome;
        // The daily rate is compounded over 252 days: 1.000551 to the power 252 is about 1.14891,
        // hence 14.891% a year. The tolerance is wider here because the expected value is rounded
        // to three decimals.
        EXPECT_NEAR(b().get_indicador(QStringLiteral("cdi_anual")), caso.cdi, 5e-4) << caso.nome;
    }
    // The notes of the last good answer.
    rotas({casos[0].rotas});
    // The last case of the loop left the planted notes in place, so the first case is fetched
    // again before its notes are read.
    b().atualizar_indicadores_online();
    EXPECT_EQ(b().get_indicador_texto(QStringLiteral("selic_anual")), QStringLiteral("BCB SGS - 19/06/2026"));
    EXPECT_EQ(b().get_indicador_texto(QStringLiteral("cdi_anual")),
              QStringLiteral("BCB SGS 12 - 19/06/2026 | diário 0.0551%"));
}

TEST_F(IndicadoresOnline, SemTermoAceitoNadaSai) {
    guardar_anteriores();
    // The server is ready with good answers, so unchanged values can only come from the refusal
    // and not from a failed fetch.
    rotas({{serie(1178, serie_bcb("14.90")), serie(12, serie_bcb("0.0551"))}});
    aceitar_termo(false);
    // The three calls refuse in different ways: this one reports a line for each indicator, the
    // Treasury refresh throws, and the contracted rate comes back without a bond.
    const QStringList linhas = b().atualizar_indicadores_online();
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_TRUE(linhas[0].contains(texto_busca_nao_autorizada())) << qPrintable(linhas[0]);
    EXPECT_EQ(b().get_indicador(QStringLiteral("selic_anual")), 10.5);
    EXPECT_THROW(b().buscar_tesouro_online_e_salvar(), ErroRede);
    EXPECT_FALSE(b().buscar_taxa_tesouro_contratada(QStringLiteral("Tesouro IPCA+ / Híbrido"), QStringLiteral("2035"),
                                                    QString(), QStringLiteral("2026-06-19"))
                     .titulo);
    // The decisive check: no request reached the server, so the term is tested before the network
    // is used.
    EXPECT_TRUE(caminhos_pedidos().isEmpty());
}

TEST_F(IndicadoresOnline, TesouroOnlineSalvoOuCacheMantido) {
    aceitar_termo();
    rotas({rotas_tesouro(CSV_TESOURO)});
    EXPECT_EQ(b().buscar_tesouro_online_e_salvar(), 2) << "só a data mais recente";
    // The CSV writes 0,0918 with a decimal comma, so this also shows that the comma is read as a
    // decimal point.
    EXPECT_EQ(b().get_indicador(QStringLiteral("tesouro_selic_taxa")), 0.0918);
    // The CSV starts with the Selic bond, so the listing doesn't simply follow the order of the
    // file.
    EXPECT_EQ(b().listar_tesouro_cache().front().nome, QStringLiteral("Tesouro IPCA+"));

    // Asks for the 18th, a day that the cache just saved doesn't hold, so 7.10 has to come from
    // the full history. An answer of 7.12 would be the rate of the newest day.
    const auto contratada = b().buscar_taxa_tesouro_contratada(
        QStringLiteral("Tesouro IPCA+ / Híbrido"), QStringLiteral("2035"), QString(), QStringLiteral("2026-06-18"));
    ASSERT_TRUE(contratada.titulo);
    EXPECT_EQ(contratada.titulo->taxa, 7.10) << "a taxa do dia da aplicação";

    rotas({{falha(QStringLiteral("/ckan/api/3/action/package_show"))}});
    // The snapshot holds the cache saved by the good answer above. The failed refresh must throw
    // and still leave that data untouched.
    const auto antes = retrato(conn());
    EXPECT_THROW(b().buscar_tesouro_online_e_salvar(), ErroRede);
    EXPECT_EQ(retrato(conn()), antes);
}
