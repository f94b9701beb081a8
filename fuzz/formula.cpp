// The expense formula evaluator: a value is finite, inside the accepted
// range and in whole centavos; everything else is a refusal with a sentence.
// Deep nesting and long inputs must be refused, never overflow the stack.
#include "apoio_fuzz.h"

#include "common/valores.h"
#include "store/formula.h"

#include <cmath>

using namespace ourivel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    fuzz::silenciar_qt();
    static const ContextoFormulas contexto = formula::montar_contexto({
        {QStringLiteral("Ana - Nubank"), 1234.56},
        {QStringLiteral("Carteira"), 80},
        {QStringLiteral("João - Caixa Econômica"), -15.5},
        {QStringLiteral("saldo"), 7},
    });
    const QString texto = fuzz::texto_de(dados, tamanho);
    std::optional<double> v;
    try {
        v = formula::avaliar(texto, contexto);
    } catch (const Erro& e) {
        if (e.mensagem().isEmpty()) fuzz::violacao("recusa sem frase", texto);
        return 0;
    }
    if (!v) return 0;
    if (!std::isfinite(*v) || !valor_no_limite(*v)) fuzz::violacao("valor fora do limite", texto);
    if (std::fabs(*v * 100 - std::nearbyint(*v * 100)) > 1e-6 * std::max(1.0, std::fabs(*v * 100)))
        fuzz::violacao("valor não arredondado a centavos", texto);
    return 0;
}
