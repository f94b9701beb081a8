#pragma once

#include "ui/screens/despesas_planilha.h"
#include "ui/tabelas.h"

#include <vector>

namespace ourivel {

// The expenses sheet's table model: the rows as loaded and, computed once per
// load, the texts of their nine cells (texto_celula_despesa) and their status
// colours; the id of a row's first expense in Qt::UserRole. A five-year sheet
// holds some 45,000 rows, so the cells are filled straight from the rows
// instead of through one function call per cell and colour. Interface thread
// only.
class ModeloDespesas : public ModeloTabelaBase {
public:
    explicit ModeloDespesas(QObject* pai = nullptr);

    // Replaces the rows (a model reset).
    void carregar(std::vector<LinhaDespesaTela> linhas);

    const std::vector<LinhaDespesaTela>& linhas() const { return m_linhas; }
    const LinhaDespesaTela& linha(int r) const { return m_linhas.at(static_cast<std::size_t>(r)); }

private:
    std::vector<LinhaDespesaTela> m_linhas;
};

}  // namespace ourivel
