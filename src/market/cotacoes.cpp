/*
 * Reads prices, past closes and dividends from the quote service's chart answers and gives them in
 * reais. A ticker is first normalized to the service's symbol, the request goes to the primary
 * host and, for quotes, closes and dividends, to the secondary when needed, and small readers take
 * the fields out of the JSON. Dollar amounts are then multiplied by a USD/BRL rate: today's for a
 * current quote, the nearest day's for a past quote or a dividend. Quote functions return a failed
 * request as text beside an absent value, while buscar_proventos_yahoo throws it. The only state
 * kept between calls is the rate inside a CambioDoDia.
 */
#include "market/cotacoes.h"

#include "common/datas.h"
#include "market/http_seguro.h"
#include "market/numeros_mercado.h"
#include "market/tipos_investimento.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace ourivel {

namespace {

// Its price is the number of reais for one dollar, so dollar amounts are multiplied by it.
const QString SIMBOLO_USD_BRL = QStringLiteral("BRL=X");
constexpr int TIMEOUT_USD_BRL = 10;
constexpr int TIMEOUT_PROVENTOS = 14;
const QString CONSULTA_HOJE = QStringLiteral("range=5d&interval=1d");

// Lower-case letters are refused too, so the text must be in upper case before this test.
bool caractere_de_ticker(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'=' || c == u'^' || c == u'-';
}

QString ticker_recusado(const QString& ticker) {
    // The cut at 40 characters keeps a long pasted text from filling the message.
    return QStringLiteral("Código inválido para cotação online: \"%1\". Use apenas letras, números e . = ^ -.")
        .arg(ticker.trimmed().left(40));
}

QString caminho_grafico(const QString& simbolo) {
    // Symbols may hold characters that need escaping in a path: "BRL=X" becomes "BRL%3DX" and
    // "^BVSP" becomes "%5EBVSP".
    return QStringLiteral("/v8/finance/chart/") + QString::fromLatin1(QUrl::toPercentEncoding(simbolo, "/"));
}

// The local day of a served timestamp; invalid for one outside the years 1 to
// 9999, which no quote has and which would not even fit the conversion to
// whole seconds.
QDate dia_local(double segundos) {
    constexpr double PRIMEIRO = -62135596800.0;  // 0001-01-01T00:00:00Z
    constexpr double ULTIMO = 253402300799.0;    // 9999-12-31T23:59:59Z
    // Written as a negated range so that NaN, for which both comparisons are false, is refused as
    // well.
    if (!(segundos >= PRIMEIRO && segundos <= ULTIMO)) return QDate();
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(segundos)).date();
}

}  // namespace

// A missing or mistyped step yields an empty value rather than an error, and so does first() on an
// empty array. Whatever is wrong with the answer's shape, the callers need only test the result
// with isEmpty().
QJsonObject elemento_grafico(const QJsonDocument& doc) {
    return doc.object()
        .value(QStringLiteral("chart"))
        .toObject()
        .value(QStringLiteral("result"))
        .toArray()
        .first()
        .toObject();
}

std::optional<double> preco_do_elemento(const QJsonObject& elemento) {
    const QJsonObject meta = elemento.value(QStringLiteral("meta")).toObject();
    // The order is the preference: the current price, then the two previous closes. A 0 counts as
    // absent, so a regularMarketPrice of 0 with a previousClose of 31.2 gives 31.2.
    for (const char* chave : {"regularMarketPrice", "previousClose", "chartPreviousClose"}) {
        const std::optional<double> v = numero_json(meta.value(QLatin1String(chave)));
        if (v && *v != 0) return v;
    }
    return std::nullopt;
}

QString moeda_do_elemento(const QJsonObject& elemento) {
    return elemento.value(QStringLiteral("meta")).toObject().value(QStringLiteral("currency")).toString().trimmed();
}

// Days and closes come in two parallel arrays matched by index. The result keeps the served order
// and may be shorter than either array.
std::vector<std::pair<QDate, double>> fechamentos_do_elemento(const QJsonObject& elemento) {
    const QJsonArray tempos = elemento.value(QStringLiteral("timestamp")).toArray();
    const QJsonArray closes = elemento.value(QStringLiteral("indicators"))
                                  .toObject()
                                  .value(QStringLiteral("quote"))
                                  .toArray()
                                  .first()
                                  .toObject()
                                  .value(QStringLiteral("close"))
                                  .toArray();
    std::vector<std::pair<QDate, double>> pares;
    // The shorter array sets the limit, so a time without a close, or the reverse, is never
    // paired.
    const qsizetype n = std::min(tempos.size(), closes.size());
    for (qsizetype i = 0; i < n; ++i) {
        const std::optional<double> t = numero_json(tempos.at(i));
        const std::optional<double> v = numero_json(closes.at(i));
        // Both halves are dropped together: with three times and closes 10.1, unreadable, 10.3,
        // the third close still goes with the third time.
        if (!t || !v) continue;
        const QDate dia = dia_local(*t);
        if (dia.isValid()) pares.emplace_back(dia, *v);
    }
    return pares;
}

std::vector<std::pair<QDate, double>> dividendos_do_elemento(const QJsonObject& elemento) {
    std::vector<std::pair<QDate, double>> eventos;
    const QJsonObject dividendos =
        elemento.value(QStringLiteral("events")).toObject().value(QStringLiteral("dividends")).toObject();
    // The dividends are members of an object, not an array, so their order comes from the keys;
    // the sort below puts them by day. It is stable, so two payments on one day keep their
    // relative order.
    for (const QJsonValue& v : dividendos) {
        const QJsonObject e = v.toObject();
        const std::optional<double> data = numero_json(e.value(QStringLiteral("date")));
        const std::optional<double> valor = numero_json(e.value(QStringLiteral("amount")));
        // An amount of zero or less is no payment and is left out.
        if (!data || !valor || *valor <= 0) continue;
        const QDate dia = dia_local(*data);
        if (dia.isValid()) eventos.emplace_back(dia, *valor);
    }
    std::stable_sort(eventos.begin(), eventos.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return eventos;
}

namespace {

QString ultimos_erros(const QStringList& erros) {
    // Keeps the last two messages; the max covers lists of one or none, where size minus 2 would
    // be negative.
    return erros.mid(std::max<qsizetype>(0, erros.size() - 2)).join(u"; ");
}

// Asks the primary and then the secondary host. `ler` returns true when the
// answer held what was wanted; errors are collected and the next host follows.
void tentar_hosts(const ServicosMercado& servicos, const QString& simbolo, const QString& consulta, int timeout,
                  QStringList& erros, const std::function<bool(const QJsonObject&)>& ler) {
    // A host that answers without the wanted data adds no message, so `erros` can be empty
    // although nothing was found. It can also hold the first host's failure after the second
    // succeeded, so callers look at it only when they have no result. Exceptions other than
    // ErroRede pass through.
    for (const QString* host : {&servicos.host_cotacoes, &servicos.host_cotacoes_secundario}) {
        try {
            const QJsonObject el = elemento_grafico(
                http_get_json(servicos, url_servico(*host, caminho_grafico(simbolo), consulta), timeout));
            if (!el.isEmpty() && ler(el)) return;
        } catch (const ErroRede& e) {
            erros << e.mensagem();
        }
    }
}

// The window runs from midnight five days before `dia` to midnight six days after, which takes in
// the whole fifth day after it. For 10 May that is 5 May 00:00 to 16 May 00:00, in local time like
// the days dia_local gives. The width lets a weekend or holiday find a close nearby.
QString consulta_periodo(const QDate& dia) {
    const auto meia_noite = [](const QDate& d) { return QDateTime(d, QTime(0, 0)).toSecsSinceEpoch(); };
    return QStringLiteral("period1=%1&period2=%2&interval=1d&events=history")
        .arg(meia_noite(dia.addDays(-5)))
        .arg(meia_noite(dia.addDays(6)));
}

// A close with the day it really belongs to, which may differ from the day asked for; `moeda` is
// in upper case, or empty when the answer named none.
struct Fechamento {
    QDate dia;
    double valor = 0.0;
    QString moeda;
};

// The close nearest to `dia` in the window around it.
std::optional<Fechamento> fechamento_perto_de(const ServicosMercado& servicos, const QString& simbolo, const QDate& dia,
                                              int timeout, QStringList& erros) {
    std::optional<Fechamento> r;
    tentar_hosts(servicos, simbolo, consulta_periodo(dia), timeout, erros, [&](const QJsonObject& el) {
        const auto escolhido = dia_mais_proximo(fechamentos_do_elemento(el), dia);
        // A window without any usable close counts as no answer, so the secondary host is asked.
        if (!escolhido) return false;
        r = Fechamento{escolhido->first, escolhido->second, moeda_do_elemento(el).toUpper()};
        return true;
    });
    return r;
}

// A price in `moeda` as a price in reais. `taxa_usd` gives the rate to use
// for a US-dollar price (0.0 with the reason in its argument when there is
// none). `fonte` is the source text without conversion, `antes_da_conversao`
// what precedes " convertido por USD/BRL ...".
ResultadoCotacao em_reais(double preco, const QString& moeda, const QString& fonte, const QString& antes_da_conversao,
                          const std::function<double(QString*)>& taxa_usd) {
    // An answer that names no currency is taken to be in reais.
    if (moeda.isEmpty() || moeda == QLatin1String("BRL")) return {preco, fonte};
    if (moeda == QLatin1String("USD")) {
        QString erro;
        // The rate is asked for only here, so a price in reais never costs an exchange request.
        const double taxa = taxa_usd(&erro);
        // A price of 10 dollars at 5.1234 gives 51.234 reais. Without a positive rate the value
        // stays absent, so dollars are never passed on as reais.
        if (taxa > 0)
            return {preco * taxa,
                    antes_da_conversao + QStringLiteral(" convertido por USD/BRL ") + decimal_fixo(taxa, 4)};
        QString motivo = fonte + QStringLiteral(": câmbio USD/BRL indisponível, cotação não convertida para reais.");
        if (!erro.isEmpty()) motivo += u' ' + erro;
        return {std::nullopt, motivo};
    }
    return {std::nullopt, fonte + QStringLiteral(": cotação em %1, sem conversão para reais.").arg(moeda)};
}

// Skips empty pieces, so an unnamed currency leaves no double space in the source text.
QString juntar(const QStringList& pedacos) {
    QStringList cheias;
    for (const QString& p : pedacos)
        if (!p.isEmpty()) cheias << p;
    return cheias.join(u' ');
}

}  // namespace

// Gives an empty string for a blank ticker or one with a refused character, which callers must
// test before making a request. The suffix depends on the type and is not added twice: "petr4" of
// a type listed on B3 gives "PETR4.SA", "btc" as Cripto gives "BTC-USD", and "BTC-BRL" stays as it
// is.
QString normalizar_ticker_yahoo(const QString& ticker, const QString& tipo) {
    const QString t = ticker.trimmed().toUpper();
    if (t.isEmpty() || !std::all_of(t.begin(), t.end(), caractere_de_ticker)) return QString();
    const QString n = normalizar_tipo_investimento(tipo);
    if (tipo_listado_b3(n)) return t.endsWith(QLatin1String(".SA")) ? t : t + QStringLiteral(".SA");
    if (n == QLatin1String("Cripto")) return t.contains(u'-') ? t : t + QStringLiteral("-USD");
    return t;
}

// Asks the primary host only and lets a failed request throw. An answer without a chart element
// gives neither price nor currency.
PrecoGrafico yahoo_chart_preco(const ServicosMercado& servicos, const QString& simbolo, int timeout) {
    const QJsonObject el = elemento_grafico(
        http_get_json(servicos, url_servico(servicos.host_cotacoes, caminho_grafico(simbolo), CONSULTA_HOJE), timeout));
    if (el.isEmpty()) return {};
    return {preco_do_elemento(el), moeda_do_elemento(el)};
}

double CambioDoDia::taxa(QString* erro) {
    // Workers that share this object may arrive together: one makes the request while the others
    // wait, and then all read the same result. A failure caught below also completes the call, so
    // it is remembered and not retried by this object.
    std::call_once(m_uma_vez, [this] {
        try {
            const PrecoGrafico p = yahoo_chart_preco(m_servicos, SIMBOLO_USD_BRL, TIMEOUT_USD_BRL);
            if (p.preco && *p.preco > 0)
                m_taxa = *p.preco;
            else
                m_erro = QStringLiteral("O serviço de cotações não informou o câmbio USD/BRL.");
        } catch (const Erro& e) {
            m_erro = e.mensagem();
        }
    });
    // Written on success too, when it is empty, so the caller's text never keeps an older reason.
    if (erro) *erro = m_erro;
    return m_taxa;
}

double obter_usd_brl(const ServicosMercado& servicos) {
    // The object lasts for this call only, so each call makes a new request, and the reason for a
    // failure is lost with it.
    return CambioDoDia(servicos).taxa();
}

ResultadoCotacao obter_cotacao_yahoo(const ServicosMercado& servicos, const QString& ticker, const QString& tipo,
                                     CambioDoDia* cambio) {
    const QString simbolo = normalizar_ticker_yahoo(ticker, tipo);
    // A blank ticker gives no value and no message; a malformed one gets its refusal even when
    // online search is not authorized.
    if (simbolo.isEmpty()) return {std::nullopt, ticker.trimmed().isEmpty() ? QString() : ticker_recusado(ticker)};
    if (!servicos.busca_autorizada) return {std::nullopt, texto_busca_nao_autorizada()};

    std::optional<CambioDoDia> proprio;
    // `proprio` outlives the lambda below, which uses the pointer. A caller with many assets
    // passes its own object so that they share one rate request.
    if (!cambio) cambio = &proprio.emplace(servicos);
    QStringList erros;
    std::optional<ResultadoCotacao> r;
    tentar_hosts(servicos, simbolo, CONSULTA_HOJE, 12, erros, [&](const QJsonObject& el) {
        const std::optional<double> preco = preco_do_elemento(el);
        // Without a price the next host is tried.
        if (!preco) return false;
        const QString moeda = moeda_do_elemento(el).toUpper();
        const QString base = QStringLiteral("Yahoo ") + simbolo;
        r = em_reais(*preco, moeda, juntar({base, moeda}), base, [&](QString* e) { return cambio->taxa(e); });
        // True even when em_reais could not convert the price: the other host is not asked, and
        // the reason for the missing value is returned as the result.
        return true;
    });
    if (r) return *r;
    return {std::nullopt, ultimos_erros(erros)};
}

ResultadoCotacao obter_cotacao_yahoo_data(const ServicosMercado& servicos, const QString& ticker, const QString& tipo,
                                          const QString& data_iso, int timeout) {
    const QString simbolo = normalizar_ticker_yahoo(ticker, tipo);
    if (simbolo.isEmpty()) return {std::nullopt, ticker.trimmed().isEmpty() ? QString() : ticker_recusado(ticker)};
    // The first ten characters drop a time of day: "2024-05-10T12:00" is read as "2024-05-10".
    const QDate dia = ler_data_iso(data_iso.trimmed().left(10));
    if (!dia.isValid()) return {};
    if (!servicos.busca_autorizada) return {std::nullopt, texto_busca_nao_autorizada()};

    QStringList erros;
    const std::optional<Fechamento> f = fechamento_perto_de(servicos, simbolo, dia, timeout, erros);
    if (!f) return {std::nullopt, ultimos_erros(erros)};
    // The source names the day of the close that was found, so a request for a Sunday can show the
    // Friday before.
    const QString fonte = juntar({QStringLiteral("Yahoo histórico"), simbolo, f->moeda,
                                  QStringLiteral("em ") + f->dia.toString(QStringLiteral("dd/MM/yyyy"))});
    // A past quote goes with the dollar of its own day, not today's.
    return em_reais(f->valor, f->moeda, fonte, fonte, [&](QString* erro) {
        // Kept apart from the quote's messages, so that a failure of the quote's first host is not
        // given as the reason for a missing rate.
        QStringList erros_cambio;
        // The search centres on the day of the close found, not the day requested, and accepts the
        // nearest rate in its own window.
        const std::optional<Fechamento> c =
            fechamento_perto_de(servicos, SIMBOLO_USD_BRL, f->dia, timeout, erros_cambio);
        if (c && c->valor > 0) return c->valor;
        *erro = erros_cambio.isEmpty()
                    ? QStringLiteral("O serviço de cotações não informou o câmbio USD/BRL dessa data.")
                    : ultimos_erros(erros_cambio);
        return 0.0;
    });
}

// Returns the dividends of five years in day order, with amounts per share in reais. An empty list
// means a blank ticker or an answer without dividends; a refused ticker, missing authorization,
// failed requests and an impossible conversion throw ErroRede.
std::vector<ProventoOnline> buscar_proventos_yahoo(const ServicosMercado& servicos, const QString& ticker,
                                                   const QString& nome, const QString& tipo) {
    const QString t = ticker.trimmed().toUpper();
    if (t.isEmpty()) return {};
    const QString simbolo = normalizar_ticker_yahoo(t, tipo);
    if (simbolo.isEmpty()) throw ErroRede(ticker_recusado(ticker));
    if (!servicos.busca_autorizada) throw ErroRede(texto_busca_nao_autorizada());

    const QString caminho = caminho_grafico(simbolo);
    const QString consulta = QStringLiteral("range=5y&interval=1d&events=div%7Csplit");
    QJsonDocument doc;
    // The secondary host is asked only when the first request fails; an empty answer from the
    // first is accepted as it is. A failure of the second request goes to the caller.
    try {
        doc = http_get_json(servicos, url_servico(servicos.host_cotacoes, caminho, consulta), TIMEOUT_PROVENTOS);
    } catch (const ErroRede&) {
        doc = http_get_json(servicos, url_servico(servicos.host_cotacoes_secundario, caminho, consulta),
                            TIMEOUT_PROVENTOS);
    }
    const QJsonObject el = elemento_grafico(doc);
    if (el.isEmpty()) return {};

    const std::vector<std::pair<QDate, double>> eventos = dividendos_do_elemento(el);

    const QString moeda = moeda_do_elemento(el).toUpper();
    const bool em_dolar = moeda == QLatin1String("USD");
    // Checked before the events are looked at, so another currency throws even when there is
    // nothing to convert.
    if (!moeda.isEmpty() && moeda != QLatin1String("BRL") && !em_dolar)
        throw ErroRede(QStringLiteral("Os proventos de %1 vêm em %2, sem conversão para reais.").arg(simbolo, moeda));
    std::vector<std::pair<QDate, double>> cambio;
    // One request brings the daily rates of the same five years and serves all the events, instead
    // of one request per dividend.
    if (em_dolar && !eventos.empty()) {
        QStringList erros;
        tentar_hosts(servicos, SIMBOLO_USD_BRL, QStringLiteral("range=5y&interval=1d"), TIMEOUT_PROVENTOS, erros,
                     [&](const QJsonObject& c) {
                         cambio = fechamentos_do_elemento(c);
                         // Removing rates of zero or less keeps a dividend from being turned into
                         // 0 or a negative amount.
                         std::erase_if(cambio, [](const auto& par) { return par.second <= 0; });
                         return !cambio.empty();
                     });
        // Past this point a dollar answer with events has at least one rate, which the conversion
        // loop relies on.
        if (cambio.empty())
            throw ErroRede(QStringLiteral("Os proventos de %1 vêm em dólar e o câmbio USD/BRL não está disponível "
                                          "para convertê-los. %2")
                               .arg(simbolo, ultimos_erros(erros))
                               .trimmed());
    }

    const QString nome_evento = nome.trimmed().isEmpty() ? t : nome.trimmed();
    std::vector<ProventoOnline> r;
    r.reserve(eventos.size());
    for (const auto& [dia, valor] : eventos) {
        ProventoOnline p;
        p.ticker = t;
        p.nome = nome_evento;
        // The answer carries one date per dividend, so both fields receive it.
        p.data_com = p.data_pagamento = dia.toString(Qt::ISODate);
        p.valor = valor;
        p.status = QStringLiteral("Evento por cota/ação informado pela fonte");
        p.fonte = QStringLiteral("Yahoo Finance");
        if (em_dolar) {
            // The dereference needs a non-empty `cambio`, as ensured above. A dividend of 0.24 on
            // a day whose nearest rate is 5.00 becomes 1.20.
            const double taxa = dia_mais_proximo(cambio, dia)->second;
            p.valor = valor * taxa;
            p.fonte += QStringLiteral(" convertido por USD/BRL ") + decimal_fixo(taxa, 4);
        }
        r.push_back(p);
    }
    return r;
}

// The pairs may be in any order, and an empty list gives no value.
std::optional<std::pair<QDate, double>> dia_mais_proximo(const std::vector<std::pair<QDate, double>>& pares,
                                                         const QDate& alvo) {
    std::optional<std::pair<QDate, double>> melhor;
    qint64 menor = 0;
    for (const auto& par : pares) {
        const qint64 distancia = std::abs(alvo.daysTo(par.first));
        // On a tie the earlier day wins: for the 12th, with closes on the 10th and the 14th, the
        // 10th is taken. Of two pairs on the same day the first in the list stays.
        if (!melhor || distancia < menor || (distancia == menor && par.first < melhor->first)) {
            melhor = par;
            menor = distancia;
        }
    }
    return melhor;
}

}  // namespace ourivel
