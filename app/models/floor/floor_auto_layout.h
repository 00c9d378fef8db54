#pragma once

// Where person tokens sit inside an element, and the automatic two-row layout of
// a list of room names around one hallway.

#include "models/floor/floor_plan.h"

#include <QList>
#include <QStringList>

namespace corvane::models {

// One point per token, in order: the horizontal middle and top edge of a 64-wide
// token. Hallways line tokens up; rooms fill rows from the bottom left, and a
// full room continues in further columns beyond its right wall.
QList<FloorPoint> tokenSlots(const FloorElement& element, int count);

// The room names (trimmed, distinct, not staff) as two rows of 288 x 192 rooms,
// lobby-like names first and desk-like next, with a "Hallway" between the rows
// when there are two rooms or more; the first lobby-like room is the waiting room.
FloorPlan autoFloorLayout(const QStringList& roomNames, const QStringList& staff = {},
                          int patientColor = FloorPlan::kDefaultPatientColor,
                          int staffColor = FloorPlan::kDefaultStaffColor);

// Whether a name reads as a lobby or waiting area ("lobby", "waiting",
// "reception area", "lounge", any case).
bool isLobbyLikeName(const QString& name);

}  // namespace corvane::models
