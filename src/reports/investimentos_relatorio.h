#pragma once

#include <QString>

#include <vector>

// The investment lots as the reports show them, with the one rule for their
// current value.
namespace ourivel {

class Banco;

struct InvestimentoRelatorio {
    QString conta;  // linked account; may be empty
    QString nome;
    QString ticker;  // may be empty
    QString tipo;
    double aplicado = 0;
    double atual = 0;  // the store's current value (net of the estimated taxes), or the applied amount without one
};

// Every lot in the investments' display order (type, ticker, name, maturity,
// application date, id), valued by the store (listar_investimentos_valorados).
// Throws ErroBanco when the store cannot be read.
std::vector<InvestimentoRelatorio> investimentos_para_relatorio(Banco& banco);

}  // namespace ourivel
