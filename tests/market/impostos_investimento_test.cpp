/*
 * Checks the tax and yield estimates against tables of worked cases, moving from day counts and
 * rate tables to the estimates built on them. The fixture freezes the clock on 15 March 2026 and
 * turns ages in days into ISO dates, so an expected bracket never depends on when the suite runs.
 * The same day count selects both the IR and the IOF rate, and the fixed-income estimator first
 * grows the principal by an annual rate before those taxes apply. The BDR quote adjustment takes
 * no date, so its test stays outside the fixture.
 */
#include "market/impostos_investimento.h"

#include "common/relogio.h"
#include "market/tipos_investimento.h"

#include "apoio/impressao_qt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ourivel;

namespace {

// Every test runs on a fixed day so that "days held" is known.
class Impostos : public ::testing::Test {
protected:
    // The clock override outlives a single call, so TearDown has to release it or later tests
    // would inherit this day.
    void SetUp() override { relogio::fixar(QDate(2026, 3, 15)); }
    void TearDown() override { relogio::liberar(); }
    // Reads the fixed clock, so it is meaningful only after SetUp; 10 gives "2026-03-05".
    static QString dias_atras(int n) { return relogio::hoje().addDays(-n).toString(Qt::ISODate); }
};

// Only the calendar date counts: 23:59:59 on 5 March is still 10 days before the 15th, not 9.
// Future, empty and unreadable dates all collapse to 0, so callers cannot tell them from an
// application made today.
TEST_F(Impostos, DiasDesde) {
    const struct {
        const char* nome;
        QString data;
        int esperado;
    } casos[] = {
        {"dez dias", QStringLiteral("2026-03-05"), 10},
        {"momento com hora", QStringLiteral("2026-03-05T23:59:59"), 10},
        {"hoje", QStringLiteral("2026-03-15"), 0},
        {"futuro nunca negativo", QStringLiteral("2026-04-01"), 0},
        {"vazio", QString(), 0},
        {"ilegível", QStringLiteral("15/03/2026"), 0},
        {"dia inexistente", QStringLiteral("2026-02-30"), 0},
    };
    for (const auto& caso : casos) EXPECT_EQ(dias_desde(caso.data), caso.esperado) << caso.nome;
}

// The rows sit on both sides of each bracket edge: 180 days still pays 22.5 % IR and 181 pays 20
// %, with the same step at 360/361 and 720/721. IOF runs from 96 % on day 1 down to 0 on day 30.
// Days 0 and below take the highest IR rate but no IOF.
TEST_F(Impostos, TabelasDeIrEIof) {
    const struct {
        int dias;
        double ir, iof;
    } casos[] = {
        {-3, 22.5, 0},  {0, 22.5, 0},   {1, 22.5, 96},  {2, 22.5, 93},  {3, 22.5, 90},   {4, 22.5, 86},
        {10, 22.5, 66}, {28, 22.5, 6},  {29, 22.5, 3},  {30, 22.5, 0},  {180, 22.5, 0},  {181, 20.0, 0},
        {360, 20.0, 0}, {361, 17.5, 0}, {720, 17.5, 0}, {721, 15.0, 0}, {5000, 15.0, 0},
    };
    for (const auto& caso : casos) {
        EXPECT_DOUBLE_EQ(aliquota_ir_renda_fixa(caso.dias), caso.ir) << caso.dias << " dias";
        EXPECT_DOUBLE_EQ(percentual_iof(caso.dias), caso.iof) << caso.dias << " dias";
    }
}

TEST_F(Impostos, RendaFixa) {
    // CDB of 1000 held 10 days and worth 1010: IOF 66 % of the gain, then
    // 22.5 % IR on what the IOF leaves.
    const EstimativaImpostos cdb = calcular_impostos_renda_fixa(1000, 1010, dias_atras(10));
    EXPECT_EQ(cdb.dias, 10);
    // IOF comes first because it shrinks the base of the IR: 10 × 0.66 = 6.60 leaves 3.40, and
    // 3.40 × 0.225 = 0.765. The net value is 1010 − 6.60 − 0.765 = 1002.635.
    EXPECT_NEAR(cdb.iof, 6.60, 1e-9);
    EXPECT_NEAR(cdb.ir, 0.765, 1e-9);
    EXPECT_NEAR(cdb.valor_liquido, 1002.635, 1e-9);
    EXPECT_NEAR(cdb.rendimento_bruto, 10.0, 1e-9);
    EXPECT_NEAR(cdb.rendimento_liquido, 2.635, 1e-9);

    // Marked below the applied amount: worth what it is marked at, no taxes,
    // and the rates of the days held still reported.
    const EstimativaImpostos perda = calcular_impostos_renda_fixa(1000, 980, dias_atras(5));
    EXPECT_DOUBLE_EQ(perda.valor_liquido, 980);
    EXPECT_DOUBLE_EQ(perda.ir, 0);
    EXPECT_DOUBLE_EQ(perda.iof, 0);
    EXPECT_DOUBLE_EQ(perda.rendimento_liquido, -20);
    // The two percentages describe the holding period, not what was charged: 5 days map to 83 %
    // IOF even though the amount above is 0.
    EXPECT_DOUBLE_EQ(perda.iof_percentual, 83);
    EXPECT_DOUBLE_EQ(perda.ir_percentual, 22.5);

    // Numbers that are not numbers count as 0 instead of spreading NaN.
    const EstimativaImpostos nan = calcular_impostos_renda_fixa(std::numeric_limits<double>::quiet_NaN(), 100, "");
    // The applied amount becomes 0, so the whole 100 is gain. The empty date means 0 days, hence
    // no IOF and the 22.5 % bracket, leaving 77.5.
    EXPECT_DOUBLE_EQ(nan.valor_liquido, 100 - 100 * 0.225);
}

// The type picks the rate on the gain: 200 × 20 % = 40 for FII, 200 × 15 % = 30 for the others
// listed. The padded " FIIs " must reach the same rate as "FII". A loss is passed through untaxed,
// and the holding time plays no part.
TEST_F(Impostos, RendaVariavel) {
    const struct {
        const char* nome;
        const char* tipo;
        double aplicado, bruto, ir, liquido, rendimento_bruto;
    } casos[] = {
        {"FII 20 %", "FII", 1000, 1200, 40, 1160, 200},
        {"FII da grafia antiga também 20 %", " FIIs ", 1000, 1200, 40, 1160, 200},
        {"ação 15 %", "Ação BR", 1000, 1200, 30, 1170, 200},
        {"cripto 15 %", "Cripto", 1000, 1200, 30, 1170, 200},
        {"perda sem imposto", "Ação BR", 1000, 900, 0, 900, -100},
    };
    for (const auto& caso : casos) {
        const EstimativaImpostos r =
            calcular_impostos_renda_variavel(QString::fromUtf8(caso.tipo), caso.aplicado, caso.bruto);
        EXPECT_NEAR(r.ir, caso.ir, 1e-9) << caso.nome;
        EXPECT_NEAR(r.valor_liquido, caso.liquido, 1e-9) << caso.nome;
        EXPECT_NEAR(r.rendimento_bruto, caso.rendimento_bruto, 1e-9) << caso.nome;
        EXPECT_NEAR(r.rendimento_liquido, caso.liquido - caso.aplicado, 1e-9) << caso.nome;
        EXPECT_DOUBLE_EQ(r.iof, 0) << caso.nome;
    }
}

TEST_F(Impostos, TaxaDiariaParaAnual) {
    // Compounds the daily percentage over 252 days: (1.000551^252 − 1) × 100 is about 14.891. The
    // next check pins 252 as the default, and a non-finite rate gives 0.
    EXPECT_NEAR(taxa_diaria_para_anual(0.0551), 14.8914, 1e-3);
    EXPECT_NEAR(taxa_diaria_para_anual(0.0551, 252), taxa_diaria_para_anual(0.0551), 1e-12);
    EXPECT_DOUBLE_EQ(taxa_diaria_para_anual(0), 0);
    EXPECT_DOUBLE_EQ(taxa_diaria_para_anual(std::numeric_limits<double>::infinity()), 0);
}

TEST_F(Impostos, EstimativaDeRendaFixa) {
    const double um_ano = 365;
    // Each row states the annual rate that must come out of the type and its value: 110 % of a CDI
    // of 14 is 15.4, and 1 % a month compounds to 1.01^12 − 1, or 12.68 %. When the needed rate is
    // missing, the Selic is tried before the CDI, and the result is flagged as estimated with the
    // indicator's name. With nothing to fall back on, the rate is 0 and is not flagged.
    const struct {
        const char* nome;
        const char* tipo;
        double valor, cdi, selic;
        double taxa;
        bool estimada;
        const char* indicador;
    } casos[] = {
        {"% do CDI", "% do CDI", 110, 14, 15, 15.4, false, ""},
        {"% do CDI sem CDI usa a Selic", "% do CDI", 100, 0, 14.25, 14.25, true, "SELIC"},
        {"% ao ano", "% ao ano", 12.5, 14, 15, 12.5, false, ""},
        {"% ao mês", "% ao mês", 1, 0, 0, 12.682503013196973, false, ""},
        {"tipo com brancos", "  % ao ano ", 9, 0, 0, 9, false, ""},
        {"Tesouro online com taxa própria", "Tesouro Direto online", 6.2, 14, 15, 6.2, false, ""},
        // The record's definition: the Selic standing in for a missing rate is an estimate.
        {"Tesouro online sem taxa usa a Selic", "Tesouro Direto online", 0, 14, 15, 15, true, "SELIC"},
        {"sem taxa nem Selic usa o CDI", "% ao ano", 0, 13.9, 0, 13.9, true, "CDI"},
        {"nada buscado fica parado", "Manual", 0, 0, 0, 0, false, ""},
        {"tipo desconhecido é o valor", "xyz", 7, 0, 0, 7, false, ""},
    };
    for (const auto& caso : casos) {
        const EstimativaImpostos r = estimar_valor_renda_fixa(1000, dias_atras(um_ano), QString::fromUtf8(caso.tipo),
                                                              caso.valor, caso.cdi, caso.selic);
        EXPECT_NEAR(r.taxa_anual_usada, caso.taxa, 1e-9) << caso.nome;
        EXPECT_EQ(r.taxa_e_estimada, caso.estimada) << caso.nome;
        // QString treats null and empty as equal, so either form satisfies the rows without an
        // indicator.
        EXPECT_EQ(r.indicador_estimado, QString::fromUtf8(caso.indicador)) << caso.nome;
        // One year of calendar days over 365 is exactly one year of the rate.
        EXPECT_NEAR(r.valor_bruto, 1000 * (1 + caso.taxa / 100), 1e-6) << caso.nome;
        EXPECT_EQ(r.dias, 365) << caso.nome;
        EXPECT_DOUBLE_EQ(r.ir_percentual, 17.5) << caso.nome;
    }

    // Calendar days over 365, not business days: half a year is the square root.
    const EstimativaImpostos meio = estimar_valor_renda_fixa(1000, dias_atras(182), "% ao ano", 21, 0, 0);
    EXPECT_NEAR(meio.valor_bruto, 1000 * std::pow(1.21, 182.0 / 365.0), 1e-9);
    // Today's application: no growth, IOF of 0 days is 0.
    const EstimativaImpostos hoje = estimar_valor_renda_fixa(1000, dias_atras(0), "% ao ano", 21, 0, 0);
    EXPECT_DOUBLE_EQ(hoje.valor_bruto, 1000);
    EXPECT_DOUBLE_EQ(hoje.valor_liquido, 1000);
    // A rate below −100 % is a total loss, not NaN.
    const EstimativaImpostos absurda = estimar_valor_renda_fixa(1000, dias_atras(100), "% ao ano", -150, 0, 0);
    // A rate of −150 % would make the growth base 1 − 1.5 = −0.5, and a negative base raised to
    // 100/365 is NaN in std::pow.
    EXPECT_DOUBLE_EQ(absurda.valor_bruto, 0);
    EXPECT_DOUBLE_EQ(absurda.valor_liquido, 0);
}

TEST(CotacaoBdr, AjusteDeEscala) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The reference is the average price or, when that is 0, applied amount over quantity: 1060 /
    // 10 = 106. Then 435 / 106 is about 4.1, which rounds to 4, and 435 / 4 = 108.75. A ratio of
    // exactly 2 or one near 23.6 leaves the quote alone, as does a missing or NaN reference. The
    // note is empty whenever the quote is unchanged.
    const struct {
        const char* nome;
        double cotacao, preco_medio, aplicado, quantidade;
        double esperada;
        const char* nota;
    } casos[] = {
        {"fator 4", 435, 106, 0, 0, 108.75, "BDR: cotação online parecia fora de escala; ajustada por fator 4."},
        {"referência pelo aplicado", 435, 0, 1060, 10, 108.75,
         "BDR: cotação online parecia fora de escala; ajustada por fator 4."},
        // 2.5 rounds to the even 2; 2.5 / 2 = 1.25 of the reference, accepted.
        {"meio arredonda para par", 250, 100, 0, 0, 125,
         "BDR: cotação online parecia fora de escala; ajustada por fator 2."},
        // 3.5 rounds to 4: 87.5 % of the reference.
        {"3,5 vai para 4", 350, 100, 0, 0, 87.5, "BDR: cotação online parecia fora de escala; ajustada por fator 4."},
        {"razão 2 fica", 212, 106, 0, 0, 212, ""},
        {"razão acima de 20 fica", 2500, 106, 0, 0, 2500, ""},
        {"sem referência", 435, 0, 0, 0, 435, ""},
        {"cotação zero", 0, 106, 0, 0, 0, ""},
        {"número ilegível", 435, nan, 0, 0, 435, ""},
    };
    for (const auto& caso : casos) {
        const auto [cotacao, nota] =
            ajustar_cotacao_bdr_suspeita(caso.cotacao, caso.preco_medio, caso.aplicado, caso.quantidade);
        EXPECT_DOUBLE_EQ(cotacao, caso.esperada) << caso.nome;
        EXPECT_EQ(nota, QString::fromUtf8(caso.nota)) << caso.nome;
    }
}

}  // namespace
