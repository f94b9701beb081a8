/*
 * Checks how the latest value of a Banco Central series is read and how the Selic and CDI
 * indicators are built on it. The tests load canned replies into the local test server with
 * definir_rotas, call the function through servicos(), and compare value, note and display line.
 * Routes have to be set before the call, since the fetch happens inside it. Selic falls back from
 * one series to another, while CDI turns one daily rate into a yearly one.
 */
#include "market/bcb.h"

#include "market/apoio_mercado.h"
#include "market/http_seguro.h"
#include "market/respostas_servicos.h"

#include <gtest/gtest.h>

using namespace ourivel;

namespace {

class Bcb : public teste::ComServidor {
protected:
    // Gives the path without its query: 1178 becomes /dados/serie/bcdata.sgs.1178/dados/ultimos/1.
    // The client adds ?formato=json, yet the route still matches.
    static QString caminho(int serie) {
        return QStringLiteral("/dados/serie/bcdata.sgs.%1/dados/ultimos/1").arg(serie);
    }
    static QJsonObject serie(int codigo, const QJsonDocument& corpo) { return rota_json(caminho(codigo), corpo); }
    static QJsonObject falha(int codigo) { return QJsonObject{{"caminho", caminho(codigo)}, {"status", 500}}; }
};

TEST_F(Bcb, UltimoValor) {
    const struct {
        const char* nome;
        QJsonDocument corpo;
        // Optional, so that a missing value and a real 0.0 stay different; the comparison below
        // fails if one is returned for the other.
        std::optional<double> valor;
        const char* data;
    } casos[] = {
        {"vírgula decimal", teste::serie_bcb("13,65"), 13.65, "12/03/2026"},
        {"ponto decimal", teste::serie_bcb("0.055131"), 0.055131, "12/03/2026"},
        {"número", teste::serie_bcb(14.9), 14.9, "12/03/2026"},
        {"zero é valor", teste::serie_bcb("0"), 0.0, "12/03/2026"},
        {"lista vazia", QJsonDocument(QJsonArray{}), std::nullopt, ""},
        // An answer without a value is not a rate of zero.
        {"sem valor", teste::serie_bcb(QJsonValue(QJsonValue::Undefined)), std::nullopt, "12/03/2026"},
        {"valor ilegível", teste::serie_bcb("n/d"), std::nullopt, "12/03/2026"},
        {"valor nulo", teste::serie_bcb(QJsonValue()), std::nullopt, "12/03/2026"},
        {"objeto em vez de lista", QJsonDocument(QJsonObject{{"valor", "1"}}), std::nullopt, ""},
        {"último de vários",
         QJsonDocument(QJsonArray{QJsonObject{{"data", "11/03/2026"}, {"valor", "1"}},
                                  QJsonObject{{"data", "12/03/2026"}, {"valor", "2"}}}),
         2.0, "12/03/2026"},
    };
    for (const auto& caso : casos) {
        servidor().definir_rotas({serie(1178, caso.corpo)});
        const ValorSerie v = bcb_ultimo_valor(servicos(), 1178);
        EXPECT_EQ(v.valor, caso.valor) << caso.nome;
        // The date survives an unusable value, as with n/d, but is empty when there is no list
        // entry to take it from.
        EXPECT_EQ(v.data, QString::fromUtf8(caso.data)) << caso.nome;
    }
    const auto pedidos = servidor().tirar_pedidos();
    ASSERT_FALSE(pedidos.empty());
    EXPECT_EQ(pedidos[0].value("caminho").toString(),
              QStringLiteral("/dados/serie/bcdata.sgs.1178/dados/ultimos/1?formato=json"));
}

// Series 1178 is asked first and 4189 is the fallback. Unlike in UltimoValor, a zero counts as no
// answer here: 0 from 1178 followed by 14.65 from 4189 yields 14.65, with the date of the second
// series in the note.
TEST_F(Bcb, Selic) {
    const QString h = servidor().host("bom1");
    const struct {
        const char* nome;
        QJsonArray rotas;
        std::optional<double> valor;
        QString nota, linha;
    } casos[] = {
        {"1178",
         {serie(1178, teste::serie_bcb("14.90")), serie(4189, teste::serie_bcb("14.65"))},
         14.90,
         "BCB SGS - 12/03/2026",
         "Selic: 14.90% a.a."},
        {"1178 zero usa 4189",
         {serie(1178, teste::serie_bcb("0")), serie(4189, teste::serie_bcb("14.65", "01/03/2026"))},
         14.65,
         "BCB SGS - 01/03/2026",
         "Selic: 14.65% a.a."},
        {"1178 sem valor usa 4189",
         {serie(1178, teste::serie_bcb(QJsonValue())), serie(4189, teste::serie_bcb("14.65"))},
         14.65,
         "BCB SGS - 12/03/2026",
         "Selic: 14.65% a.a."},
        // A failure of the first series still tries the second.
        {"1178 com erro usa 4189",
         {falha(1178), serie(4189, teste::serie_bcb("14.65"))},
         14.65,
         "BCB SGS - 12/03/2026",
         "Selic: 14.65% a.a."},
        {"as duas falham",
         {falha(1178), falha(4189)},
         std::nullopt,
         "",
         QStringLiteral("Selic não atualizada: O servidor %1 respondeu com erro HTTP 500.").arg(h)},
        {"nenhuma informa",
         {serie(1178, teste::serie_bcb("0")), serie(4189, QJsonDocument(QJsonArray{}))},
         std::nullopt,
         "",
         "Selic não atualizada: o Banco Central não informou a taxa Selic."},
    };
    // With no value the note is empty and the line carries the reason: the HTTP error if both
    // requests failed, or a not-informed sentence if the replies held no usable rate.
    for (const auto& caso : casos) {
        servidor().definir_rotas(caso.rotas);
        const IndicadorOnline s = buscar_selic_online(servicos());
        EXPECT_EQ(s.valor, caso.valor) << caso.nome;
        EXPECT_EQ(s.nota, caso.nota) << caso.nome;
        EXPECT_EQ(s.linha, caso.linha) << caso.nome;
    }
}

// The expected figure is the daily rate compounded over 252 days: 1.000551 to the power 252 is
// about 1.14891, so 14.891% a year. Simple multiplication would give 13.885, well outside the
// tolerance.
TEST_F(Bcb, Cdi) {
    servidor().definir_rotas({serie(12, teste::serie_bcb("0.0551", "12/03/2026"))});
    const IndicadorOnline c = buscar_cdi_online(servicos());
    ASSERT_TRUE(c.valor);
    EXPECT_NEAR(*c.valor, 14.8914, 1e-3);
    EXPECT_EQ(c.nota, QStringLiteral("BCB SGS 12 - 12/03/2026 | diário 0.0551%"));
    EXPECT_EQ(c.linha, QStringLiteral("CDI estimado: 14.89% a.a."));

    servidor().definir_rotas({serie(12, teste::serie_bcb("0"))});
    // A zero daily rate is kept as a yearly 0.0, whereas the Selic search treats zero as missing.
    EXPECT_EQ(buscar_cdi_online(servicos()).valor, 0.0);

    // Nothing to store from a malformed answer or a failure, and the line says why.
    servidor().definir_rotas({serie(12, teste::serie_bcb(QJsonValue(QJsonValue::Undefined)))});
    const IndicadorOnline sem = buscar_cdi_online(servicos());
    EXPECT_FALSE(sem.valor);
    EXPECT_EQ(sem.linha, QStringLiteral("CDI não atualizado: o Banco Central não informou a taxa do CDI."));
    servidor().definir_rotas({falha(12)});
    EXPECT_TRUE(buscar_cdi_online(servicos()).linha.startsWith(QStringLiteral("CDI não atualizado: O servidor ")));
    // The failing route is still in place, so getting the consent sentence shows that missing
    // consent takes precedence over the server's error.
    const IndicadorOnline sem_termo = buscar_cdi_online(servicos(false));
    EXPECT_EQ(sem_termo.linha, QStringLiteral("CDI não atualizado: ") + texto_busca_nao_autorizada());
}

}  // namespace
