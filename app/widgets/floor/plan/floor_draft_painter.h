#pragma once

// The floor plan without its detail, for the border a zoom gesture uncovers: a
// room's floor, a flat tint where a blocked room is hatched, its walls as plain
// bands with the doors' openings, a token's circle and tag without their texts,
// and the grid's dots as squares. Drawn unsmoothed and in a few plain fills, it
// costs a fraction of the full picture; the frame at rest is drawn whole again.

#include "widgets/floor/plan/floor_element_painter.h"
#include "widgets/floor/plan/floor_token_painter.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>

#include <utility>

class QPainter;

namespace corvane::widgets::floor {

// Plain fills in painter units, in order, unsmoothed.
using FloorDraftFills = QList<std::pair<QRectF, QColor>>;

// Fills each box on the device pixels Qt's own unsmoothed fill gives it, in bands of a few
// dozen rows: Qt hands a fill of about 96 rows to its worker threads, which a loaded machine
// answers late, and a zoom's border holds tall ones (room floors, side walls, the view's ground).
void fillFloorDraft(QPainter& painter, const FloorDraftFills& fills);
// Draws the room or hallway in its own box (origin at its top-left corner, plan units).
void paintFloorElementDraft(QPainter& painter, const FloorElementLook& look, double pulse);
// Draws the token with its top centre at `top` (plan units).
void paintTokenDraft(QPainter& painter, const FloorTokenLook& look, QPointF top);
// Draws the grid's dots (view pixels) as squares of `side` pixels.
void paintGridDraft(QPainter& painter, const QList<QPointF>& dots, double side, const QColor& colour);

}  // namespace corvane::widgets::floor
