/*
 * Turns totals computed elsewhere into the texts, amounts and colours the home cards draw, and a
 * date into the day spans of the chart buttons, working only from its arguments.
 */
#include "ui/screens/inicio_logica.h"

#include "common/valores.h"
#include "ui/estilo.h"

#include <algorithm>

namespace ourivel {

std::array<CartaoInicio, 5> cartoes_inicio(const Totais& t, double proventos) {
    // A net figure a hair below zero that quase_zero accepts stays green, so a rounding residue
    // does not paint the last card red.
    return {{
        {QStringLiteral("Saldo total"), t.saldo, COR_VERDE,
         QStringLiteral("Soma de todas as contas da família • Proventos ") + dinheiro(proventos)},
        {QStringLiteral("Limite total"), t.limite_total, COR_DOURADO_CLARO,
         QStringLiteral("Disponível ") + dinheiro(t.limite_disponivel)},
        {QStringLiteral("Investimentos totais"), t.investimentos, COR_ROXO,
         QStringLiteral("Valor atual de todas as aplicações")},
        {QStringLiteral("Dívidas totais"), t.dividas, COR_VERMELHO,
         QStringLiteral("Soma de pendências e parcelas de todos os cartões")},
        {QStringLiteral("Situação líquida total"), t.liquido,
         t.liquido >= 0 || quase_zero(t.liquido) ? COR_VERDE : COR_VERMELHO,
         QStringLiteral("Saldo - dívidas (investimentos e limite não entram aqui)")},
    }};
}

std::vector<PeriodoInicio> periodos_inicio(const QDate& hoje) {
    // On the 17th the first span is 17 days, and an invalid date gives 1; the others are fixed
    // lengths, not calendar months.
    return {
        {QStringLiteral("Mês atual"), std::max(1, hoje.isValid() ? hoje.day() : 1)},
        {QStringLiteral("1 mês"), 30},
        {QStringLiteral("3 meses"), 90},
        {QStringLiteral("6 meses"), 180},
        {QStringLiteral("1 ano"), 365},
        {QStringLiteral("5 anos"), 1825},
    };
}

}  // namespace ourivel
