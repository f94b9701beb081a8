#pragma once

#include "store/banco.h"
#include "ui/graficos/geometria_barras.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

// The home screen's evolution chart (balance and debt bars with the net line)
// as plain numbers: the thinning of the daily series, the slots, the scale and
// what a click hits.
namespace ourivel {

// Indices of the points drawn out of `quantidade`: every step-th for a target
// of 7 slots (periods up to 90 days) or 12, the last one added when missed;
// more than 14 left are thinned once more towards 12, again keeping the last.
std::vector<int> afinar_indices_inicio(int quantidade, int dias);

struct SlotEvolucao {
    double centro = 0;
    QRectF barra_saldo;
    QRectF brilho_saldo;
    QRectF barra_divida;
    QRectF brilho_divida;
    QPointF ponto_liquido;
    QRectF area_clique;
    QPointF pos_data;  // centre of the date text, 18 pixels under the axis
    QString texto_data;
};

struct LegendaEvolucao {
    QRectF quadrado;
    QPointF pos_rotulo;  // left end, vertical centre
    QString rotulo;
    QString cor;
};

inline constexpr double EVOLUCAO_LARGURA_MINIMA = 820;
inline constexpr double EVOLUCAO_ALTURA_MINIMA = 315;
inline constexpr int EVOLUCAO_QUADROS = 16;
inline constexpr int EVOLUCAO_INTERVALO_MS = 18;
inline constexpr char COR_BARRA_SALDO[] = "#22c55e";
inline constexpr char COR_BRILHO_SALDO[] = "#86efac";
inline constexpr char COR_BARRA_DIVIDA[] = "#ef4444";
inline constexpr char COR_BRILHO_DIVIDA[] = "#fca5a5";
inline constexpr char DICA_EVOLUCAO[] = "Clique em uma barra ou ponto para ver os detalhes aqui";

struct GeometriaEvolucao {
    QSizeF tamanho;
    QRectF area;
    double y_zero = 0;
    double x_rotulo_grade = 12;
    std::vector<LinhaGrade> grade;  // minimum, middle, maximum
    std::vector<SlotEvolucao> colunas;
    std::vector<QPointF> linha_liquido;
    std::vector<LegendaEvolucao> legenda;
    QPointF pos_dica;  // right end of the hint text, vertical centre
};

// Lays out the thinned points at animation frame `quadro` of 16 (16 is the
// final drawing): every value is drawn at minimum + (value - minimum) x
// quadro / 16, so the bars and the line rise from the bottom of the scale.
GeometriaEvolucao calcular_evolucao(const std::vector<PontoSerie>& pontos, int dias, QSizeF tamanho,
                                    int quadro = EVOLUCAO_QUADROS);

// The slot under a point (0.42 slot widths each side of its centre, from the
// top of the plot to 28 pixels under the axis).
std::optional<int> slot_no_ponto(const GeometriaEvolucao& g, QPointF ponto);

// "dd/mm/aaaa • Saldo R$ … • Dívidas R$ … • Líquido R$ …".
QString texto_detalhe_evolucao(const PontoSerie& ponto);

}  // namespace ourivel
