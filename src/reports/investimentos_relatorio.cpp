#include "reports/investimentos_relatorio.h"

#include "common/sqlite.h"
#include "store/banco.h"
#include "store/colunas_banco.h"

#include <cmath>

namespace ourivel {

std::vector<InvestimentoRelatorio> investimentos_para_relatorio(Banco& banco) {
    std::vector<InvestimentoRelatorio> saida;
    for (const InvestimentoValorado& v : banco.listar_investimentos_valorados()) {
        InvestimentoRelatorio r;
        r.conta = v.lote.texto(col_investimentos::CONTA_VINCULADA).trimmed();
        r.nome = v.lote.texto(col_investimentos::NOME);
        r.ticker = v.lote.texto(col_investimentos::TICKER).trimmed();
        r.tipo = v.lote.texto(col_investimentos::TIPO);
        r.aplicado = v.lote.real(col_investimentos::VALOR_APLICADO);
        // A valuation that gives nothing (no price yet, an unreadable lot)
        // shows what was applied rather than a loss of everything.
        r.atual = std::isfinite(v.liquido) && v.liquido > 0 ? v.liquido : r.aplicado;
        saida.push_back(std::move(r));
    }
    return saida;
}

}  // namespace ourivel
