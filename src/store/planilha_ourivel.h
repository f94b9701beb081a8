#pragma once

#include <QString>

#include <vector>

// What a workbook of accounts, expenses, investments and movements brought
// from another login or installation hands to the finance store
// (Banco::gravar_planilha_ourivel), already read, checked and typed by the
// workbook re-import (reports/reimportacao_planilha.h). Every text is trimmed,
// every date is ISO (yyyy-mm-dd) and every status one of the five.
namespace ourivel {

// An account of the "Saldos" sheet; `nome` is the stored account name built
// from holder, bank and type.
struct ContaPlanilhaOurivel {
    QString titular;
    QString banco;
    QString tipo = QStringLiteral("Banco");
    double valor = 0;
    QString nome;
};

struct DespesaPlanilhaOurivel {
    QString nome;
    QString categoria = QStringLiteral("Cartão");
    double total = 0;
    double pago = 0;
    QString vencimento;
    QString status = QStringLiteral("Pendente");
    QString cartao;           // the card's name as the workbook gives it; empty for none
    QString ultimos_digitos;  // four digits, or empty
    bool parcelado = false;
    int parcela_atual = 1;
    int parcelas_total = 1;
    QString criado_por;  // empty: the person merging
    // The account of the card (its stored name), or empty when the row names
    // none; a card is created only for an account that exists here.
    QString conta;
};

struct InvestimentoPlanilhaOurivel {
    QString nome;
    QString tipo = QStringLiteral("Outro");
    QString ticker;
    double aplicado = 0;
    // The application date the workbook gives; empty when it gives none.
    QString data_aplicacao;
    QString conta_vinculada;
};

struct MovimentacaoPlanilhaOurivel {
    QString data;
    QString descricao;
    double valor = 0;
    QString tipo = QStringLiteral("Movimentação");
    QString origem;
    QString destino;
    QString criado_por;  // empty: the person merging
};

// The merge: the accounts to create and the rows to write, those of the
// accounts the person left out already taken away and counted.
struct GravacaoPlanilhaOurivel {
    std::vector<ContaPlanilhaOurivel> contas_novas;
    std::vector<DespesaPlanilhaOurivel> despesas;
    std::vector<InvestimentoPlanilhaOurivel> investimentos;
    std::vector<MovimentacaoPlanilhaOurivel> movimentacoes;
    int despesas_puladas = 0;
    int investimentos_pulados = 0;
};

// What the merge did. The skipped rows are those left out with their account
// and those that already existed here (an investment the store refused counts
// as skipped too).
struct ResumoPlanilhaOurivel {
    int contas_criadas = 0;
    int cartoes_criados = 0;
    int despesas_novas = 0;
    int despesas_puladas = 0;
    int investimentos_novos = 0;
    int investimentos_pulados = 0;
    int movimentacoes_novas = 0;
    int movimentacoes_puladas = 0;
};

}  // namespace ourivel
