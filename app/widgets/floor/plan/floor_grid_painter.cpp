#include "widgets/floor/plan/floor_grid_painter.h"

#include "widgets/floor/plan/floor_draft_painter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace corvane::widgets::floor {

namespace {

// A dot reaches its radius and a smoothed edge past its centre; two view pixels more hold the
// device pixels it touches at any pixel ratio from a half up, and the floor's own edge.
constexpr double kGridCoverMargin = kGridDotRadius + 2;

// The dots' index ranges that a cover hides, from column i0 and row j0 to i1 and j1.
struct GridHidden {
    double i0;
    double i1;
    double j0;
    double j1;
};

}  // namespace

std::optional<GridLayout> gridLayout(QPointF pan, double zoom) {
    const double step = kGridCell * zoom;
    if (!(step >= kGridMinStep) || !std::isfinite(step)) return std::nullopt;
    auto first = [step, zoom](double p) {
        const double r = std::fmod(p + kGridCell / 2 * zoom, step);
        return r < 0 ? r + step : r;
    };
    if (!std::isfinite(pan.x()) || !std::isfinite(pan.y())) return std::nullopt;
    return GridLayout{step, QPointF(first(pan.x()), first(pan.y()))};
}

QList<QPointF> gridDots(const GridLayout& grid, const QRegion& exposed, const QList<QRectF>& covers) {
    // Each dot at origin + n × step, never summed step by step: a part of the view
    // then puts its dots exactly where the whole view does.
    const auto firstIndex = [&](double from, double origin) {
        return std::max(0.0, std::ceil((from - 2 - origin) / grid.step));
    };
    const auto lastIndex = [&](double to, double origin) { return std::floor((to + 2 - origin) / grid.step); };
    std::vector<GridHidden> hidden;
    for (const QRectF& cover : covers) {
        const QRectF inside = cover.adjusted(kGridCoverMargin, kGridCoverMargin, -kGridCoverMargin, -kGridCoverMargin);
        if (!(inside.width() > 0) || !(inside.height() > 0)) continue;
        const GridHidden h{std::ceil((inside.left() - grid.origin.x()) / grid.step),
                           std::floor((inside.right() - grid.origin.x()) / grid.step),
                           std::ceil((inside.top() - grid.origin.y()) / grid.step),
                           std::floor((inside.bottom() - grid.origin.y()) / grid.step)};
        if (h.i0 <= h.i1 && h.j0 <= h.j1) hidden.push_back(h);
    }
    // The dots of each box once: boxes far apart (the lit ones) do not pay for the view between them.
    std::vector<std::pair<double, double>> cells;
    std::vector<const GridHidden*> row;
    for (const QRect& r : exposed) {
        const double i0 = firstIndex(r.left(), grid.origin.x());
        const double i1 = lastIndex(r.right(), grid.origin.x());
        const double j0 = firstIndex(r.top(), grid.origin.y());
        const double j1 = lastIndex(r.bottom(), grid.origin.y());
        for (double j = j0; j <= j1; ++j) {
            row.clear();
            for (const GridHidden& h : hidden)
                if (j >= h.j0 && j <= h.j1 && h.i1 >= i0 && h.i0 <= i1) row.push_back(&h);
            for (double i = i0; i <= i1; ++i)
                if (std::none_of(row.begin(), row.end(), [i](const GridHidden* h) { return i >= h->i0 && i <= h->i1; }))
                    cells.emplace_back(j, i);
        }
    }
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    QList<QPointF> dots;
    dots.reserve(qsizetype(cells.size()));
    for (const auto& [j, i] : cells) dots.append({grid.origin.x() + i * grid.step, grid.origin.y() + j * grid.step});
    return dots;
}

void paintGridDots(QPainter& p, const QList<QPointF>& dots, const QColor& colour, bool draft) {
    if (draft) {
        paintGridDraft(p, dots, 2 * kGridDotRadius, colour);
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2 * kGridDotRadius, Qt::SolidLine, Qt::RoundCap));
    p.drawPoints(dots.constData(), int(dots.size()));
    p.restore();
}

}  // namespace corvane::widgets::floor
