#pragma once

#include "common/sqlite.h"
#include "store/banco.h"

// Reaching below the finance store's operations: its own connection and its
// tuning. Only for what must: read-only functions of the store area that live
// outside the class (the sheet rows of store/planilha), tests that prepare a
// file as an older version or another window left it, the demo-data generator
// that fills tens of thousands of rows at once, and the benchmarks. Windows,
// reports and importers never include this header; they go through Banco's
// operations, which keep its transaction and snapshot rules.
namespace ourivel {

struct AcessoDiretoBanco {
    static db::Conexao& conexao(Banco& banco) { return banco.m_conn; }
    // From how many expenses the listing reads with several connections at once.
    static void definir_linhas_para_leitura_paralela(Banco& banco, qint64 linhas) {
        banco.m_linhas_para_leitura_paralela = linhas;
    }
};

}  // namespace ourivel
