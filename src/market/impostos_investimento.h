#pragma once

#include <QString>

#include <array>
#include <utility>

// The rules that turn an investment's applied amount, dates and yield into an
// estimated gross value, the income tax (IR) and IOF of a redemption, and the
// net value. Plain functions without state that know no store and no network;
// any thread. "Today" comes from the program's clock.
//
// Nothing here throws: a non-finite number counts as 0 and an unreadable date
// as 0 days held, as the screens and the store expect of figures that are only
// an estimate for the person's own control.
namespace ourivel {

// The result of the tax rules.
struct EstimativaImpostos {
    int dias = 0;  // whole days since the application (fixed income only)
    double valor_bruto = 0.0;
    double valor_liquido = 0.0;
    double rendimento_bruto = 0.0;    // gross − applied, may be negative
    double rendimento_liquido = 0.0;  // net − applied
    double iof = 0.0;
    double ir = 0.0;
    double iof_percentual = 0.0;  // % of the gain (fixed income only)
    double ir_percentual = 0.0;
    double taxa_anual_usada = 0.0;  // % per year (estimate only)
    // The rate used was not the investment's own but the Selic or CDI fallback.
    bool taxa_e_estimada = false;
    // Which indicator the fallback took: "SELIC", "CDI", or empty without one,
    // so that a note can name the rate actually used.
    QString indicador_estimado;
};

// IOF rate (% of the gain) of a redemption after 1..29 days, index 0 = 1 day.
extern const std::array<int, 29> IOF_REGRESSIVO;

// Whole days from the ISO date (its first ten characters) to today, never
// negative; 0 for an empty or unreadable date.
int dias_desde(const QString& data_iso);

// ((1 + daily / 100) ^ dias_uteis − 1) × 100; 0 for a non-finite input.
double taxa_diaria_para_anual(double taxa_diaria, int dias_uteis = 252);

// Regressive IR on fixed income by days held (negative counts as 0).
double aliquota_ir_renda_fixa(int dias);
// Regressive IOF: 0 on the application day and from 30 days on.
double percentual_iof(int dias);

// Taxes on a fixed-income redemption; taxes fall only on a positive gain.
EstimativaImpostos calcular_impostos_renda_fixa(double aplicado, double bruto, const QString& data_aplicacao);

// "FII" 20 %, every other type 15 %; the type is normalised first.
double aliquota_ir_renda_variavel(const QString& tipo);
// A flat estimate on the position's own gain (no exemption or carry-forward).
EstimativaImpostos calcular_impostos_renda_variavel(const QString& tipo, double aplicado, double bruto);

// Estimated value of a fixed-income position from its yield kind and value,
// with the annual CDI and Selic as fallbacks when the yield gives no rate.
EstimativaImpostos estimar_valor_renda_fixa(double aplicado, const QString& data_aplicacao,
                                            const QString& rentabilidade_tipo, double rentabilidade_valor,
                                            double cdi_anual = 0.0, double selic_anual = 0.0);

// Corrects a BDR quote served at a wrong scale: (quote, note). The note is
// empty when the quote is returned unchanged.
std::pair<double, QString> ajustar_cotacao_bdr_suspeita(double cotacao = 0.0, double preco_medio = 0.0,
                                                        double aplicado = 0.0, double quantidade = 0.0);

}  // namespace ourivel
