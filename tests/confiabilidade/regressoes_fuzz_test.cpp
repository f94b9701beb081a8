// Faults the fuzz targets found, each kept as a case of its own so that the
// mend stays in place in every build (the fuzz build alone has the
// sanitizer that saw them).
#include "market/cotacoes.h"
#include "market/http_seguro.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

using namespace ourivel;

// A chart answer with a timestamp far outside the calendar: converting it to
// whole seconds overflowed (undefined behaviour) and gave a day out of
// nowhere. Such a pair is now no close and no dividend at all.
TEST(RegressoesFuzz, TimestampForaDoCalendarioNaoViraDia) {
    const QJsonDocument doc = json_da_resposta(
        R"({"chart":{"result":[{"timestamp":[1.76743e+21,1767434400,-1e300,253402300800],)"
        R"("indicators":{"quote":[{"close":[5,6,7,8]}]},"events":{"dividends":{)"
        R"("a":{"amount":0.5,"date":-1e300},"b":{"amount":0.4,"date":1767434400},"c":{"amount":1,"date":9e18}}}}]}})",
        QStringLiteral("https://query1.finance.yahoo.com/v8"));
    const QJsonObject el = elemento_grafico(doc);
    const QDate dia = QDateTime::fromSecsSinceEpoch(1767434400).date();

    const auto fechamentos = fechamentos_do_elemento(el);
    ASSERT_EQ(fechamentos.size(), 1u);
    EXPECT_EQ(fechamentos[0].first, dia);
    EXPECT_EQ(fechamentos[0].second, 6);

    const auto dividendos = dividendos_do_elemento(el);
    ASSERT_EQ(dividendos.size(), 1u);
    EXPECT_EQ(dividendos[0].first, dia);
    EXPECT_DOUBLE_EQ(dividendos[0].second, 0.4);
}
