/*
 * Pure rectangle arithmetic for placing a window on the displays, and for printing and comparing
 * its bounds. Fitting tries three steps in turn: the area holding the grab point, the area with
 * the largest overlap, then the centre of the first area. It may shrink a rectangle to its area,
 * so callers apply the mode's minimum size afterwards, and that minimum wins on a smaller display.
 * Nothing here keeps state.
 */
#include "services/window/window_geometry.h"

#include <algorithm>
#include <cmath>

namespace corvane::services {
namespace {

// The point a user grabs the title bar by: the middle of the top edge, a little down.
constexpr double kGrabPointDrop = 12;

// Right and bottom edges are excluded, so a point on the border of two adjoining areas belongs to
// just one of them.
bool containsGrabPoint(const QRectF& area, const QPointF& p) {
    return p.x() >= area.left() && p.y() >= area.top() && p.x() < area.right() && p.y() < area.bottom();
}

double overlapArea(const QRectF& a, const QRectF& b) {
    const double w = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
    const double h = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    // Both extents must be positive: for rectangles apart in both directions, two negative ones
    // would multiply to a positive area.
    return (w > 0 && h > 0) ? w * h : 0.0;
}

// Prints like a real-valued number always does: 1280.0, 62.5.
QString real(double v) {
    // The size limit keeps huge whole numbers out of the fixed notation; they, fractions and
    // non-finite values take the general format below.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(v, 'f', 1);
    return QString::number(v, 'g', 17);
}

}  // namespace

QRectF fitToVisibleArea(const QRectF& rect, const QList<QRectF>& areas) {
    if (areas.isEmpty()) return rect;
    const QPointF grab(rect.left() + rect.width() / 2, rect.top() + kGrabPointDrop);
    for (const QRectF& area : areas) {
        // Kept where it is, except that its top (a title bar, or the mini window's
        // header) never starts above the area's top edge, out of sight and reach.
        if (containsGrabPoint(area, grab))
            return QRectF(rect.left(), std::max(rect.top(), area.top()), std::min(rect.width(), area.width()),
                          std::min(rect.height(), area.height()));
    }
    qsizetype best = 0;
    double bestOverlap = overlapArea(rect, areas.first());
    for (qsizetype i = 1; i < areas.size(); ++i) {
        const double overlap = overlapArea(rect, areas[i]);
        // Strictly greater, so on a tie the earlier area in the list is kept.
        if (overlap > bestOverlap) {
            best = i;
            bestOverlap = overlap;
        }
    }
    if (bestOverlap <= 0) return centeredIn(areas.first(), rect.size());
    // On a 1920 x 1040 area at the origin, an 800 x 600 rectangle at (1800, 500) has its grab
    // point at x 2200, outside, and is moved to (1120, 440).
    const QRectF& area = areas[best];
    const double width = std::min(rect.width(), area.width());
    const double height = std::min(rect.height(), area.height());
    // The range is never empty: the size is at most the area's.
    const double left = std::clamp(rect.left(), area.left(), area.right() - width);
    const double top = std::clamp(rect.top(), area.top(), area.bottom() - height);
    return QRectF(left, top, width, height);
}

QRectF atLeastMinimum(const QRectF& rect, WindowMode mode) {
    const QSizeF minimum = minimumSizeOf(mode);
    return QRectF(rect.left(), rect.top(), std::max(rect.width(), minimum.width()),
                  std::max(rect.height(), minimum.height()));
}

QRectF centeredIn(const QRectF& area, const QSizeF& size) {
    const double width = std::min(size.width(), area.width());
    const double height = std::min(size.height(), area.height());
    return QRectF(area.left() + (area.width() - width) / 2, area.top() + (area.height() - height) / 2, width, height);
}

std::optional<QRectF> firstRunWindowBounds(const QList<QRectF>& areas) {
    if (areas.isEmpty()) return std::nullopt;
    return atLeastMinimum(centeredIn(areas.first(), defaultSizeOf(WindowMode::normal)), WindowMode::normal);
}

QString describe(const QRectF& rect) {
    return QStringLiteral("(%1, %2) %3x%4")
        .arg(real(rect.left()), real(rect.top()), real(rect.width()), real(rect.height()));
}

QString describe(const std::optional<QRectF>& rect) { return rect ? describe(*rect) : QStringLiteral("nothing"); }

bool sameSize(const QRectF& a, const QRectF& b) {
    // A difference of exactly 1 already counts as a change, and a NaN compares as different.
    return std::fabs(a.width() - b.width()) < 1 && std::fabs(a.height() - b.height()) < 1;
}

bool sameBounds(const QRectF& a, const QRectF& b) {
    return sameSize(a, b) && std::fabs(a.left() - b.left()) < 1 && std::fabs(a.top() - b.top()) < 1;
}

bool rectsClose(const QRectF& a, const QRectF& b) { return sameBounds(a, b); }

}  // namespace corvane::services
