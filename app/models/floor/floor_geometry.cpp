/*
 * Computes where doors, drags, resizes and new elements land on the floor plan. Door work runs in
 * element-local units: floorDoorAt turns a wall and a fraction into a door line, floorDoorsFor and
 * doorHitBoxes build on it, and doorFromPoint goes the other way, from a pointer to a fraction.
 * Moves and resizes work in plan units, rounding to the grid first and sticking to neighbours
 * second. The functions keep no state, and their results take effect only once the caller stores
 * them.
 */
#include "models/floor/floor_geometry.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane::models {

using namespace floor_geometry;

namespace {

// std::clamp with NaN passed through unchanged would escape; a NaN reads as the low end.
double clampUnit(double v) {
    if (std::isnan(v)) return 0.0;
    return std::clamp(v, 0.0, 1.0);
}

// Steps scanned per axis at most: far beyond any visible area at any zoom.
constexpr int kMaxPlacementSteps = 2048;

double minSizeOf(const FloorElement& e) { return e.isHall() ? FloorElement::kMinHallSize : FloorElement::kMinRoomSize; }

}  // namespace

// Adding 0.0 turns a negative zero into plain zero: -3 rounds to -0 steps and comes back as 0.
// Halves go outward, so 12 gives 16 and -12 gives -16.
double snapToFloorGrid(double value) { return std::round(value / kGridStep) * kGridStep + 0.0; }

FloorPoint rotateFloorPoint(double x, double y, double cx, double cy, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return FloorPoint{cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c};
}

double doorSwingFor(double fraction) { return std::max(clampUnit(fraction), kSmallestOpening); }

std::optional<FloorDoor> floorDoorAt(const FloorElement& e, FloorDoorSide side, double at) {
    // The negated comparisons also turn away a NaN size, which a plain less-than test would let
    // through.
    if (!e.isRoom() || !(e.w() >= kSmallestRoomWithDoors) || !(e.h() >= kSmallestRoomWithDoors)) return std::nullopt;
    const double t = clampUnit(at);
    // The door start moves over the wall length minus 82. A 288-wide room has 206 to share out, so
    // a position of 1 starts the door at 23 + 206 = 229 and ends it at 265, leaving the 20
    // clearance and the 3 inset before the corner.
    const double start = kWallInset + kCornerClearance;
    const double w = e.w();
    const double h = e.h();
    // Turning the door line about its first point by this angle points it into the room, which
    // takes a clockwise turn on the north and east walls and the opposite one on the south and
    // west walls.
    constexpr double kQuarter = std::numbers::pi / 2;
    switch (side) {
        case FloorDoorSide::north: {
            const double sx = start + (w - kDoorReserve) * t;
            return FloorDoor{side, sx, kWallInset, sx + kDoorWidth, kWallInset, kQuarter};
        }
        case FloorDoorSide::east: {
            const double sy = start + (h - kDoorReserve) * t;
            return FloorDoor{side, w - kWallInset, sy, w - kWallInset, sy + kDoorWidth, kQuarter};
        }
        case FloorDoorSide::south: {
            const double sx = start + (w - kDoorReserve) * t;
            return FloorDoor{side, sx, h - kWallInset, sx + kDoorWidth, h - kWallInset, -kQuarter};
        }
        case FloorDoorSide::west: {
            const double sy = start + (h - kDoorReserve) * t;
            return FloorDoor{side, kWallInset, sy, kWallInset, sy + kDoorWidth, -kQuarter};
        }
    }
    return std::nullopt;
}

// For the four walls floorDoorAt refuses a room only for its size, so the result holds either one
// door per spot of doors(), at the same index, or none at all.
QList<FloorDoor> floorDoorsFor(const FloorElement& e) {
    QList<FloorDoor> out;
    if (!e.isRoom()) return out;
    for (const FloorDoorSpot& spot : e.doors()) {
        if (auto door = floorDoorAt(e, spot.side, spot.at)) out.append(*door);
    }
    return out;
}

QList<FloorBox> doorHitBoxes(const FloorElement& e) {
    QList<FloorBox> out;
    for (const FloorDoor& d : floorDoorsFor(e)) {
        out.append(FloorBox{std::min(d.x1, d.x2) - kDoorHitMargin, std::min(d.y1, d.y2) - kDoorHitMargin,
                            std::fabs(d.x2 - d.x1) + 2 * kDoorHitMargin, std::fabs(d.y2 - d.y1) + 2 * kDoorHitMargin});
    }
    return out;
}

FloorDoorSide nearestFloorEdge(const FloorElement& e, double x, double y) {
    // The array order is the tie order. Distances are signed, so a point outside the element has a
    // negative distance to the wall it has crossed, and that wall wins.
    const std::pair<FloorDoorSide, double> walls[] = {{FloorDoorSide::west, x},
                                                      {FloorDoorSide::east, e.w() - x},
                                                      {FloorDoorSide::north, y},
                                                      {FloorDoorSide::south, e.h() - y}};
    FloorDoorSide best = walls[0].first;
    double bestDistance = walls[0].second;
    for (const auto& [side, distance] : walls) {
        // Strictly smaller only, so the earlier wall keeps a tie; a NaN never wins.
        if (distance < bestDistance || (std::isnan(bestDistance) && !std::isnan(distance))) {
            best = side;
            bestDistance = distance;
        }
    }
    return best;
}

FloorDoorSpot doorFromPoint(const FloorElement& e, double x, double y) {
    const FloorDoorSide side = nearestFloorEdge(e, x, y);
    const bool across = side == FloorDoorSide::north || side == FloorDoorSide::south;
    const double length = across ? e.w() : e.h();
    const double p = across ? x : y;
    // The pointer is taken as the middle of the door: inset, clearance and half a door.
    constexpr double kToDoorMiddle = kWallInset + kCornerClearance + kDoorWidth / 2;
    // A wall of 82 or less leaves no length to divide by, so the door stays at 1. Otherwise a
    // pointer at x = 150 on a 288-wide wall gives 150 - 41 = 109, snapped to 112, and 112 / 206 is
    // about 0.54.
    double at = 1.0;
    if (length - kDoorReserve > 0) at = clampUnit(snapToFloorGrid(p - kToDoorMiddle) / (length - kDoorReserve));
    return FloorDoorSpot{side, at};
}

FloorPoint snapFloorPosition(const FloorElement& element, const QList<FloorElement>& elements, double x, double y) {
    double sx = snapToFloorGrid(x);
    double sy = snapToFloorGrid(y);
    const double w = element.w();
    const double h = element.h();
    // sx and sy change as the loop goes, so later candidates are measured from the position
    // already stuck to, not from the proposed one, and the order of elements matters.
    for (const FloorElement& other : elements) {
        if (other.name() == element.name()) continue;
        // Left edge to the other's left and right edges, then right edge to the same two. With a
        // neighbour from 0 to 300, a proposed 301 snaps to 304 and then sticks to 300, even though
        // that is off the grid.
        for (double c : {other.x(), other.x() + other.w(), other.x() - w, other.x() + other.w() - w}) {
            if (std::fabs(c - sx) <= kSnapDistance) sx = c;
        }
        for (double c : {other.y(), other.y() + other.h(), other.y() - h, other.y() + other.h() - h}) {
            if (std::fabs(c - sy) <= kSnapDistance) sy = c;
        }
    }
    return FloorPoint{sx, sy};
}

FloorElement resizeFloorEdge(const FloorElement& e, FloorDoorSide side, const QList<FloorElement>& elements, double dx,
                             double dy) {
    const double m = minSizeOf(e);
    auto stick = [&](double v, bool horizontal) {
        for (const FloorElement& other : elements) {
            if (other.name() == e.name()) continue;
            const double a = horizontal ? other.x() : other.y();
            const double b = horizontal ? other.x() + other.w() : other.y() + other.h();
            for (double c : {a, b}) {
                if (std::fabs(c - v) <= kSnapDistance) v = c;
            }
        }
        return v;
    };
    const double x = e.x();
    const double y = e.y();
    const double w = e.w();
    const double h = e.h();
    switch (side) {
        case FloorDoorSide::north: {
            // The minimum size is applied after sticking, so it beats a neighbour's edge. The
            // height is recomputed from the old bottom, y + h, which keeps the opposite wall still
            // while the top moves.
            const double top = std::min(stick(snapToFloorGrid(y + dy), false), y + h - m);
            return e.copyWith({.y = top, .h = (y + h) - top});
        }
        case FloorDoorSide::south: {
            const double bottom = stick(snapToFloorGrid(y + h + dy), false);
            return e.copyWith({.h = std::max(m, bottom - y)});
        }
        case FloorDoorSide::east: {
            const double right = stick(snapToFloorGrid(x + w + dx), true);
            return e.copyWith({.w = std::max(m, right - x)});
        }
        case FloorDoorSide::west: {
            const double left = std::min(stick(snapToFloorGrid(x + dx), true), x + w - m);
            return e.copyWith({.x = left, .w = (x + w) - left});
        }
    }
    return e;
}

std::optional<FloorBox> floorPlanBounds(const QList<FloorElement>& elements) {
    if (elements.isEmpty()) return std::nullopt;
    // Starting from the first element rather than zero keeps the origin out of the box when the
    // plan lies elsewhere. One 288 x 192 room at 0,0 gives a corner at -48,-48 and a size of 384 x
    // 288.
    double minX = elements.first().x();
    double minY = elements.first().y();
    double maxR = elements.first().x() + elements.first().w();
    double maxB = elements.first().y() + elements.first().h();
    for (const FloorElement& e : elements) {
        minX = std::min(minX, e.x());
        minY = std::min(minY, e.y());
        maxR = std::max(maxR, e.x() + e.w());
        maxB = std::max(maxB, e.y() + e.h());
    }
    return FloorBox{minX - kFitMargin, minY - kFitMargin, maxR - minX + 2 * kFitMargin, maxB - minY + 2 * kFitMargin};
}

FloorPoint freeFloorSpot(const QList<FloorElement>& elements, double left, double top, double width, double height,
                         double w, double h) {
    const double gx = snapToFloorGrid(left);
    const double gy = snapToFloorGrid(top);
    auto clashes = [&](double x, double y) {
        return std::any_of(elements.begin(), elements.end(), [&](const FloorElement& e) {
            // Strict comparisons let a gap of exactly 16 pass. Beside an element ending at x =
            // 288, a start at 288 clashes and one at 320 does not, as the limit is 304.
            return x < e.x() + e.w() + kPlacementClearance && e.x() < x + w + kPlacementClearance &&
                   y < e.y() + e.h() + kPlacementClearance && e.y() < y + h + kPlacementClearance;
        });
    };
    // Candidates are counted in whole steps so that far-off coordinates, where adding
    // a step no longer changes a double, cannot stall the scan; a non-finite area or
    // size has no candidates and falls through to the centre.
    for (double scale : {1.0, 2.0}) {
        for (int row = 1; row <= kMaxPlacementSteps; ++row) {
            const double y = gy + kPlacementStep * row;
            if (!(y <= gy + scale * height - h)) break;
            for (int column = 1; column <= kMaxPlacementSteps; ++column) {
                const double x = gx + kPlacementStep * column;
                if (!(x <= gx + scale * width - w)) break;
                if (!clashes(x, y)) return FloorPoint{x, y};
            }
        }
    }
    // No clash test applies here, so the new element may lie over others.
    return FloorPoint{snapToFloorGrid(left + width / 2 - w / 2), snapToFloorGrid(top + height / 2 - h / 2)};
}

QString uniqueFloorName(const QStringList& namesInUse) {
    const QString base = QStringLiteral("Hallway");
    const QSet<QString> used(namesInUse.begin(), namesInUse.end());
    if (!used.contains(base)) return base;
    for (int n = 2; n <= 999; ++n) {
        const QString name = base + u' ' + QString::number(n);
        if (!used.contains(name)) return name;
    }
    return base + u' ' + QString::number(QDateTime::currentMSecsSinceEpoch());
}

}  // namespace corvane::models
