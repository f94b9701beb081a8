#pragma once

#include "store/banco.h"

#include <QDate>
#include <QString>

#include <array>
#include <vector>

// What the home dashboard computes, outside its widgets: the five summary
// cards and the chart panel's periods. No state.
namespace ourivel {

// What a card shows in place of its amount until asked.
inline constexpr char VALOR_OCULTO[] = "••••••••";

// One summary card: title, amount, the palette colour of the amount and the
// detail line under it.
struct CartaoInicio {
    QString titulo;
    double valor = 0;
    const char* cor = nullptr;
    QString detalhe;
};

// The five cards, left to right: "Saldo total", "Limite total",
// "Investimentos totais", "Dívidas totais", "Situação líquida total" (green
// from 0 up, red below). `proventos`: the dividends received so far.
std::array<CartaoInicio, 5> cartoes_inicio(const Totais& totais, double proventos);

// A period of the chart panel: its button's label and how many days it spans.
struct PeriodoInicio {
    QString rotulo;
    int dias = 1;
};
// "Mês atual" (today's day of the month, at least 1), "1 mês" (30), "3 meses"
// (90), "6 meses" (180), "1 ano" (365), "5 anos" (1825), in that order.
std::vector<PeriodoInicio> periodos_inicio(const QDate& hoje);

}  // namespace ourivel
