// A typed date: data_br_para_iso gives an ISO date that reads back to itself
// through iso_para_br, or refuses with ErroConversao. The month arithmetic on
// what it gives stays in the years a date can be written in.
#include "apoio_fuzz.h"

#include "common/datas.h"

using namespace ourivel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    fuzz::silenciar_qt();
    const QString texto = fuzz::texto_de(dados, tamanho);
    QString iso;
    try {
        iso = data_br_para_iso(texto);
    } catch (const ErroConversao&) {
        (void)ler_data_iso(texto);
        (void)iso_para_br(texto);
        return 0;
    }
    if (iso.isEmpty()) return 0;
    const QDate d = ler_data_iso(iso);
    if (!d.isValid() || data_para_iso(d) != iso) fuzz::violacao("ISO ilegível", texto + " -> " + iso);
    try {
        if (data_br_para_iso(iso_para_br(iso)) != iso) fuzz::violacao("ida e volta", texto + " -> " + iso);
    } catch (const ErroConversao&) {
        fuzz::violacao("iso_para_br não se lê de volta", iso);
    }
    for (const auto& passo : {somar_um_mes, subtrair_um_mes, proximo_vencimento_recorrente}) {
        try {
            if (!ler_data_iso(passo(iso)).isValid()) fuzz::violacao("mês fora do calendário", iso);
        } catch (const ErroConversao&) {
            // The edge of the years 1 to 9999.
        }
    }
    (void)ultimo_dia_do_mes(iso);
    (void)dias_ate(iso);
    return 0;
}
