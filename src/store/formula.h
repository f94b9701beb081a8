#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The evaluator of expense formulas: the program's own small parser, pure and
// without state. It knows numbers in Brazilian or plain notation, percentages,
// + - * / with parentheses, account names (conta('...') or a quoted name) and
// bare words that name a context key; nothing else. Text pasted into a formula
// is only ever read by this parser, never handed to a script engine or to SQL.
//
// Safe to call from any thread: it touches no shared data.
namespace ourivel {

// Normalised names and values usable in formulas, in context order. Same alias
// as the one the finance store declares; repeated here so that the evaluator
// does not depend on the store.
using ContextoFormulas = std::vector<std::pair<QString, double>>;

namespace formula {

// Longest formula accepted and deepest nesting of parentheses: beyond them the
// formula is refused instead of exhausting the stack or the user's patience.
inline constexpr int TAMANHO_MAXIMO = 1000;
inline constexpr int PROFUNDIDADE_MAXIMA = 100;

// Builds the context from the accounts (name as stored, balance) in storage
// order: each normalised name maps to its balance, and "saldo", "saldos" and
// "naconta" map to the sum of all balances. It behaves as a map: a name that
// normalises like an earlier one overwrites that entry's value in place, and a
// total word that is also an account name keeps the account's place.
ContextoFormulas montar_contexto(const std::vector<std::pair<QString, double>>& contas);

// The value of the formula in reais, rounded to cents (ties to even), or no
// value for an empty (or blank) formula. Throws ourivel::Erro with the sentence
// for the user when the formula names an unknown account or word, uses other
// characters, divides by zero or is not an arithmetic expression, and
// ValorForaDoLimite ("Valor fora do limite aceito.") when its value reaches
// LIMITE_VALOR (valores.h) in magnitude, or a number in it or a step of the
// computation is too large for a double.
std::optional<double> avaliar(const QString& texto, const ContextoFormulas& contexto);

}  // namespace formula
}  // namespace ourivel
