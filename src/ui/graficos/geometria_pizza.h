#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

// The donut's layout as plain numbers: which items it shows, where its slices,
// hole and legend rows stand, and what a click at a point hits. The chart
// widget only paints this.
namespace ourivel {

// A series item of the donut and the bar chart: label, value in reais and
// colour as "#rrggbb".
struct ItemSerie {
    QString rotulo;
    double valor = 0;
    QString cor;
};

inline constexpr int PIZZA_MAX_FATIAS = 7;
inline constexpr char ROTULO_OUTROS_MENORES[] = "Outros menores";
inline constexpr char COR_OUTROS_MENORES[] = "#94a3b8";

// Items above 0, largest first (equal values keep their order); beyond seven,
// the first six and "Outros menores" with the sum of the rest.
std::vector<ItemSerie> itens_da_pizza(const std::vector<ItemSerie>& dados);

struct FatiaPizza {
    // Degrees, clockwise from 12 o'clock.
    double inicio = 0;
    double extensao = 0;
    double parte = 0;  // share of the total, 0..1
};

struct LinhaLegendaPizza {
    QRectF fundo;        // the selected row's background; also its click area
    QRectF ponto;        // the 13-pixel dot
    QRectF rotulo;       // where the label may stand (elided to it)
    QPointF percentual;  // right end of the share text, at its vertical centre
    QString texto_rotulo;
    QString texto_percentual;
};

struct GeometriaPizza {
    QSizeF tamanho;     // the surface, never below the minimum
    bool vazio = true;  // total 0: "Sem dados"
    double total = 0;
    QRectF caixa;  // the circle's box
    QPointF centro;
    double raio_externo = 0;
    double raio_furo = 0;
    double x_legenda = 0;
    int selecionada = 0;
    std::vector<FatiaPizza> fatias;
    std::vector<LinhaLegendaPizza> legenda;
    // Under the donut: label, money, share of the selected slice.
    QString texto_rodape;
    // In the hole: the selected slice's share and money text.
    QString texto_parte_furo;
    QString texto_valor_furo;
};

inline constexpr double PIZZA_LARGURA_MINIMA = 390;
inline constexpr double PIZZA_ALTURA_MINIMA = 220;

// Lays out `itens` (as itens_da_pizza left them) on a surface of `tamanho`.
// A `selecionada` index that no longer exists falls back to the first slice.
GeometriaPizza calcular_pizza(const std::vector<ItemSerie>& itens, QSizeF tamanho, int selecionada);

// The slice under a point of the ring (from the hole's edge out to 10 pixels
// beyond the outer edge); nothing in the hole or outside.
std::optional<int> fatia_no_ponto(const GeometriaPizza& g, QPointF ponto);
// The legend row under a point.
std::optional<int> legenda_no_ponto(const GeometriaPizza& g, QPointF ponto);

// The glow after a selection: 12 frames; frame f is a circle around the box
// enlarged by 2 + 1.6 f pixels, gold for frames 0 to 5 and white after.
inline constexpr int PIZZA_QUADROS_BRILHO = 12;
inline constexpr int PIZZA_INTERVALO_BRILHO_MS = 28;
QRectF caixa_brilho(const GeometriaPizza& g, int quadro);
QString cor_brilho(int quadro);

}  // namespace ourivel
