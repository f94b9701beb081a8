#pragma once

#include "common/erro.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cmath>
#include <optional>

namespace ourivel::db {
class Linha;
}

// The program's vocabularies and the helpers that turn money and names into text
// and back. Every screen, report and store operation speaks through these.
namespace ourivel {

extern const QStringList TIPOS_CONTA;
extern const QStringList TIPOS_DESPESA;
extern const QStringList STATUS_DESPESA;
extern const QStringList STATUS_PAGOS;
extern const QStringList STATUS_ENCERRADOS;
extern const QStringList STATUS_ABERTOS;
extern const QStringList PRIORIDADES;
extern const QStringList MESES_PT_RELATORIO;
// SQL condition for an expense still owed, pasted verbatim into store queries.
extern const QString SQL_STATUS_ABERTO;
// SQL condition for a stored status outside the five (older versions' words),
// written out so that an index can carry the same condition.
extern const QString SQL_STATUS_FORA_DO_VOCABULARIO;

// The cash account type ("Dinheiro físico").
extern const QString TIPO_DINHEIRO_FISICO;

// ---- Money comparisons ----
// Amounts are doubles in reais, so sums and differences leave residue
// (100 - 99.99 - 0.01 is not 0). These are the program's one set of
// tolerances; store operations, screens and reports compare money through them.

// The smallest amount that is money: half a centavo or less owes nothing, is
// not spread over instalments, not applied to a purchase and not credited.
inline constexpr double MEIO_CENTAVO = 0.005;
// A formula's stored amount is rewritten only when the computed value differs
// from it by at least this much, so a listing does not rewrite rows (and their
// atualizado_em) for rounding noise.
inline constexpr double TOLERANCIA_FORMULA = 0.005;
// A transfer or withdrawal may exceed the balance by this much, so that moving
// "all of it" never fails on residue of earlier sums.
inline constexpr double FOLGA_TRANSFERENCIA = 0.0001;
// Duplicate lookups take amounts closer than one centavo as the same amount.
inline constexpr double TOLERANCIA_DUPLICATA = 0.01;

// |valor| is at most half a centavo.
inline bool quase_zero(double valor) {
    return std::fabs(valor) <= MEIO_CENTAVO;
}
// valor is more than half a centavo above zero: an amount someone owes or can
// apply. False for NaN.
inline bool passa_de_meio_centavo(double valor) {
    return valor > MEIO_CENTAVO;
}
// a and b differ by less than the tolerance.
inline bool mesmo_valor(double a, double b, double tolerancia = MEIO_CENTAVO) {
    return std::fabs(a - b) < tolerancia;
}
// a is below b by more than half a centavo.
inline bool abaixo_de(double a, double b) {
    return a < b - MEIO_CENTAVO;
}
// a exceeds b by more than the allowance.
inline bool excede(double a, double b, double folga) {
    return a - b > folga;
}

// Legacy stored status -> current status ("Quitada" -> "Pago no Dinheiro", ...).
QString mapa_status_legado(const QString& status, bool* encontrado = nullptr);

// Today and now as stored texts (YYYY-MM-DD and YYYY-MM-DDTHH:MM:SS), from the clock.
QString hoje_iso();
QString agora_iso();

// ---- Range of amounts ----
// One trillion reais is beyond anything a household or a small business
// handles: a magnitude that large is a slip (an account or bar-code number
// pasted into an amount) or an overflow, and once stored it would swamp every
// total it enters. Typed amounts and formulas at or above it are refused.
inline constexpr double LIMITE_VALOR = 1e12;
// Finite and below LIMITE_VALOR in magnitude; false for NaN.
inline bool valor_no_limite(double valor) {
    return std::fabs(valor) < LIMITE_VALOR;
}
// The refusal of such an amount, "Valor fora do limite aceito.". It is a
// parse error, so callers that report parse errors in their own words still
// can; its message is the sentence for the person.
class ValorForaDoLimite : public ErroConversao {
public:
    ValorForaDoLimite() : ErroConversao(QStringLiteral("Valor fora do limite aceito.")) {}
};

// "R$ 1.234,50". An absent (null), empty or unreadable value counts as 0. A
// value that is a number but not a finite one (an overflowed sum, NaN) is
// "Valor inválido": never a zero the person would take for real.
QString dinheiro(const QVariant& valor);
QString dinheiro(double valor);

// Reads a typed amount ("R$ 1.234,56", "1,5", "1.234" = 1.234). Absent or empty
// gives 0. Throws ErroConversao on a text that is not a number, and
// ValorForaDoLimite (an ErroConversao) on a magnitude of LIMITE_VALOR or more,
// typed or handed over as a number.
double parse_valor(const QVariant& txt);
double parse_valor(const QString& txt);

// The amount in words with the currency and the centavos, lower case:
// "duzentos e cinquenta reais e setenta e cinco centavos". Up to the billions.
// Rounded to centavos exactly as dinheiro rounds (2.675 is "R$ 2,67", so
// "dois reais e sessenta e sete centavos"); "valor inválido" for a number that
// is not finite.
QString numero_por_extenso_reais(const QVariant& valor);
QString numero_por_extenso_reais(double valor);
// Words of 0 to 999 ("cento e um"); empty outside that range.
QString ate_999(int n);

// Trimmed, lower case, Portuguese accents removed, blanks collapsed.
QString normalizar_texto_busca(const QString& texto);
QString normalizar_texto_busca(const QVariant& texto);

QString montar_nome_conta(const QString& titular, const QString& banco);
bool tipo_dinheiro_fisico(const QString& tipo);
QString banco_padrao_por_tipo(const QString& tipo);
QString texto_titulo_conta(const QString& titular, const QString& banco, const QString& tipo);
QString texto_conta_com_saldo(const db::Linha& row);

QString status_planilha(const QVariant& valor);
bool status_pago(const QVariant& valor);
bool status_encerrado(const QVariant& valor);

}  // namespace ourivel
