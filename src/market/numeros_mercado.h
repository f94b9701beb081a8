#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <optional>

// Numbers as the online services write them: decimal point, no locale. Any
// thread.
namespace ourivel {

// The whole text (blanks around it allowed) as a finite double; nothing when
// it is not one.
std::optional<double> ler_decimal(QStringView texto);

// A JSON number, or a text holding one; nothing for null, a missing key or
// anything else.
std::optional<double> numero_json(const QJsonValue& valor);

// Fixed decimals with a point ("5.1234"), for the source texts.
QString decimal_fixo(double valor, int casas);

}  // namespace ourivel
