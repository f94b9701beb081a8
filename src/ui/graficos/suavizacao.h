#pragma once

#include <QPointF>

#include <vector>

// The smoothed lines of the charts. A time series is drawn as a monotone cubic
// curve through its points: it passes through every dot drawn on it and never
// swings above or below its neighbours, so a smoothed line never shows a value
// the data does not have.
namespace ourivel {

struct SegmentoCubico {
    QPointF inicio;
    QPointF controle1;
    QPointF controle2;
    QPointF fim;
};

// One cubic segment between each pair of neighbours; `pontos` in increasing x.
// Fewer than two points give no segment.
std::vector<SegmentoCubico> curva_suave(const std::vector<QPointF>& pontos);

// The curve as a polyline of `por_segmento` pieces per segment, for hit-testing.
std::vector<QPointF> amostrar_curva(const std::vector<SegmentoCubico>& curva, int por_segmento = 8);

}  // namespace ourivel
