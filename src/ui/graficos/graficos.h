#pragma once

#include "store/banco.h"
#include "ui/estilo.h"
#include "ui/graficos/geometria_pizza.h"
#include "ui/graficos/grafico_widget.h"

#include <QString>

#include <utility>
#include <vector>

// The chart routines every screen calls. Each one replaces what a chart
// surface (GraficoWidget) shows, so it can be called again at any time with
// new data; an animation still running on that surface ends first.
//
// `animar` is the main window's chart flag at the time of the call
// (OurivelApp::animar_graficos()); callers that must not animate (period
// buttons) pass false. The routines that read the store read it once, on the
// interface thread, and throw what the store throws.
//
// Used by the charts screen (tela_graficos), the home dashboard's chart panel
// (grafico_barras_inicio and grafico_pizza_saldo_divida_periodo beside it) and
// the investments screen's charts mode (grafico_pizza_animado and
// grafico_barras_animado, with animar false).
namespace ourivel {

// Donut of series items: the largest six and "Outros menores" beyond seven.
// The surface keeps the selected slice across calls (the first slice when
// the index no longer exists). With `animar` the glow runs once.
void grafico_pizza_animado(GraficoWidget* canvas, const QString& titulo, const std::vector<ItemSerie>& dados,
                           bool animar = false);

// Bar chart of series items, drawn at once.
void grafico_barras_animado(GraficoWidget* canvas, const QString& titulo, const std::vector<ItemSerie>& dados);

// The donut "Saldo x dívida - " + period label of the current balance against
// the current open debts; the number of days only names the period.
void grafico_pizza_saldo_divida_periodo(GraficoWidget* canvas, const Totais& totais, const QString& rotulo_periodo,
                                        bool animar);
void grafico_pizza_saldo_divida_periodo(GraficoWidget* canvas, Banco& db, int dias, const QString& rotulo_periodo,
                                        bool animar);

// The evolution chart of the daily series over `dias` days, thinned to at
// most 14 slots. `rotulo_periodo` may be empty.
void grafico_barras_inicio(GraficoWidget* canvas, const std::vector<PontoSerie>& serie, int dias,
                           const QString& rotulo_periodo, bool animar);
void grafico_barras_inicio(GraficoWidget* canvas, Banco& db, int dias, const QString& rotulo_periodo, bool animar);

// The line chart of the daily series (saldo, dívidas, limite disponível,
// investimentos) over `dias` days.
void grafico_linha_historico(GraficoWidget* canvas, const std::vector<PontoSerie>& serie, bool animar);
void grafico_linha_historico(GraficoWidget* canvas, Banco& db, int dias, bool animar);

// (label, value) pairs as series items, the palette's colours in turn.
std::vector<ItemSerie> itens_com_paleta(const std::vector<std::pair<QString, double>>& pares, const Paleta& paleta);

}  // namespace ourivel
