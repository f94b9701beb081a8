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
    double atual = 0;  // the stored current value, or the applied amount when there is none
};

// Every lot in the investments' display order (type, ticker, name, maturity,
// application date, id). Reads the store's file through a connection of its
// own, committed data only; a file without lots gives none. Throws ErroBanco
// when the file cannot be read.
std::vector<InvestimentoRelatorio> investimentos_para_relatorio(Banco& banco);

}  // namespace ourivel
