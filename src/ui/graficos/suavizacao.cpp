/*
 * Fits a smooth curve through a row of points as cubic Bézier segments and samples such curves
 * into points. Slopes between neighbours lead to a tangent at each point, the tangents are
 * limited, and only then are the control points placed. Fewer than two points give no segments.
 */
#include "ui/graficos/suavizacao.h"

#include <cmath>

namespace ourivel {

std::vector<SegmentoCubico> curva_suave(const std::vector<QPointF>& pontos) {
    const size_t n = pontos.size();
    std::vector<SegmentoCubico> curva;
    if (n < 2) return curva;
    // Fritsch-Carlson: secant slopes, tangents averaged where the slope keeps
    // its sign and flat at every turn, then limited so no segment overshoots.
    std::vector<double> secante(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        const double dx = pontos[i + 1].x() - pontos[i].x();
        // Two points with the same x have no finite slope; they count as flat instead of dividing
        // by zero.
        secante[i] = dx != 0 ? (pontos[i + 1].y() - pontos[i].y()) / dx : 0.0;
    }
    std::vector<double> tangente(n);
    tangente[0] = secante[0];
    tangente[n - 1] = secante[n - 2];
    // Slopes 1 and 3 average to 2, while 2 and -1 give 0, which keeps a peak at its own point.
    for (size_t i = 1; i + 1 < n; ++i)
        tangente[i] = secante[i - 1] * secante[i] <= 0 ? 0.0 : (secante[i - 1] + secante[i]) / 2;
    for (size_t i = 0; i + 1 < n; ++i) {
        if (secante[i] == 0) {
            tangente[i] = tangente[i + 1] = 0;
            continue;
        }
        const double a = tangente[i] / secante[i];
        const double b = tangente[i + 1] / secante[i];
        const double s = a * a + b * b;
        // With a slope of 1 and tangents 4 and 3, s is 25 and t is 0.6, leaving 2.4 and 1.8, whose
        // squares add up to 9. Later segments can only shrink a shared tangent further, so one
        // pass from the left is enough.
        if (s > 9) {
            const double t = 3 / std::sqrt(s);
            tangente[i] = t * a * secante[i];
            tangente[i + 1] = t * b * secante[i];
        }
    }
    curva.reserve(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        const QPointF& p0 = pontos[i];
        const QPointF& p1 = pontos[i + 1];
        // A cubic leaves its start towards the first control point, so stepping a third of the
        // width along each tangent gives the curve exactly those end slopes.
        const double terco = (p1.x() - p0.x()) / 3;
        curva.push_back({p0, QPointF(p0.x() + terco, p0.y() + tangente[i] * terco),
                         QPointF(p1.x() - terco, p1.y() - tangente[i + 1] * terco), p1});
    }
    return curva;
}

std::vector<QPointF> amostrar_curva(const std::vector<SegmentoCubico>& curva, int por_segmento) {
    std::vector<QPointF> r;
    if (curva.empty()) return r;
    r.reserve(curva.size() * static_cast<size_t>(por_segmento) + 1);
    r.push_back(curva.front().inicio);
    for (const SegmentoCubico& s : curva) {
        // Counting from 1 keeps the joint between segments from appearing twice: 2 segments at 4
        // steps give 9 points.
        for (int k = 1; k <= por_segmento; ++k) {
            const double t = static_cast<double>(k) / por_segmento;
            const double u = 1 - t;
            r.push_back(s.inicio * (u * u * u) + s.controle1 * (3 * u * u * t) + s.controle2 * (3 * u * t * t) +
                        s.fim * (t * t * t));
        }
    }
    return r;
}

}  // namespace ourivel
