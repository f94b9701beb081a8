#pragma once

#include "market/servicos_mercado.h"

#include <QDate>
#include <QString>

class QJsonDocument;
class QJsonObject;

#include <mutex>
#include <utility>
#include <optional>
#include <vector>

// Quotes, the USD/BRL rate and dividend events from the chart-quote service
// (a primary host, then a secondary one). Network only, no store; any thread,
// several at once. Blocks for the length of its requests.
//
// Every price handed to a caller as a value of an investment is in reais: a
// quote served in US dollars is converted at the USD/BRL rate (of the quote's
// own day for a past date), and a quote that cannot be converted is no price.
namespace ourivel {

// (price, source text). `preco` is in reais; without it, `fonte` says why
// (the last errors, a refused ticker, a missing rate) or is empty when the
// service simply had no quote.
struct ResultadoCotacao {
    std::optional<double> preco;
    QString fonte;
};

// The raw price of a chart, in the currency it was served in.
struct PrecoGrafico {
    std::optional<double> preco;
    QString moeda;  // as served; empty when there was no chart element
};

// The service's symbol for a ticker of an investment type: trimmed, upper
// case, ".SA" for B3-listed types, "-USD" for crypto without a pair. Empty for
// an empty ticker and for one with characters other than letters, digits and
// ". = ^ -" (it goes into the request's path).
QString normalizar_ticker_yahoo(const QString& ticker, const QString& tipo);

// The price of `simbolo` on the primary host only. Throws ErroRede.
PrecoGrafico yahoo_chart_preco(const ServicosMercado& servicos, const QString& simbolo, int timeout = 12);

// Reais per US dollar today; 0.0 when not available. Never throws.
double obter_usd_brl(const ServicosMercado& servicos);

// Today's USD/BRL rate fetched at most once and shared by the quotes of one
// refresh. Thread-safe; lives as long as the refresh.
class CambioDoDia {
public:
    explicit CambioDoDia(const ServicosMercado& servicos) : m_servicos(servicos) {}
    // The rate, or 0.0 with the reason in `*erro`.
    double taxa(QString* erro = nullptr);

private:
    const ServicosMercado& m_servicos;
    std::once_flag m_uma_vez;
    double m_taxa = 0.0;
    QString m_erro;
};

// Today's quote. Never throws. `cambio` lets a refresh share one rate; without
// it the rate is fetched when needed.
ResultadoCotacao obter_cotacao_yahoo(const ServicosMercado& servicos, const QString& ticker, const QString& tipo,
                                     CambioDoDia* cambio = nullptr);

// The close of the trading day nearest to `data_iso` (the earlier of two
// equally near). Never throws.
ResultadoCotacao obter_cotacao_yahoo_data(const ServicosMercado& servicos, const QString& ticker, const QString& tipo,
                                          const QString& data_iso, int timeout = 12);

// A dividend event as the store's registrar_provento takes it.
struct ProventoOnline {
    QString ticker;
    QString nome;
    QString data_com;        // ISO
    QString data_pagamento;  // ISO, the same day
    double valor = 0.0;      // reais per share or quota
    QString status;
    QString fonte;
};

// The dividend events of the last five years, oldest first. Entries without a
// date or with an amount of zero or less are left out; amounts served in US
// dollars are converted at the rate of each event's day. An empty ticker or
// no chart gives no events. Throws ErroRede when the secondary host fails
// after the primary, or the ticker is refused.
std::vector<ProventoOnline> buscar_proventos_yahoo(const ServicosMercado& servicos, const QString& ticker,
                                                   const QString& nome = QString(),
                                                   const QString& tipo = QStringLiteral("FII"));

// The pieces of a chart answer, read without the network (the fetches above
// go through them). Whatever is missing, of another type or not a finite
// number is left out; nothing here throws.
// The first element of chart.result, or an empty object when there is none.
QJsonObject elemento_grafico(const QJsonDocument& doc);
// meta's regularMarketPrice, else previousClose, else chartPreviousClose; a
// zero counts as no price.
std::optional<double> preco_do_elemento(const QJsonObject& elemento);
// meta.currency as served, trimmed.
QString moeda_do_elemento(const QJsonObject& elemento);
// Daily closes: the timestamps paired with the first quote's closes, nulls and
// timestamps outside the calendar skipped.
std::vector<std::pair<QDate, double>> fechamentos_do_elemento(const QJsonObject& elemento);
// events.dividends with a date and an amount above zero, oldest first.
std::vector<std::pair<QDate, double>> dividendos_do_elemento(const QJsonObject& elemento);

// Of (day, value) pairs, the one whose day is nearest to `alvo` in whole days;
// the earlier of two equally near. Nothing for no pairs.
std::optional<std::pair<QDate, double>> dia_mais_proximo(const std::vector<std::pair<QDate, double>>& pares,
                                                         const QDate& alvo);

}  // namespace ourivel
