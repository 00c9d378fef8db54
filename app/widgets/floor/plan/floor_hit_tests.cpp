/*
 * Finds what lies under a point by plain rectangle and distance tests, with no state kept between
 * calls. Elements, handles and doors are tested in plan units, so a caller holding a view point
 * converts it first; tokens and the strip take the view point itself. Where hit areas overlap, the
 * order of the search decides which one wins.
 */
#include "widgets/floor/plan/floor_hit_tests.h"

#include "models/floor/floor_geometry.h"

#include <cmath>

namespace corvane::widgets::floor {

using models::FloorDoorSide;
using models::FloorElement;

std::optional<int> elementIndexAt(const QList<FloorElement>& elements, QPointF w) {
    // Undrawable elements are skipped, not removed, so the index returned is one into the caller's
    // full list.
    for (qsizetype i = elements.size() - 1; i >= 0; --i) {
        const FloorElement& e = elements.at(i);
        if (!drawableElement(e)) continue;
        if (w.x() >= e.x() && w.x() <= e.x() + e.w() && w.y() >= e.y() && w.y() <= e.y() + e.h()) return int(i);
    }
    return std::nullopt;
}

// Each handle is centred on its edge, half inside the element and half outside. At zoom 2 the
// north one is 22 units wide and 7 deep.
QList<FloorHandle> floorHandles(const FloorElement& e, double zoom) {
    const double across = kHandleLength / zoom;
    const double deep = kHandleDepth / zoom;
    const double cx = e.x() + e.w() / 2;
    const double cy = e.y() + e.h() / 2;
    return {
        {FloorDoorSide::north, QRectF(cx - across / 2, e.y() - deep / 2, across, deep)},
        {FloorDoorSide::south, QRectF(cx - across / 2, e.y() + e.h() - deep / 2, across, deep)},
        {FloorDoorSide::west, QRectF(e.x() - deep / 2, cy - across / 2, deep, across)},
        {FloorDoorSide::east, QRectF(e.x() + e.w() - deep / 2, cy - across / 2, deep, across)},
    };
}

std::optional<FloorDoorSide> handleAt(const FloorElement& e, QPointF w, double zoom) {
    const double m = kHandleMargin / zoom;
    for (const FloorHandle& h : floorHandles(e, zoom)) {
        const QRectF& r = h.rect;
        if (r.left() - m <= w.x() && w.x() < r.right() + m && r.top() - m <= w.y() && w.y() < r.bottom() + m)
            return h.side;
    }
    return std::nullopt;
}

int doorAt(const FloorElement& e, QPointF w, double zoom) {
    const double m = kDoorMargin / zoom;
    const double x = w.x() - e.x();
    const double y = w.y() - e.y();
    // The boxes are measured from the element's corner, hence the shifted point; where grown boxes
    // overlap, the lower index wins.
    const QList<models::FloorBox> boxes = models::doorHitBoxes(e);
    for (int i = 0; i < boxes.size(); ++i) {
        const models::FloorBox& b = boxes.at(i);
        if (x >= b.left - m && x <= b.left + b.width + m && y >= b.top - m && y <= b.top + b.height + m) return i;
    }
    return -1;
}

bool inArmedReach(const FloorElement& e, QPointF w, double zoom) {
    const double m = kArmedDoorReach / zoom;
    return w.x() >= e.x() - m && w.x() < e.x() + e.w() + m && w.y() >= e.y() - m && w.y() < e.y() + e.h() + m;
}

std::optional<int> tokenAt(const QList<FloorTokenSpot>& tokens, QPointF view, const FloorTransform& t) {
    const QPointF world = toWorld(t, view);
    for (int i = 0; i < tokens.size(); ++i) {
        const FloorTokenSpot& s = tokens.at(i);
        // A room token's reach is in plan units and grows with the zoom: 26 units are 52 px at
        // zoom 2. A strip token's stays 26 px.
        const QPointF point = s.inStrip ? view : world;
        const QPointF d = point - QPointF(s.top.x(), s.top.y() + kTokenHitDrop);
        if (std::hypot(d.x(), d.y()) <= kTokenReach) return i;
    }
    return std::nullopt;
}

QPointF stripTokenTop(int index, double viewHeight) {
    return {kStripFirstX + kStripStep * index, viewHeight - kStripHeight + kStripTokenTop};
}

bool inStrip(bool stripVisible, QPointF view, double viewHeight) {
    return stripVisible && view.y() > viewHeight - kStripHeight;
}

}  // namespace corvane::widgets::floor
