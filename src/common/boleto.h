#pragma once

#include <QDate>
#include <QString>

#include <optional>

// Reading the typed line of a Brazilian bill (linha digitável): the 47 digits
// of a bank boleto (cobrança) and the 48 digits of a utility or tax bill
// (arrecadação). Pure functions over text, no state; any thread.
//
// Bank boleto, as five fields AAABC.CCCCX DDDDD.DDDDDY EEEEE.EEEEEZ K UUUUVVVVVVVVVV:
// bank (3), currency (1, 9 = reais), the free field in three pieces each
// closed by a modulo-10 check digit, the general check digit of the 44-digit
// bar code (modulo 11), the due factor (4) and the amount in centavos (10).
// Utility or tax bill: four blocks of 11 bar-code digits, each followed by its
// check digit; the bar code starts with 8, its third digit says how the check
// digits are computed (6 and 7 modulo 10, 8 and 9 modulo 11) and whether the
// amount is in reais (6 and 8) or in some index (7 and 9), and its fourth
// digit is the general check digit.
namespace ourivel {

// The sentence every refused line gets.
extern const QString LINHA_DIGITAVEL_INVALIDA;

enum class TipoBoleto {
    bancario,     // 47 digits: a bank boleto
    arrecadacao,  // 48 digits starting with 8: a utility or tax bill
};

struct LeituraBoleto {
    TipoBoleto tipo = TipoBoleto::bancario;
    QString codigo_barras;  // the 44 digits of the bar code the line stands for
    // The amount in centavos. Absent when the line leaves it to the payer
    // (all zeros), when it is not in reais (a bank boleto in another currency,
    // a bill whose value is a quantity of an index).
    std::optional<qint64> centavos;
    // The due date, ISO. Empty when the line carries none: a bank boleto with
    // a factor below 1000 (0000 is "no due date"; a leading zero is how the
    // bank rules mark a line without a factor), and every utility or tax bill,
    // whose bar code has no standard place for a date (each company lays out
    // its own free field, so a date read from it would be a guess).
    QString vencimento;
    QString banco;       // bank boletos: the bank's three-digit code
    QString nome_banco;  // its name when it is one of the table's; else empty
};

// Reads a line typed or pasted with or without the dots, blanks and hyphens
// bills print between its groups. `hoje` decides which run of the due factor
// a bank boleto belongs to (see vencimento_do_fator). Throws Erro with
// LINHA_DIGITAVEL_INVALIDA for any other character, a count of digits that is
// neither kind's, or any wrong check digit.
LeituraBoleto ler_linha_digitavel(const QString& linha, const QDate& hoje);
// The same, today from the clock.
LeituraBoleto ler_linha_digitavel(const QString& linha);

// How far the typing of a line has gone, for a field that reads it while the
// person types: nothing yet, fewer digits than its kind has (48 when it starts
// with 8, else 47), or enough digits or a character no line has, so that
// reading it now gives the verdict.
enum class ProgressoLinha { vazia, incompleta, completa };
ProgressoLinha progresso_linha_digitavel(const QString& linha);
// The digits the line holds so far and the count its kind has.
int digitos_da_linha(const QString& linha);
int digitos_esperados(const QString& linha);

// The due date of a bank boleto's factor (ISO), or empty for a factor below
// 1000. The factor counts days from 07/10/1997 and, after 9999 on 21/02/2025,
// started again at 1000 on 22/02/2025 (and will again every 9000 days), so
// one factor names one date in each run: the run whose date lies nearest to
// `hoje` is taken (a boleto is due within months of when it is paid, never
// twelve years away); on a tie, the later one.
QString vencimento_do_fator(int fator, const QDate& hoje);

// The name of the bank with that three-digit code ("341" -> "Itaú"), or empty.
QString nome_do_banco(const QString& codigo);

// An amount in centavos as an amount field shows it for editing: "1234,56".
// Integer arithmetic, so no centavo is lost to floating point.
QString centavos_no_campo(qint64 centavos);

}  // namespace ourivel
