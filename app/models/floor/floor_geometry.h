#pragma once

// Pure geometry of the floor plan: doors and their leaves, wall picking, snapping
// and resizing on the 8-unit grid, fitting, free spots and hallway names.

#include "models/floor/floor_plan.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::models {

namespace floor_geometry {
// Every snapped position and size is a multiple of this.
inline constexpr double kGridStep = 8;
// A door line lies this far inside its wall.
inline constexpr double kWallInset = 3;
// No door comes closer than this to a corner (beyond the inset).
inline constexpr double kCornerClearance = 20;
inline constexpr double kDoorWidth = 36;
// Inset, clearance, door, clearance, inset: the wall length the door start cannot use.
inline constexpr double kDoorReserve = 82;
// A room narrower or lower than this has no doors.
inline constexpr double kSmallestRoomWithDoors = 76;
// A leaf is never drawn more closed than this fraction of its swing.
inline constexpr double kSmallestOpening = 0.08;
inline constexpr double kDoorHitMargin = 12;
// Moves and resizes stick to a neighbour's edge within this distance.
inline constexpr double kSnapDistance = 10;
inline constexpr double kFitMargin = 48;
inline constexpr double kPlacementStep = 32;
inline constexpr double kPlacementClearance = 16;
}  // namespace floor_geometry

// An axis-aligned box in plan (or element-local) units.
struct FloorBox {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    friend bool operator==(const FloorBox& a, const FloorBox& b) {
        return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
    }
};

// The nearest multiple of 8, halves away from zero.
double snapToFloorGrid(double value);
// (x, y) turned about (cx, cy) by `angle` radians; positive turns clockwise on screen.
FloorPoint rotateFloorPoint(double x, double y, double cx, double cy, double angle);
// The opening fraction clamped to 0..1 and then raised to at least 0.08.
double doorSwingFor(double fraction);

// The door of a room on that wall at `at` (clamped to 0..1); none for hallways and
// rooms below 76 in either direction.
std::optional<FloorDoor> floorDoorAt(const FloorElement& element, FloorDoorSide side, double at);
// Every drawn door of the element, main door first.
QList<FloorDoor> floorDoorsFor(const FloorElement& element);
// Element-local hit boxes, one per door of floorDoorsFor.
QList<FloorBox> doorHitBoxes(const FloorElement& element);

// The wall nearest to an element-local point; ties go west, east, north, south.
FloorDoorSide nearestFloorEdge(const FloorElement& element, double x, double y);
// The wall and position a door dragged to the element-local point takes.
FloorDoorSpot doorFromPoint(const FloorElement& element, double x, double y);

// The snapped top-left corner for an element proposed at (x, y), stuck to the
// edges of the other elements within 10 units (the last candidate wins).
FloorPoint snapFloorPosition(const FloorElement& element, const QList<FloorElement>& elements, double x, double y);
// The element with one wall dragged by (dx, dy), snapped and stuck; never below
// the smallest room or hallway size.
FloorElement resizeFloorEdge(const FloorElement& element, FloorDoorSide side, const QList<FloorElement>& elements,
                             double dx, double dy);

// The area a "fit" shows: every element with 48 around; none without elements.
std::optional<FloorBox> floorPlanBounds(const QList<FloorElement>& elements);
// The first place for a new w x h element in the visible area (then in twice the
// area), keeping 16 from every element; else the area's snapped centre.
FloorPoint freeFloorSpot(const QList<FloorElement>& elements, double left, double top, double width, double height,
                         double w, double h);
// "Hallway", else "Hallway 2" .. "Hallway 999", else "Hallway <ms since epoch>".
QString uniqueFloorName(const QStringList& namesInUse);

}  // namespace corvane::models
