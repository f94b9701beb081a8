// The market data's JSON answers on arbitrary bytes, as a server could send
// them: the central bank's series and the chart service's prices, closes and
// dividends. Nothing but ErroRede may come out, and every number read is
// finite.
#include "apoio_fuzz.h"

#include "market/bcb.h"
#include "market/cotacoes.h"
#include "market/http_seguro.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

using namespace ourivel;

namespace {

void conferir(const std::vector<std::pair<QDate, double>>& pares, const char* onde) {
    for (const auto& [dia, valor] : pares)
        if (!std::isfinite(valor)) fuzz::violacao(onde);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    fuzz::silenciar_qt();
    QJsonDocument doc;
    try {
        doc = json_da_resposta(fuzz::bytes_de(dados, tamanho), QStringLiteral("https://query1.finance.yahoo.com/x"));
    } catch (const ErroRede&) {
        return 0;
    }
    const ValorSerie serie = ler_serie_bcb(doc);
    if (serie.valor && !std::isfinite(*serie.valor)) fuzz::violacao("série não finita");

    const QJsonObject el = elemento_grafico(doc);
    const std::optional<double> preco = preco_do_elemento(el);
    if (preco && (!std::isfinite(*preco) || *preco == 0)) fuzz::violacao("preço");
    (void)moeda_do_elemento(el);
    const auto fechamentos = fechamentos_do_elemento(el);
    conferir(fechamentos, "fechamento não finito");
    const auto dividendos = dividendos_do_elemento(el);
    conferir(dividendos, "provento não finito");
    for (size_t i = 1; i < dividendos.size(); ++i)
        if (dividendos[i].first < dividendos[i - 1].first) fuzz::violacao("proventos fora de ordem");
    (void)dia_mais_proximo(fechamentos, QDate(2026, 6, 20));
    return 0;
}
