// The instalment suffix of a title: the parts always describe a valid
// instalment (1 <= atual <= total) and the title never grows.
#include "apoio_fuzz.h"

#include "importadores/base.h"

using namespace ourivel;
using namespace ourivel::importadores;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    fuzz::silenciar_qt();
    const QString titulo = fuzz::texto_de(dados, tamanho);
    const Parcela p = extrair_parcela(titulo);
    if (p.total < 1 || p.atual < 1 || p.atual > p.total)
        fuzz::violacao("parcela inválida", QStringLiteral("%1/%2").arg(p.atual).arg(p.total));
    if (p.titulo.size() > titulo.size()) fuzz::violacao("título cresceu", titulo);
    if (p.total == 1 && p.titulo != titulo.trimmed()) fuzz::violacao("título sem parcela mudou", titulo);
    // The cut counts characters (code points), and a formula-like text may
    // gain its apostrophe.
    const TextoSanitizado s = sanitizar(titulo);
    if (s.texto.toUcs4().size() > TAMANHO_MAXIMO_CAMPO + 1 || s.chave.toUcs4().size() > TAMANHO_MAXIMO_CAMPO + 1)
        fuzz::violacao("sanitizar passou do tamanho", titulo);
    return 0;
}
