#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

// The rows of the expenses sheet: one per expense, except that the purchases of
// all cards of one account falling due on the same date become one invoice row.
// The expenses screen, the reports screen and the panel workbook all read the
// sheet through these functions, so the three always agree on what a row is.
//
// Free functions over the public operations of Banco; they read the store (and
// bring formulas and statuses up to date, as every expense listing does) but
// change nothing the user typed. Database failures propagate as ErroBanco.
namespace ourivel {

class Banco;

struct LinhaPlanilha {
    QString venc;             // ISO due date (the stored text's first ten characters); empty when none
    QString conta;            // effective account; for an invoice of a card without account, the card name
    QString categoria;        // "Fatura" for an invoice
    QString descricao;        // "Fatura referente a " + conta for an invoice
    double valor = 0;         // valor_total, or the sum of the purchases' valor_total
    QString status;           // one of STATUS_DESPESA; an invoice's is combined from its purchases
    std::vector<qint64> ids;  // the expenses behind the row, in listing order
    // criado_em of each id, in the same order. Ids are renumbered after every
    // deletion, so an id together with its creation moment tells whether a row
    // still means the same expense when a window acts on it later.
    std::vector<QString> criado_em;
    QStringList cartoes;  // sorted distinct non-empty card names
    bool fatura = false;
    QString formula;          // empty for an invoice
    QString quem_pagou;       // an invoice's single value, "Vários" for several, empty for none
    bool confirmado = false;  // an invoice is confirmed only when all its purchases are
    QString confirmado_em;    // ISO date of the OK mark (an invoice's latest); empty when not confirmed
};

// The eight amounts of the sheet's total cards.
struct TotaisPlanilha {
    // STATUS_DESPESA order: Pendente, Pago no Cartão, Pago no Dinheiro, Não vou pagar, Parcelar Cartão.
    std::array<double, 5> por_status{};
    double total_geral = 0;
    double na_conta = 0;   // balances of the accounts counted
    double diferenca = 0;  // na_conta - "Pago no Dinheiro"

    // The labels in the order of the screen's cards and of the workbook's
    // summary: "Na conta", "TOTAL GERAL", the five statuses ("Pago no Cartão",
    // "Pago no Dinheiro", "Não vou pagar", "Parcelar Cartão", "Pendente") and
    // "Diferença".
    static const QStringList& rotulos();
    // The amount of one label of rotulos() or of a status; 0 for any other text.
    double valor(const QString& rotulo) const;
    double status(const QString& status) const;
};

struct ResultadoPlanilha {
    std::vector<LinhaPlanilha> linhas;
    TotaisPlanilha totais;
};

// The sheet for a period (ISO dates, inclusive; empty means unbounded) of one
// account ("Todas" for every account) and one status ("Todos" for every
// status), filtered by a search text over description, account and category,
// with or without invoice grouping. Rows sorted by due date (undated last),
// account and description. Totals as totais_das_linhas(rows, conta).
ResultadoPlanilha linhas_planilha(Banco& banco, const QString& inicio_iso = QString(),
                                  const QString& fim_iso = QString(), const QString& conta = QStringLiteral("Todas"),
                                  const QString& status = QStringLiteral("Todos"), const QString& busca = QString(),
                                  bool agrupar_faturas = true);

// Totals of the given rows. "Na conta" adds the balances of the accounts named
// in contas_visiveis when given; otherwise of the account `conta` unless it is
// "Todas"; otherwise of every account.
TotaisPlanilha totais_das_linhas(Banco& banco, const std::vector<LinhaPlanilha>& linhas,
                                 const QString& conta = QStringLiteral("Todas"),
                                 const std::optional<QSet<QString>>& contas_visiveis = std::nullopt);

// The month label of a due date, as the sheet's "Mês" column and the workbook
// show it ("Setembro 2026"); empty when the date is unreadable.
QString rotulo_mes_planilha(const QString& venc_iso);

}  // namespace ourivel
