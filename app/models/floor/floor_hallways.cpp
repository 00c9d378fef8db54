/*
 * Works out where a hallway's long walls open and how far the hallway should run. Both functions
 * compare absolute edges and take the hallway's direction from its proportions. hallCutsFor gives
 * cuts as offsets along the wall from the hallway's left or top, reaching rooms through the doors
 * of floorDoorsFor and other hallways through their ends. stretchHallToNeighbors returns the
 * element to use and leaves storing it to the caller.
 */
#include "models/floor/floor_hallways.h"

#include "models/floor/floor_geometry.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace corvane::models {

namespace {

// A door or a crossing hallway's end this close to a hallway wall opens it.
constexpr double kMeetDistance = 16;
// Elements this close to a hallway's long side count as its neighbours.
constexpr double kNeighbourDistance = 12;

struct Edges {
    double left, top, right, bottom;
};

Edges edgesOf(const FloorElement& e) { return Edges{e.x(), e.y(), e.x() + e.w(), e.y() + e.h()}; }

// A square counts as wide, so its long walls are north and south.
bool isWide(const FloorElement& e) { return e.w() >= e.h(); }

// Only hallways at right angles meet; two running the same way add nothing. The cut goes on the
// long wall of h, and the other hallway's end wall gets none.
void addHallMeeting(QList<FloorCut>& out, const Edges& h, bool hWide, const FloorElement& other) {
    const Edges o = edgesOf(other);
    const bool oWide = isWide(other);
    if (hWide && !oWide) {
        if (!(o.left < h.right && h.left < o.right)) return;
        if (std::fabs(o.top - h.bottom) <= kMeetDistance) {
            // Offsets are not clamped to the hallway's length. With h starting at x = 0 and ending
            // at y = 264, a crossing hallway from 100 to 172 that starts at y = 272 gives 100..172
            // with gap 8; an overlap gives gap 0.
            out.append(
                FloorCut{FloorDoorSide::south, o.left - h.left, o.right - h.left, std::max(0.0, o.top - h.bottom)});
        }
        if (std::fabs(o.bottom - h.top) <= kMeetDistance) {
            out.append(
                FloorCut{FloorDoorSide::north, o.left - h.left, o.right - h.left, std::max(0.0, h.top - o.bottom)});
        }
    } else if (!hWide && oWide) {
        if (!(o.top < h.bottom && h.top < o.bottom)) return;
        if (std::fabs(o.left - h.right) <= kMeetDistance) {
            out.append(FloorCut{FloorDoorSide::east, o.top - h.top, o.bottom - h.top, std::max(0.0, o.left - h.right)});
        }
        if (std::fabs(o.right - h.left) <= kMeetDistance) {
            out.append(FloorCut{FloorDoorSide::west, o.top - h.top, o.bottom - h.top, std::max(0.0, h.left - o.right)});
        }
    }
}

void addRoomDoors(QList<FloorCut>& out, const Edges& h, bool hWide, const FloorElement& room) {
    const Edges o = edgesOf(room);
    for (const FloorDoor& door : floorDoorsFor(room)) {
        // Door lines are local to the room, so the room's position is added. The distance tests
        // below use the room's edges instead, because a door line lies 3 inside its wall.
        const double dl = room.x() + std::min(door.x1, door.x2);
        const double dr = room.x() + std::max(door.x1, door.x2);
        const double dt = room.y() + std::min(door.y1, door.y2);
        const double db = room.y() + std::max(door.y1, door.y2);
        if (hWide) {
            const bool across = h.left < dr && dl < h.right;
            // The cut goes on the wall facing the door. A 288 x 192 room at 0,0 with its south
            // door at position 1 cuts 229..265 into the north wall of a wide hallway at 0,192.
            if (door.side == FloorDoorSide::south && std::fabs(o.bottom - h.top) <= kMeetDistance && across) {
                out.append(FloorCut{FloorDoorSide::north, dl - h.left, dr - h.left, 0});
            } else if (door.side == FloorDoorSide::north && std::fabs(o.top - h.bottom) <= kMeetDistance && across) {
                out.append(FloorCut{FloorDoorSide::south, dl - h.left, dr - h.left, 0});
            }
        } else {
            const bool down = h.top < db && dt < h.bottom;
            if (door.side == FloorDoorSide::east && std::fabs(o.right - h.left) <= kMeetDistance && down) {
                out.append(FloorCut{FloorDoorSide::west, dt - h.top, db - h.top, 0});
            } else if (door.side == FloorDoorSide::west && std::fabs(o.left - h.right) <= kMeetDistance && down) {
                out.append(FloorCut{FloorDoorSide::east, dt - h.top, db - h.top, 0});
            }
        }
    }
}

}  // namespace

QList<FloorCut> hallCutsFor(const FloorElement& hall, const QList<FloorElement>& elements) {
    QList<FloorCut> out;
    if (!hall.isHall()) return out;
    const Edges h = edgesOf(hall);
    const bool hWide = isWide(hall);
    for (const FloorElement& other : elements) {
        if (other.isHall()) {
            if (other.name() != hall.name()) addHallMeeting(out, h, hWide, other);
        } else if (other.isRoom()) {
            addRoomDoors(out, h, hWide, other);
        }
    }
    return out;
}

FloorElement stretchHallToNeighbors(const FloorElement& hall, const QList<FloorElement>& elements) {
    if (!hall.isHall()) return hall;
    const Edges h = edgesOf(hall);
    const bool wide = isWide(hall);
    std::optional<double> start;
    std::optional<double> end;
    // Each neighbour is tested against the hallway's original edges, so one that only the stretch
    // would reach is not counted in this call.
    for (const FloorElement& other : elements) {
        if (other.name() == hall.name()) continue;
        const Edges o = edgesOf(other);
        bool qualifies = false;
        if (wide) {
            qualifies = (std::fabs(o.top - h.bottom) <= kNeighbourDistance ||
                         std::fabs(o.bottom - h.top) <= kNeighbourDistance) &&
                        o.right > h.left - kNeighbourDistance && o.left < h.right + kNeighbourDistance;
        } else {
            qualifies = (std::fabs(o.left - h.right) <= kNeighbourDistance ||
                         std::fabs(o.right - h.left) <= kNeighbourDistance) &&
                        o.bottom > h.top - kNeighbourDistance && o.top < h.bottom + kNeighbourDistance;
        }
        if (!qualifies) continue;
        const double lo = wide ? o.left : o.top;
        const double hi = wide ? o.right : o.bottom;
        // The hallway's own ends are left out of the span, so it can also shrink. A hallway from
        // 100 to 400 along rooms 0..288 and 300..588 becomes 0..588; along the first room alone it
        // becomes 0..288.
        start = start ? std::min(*start, lo) : lo;
        end = end ? std::max(*end, hi) : hi;
    }
    // Both ends are set together, so testing start covers end as well.
    if (!start || !(*end - *start >= FloorElement::kMinHallSize)) return hall;
    if (wide) return hall.copyWith({.x = *start, .w = *end - *start});
    return hall.copyWith({.y = *start, .h = *end - *start});
}

}  // namespace corvane::models
