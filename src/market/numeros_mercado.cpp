/*
 * Turns the number texts and JSON values of the online services into finite doubles, and doubles
 * into fixed-point text; numero_json hands a text value on to ler_decimal.
 */
#include "market/numeros_mercado.h"

#include <charconv>
#include <cmath>
#include <string>

namespace ourivel {

std::optional<double> ler_decimal(QStringView texto) {
    const QByteArray bytes = texto.trimmed().toLatin1();
    if (bytes.isEmpty()) return std::nullopt;
    const char* inicio = bytes.constData();
    const char* fim = inicio + bytes.size();
    if (*inicio == '+') ++inicio;  // from_chars takes no plus sign, the services sometimes do
    double v = 0.0;
    const auto [ptr, ec] = std::from_chars(inicio, fim, v);
    // A number followed by anything else is refused, so "1,5" gives nothing rather than 1.
    // from_chars also accepts "inf" and "nan", hence the finite check.
    if (ec != std::errc() || ptr != fim || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<double> numero_json(const QJsonValue& valor) {
    if (valor.isDouble()) {
        const double v = valor.toDouble();
        return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    }
    if (valor.isString()) return ler_decimal(valor.toString());
    return std::nullopt;
}

QString decimal_fixo(double valor, int casas) {
    return QString::number(valor, 'f', casas);
}

}  // namespace ourivel
