#include "market/impostos_investimento.h"

#include "common/datas.h"
#include "common/relogio.h"
#include "market/tipos_investimento.h"

#include <algorithm>
#include <cmath>

namespace ourivel {

namespace {

constexpr std::array<int, 29> tabela_iof() {
    std::array<int, 29> t{};
    // The integer part of 100 − 10·d/3, computed in integers so that no
    // rounding of a third can move a step.
    for (int d = 1; d <= 29; ++d) t[d - 1] = (300 - 10 * d) / 3;
    return t;
}

double finito(double v) {
    return std::isfinite(v) ? v : 0.0;
}

// base ^ expoente for the yield formulas. A rate below −100 % would make the
// base negative and the power undefined; such a position is worth nothing.
double potencia(double base, double expoente) {
    return std::pow(std::max(0.0, base), expoente);
}

}  // namespace

const std::array<int, 29> IOF_REGRESSIVO = tabela_iof();

int dias_desde(const QString& data_iso) {
    const QDate d = ler_data_iso(data_iso.left(10));
    if (!d.isValid()) return 0;
    return static_cast<int>(std::max<qint64>(0, d.daysTo(relogio::hoje())));
}

double taxa_diaria_para_anual(double taxa_diaria, int dias_uteis) {
    if (!std::isfinite(taxa_diaria)) return 0.0;
    return finito((potencia(1.0 + taxa_diaria / 100.0, dias_uteis) - 1.0) * 100.0);
}

double aliquota_ir_renda_fixa(int dias) {
    if (dias <= 180) return 22.5;
    if (dias <= 360) return 20.0;
    if (dias <= 720) return 17.5;
    return 15.0;
}

double percentual_iof(int dias) {
    if (dias < 1 || dias > 29) return 0.0;
    return IOF_REGRESSIVO[static_cast<std::size_t>(dias - 1)];
}

EstimativaImpostos calcular_impostos_renda_fixa(double aplicado, double bruto, const QString& data_aplicacao) {
    aplicado = finito(aplicado);
    bruto = finito(bruto);
    EstimativaImpostos r;
    r.dias = dias_desde(data_aplicacao);
    r.valor_bruto = bruto;
    r.iof_percentual = percentual_iof(r.dias);
    r.ir_percentual = aliquota_ir_renda_fixa(r.dias);
    const double ganho = bruto - aplicado;
    r.rendimento_bruto = ganho;
    if (ganho <= 0) {
        // A position marked below what was applied pays nothing, and is worth
        // what it is marked at, not what was applied.
        r.valor_liquido = bruto;
        r.rendimento_liquido = ganho;
        return r;
    }
    r.iof = ganho * r.iof_percentual / 100.0;
    r.ir = std::max(0.0, ganho - r.iof) * r.ir_percentual / 100.0;
    r.valor_liquido = std::max(0.0, bruto - r.iof - r.ir);
    r.rendimento_liquido = r.valor_liquido - aplicado;
    return r;
}

double aliquota_ir_renda_variavel(const QString& tipo) {
    return normalizar_tipo_investimento(tipo) == QLatin1String("FII") ? 20.0 : 15.0;
}

EstimativaImpostos calcular_impostos_renda_variavel(const QString& tipo, double aplicado, double bruto) {
    aplicado = finito(aplicado);
    bruto = finito(bruto);
    EstimativaImpostos r;
    r.valor_bruto = bruto;
    r.ir_percentual = aliquota_ir_renda_variavel(tipo);
    r.ir = std::max(0.0, bruto - aplicado) * r.ir_percentual / 100.0;
    r.valor_liquido = bruto - r.ir;
    r.rendimento_bruto = bruto - aplicado;
    r.rendimento_liquido = r.valor_liquido - aplicado;
    return r;
}

EstimativaImpostos estimar_valor_renda_fixa(double aplicado, const QString& data_aplicacao,
                                            const QString& rentabilidade_tipo, double rentabilidade_valor,
                                            double cdi_anual, double selic_anual) {
    aplicado = finito(aplicado);
    const double valor = finito(rentabilidade_valor);
    cdi_anual = finito(cdi_anual);
    selic_anual = finito(selic_anual);
    const int dias = dias_desde(data_aplicacao);
    const QString tipo = rentabilidade_tipo.trimmed();

    double taxa = valor;
    QString indicador;  // set when the rate is an indicator, not the investment's own
    if (tipo == QLatin1String("% do CDI")) {
        taxa = cdi_anual * valor / 100.0;
    } else if (tipo == QStringLiteral("% ao mês")) {
        taxa = (potencia(1.0 + valor / 100.0, 12) - 1.0) * 100.0;
    } else if (tipo == RENTABILIDADE_TESOURO_ONLINE && valor == 0) {
        taxa = selic_anual;
        indicador = QStringLiteral("SELIC");
    }
    if (taxa == 0) {
        taxa = selic_anual != 0 ? selic_anual : cdi_anual;
        indicador = selic_anual != 0 ? QStringLiteral("SELIC") : QStringLiteral("CDI");
    }
    taxa = finito(taxa);

    const double bruto = taxa != 0 ? finito(aplicado * potencia(1.0 + taxa / 100.0, dias / 365.0)) : aplicado;
    EstimativaImpostos r = calcular_impostos_renda_fixa(aplicado, bruto, data_aplicacao);
    r.taxa_anual_usada = taxa;
    // An indicator that gave no rate leaves the position at its applied amount,
    // which is no estimate of anything.
    r.taxa_e_estimada = !indicador.isEmpty() && taxa > 0;
    if (r.taxa_e_estimada) r.indicador_estimado = indicador;
    return r;
}

std::pair<double, QString> ajustar_cotacao_bdr_suspeita(double cotacao, double preco_medio, double aplicado,
                                                        double quantidade) {
    const std::pair<double, QString> inalterada{cotacao, QString()};
    if (!std::isfinite(cotacao) || !std::isfinite(preco_medio) || !std::isfinite(aplicado) ||
        !std::isfinite(quantidade))
        return inalterada;
    double referencia = preco_medio;
    if (referencia <= 0 && quantidade > 0 && aplicado > 0) referencia = aplicado / quantidade;
    if (cotacao <= 0 || referencia <= 0) return inalterada;
    const double razao = cotacao / referencia;
    if (razao < 2.5 || razao > 20) return inalterada;
    // Ties go to the even integer (2.5 gives 2): the default rounding mode.
    const double divisor = std::nearbyint(razao);
    if (divisor < 2) return inalterada;
    const double ajustada = cotacao / divisor;
    const double nova_razao = ajustada / referencia;
    if (nova_razao < 0.35 || nova_razao > 1.85) return inalterada;
    return {ajustada, QStringLiteral("BDR: cotação online parecia fora de escala; ajustada por fator %1.")
                          .arg(static_cast<int>(divisor))};
}

}  // namespace ourivel
