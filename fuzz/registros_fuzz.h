/*
 * Walks the imported records, tests each one field by field and the record count once after the
 * loop, and reports a broken promise through violacao with either the source text or the offending
 * value.
 */
#pragma once

// What every importer promises about the records it hands the store, checked
// on whatever a fuzz target made it read.
#include "apoio_fuzz.h"

#include "importadores/base.h"

#include <cmath>

namespace ourivel::fuzz {

inline void conferir_registros(const importadores::ResultadoImportacao& r, const QString& fonte) {
    using namespace ourivel::importadores;
    for (const Lancamento& l : r.lancamentos) {
        if (!std::isfinite(l.valor)) violacao("valor não finito", fonte);
        if (l.tipo != TIPO_DESPESA && l.tipo != TIPO_MOVIMENTACAO) violacao("tipo de registro", l.tipo);
        if (l.origem_import_id.size() != 24) violacao("chave de duplicata", l.origem_import_id);
        // Installments count from 1, so a record that is not split passes as 1 of 1.
        if (l.parcelas_total < 1 || l.parcela_atual < 1 || l.parcela_atual > l.parcelas_total)
            violacao("parcela inválida", fonte);
        if (l.parcelado && l.grupo_parcelamento.size() != 12) violacao("grupo de parcelamento", fonte);
        // Counted in code points, so an emoji held as two QChar units counts once.
        if (l.descricao.toUcs4().size() > TAMANHO_MAXIMO_CAMPO + 1) violacao("descrição longa demais", fonte);
        if (!l.data.isEmpty() && data_de_iso(l.data).isEmpty()) violacao("data ISO inválida", l.data);
    }
    if (static_cast<qsizetype>(r.lancamentos.size()) > LINHAS_MAXIMAS) violacao("linhas demais", fonte);
}

}  // namespace ourivel::fuzz
