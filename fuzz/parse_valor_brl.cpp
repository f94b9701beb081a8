// Money read from a bank file: never fails, never gives a number that is not
// finite, and ler_valor_brl agrees with it on what it could read.
#include "apoio_fuzz.h"

#include "importadores/base.h"

#include <cmath>

using namespace ourivel;
using namespace ourivel::importadores;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    fuzz::silenciar_qt();
    const QString texto = fuzz::texto_de(dados, tamanho);
    const double v = parse_valor_brl(texto);
    if (!std::isfinite(v)) fuzz::violacao("parse_valor_brl não finito", texto);
    const std::optional<double> lido = ler_valor_brl(texto);
    if (lido && !std::isfinite(*lido)) fuzz::violacao("ler_valor_brl não finito", texto);
    if (lido && *lido != v) fuzz::violacao("ler_valor_brl e parse_valor_brl divergem", texto);
    if (!lido && v != 0.0) fuzz::violacao("ilegível mas diferente de zero", texto);
    const std::optional<double> simples = ler_decimal_simples(texto);
    if (simples && (!std::isfinite(*simples) || *simples < 0)) fuzz::violacao("ler_decimal_simples", texto);
    return 0;
}
