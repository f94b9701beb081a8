#pragma once

#include "store/banco.h"
#include "ui/graficos/geometria_barras.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// The line chart of the daily history as plain numbers: the thinning, the four
// series with their reveal and wave, and what a click hits.
namespace ourivel {

inline constexpr int LINHAS_MAX_PONTOS = 220;
inline constexpr double LINHAS_LARGURA_MINIMA = 820;
inline constexpr double LINHAS_ALTURA_MINIMA = 340;
inline constexpr int LINHAS_QUADROS_REVELACAO = 18;
inline constexpr int LINHAS_INTERVALO_REVELACAO_MS = 16;
inline constexpr int LINHAS_QUADROS_ONDA = 9;
inline constexpr int LINHAS_INTERVALO_ONDA_MS = 45;
inline constexpr double LINHAS_AMPLITUDE_ONDA = 1.35;
inline constexpr char DICA_LINHAS[] = "Clique em uma linha/legenda para destacar";

// Above 220 points, every (points / 220)-th point from the first, the last one
// added when missed.
std::vector<int> afinar_indices_linha(int quantidade);

// A series of the chart: legend label, the value it reads from a point, colour.
struct SerieHistorico {
    const char* rotulo;
    double PontoSerie::*campo;
    const char* cor;
};
// "Saldo", "Dívidas", "Limite disponível", "Investimentos", in this order.
const std::array<SerieHistorico, 4>& series_historico();

struct TracoSerie {
    std::vector<QPointF> pontos;    // the points revealed so far
    std::vector<int> com_marcador;  // indices into `pontos` that get a dot
    double largura = 3;
    double raio_marcador = 3;
    QString cor;
    bool destacada = false;
};

struct LegendaLinhas {
    QRectF quadrado;
    QPointF pos_rotulo;  // left end, vertical centre
    QRectF area_clique;
    QString rotulo;
    QString cor;
    bool destacada = false;
};

struct GeometriaLinhas {
    QSizeF tamanho;
    QRectF area;
    double x_rotulo_grade = 12;
    std::vector<LinhaGrade> grade;  // minimum, middle, maximum
    QString data_inicio;            // under the left end of the axis
    QString data_fim;               // under the right end
    std::array<TracoSerie, 4> tracos;
    std::array<LegendaLinhas, 4> legenda;
    QPointF pos_dica;  // right end of the hint text, vertical centre
};

// Lays out thinned points with reveal progress `progresso` (0..1, 1 shows all)
// and wave frame `onda`; the wave moves a series' points by up to 1.35 pixels
// when `animar` and the series is highlighted or none is. A highlighted series
// is wider, the others dimmed.
GeometriaLinhas calcular_linhas(const std::vector<PontoSerie>& pontos, QSizeF tamanho, double progresso, int onda,
                                std::optional<int> destaque, bool animar);

// The series whose drawn line passes within `tolerancia` pixels of a point
// (the nearest one when several do), or whose legend entry holds it.
std::optional<int> serie_no_ponto(const GeometriaLinhas& g, QPointF ponto, double tolerancia = 6);

// label + ": " + money of the series' last value + " em " + last date.
QString texto_destaque_linha(int serie, const std::vector<PontoSerie>& pontos);

}  // namespace ourivel
