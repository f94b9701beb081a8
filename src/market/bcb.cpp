/*
 * Fetches the newest value of a central bank series and turns it into a rate, a note and a report
 * line. bcb_ultimo_valor makes the request and leaves the answer to ler_serie_bcb; the two
 * indicator functions build on it and turn its errors into the text of `linha`. Nothing is shared
 * between calls.
 */
#include "market/bcb.h"

#include "market/http_seguro.h"
#include "market/impostos_investimento.h"
#include "market/numeros_mercado.h"

#include <QJsonArray>
#include <QJsonObject>

namespace ourivel {

ValorSerie bcb_ultimo_valor(const ServicosMercado& servicos, int codigo_serie, int timeout) {
    const QString url =
        url_servico(servicos.host_bcb, QStringLiteral("/dados/serie/bcdata.sgs.%1/dados/ultimos/1").arg(codigo_serie),
                    QStringLiteral("formato=json"));
    return ler_serie_bcb(http_get_json(servicos, url, timeout));
}

ValorSerie ler_serie_bcb(const QJsonDocument& doc) {
    // array() is empty for a document that holds an object, so an answer of another shape leaves
    // here without a value.
    const QJsonArray lista = doc.array();
    if (lista.isEmpty()) return {};
    const QJsonObject ultimo = lista.last().toObject();
    ValorSerie r;
    r.data = ultimo.value(QStringLiteral("data")).toString().trimmed();
    const QJsonValue valor = ultimo.value(QStringLiteral("valor"));
    // A text value may use a decimal comma: "11,75" becomes "11.75" before it is read.
    if (valor.isString())
        r.valor = ler_decimal(valor.toString().replace(u',', u'.'));
    else
        r.valor = numero_json(valor);
    return r;
}

namespace {

QString duas_casas(double v) {
    return decimal_fixo(v, 2);
}

}  // namespace

IndicadorOnline buscar_selic_online(const ServicosMercado& servicos) {
    IndicadorOnline r;
    QString erro;
    // A missing value or a 0 falls through to the second series without setting `erro`. When both
    // requests fail, the first one's message is reported.
    for (const int serie : {SERIE_SELIC_ANUAL, SERIE_SELIC_MES_ANUALIZADA}) {
        try {
            const ValorSerie v = bcb_ultimo_valor(servicos, serie);
            if (v.valor && *v.valor != 0) {
                r.valor = v.valor;
                r.nota = QStringLiteral("BCB SGS - ") + v.data;
                r.linha = QStringLiteral("Selic: %1% a.a.").arg(duas_casas(*v.valor));
                return r;
            }
        } catch (const Erro& e) {
            // The second series is tried whatever became of the first.
            if (erro.isEmpty()) erro = e.mensagem();
        }
    }
    if (erro.isEmpty()) erro = QStringLiteral("o Banco Central não informou a taxa Selic.");
    r.linha = QStringLiteral("Selic não atualizada: ") + erro;
    return r;
}

IndicadorOnline buscar_cdi_online(const ServicosMercado& servicos) {
    IndicadorOnline r;
    try {
        const ValorSerie v = bcb_ultimo_valor(servicos, SERIE_CDI_DIARIO);
        // Only absence is refused here, unlike the Selic's test, because a daily rate of 0 counts.
        if (!v.valor) {
            r.linha = QStringLiteral("CDI não atualizado: o Banco Central não informou a taxa do CDI.");
            return r;
        }
        const double anual = taxa_diaria_para_anual(*v.valor);
        r.valor = anual;
        r.nota = QStringLiteral("BCB SGS 12 - %1 | diário %2%").arg(v.data, decimal_fixo(*v.valor, 4));
        r.linha = QStringLiteral("CDI estimado: %1% a.a.").arg(duas_casas(anual));
    } catch (const Erro& e) {
        r.linha = QStringLiteral("CDI não atualizado: ") + e.mensagem();
    }
    return r;
}

}  // namespace ourivel
