/*
 * Builds the drawing for each kind of chart and hands it to a chart surface, which owns it from
 * then on. The variants that take the store fetch their data and pass it to the variant that takes
 * plain values, so each chart is set up in one place. A null surface makes a call draw nothing.
 */
#include "ui/graficos/graficos.h"

#include "ui/graficos/desenho_barras.h"
#include "ui/graficos/desenho_evolucao.h"
#include "ui/graficos/desenho_linhas.h"
#include "ui/graficos/desenho_pizza.h"

namespace ourivel {

void grafico_pizza_animado(GraficoWidget* canvas, const QString& titulo, const std::vector<ItemSerie>& dados,
                           bool animar) {
    if (!canvas) return;
    // The remembered choice lives in the surface, not in the drawing, so it survives the
    // replacement of the old donut and seeds the new one.
    canvas->desenhar(std::make_unique<DesenhoPizza>(titulo, dados, canvas->selecao_lembrada()), animar);
}

void grafico_barras_animado(GraficoWidget* canvas, const QString& titulo, const std::vector<ItemSerie>& dados) {
    if (!canvas) return;
    canvas->desenhar(std::make_unique<DesenhoBarras>(titulo, dados), false);
}

void grafico_pizza_saldo_divida_periodo(GraficoWidget* canvas, const Totais& totais, const QString& rotulo_periodo,
                                        bool animar) {
    grafico_pizza_animado(canvas, QStringLiteral("Saldo x dívida - ") + rotulo_periodo,
                          {{QStringLiteral("Saldo em conta"), totais.saldo, QString::fromLatin1(COR_VERDE)},
                           {QStringLiteral("Dívidas abertas"), totais.dividas, QString::fromLatin1(COR_VERMELHO)}},
                          animar);
}

void grafico_pizza_saldo_divida_periodo(GraficoWidget* canvas, Banco& db, int dias, const QString& rotulo_periodo,
                                        bool animar) {
    (void)dias;
    // The store is read before the surface is tested for null, so a failing read throws even when
    // there is nothing to draw on.
    grafico_pizza_saldo_divida_periodo(canvas, db.totais(), rotulo_periodo, animar);
}

void grafico_barras_inicio(GraficoWidget* canvas, const std::vector<PontoSerie>& serie, int dias,
                           const QString& rotulo_periodo, bool animar) {
    if (!canvas) return;
    canvas->desenhar(std::make_unique<DesenhoEvolucao>(serie, dias, rotulo_periodo), animar);
}

void grafico_barras_inicio(GraficoWidget* canvas, Banco& db, int dias, const QString& rotulo_periodo, bool animar) {
    grafico_barras_inicio(canvas, db.serie_historica(dias), dias, rotulo_periodo, animar);
}

void grafico_linha_historico(GraficoWidget* canvas, const std::vector<PontoSerie>& serie, bool animar) {
    if (!canvas) return;
    // The flag goes to both: the drawing is built knowing whether it will animate, and the surface
    // decides by it whether to ask for the entry frames.
    canvas->desenhar(std::make_unique<DesenhoLinhas>(serie, animar), animar);
}

void grafico_linha_historico(GraficoWidget* canvas, Banco& db, int dias, bool animar) {
    grafico_linha_historico(canvas, db.serie_historica(dias), animar);
}

std::vector<ItemSerie> itens_com_paleta(const std::vector<std::pair<QString, double>>& pares, const Paleta& paleta) {
    std::vector<ItemSerie> itens;
    itens.reserve(pares.size());
    // Colours repeat once the palette runs out: with 3 colours, the item at index 3 takes colour 0
    // again. The palette must hold at least one colour when there are pairs, since its size is the
    // divisor.
    for (size_t i = 0; i < pares.size(); ++i)
        itens.push_back({pares[i].first, pares[i].second, QString::fromLatin1(paleta[i % paleta.size()])});
    return itens;
}

}  // namespace ourivel
