/*
 * Works out from the host's data who is drawn in which room and who goes into the strip, and
 * derives the strip's order, title and counts from the same data. No state is kept between calls:
 * the caller passes the data, the roster and the time, and should pass the same ones to functions
 * whose results must agree. Rooms and strip apply one filter, patients plus staff on the roster,
 * and a person standing in a room the plan has is not repeated in the strip.
 */
#include "widgets/floor/plan/floor_people_layer.h"

#include "models/floor/floor_auto_layout.h"
#include "models/people/presence_map.h"
#include "models/people/staff_day.h"

#include <QSet>

#include <algorithm>

namespace corvane::widgets::floor {

using models::Presence;
using models::StaffDayStatus;
using models::Timestamp;

namespace {

// Staff are looked up in the people map by this prefix plus their name, and stripPeople compares
// the same string with Presence::key(), so it must match the keys that staff presences carry.
const QString kStaffPrefix = QStringLiteral("s:");

// A room name that the plan does not have counts as no room, so staff left in a removed room still
// get a place in the strip.
bool inRoomOnPlan(const Presence& p, const models::FloorPlan& plan) {
    return !p.gone() && p.room() && !p.room()->isEmpty() && plan.byName(*p.room()).has_value();
}

}  // namespace

// Host staff Ann, Bo and plan staff Bo, Cy give Ann, Bo, Cy. Names repeated within the host's own
// list stay repeated.
QStringList allStaff(const FloorViewData& data) {
    QStringList staff = data.staffNames;
    for (const QString& name : data.plan.staff())
        if (!staff.contains(name)) staff.append(name);
    return staff;
}

Presence syntheticStaff(const QString& name, Timestamp now) {
    return Presence({.kind = models::PresenceKind::staff, .name = name, .since = now, .movedAt = now});
}

// People are filtered before the spots are computed, so staff off the roster leave no gap among
// the tokens.
QList<FloorSlot> slotsIn(const FloorViewData& data, const QStringList& staff, const models::FloorElement& element) {
    QList<Presence> kept;
    for (const Presence& p : models::presentIn(data.people.values(), element.name()))
        if (p.isPatient() || (p.isStaff() && staff.contains(p.name()))) kept.append(p);
    return slotsOf(kept, element);
}

QHash<QString, QList<Presence>> drawnByRoom(const FloorViewData& data, const QStringList& staff) {
    const QSet<QString> roster(staff.begin(), staff.end());
    QHash<QString, QList<Presence>> grouped;
    for (const Presence& p : data.people)
        if (!p.gone() && p.room() && !p.room()->isEmpty() &&
            (p.isPatient() || (p.isStaff() && roster.contains(p.name()))))
            grouped[*p.room()].append(p);
    // Running presentIn over each group gives the order slotsIn gets, without going through
    // everybody again for each room.
    for (auto it = grouped.begin(); it != grouped.end(); ++it) *it = models::presentIn(*it, it.key());
    return grouped;
}

QList<FloorSlot> slotsOf(const QList<Presence>& kept, const models::FloorElement& element) {
    const QList<models::FloorPoint> points = models::tokenSlots(element, int(kept.size()));
    QList<FloorSlot> spots;
    spots.reserve(kept.size());
    // If tokenSlots returns fewer points than there are people, those beyond the last point get no
    // spot.
    for (qsizetype i = 0; i < kept.size() && i < points.size(); ++i)
        spots.append(FloorSlot{kept.at(i), QPointF(points.at(i).x, points.at(i).y)});
    return spots;
}

QList<Presence> stripPeople(const FloorViewData& data, const QStringList& staff, Timestamp now) {
    QList<Presence> list;
    QSet<QString> keys;
    for (const Presence& p : models::unplaced(data.people.values()))
        if (p.isPatient() || (p.isStaff() && staff.contains(p.name()))) {
            list.append(p);
            keys.insert(p.key());
        }
    for (const QString& name : staff) {
        const QString key = kStaffPrefix + name;
        // Already listed by the loop above, or a name that comes twice in the roster.
        if (keys.contains(key)) continue;
        const auto it = data.people.constFind(key);
        if (it != data.people.constEnd() && inRoomOnPlan(*it, data.plan)) continue;
        // What remains is staff without a map entry, or with one that is gone or in no room of the
        // plan and was not listed above.
        list.append(syntheticStaff(name, now));
        keys.insert(key);
    }
    if (!data.staffDays) return list;
    const models::StaffDays& days = *data.staffDays;
    // Patients rank -1, ahead of staff who are here at 0. Ranks 2, -1, 0, 2 sort to -1, 0, 2, 2,
    // and the two 2s keep their earlier order.
    auto rank = [&days, now](const Presence& p) {
        if (!p.isStaff()) return -1;
        switch (days.statusOf(p.name(), now)) {
            case StaffDayStatus::here: return 0;
            case StaffDayStatus::lunch: return 1;
            case StaffDayStatus::notIn: return 2;
            case StaffDayStatus::out: return 3;
            case StaffDayStatus::away: return 4;
        }
        return 2;
    };
    std::stable_sort(list.begin(), list.end(),
                     [&rank](const Presence& a, const Presence& b) { return rank(a) < rank(b); });
    return list;
}

bool stripVisible(const models::FloorPlan& plan, const QList<Presence>& strip) {
    return !strip.isEmpty() || !plan.waitingArea().has_value();
}

StripTitle stripTitle(const FloorViewData& data, const QStringList& staff, Timestamp now) {
    // The missing waiting area is tested first, so such a plan keeps this title even with staff
    // days on.
    if (!data.plan.waitingArea())
        return {QStringLiteral("Checked in"), QStringLiteral("Take a number, no names needed")};
    if (data.staffDays) return {QStringLiteral("Who's in today"), staffDayCounts(data, staff, now)};
    return {QStringLiteral("Off the plan"), QStringLiteral("Drag a person into a room")};
}

// Each roster name adds to exactly one count. With one person marked here, one unmarked but
// standing in a room on the plan, one out and one away, the line reads "2 here · 2 out".
QString staffDayCounts(const FloorViewData& data, const QStringList& staff, Timestamp now) {
    int here = 0, lunch = 0, notIn = 0, out = 0;
    for (const QString& name : staff) {
        const std::optional<models::StaffDayEntry> entry =
            data.staffDays ? data.staffDays->entryOf(name, now) : std::nullopt;
        // No staff days and no entry for the name both start as not in, and may still become here
        // below.
        const StaffDayStatus status = entry ? entry->status() : StaffDayStatus::notIn;
        switch (status) {
            case StaffDayStatus::here: ++here; break;
            case StaffDayStatus::lunch: ++lunch; break;
            case StaffDayStatus::out:
            case StaffDayStatus::away: ++out; break;
            case StaffDayStatus::notIn: {
                // Someone who walked into a room without marking in is here.
                const auto it = data.people.constFind(kStaffPrefix + name);
                if (it != data.people.constEnd() && inRoomOnPlan(*it, data.plan))
                    ++here;
                else
                    ++notIn;
                break;
            }
        }
    }
    QString text = QString::number(here) + QStringLiteral(" here");
    if (lunch > 0) text += QStringLiteral(" · ") + QString::number(lunch) + QStringLiteral(" at lunch");
    if (notIn > 0) text += QStringLiteral(" · ") + QString::number(notIn) + QStringLiteral(" not in");
    if (out > 0) text += QStringLiteral(" · ") + QString::number(out) + QStringLiteral(" out");
    return text;
}

std::optional<std::chrono::microseconds> patientRemaining(const FloorViewData& data, const Presence& person,
                                                          Timestamp now) {
    return models::patientRemaining(person, data.patientButtons, now);
}

bool isOverdue(const std::optional<std::chrono::microseconds>& remaining) {
    // The count is in microseconds: 999 and anything below, negative values included, is overdue,
    // while 1000 is not. Having no countdown is not overdue.
    return remaining && remaining->count() < 1000;
}

bool anyOverdue(const FloorViewData& data, Timestamp now) {
    for (const Presence& p : data.people)
        if (isOverdue(patientRemaining(data, p, now))) return true;
    return false;
}

// People who are gone or whose presence is reset need no running clock. Lunch is looked for in the
// entries themselves, so it counts for names outside the roster too.
bool clocksShown(const FloorViewData& data) {
    for (const Presence& p : data.people)
        if (!p.gone() && !p.isReset()) return true;
    if (data.staffDays)
        for (const models::StaffDayEntry& e : data.staffDays->entries())
            if (e.status() == StaffDayStatus::lunch) return true;
    return false;
}

}  // namespace corvane::widgets::floor
