// The XLSX reader on arbitrary bytes: a workbook is read within its limits
// or refused with ErroXlsx, and what it reads keeps the shape it promises
// (rows in ascending order of their numbers within the row limit, cells
// ascending within the column limit). Two rows of a damaged file may carry the
// same number: both are kept, in file order, since neither is known to be the
// wrong one.
#include "apoio_fuzz.h"

#include "importadores/leitor_xlsx.h"

using namespace ourivel;
using namespace ourivel::importadores;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    fuzz::silenciar_qt();
    const QString caminho = fuzz::gravar(QStringLiteral("planilha.xlsx"), fuzz::bytes_de(dados, tamanho));
    // Small limits, so that a few bytes can reach the refusals too.
    const OpcoesXlsx opcoes{.linhas_maximas = 200, .colunas_maximas = 40, .celulas_maximas = 5000};
    try {
        const Planilha p = ler_xlsx(caminho, opcoes);
        qint64 celulas = 0;
        for (const Aba& aba : p.abas) {
            int linha_anterior = 0;
            for (const Linha& l : aba.linhas) {
                if (l.numero < linha_anterior || l.numero < 1 || l.numero > opcoes.linhas_maximas)
                    fuzz::violacao("linhas fora de ordem ou do limite", aba.nome);
                linha_anterior = l.numero;
                int coluna_anterior = -1;
                for (const Celula& c : l.celulas) {
                    if (c.coluna <= coluna_anterior || c.coluna >= opcoes.colunas_maximas)
                        fuzz::violacao("células fora de ordem ou do limite", aba.nome);
                    coluna_anterior = c.coluna;
                    (void)c.como_texto();
                    (void)c.valor();
                    ++celulas;
                }
            }
        }
        if (celulas > opcoes.celulas_maximas) fuzz::violacao("células demais");
    } catch (const ErroXlsx&) {
    }
    return 0;
}
