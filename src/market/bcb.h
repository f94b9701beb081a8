#pragma once

#include "market/servicos_mercado.h"

#include <QString>

#include <optional>

class QJsonDocument;

// The central bank's open-data series (BCB SGS): the Selic and CDI rates.
// Network only, no store; any thread. Blocks for the length of its requests.
namespace ourivel {

inline constexpr int SERIE_SELIC_ANUAL = 1178;
inline constexpr int SERIE_SELIC_MES_ANUALIZADA = 4189;
inline constexpr int SERIE_CDI_DIARIO = 12;

// The last value of a series, as served.
struct ValorSerie {
    std::optional<double> valor;  // nothing: the answer held no value
    QString data;                 // dd/mm/yyyy as served, or empty
};

// The last value of series `codigo_serie`. An empty answer, an answer of
// another shape, and an element without a readable `valor` all give no value:
// a malformed answer is never read as a rate of 0. Throws ErroRede on any
// failure of the request.
ValorSerie bcb_ultimo_valor(const ServicosMercado& servicos, int codigo_serie, int timeout = 12);

// The last value of a series answer already received, by the same rules.
ValorSerie ler_serie_bcb(const QJsonDocument& doc);

// One indicator as the store keeps it: the value (% per year), the note stored
// beside it and the line of the refresh's report. Without a value, `linha`
// says why and nothing is to be stored.
struct IndicadorOnline {
    std::optional<double> valor;
    QString nota;
    QString linha;
};

// The annual Selic from series 1178, or from 4189 when 1178 gives no value,
// zero or fails. Never throws.
IndicadorOnline buscar_selic_online(const ServicosMercado& servicos);
// The annual CDI from the daily rate of series 12 (252 business days). A
// daily rate of 0 is a value. Never throws.
IndicadorOnline buscar_cdi_online(const ServicosMercado& servicos);

}  // namespace ourivel
