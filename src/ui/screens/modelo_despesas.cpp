/*
 * Flattens the expense rows into cell arrays in row order, so row r and column k share position r
 * * n + k in the texts and both colour lists, while the ids hold one entry per row.
 */
#include "ui/screens/modelo_despesas.h"

namespace ourivel {

ModeloDespesas::ModeloDespesas(QObject* pai) : ModeloTabelaBase(colunas_despesas(), pai) {}

void ModeloDespesas::carregar(std::vector<LinhaDespesaTela> linhas) {
    constexpr std::size_t n = QUANTIDADE_COLUNAS_DESPESAS;
    Celulas c;
    c.textos.reserve(linhas.size() * n);
    c.cores.reserve(linhas.size() * n);
    c.fundos.reserve(linhas.size() * n);
    c.ids.reserve(linhas.size());
    for (const LinhaDespesaTela& l : linhas) {
        for (std::size_t coluna = 0; coluna < n; ++coluna)
            c.textos.push_back(texto_celula_despesa(l, static_cast<ColunaDespesas>(coluna)));
        // The whole row takes its status colours.
        c.cores.insert(c.cores.end(), n, l.texto.rgba());
        c.fundos.insert(c.fundos.end(), n, l.fundo.rgba());
        // front() on an empty list is undefined, so a row without expenses gets an invalid
        // QVariant.
        c.ids.push_back(l.linha.ids.empty() ? QVariant() : QVariant(l.linha.ids.front()));
    }
    // Stored before substituir, so code that reacts to the new cells already finds the matching
    // rows through linha().
    m_linhas = std::move(linhas);
    substituir(std::move(c));
}

}  // namespace ourivel
