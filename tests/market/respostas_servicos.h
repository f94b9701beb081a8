#pragma once

// Answers in the shapes the online services serve, for the loopback server.
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace ourivel::teste {

// A trading day's timestamp as the chart service gives it: a moment during
// that local day.
inline qint64 instante(const QDate& dia) {
    return QDateTime(dia, QTime(10, 0)).toSecsSinceEpoch();
}

// A central-bank series answer with one element.
inline QJsonDocument serie_bcb(const QJsonValue& valor, const QString& data = QStringLiteral("12/03/2026")) {
    QJsonObject e{{QStringLiteral("data"), data}};
    if (!valor.isUndefined()) e.insert(QStringLiteral("valor"), valor);
    return QJsonDocument(QJsonArray{e});
}

struct Grafico {
    QString moeda = QStringLiteral("BRL");
    QJsonObject meta_extra;                          // regularMarketPrice and the like
    std::vector<std::pair<QDate, QJsonValue>> dias;  // daily closes (null allowed)
    QJsonObject dividendos;                          // events.dividends

    QJsonDocument json() const {
        QJsonObject meta = meta_extra;
        meta.insert(QStringLiteral("currency"), moeda);
        QJsonArray tempos, closes;
        for (const auto& [dia, close] : dias) {
            tempos.append(instante(dia));
            closes.append(close);
        }
        QJsonObject elemento{
            {QStringLiteral("meta"), meta},
            {QStringLiteral("timestamp"), tempos},
            {QStringLiteral("indicators"),
             QJsonObject{{QStringLiteral("quote"), QJsonArray{QJsonObject{{QStringLiteral("close"), closes}}}}}},
        };
        if (!dividendos.isEmpty())
            elemento.insert(QStringLiteral("events"), QJsonObject{{QStringLiteral("dividends"), dividendos}});
        return QJsonDocument(
            QJsonObject{{QStringLiteral("chart"), QJsonObject{{QStringLiteral("result"), QJsonArray{elemento}},
                                                              {QStringLiteral("error"), QJsonValue()}}}});
    }
};

// A chart with only a current price.
inline QJsonDocument grafico_preco(double preco, const QString& moeda = QStringLiteral("BRL")) {
    Grafico g;
    g.moeda = moeda;
    g.meta_extra = {{QStringLiteral("regularMarketPrice"), preco}};
    return g.json();
}

// The answer for a symbol the service does not know.
inline QJsonDocument grafico_vazio() {
    return QJsonDocument(QJsonObject{
        {QStringLiteral("chart"), QJsonObject{{QStringLiteral("result"), QJsonArray{}},
                                              {QStringLiteral("error"), QJsonObject{{"code", "Not Found"}}}}}});
}

// One entry of events.dividends.
inline void dividendo(QJsonObject& eventos, const std::optional<QDate>& dia, const QJsonValue& valor) {
    QJsonObject e{{QStringLiteral("amount"), valor}};
    const qint64 t = dia ? instante(*dia) : 0;
    if (dia) e.insert(QStringLiteral("date"), t);
    eventos.insert(QString::number(t + eventos.size()), e);
}

}  // namespace ourivel::teste
