#pragma once

#include "common/sqlite.h"

#include <QString>

#include <vector>

// Payments and refunds found in a card statement, spread over the cards' open
// expenses. A store building block: it joins the caller's transaction and
// never commits. Interface of the store's own files only (windows go through
// Banco).
namespace ourivel {

struct CreditoFatura {
    QString cartao_nome;
    double valor = 0;           // its sign does not matter: the absolute value is applied
    QString vencimento_fatura;  // ISO due date of the invoice listing it; may be empty
    bool eh_pagamento = true;   // a payment of an earlier invoice, else a refund
};

// Applies the credits in the given order, each as if alone after the ones
// before it: a payment first reaches the open expenses due before its
// invoice's due date (nothing at all when none is due before it), then those
// due on or after it; a refund the expenses due on that date, then older ones;
// without a due date, every open expense of the card, the undated first. Rows
// are taken by due date, then id, each up to what it still owes; what is left
// of a credit is dropped. Each card's open expenses are read once however many
// credits reach it, and each row changed is written once, with `usuario` and
// the current moment as its last change. Returns the amount applied of each
// credit, in order.
std::vector<double> aplicar_creditos_fatura(db::Conexao& conn, const QString& usuario,
                                            const std::vector<CreditoFatura>& creditos);

}  // namespace ourivel
