#pragma once

// Who stands where on the floor plan: the staff roster, the people in each room
// or hallway and their spots, the who's-in strip with its order, title and count
// line, and the countdown of a patient's state. Pure: everything is read from
// the host's data and a time.

#include "models/floor/floor_plan.h"
#include "models/people/presence.h"
#include "widgets/floor/floor_view_inputs.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace corvane::widgets::floor {

// The host's staff names, then the plan's staff names not among them.
QStringList allStaff(const FloorViewData& data);

// A staff member with no usable presence: here now, in no room, no history.
models::Presence syntheticStaff(const QString& name, models::Timestamp now);

// The people drawn in the element and the top centre of each token, in plan units.
struct FloorSlot {
    models::Presence person;
    QPointF top;
};
QList<FloorSlot> slotsIn(const FloorViewData& data, const QStringList& staff, const models::FloorElement& element);
// The people drawn in each room or hallway by name, in `presentIn` order: worked
// out once per data instead of once per element and frame.
QHash<QString, QList<models::Presence>> drawnByRoom(const FloorViewData& data, const QStringList& staff);
// The spots of people already known to stand in the element.
QList<FloorSlot> slotsOf(const QList<models::Presence>& drawn, const models::FloorElement& element);

// The people drawn in no room: unplaced patients and listed staff, then listed
// staff with no presence on the plan; with staff days on, patients first, then
// staff here, at lunch, not in, out, away (a stable order within each).
QList<models::Presence> stripPeople(const FloorViewData& data, const QStringList& staff, models::Timestamp now);
// Shown while anyone is in it, and always on a plan without a waiting area.
bool stripVisible(const models::FloorPlan& plan, const QList<models::Presence>& strip);

struct StripTitle {
    QString title;
    QString subtitle;
};
StripTitle stripTitle(const FloorViewData& data, const QStringList& staff, models::Timestamp now);
// "3 here · 1 at lunch · 2 out": the here count always, the others when above 0.
QString staffDayCounts(const FloorViewData& data, const QStringList& staff, models::Timestamp now);

// Time left on a patient's state countdown (negative when overdue), or none.
std::optional<std::chrono::microseconds> patientRemaining(const FloorViewData& data, const models::Presence& person,
                                                          models::Timestamp now);
// Overdue: no whole millisecond left.
bool isOverdue(const std::optional<std::chrono::microseconds>& remaining);
bool anyOverdue(const FloorViewData& data, models::Timestamp now);

// Whether the view shows running clocks: anybody on the floor, or anybody at lunch.
bool clocksShown(const FloorViewData& data);

}  // namespace corvane::widgets::floor
