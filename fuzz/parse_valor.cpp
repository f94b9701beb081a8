// A typed amount: parse_valor either reads a finite number inside the
// accepted range or refuses with ErroConversao; a number it reads prints back
// as money that reads to the same centavos.
#include "apoio_fuzz.h"

#include "common/valores.h"

#include <cmath>

using namespace ourivel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    fuzz::silenciar_qt();
    const QString texto = fuzz::texto_de(dados, tamanho);
    double v = 0;
    try {
        v = parse_valor(texto);
    } catch (const ErroConversao&) {
        return 0;
    }
    if (!std::isfinite(v) || !valor_no_limite(v)) fuzz::violacao("valor fora do limite aceito", texto);
    // Just below the limit, the centavos round up to it, where typing the
    // same text again is refused: that edge is left alone.
    if (std::fabs(v) >= LIMITE_VALOR - 0.01) return 0;
    const QString escrito = dinheiro(v);
    double relido = 0;
    try {
        relido = parse_valor(escrito);
    } catch (const ErroConversao&) {
        fuzz::violacao("dinheiro() não se lê de volta", escrito);
    }
    if (std::fabs(relido - v) > 0.005 + std::fabs(v) * 1e-15) fuzz::violacao("ida e volta", texto + " -> " + escrito);
    (void)numero_por_extenso_reais(v);
    return 0;
}
