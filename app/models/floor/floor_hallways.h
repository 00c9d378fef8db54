#pragma once

// Hallway openings and stretching: where a hallway's long walls open for room
// doors and crossing hallways, and running a hallway along its neighbours.

#include "models/floor/floor_plan.h"

#include <QList>

namespace corvane::models {

// The openings of hallway `hall` against the other elements, in element order;
// empty when `hall` is not a hallway.
QList<FloorCut> hallCutsFor(const FloorElement& hall, const QList<FloorElement>& elements);

// The hallway run from the first to the last element standing against its long
// sides; unchanged for a non-hallway, without neighbours, or for a span below 56.
FloorElement stretchHallToNeighbors(const FloorElement& hall, const QList<FloorElement>& elements);

}  // namespace corvane::models
