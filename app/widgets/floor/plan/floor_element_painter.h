#pragma once

// One room or hallway drawn in its own box (origin at its top-left corner, plan
// units): floor, hatching of a blocked room, walls with their doors, hallway
// walls opened where rooms and hallways meet them, the glow of the incoming
// page's room, the outline, then the labels and the head count. The geometry
// is given by pure functions so it can be checked by value.

#include "models/floor/floor_geometry.h"
#include "models/floor/floor_plan.h"

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace corvane::widgets::floor {

// The wall is this deep; a room's floor starts 3 inside its box.
inline constexpr double kWallDepth = 6;
inline constexpr double kFloorInset = 3;
inline constexpr double kHatchStep = 16;
inline constexpr double kHatchWidth = 5;
inline constexpr double kHatchOpacity = 0.35;
// Half the width of a door's opening across the wall line.
inline constexpr double kDoorOpeningHalf = 4;
// The swing arc is drawn once a door stands more than this open.
inline constexpr double kArcShownFrom = 0.05;
inline constexpr double kArcRadius = 36;

struct FloorElementLook {
    models::FloorElement element{QString(), models::FloorElementKind::room, 0, 0, 0, 0};
    double doorOpenness = 1.0;
    QColor fill;
    QColor wall;
    QColor ink;
    std::optional<QColor> hatch;
    std::optional<QColor> outline;
    QList<models::FloorCut> cuts;
    std::optional<QColor> selectedDoorColour;
    int selectedDoor = -1;
    std::optional<QColor> glow;  // the incoming room: glows with the pulse
    // Labels.
    QString name;
    QColor tone;
    QColor muted;
    QColor face;
    QString stateLabel;  // "Not set" without a state
    QString age;         // empty without a state
    bool waitingArea = false;
    int headCount = 0;
    double opacity = 1.0;

    // Two looks paint the same (the pulse aside) when every field is equal: defaulted, so
    // a new field takes part without being named here.
    friend bool operator==(const FloorElementLook&, const FloorElementLook&) = default;
};

// The pulse of a glow: 0.35 at the ends of each cycle, 1 in its middle, 1 at rest.
double pulseValue(double controllerValue, bool running);

// The hatch lines of a blocked room (before clipping to its inner rectangle);
// with `visible` (element units) only those that cross it, so a huge room costs
// what is on screen.
QList<QLineF> hatchLines(double w, double h, std::optional<QRectF> visible = std::nullopt);

// The solid stretches of a hallway wall of length `length` between its cuts.
struct WallPiece {
    double from = 0;
    double to = 0;
    friend bool operator==(const WallPiece& a, const WallPiece& b) { return a.from == b.from && a.to == b.to; }
};
QList<WallPiece> wallPieces(QList<models::FloorCut> cutsOnSide, double length);
// The walled sides of a hallway: top and bottom when it lies across, else left and right.
QList<models::FloorDoorSide> hallWallSides(const models::FloorElement& hall);
// The floor-coloured patch that joins two hallways' floors across a cut with a gap.
std::optional<QRectF> hallGapPatch(const models::FloorCut& cut, double w, double h);

// The door's opening (filled with floor, wider than the wall) in element units.
QRectF doorOpening(const models::FloorDoor& door);
// Where the leaf ends for an openness of 0..1 (a closed door still stands ajar).
QPointF doorLeafTip(const models::FloorDoor& door, double openness);
// The swing arc in Qt's angles: start at the leaf's tip, sweep back to the wall.
struct DoorArc {
    QRectF circle;
    double startDegrees = 0;
    double sweepDegrees = 0;
};
DoorArc doorArc(const models::FloorDoor& door, double openness);

// `c` with its alpha scaled by `alpha` (0..1).
QColor withAlpha(QColor c, double alpha);
// The cuts on one side of a hallway, and where that side's wall strip lies across the hallway.
QList<models::FloorCut> cutsOnSide(const QList<models::FloorCut>& cuts, models::FloorDoorSide side);
double hallWallOffset(models::FloorDoorSide side, double w, double h);

// The glow halo (grown by 10p + 12) and its ring (grown by 3) around a w × h box.
QRectF glowHaloRect(double w, double h, double pulse);
double glowHaloWidth(double pulse);

// The colours of the element's floor and walls (mixed with its glow at `pulse`).
QColor floorElementFloorColour(const FloorElementLook& look, double pulse);
QColor floorElementWallColour(const FloorElementLook& look, double pulse);
// The box (element units) the element's floor, and a room's walls, fill with opaque colours,
// covering whatever was drawn under it; none when the floor lets it show through (a faded element,
// a see-through colour). A room's walls and floor overlap by less than its box's margin: only
// with `pixel` (a device pixel in element units) small enough is the box whole, else its floor.
std::optional<QRectF> floorElementOpaqueBox(const FloorElementLook& look, double pulse, double pixel = 0);

void paintFloorElement(QPainter& painter, const FloorElementLook& look, double pulse);
void paintFloorElementLabels(QPainter& painter, const FloorElementLook& look);

}  // namespace corvane::widgets::floor
