#pragma once

// The plan's dot grid: a dot at the centre of each 32-unit cell of the plan, drawn
// under the rooms and hallways. Most of a large plan's dots lie under their opaque
// floors, which are drawn over them with full cover; those are left out.

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QRegion>

#include <optional>

class QPainter;

namespace corvane::widgets::floor {

// The dots sit at the centres of the plan's 32-unit cells; below a 12 px step none are drawn.
inline constexpr double kGridCell = 32;
inline constexpr double kGridMinStep = 12;
inline constexpr double kGridDotRadius = 1.1;

// The grid's step in pixels and its first dot in the view, or none when too dense.
struct GridLayout {
    double step = 0;
    QPointF origin;
};
std::optional<GridLayout> gridLayout(QPointF pan, double zoom);

// The dots of `grid` that may touch `exposed` (view pixels), each once, in rows, but for those
// lying wholly inside one of `covers` (view boxes that opaque floors fill next, with full cover):
// every device pixel such a dot may touch is painted over, whatever the device's pixel ratio.
QList<QPointF> gridDots(const GridLayout& grid, const QRegion& exposed, const QList<QRectF>& covers = {});

// Draws the dots smoothed, or, as a draft, as unsmoothed squares.
void paintGridDots(QPainter& painter, const QList<QPointF>& dots, const QColor& colour, bool draft = false);

}  // namespace corvane::widgets::floor
