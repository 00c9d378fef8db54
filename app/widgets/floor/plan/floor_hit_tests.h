#pragma once

// What lies under a point of the floor plan: elements, resize handles, doors,
// tokens and the who's-in strip. Handle and door margins are divided by the
// zoom, so they keep their size on screen without any geometry being rebuilt.

#include "models/floor/floor_plan.h"
#include "widgets/floor/plan/floor_fit.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace corvane::widgets::floor {

// A resize handle is 44 × 14 px on screen, and a press 4 px beyond it still takes it.
inline constexpr double kHandleLength = 44;
inline constexpr double kHandleDepth = 14;
inline constexpr double kHandleMargin = 4;
// Door boxes take presses this many px beyond them.
inline constexpr double kDoorMargin = 6;
// An armed door slides for presses this far outside its room.
inline constexpr double kArmedDoorReach = 24;
// A token is hit within this distance of a point 20 below its top centre.
inline constexpr double kTokenReach = 26;
inline constexpr double kTokenHitDrop = 20;
// Strip tokens: the first top centre and the step between them, in view pixels.
inline constexpr double kStripFirstX = 230;
inline constexpr double kStripStep = 76;
inline constexpr double kStripTokenTop = 14;

// The topmost (last drawn) drawable element holding the plan point, edges included.
std::optional<int> elementIndexAt(const QList<models::FloorElement>& elements, QPointF world);

struct FloorHandle {
    models::FloorDoorSide side;
    QRectF rect;  // plan units
};
// The four handles of an element in the order north, south, west, east.
QList<FloorHandle> floorHandles(const models::FloorElement& element, double zoom);
std::optional<models::FloorDoorSide> handleAt(const models::FloorElement& element, QPointF world, double zoom);

// The index of the door whose box (grown by 6 px) holds the point, else -1.
int doorAt(const models::FloorElement& element, QPointF world, double zoom);

// Whether the point lies in the element's rectangle grown by 24 px: left and top
// edges included, right and bottom excluded.
bool inArmedReach(const models::FloorElement& element, QPointF world, double zoom);

// One token as hit tests see it: its top centre in plan units (in a room) or in
// view pixels (in the strip).
struct FloorTokenSpot {
    QString key;
    QPointF top;
    bool inStrip = false;
};
// The first token hit at the view point.
std::optional<int> tokenAt(const QList<FloorTokenSpot>& tokens, QPointF view, const FloorTransform& t);

// The strip's i-th token's top centre in view pixels.
QPointF stripTokenTop(int index, double viewHeight);
// Whether the view point lies in the visible strip.
bool inStrip(bool stripVisible, QPointF view, double viewHeight);

}  // namespace corvane::widgets::floor
