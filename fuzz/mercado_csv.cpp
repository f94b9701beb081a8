// The Treasury table on arbitrary text: every bond read has a name and a
// finite rate and price; the number and date helpers never fail.
#include "apoio_fuzz.h"

#include "market/tesouro.h"

#include <cmath>

using namespace ourivel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    fuzz::silenciar_qt();
    const QString texto = fuzz::texto_de(dados, tamanho);
    for (const TituloTesouro& t : ler_tabela_tesouro(texto)) {
        if (t.nome.trimmed().isEmpty()) fuzz::violacao("título sem nome");
        for (const double v : {t.taxa, t.preco})
            if (!std::isfinite(v)) fuzz::violacao("número não finito", t.nome);
    }
    if (!std::isfinite(_numero_tesouro(texto))) fuzz::violacao("_numero_tesouro", texto);
    (void)_data_tesouro_para_date(texto);
    (void)_ano_no_texto(texto.split(u' '));
    return 0;
}
