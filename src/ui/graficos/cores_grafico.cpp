/*
 * Reads "#rrggbb" texts into three numbers, scales them and writes them back, and shortens
 * amounts, shares and names for chart labels. The colour functions share one path: componentes
 * parses the text, multiplicar builds the new one, and the caller picks what an unreadable colour
 * becomes. Nothing is kept between calls.
 */
#include "ui/graficos/cores_grafico.h"

#include "common/valores.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace ourivel {

namespace {

// Gives 0 to 15, or -1 for any other character, which makes componentes reject the whole text.
int digito_hex(QChar ch) {
    const char16_t u = ch.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// Read digit by digit: QString::toInt would also take a sign or blanks.
std::optional<std::array<int, 3>> componentes(const QString& cor) {
    if (cor.size() != 7 || cor.at(0) != QLatin1Char('#')) return std::nullopt;
    std::array<int, 3> c{};
    for (int i = 0; i < 3; ++i) {
        const int alto = digito_hex(cor.at(1 + 2 * i));
        const int baixo = digito_hex(cor.at(2 + 2 * i));
        if (alto < 0 || baixo < 0) return std::nullopt;
        c[i] = alto * 16 + baixo;
    }
    return c;
}

QString multiplicar(const std::array<int, 3>& c, double fator) {
    QString r = QStringLiteral("#");
    for (int v : c) {
        // With factor 0.4, "#38bdf8" has components 56, 189 and 248, which become 22, 75 and 99
        // and give "#164b63".
        const int novo = std::clamp(static_cast<int>(std::trunc(v * fator)), 0, 255);
        // Padding to two digits (5 becomes "05") keeps the result at seven characters, so
        // componentes can read it again.
        r += QStringLiteral("%1").arg(novo, 2, 16, QLatin1Char('0'));
    }
    return r;
}

}  // namespace

QString clarear(const QString& cor, double fator) {
    const auto c = componentes(cor);
    return c ? multiplicar(*c, fator) : cor;
}

// The same multiplication as clarear: only a factor below 1 darkens.
QString escurecer(const QString& cor, double fator) {
    return clarear(cor, fator);
}

QString esmaecer(const QString& cor) {
    const auto c = componentes(cor);
    return c ? multiplicar(*c, 0.4) : QString::fromLatin1(COR_ESMAECIDA_PADRAO);
}

QString texto_eixo(double valor) {
    QString t = dinheiro(valor);
    if (t.startsWith(QLatin1String("R$ "))) t.remove(0, 3);
    return t;
}

QString texto_percentual(double parte, int casas) {
    return QString::number(parte * 100.0, 'f', casas) + QLatin1Char('%');
}

QString cortar(const QString& texto, int n) {
    return texto.left(n);
}

}  // namespace ourivel
