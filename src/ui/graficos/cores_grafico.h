#pragma once

#include <QString>

// Colours and texts shared by every chart. Colours travel as "#rrggbb" texts,
// as the palettes and the callers' series items write them.
namespace ourivel {

inline constexpr char COR_EIXO[] = "#334155";
inline constexpr char COR_GRADE[] = "#1f2f49";
inline constexpr char COR_SOMBRA[] = "#020617";
inline constexpr char COR_LINHA_ZERO[] = "#475569";
// What a colour that cannot be read dims to.
inline constexpr char COR_ESMAECIDA_PADRAO[] = "#334155";

// Each of the three components multiplied by `fator`, truncated to a whole
// number and kept within 0..255. A text that is not "#" plus six hexadecimal
// digits comes back unchanged.
QString clarear(const QString& cor, double fator);
QString escurecer(const QString& cor, double fator);
// Each component multiplied by 0.4; an unreadable colour dims to "#334155".
QString esmaecer(const QString& cor);

// Axis and bar labels: the money text without the leading "R$ " ("-1.234,50").
QString texto_eixo(double valor);

// A share (0..1) as a percentage with a point as decimal mark: "12.5%".
QString texto_percentual(double parte, int casas);

// The first `n` characters of a label.
QString cortar(const QString& texto, int n);

}  // namespace ourivel
