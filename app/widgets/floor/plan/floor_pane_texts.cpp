/*
 * Turns presences, room states and a time into the strings and ordered rows that the panes and
 * toolbar show. The functions keep no state, and those whose wording depends on the present take
 * the time as an argument, so the same input gives the same text. History functions collect
 * entries first and then sort them stably, which keeps ties in a predictable order. Where a
 * person's room is missing, or is not found on the plan, the wording falls back to off the plan
 * for staff and not seated for patients.
 */
#include "widgets/floor/plan/floor_pane_texts.h"

#include "models/people/presence_map.h"
#include "widgets/floor/floor_clocks.h"
#include "widgets/floor/plan/floor_people_layer.h"

#include <algorithm>

namespace corvane::widgets::floor {

QString roomPaneSubtitle(const std::optional<models::RoomStateEntry>& entry,
                         const QList<models::RoomStateButton>& buttons, models::Timestamp now) {
    if (!entry) return QStringLiteral("Room · no state yet");
    return QStringLiteral("Room · ") + entry->labelIn(buttons) + QStringLiteral(" · ") + relativeAge(entry->at(), now);
}

QString sendLabel(const std::optional<QString>& who, const std::optional<QString>& what) {
    if (!who || !what) return QStringLiteral("Send");
    return QStringLiteral("Send  ") + *who + QStringLiteral(" / ") + *what;
}

QString sendHint(const std::optional<QString>& who, const std::optional<QString>& what, const QString& room) {
    if (!who || !what) return QStringLiteral("Pick who should come and why; the room is the tap.");
    return QStringLiteral("The room is the tap: this sends ") + *who + QStringLiteral(" / ") + *what +
           QStringLiteral(" / ") + room + QStringLiteral(".");
}

QString composeWhoLabel(const FloorComposeWho& who) {
    return who.stateLabel ? who.who + QStringLiteral(" · ") + *who.stateLabel : who.who;
}

// One person can give several rows: someone now in the room who also has two earlier stops there
// appears three times, once as current and twice as past. A person who is gone has no current row,
// but the trail still counts.
QList<RoomStay> roomStays(const QMap<QString, models::Presence>& people, const QString& room) {
    QList<RoomStay> current;
    QList<RoomStay> past;
    for (const models::Presence& p : people) {
        if (p.isReset()) continue;
        if (!p.gone() && p.room() == room) current.append({p, p.movedAt(), std::nullopt});
        for (const models::PresenceStop& stop : p.trail())
            if (stop.room() == room) past.append({p, stop.from(), stop.to()});
    }
    // Strictly greater, as sorting requires; stays with equal starts keep the order of the map's
    // keys.
    const auto latestFirst = [](const RoomStay& a, const RoomStay& b) { return a.from > b.from; };
    std::stable_sort(current.begin(), current.end(), latestFirst);
    std::stable_sort(past.begin(), past.end(), latestFirst);
    return current + past;
}

namespace {

QString placeOr(const models::Presence& person, const std::optional<QString>& room) {
    if (room) return *room;
    return person.isStaff() ? QStringLiteral("Off the plan") : QStringLiteral("Not seated");
}

QString span(models::Timestamp from, models::Timestamp to) {
    // An end before its start counts as zero rather than a negative span. The difference is in
    // milliseconds, hence the factor of 1000 for microseconds.
    return clockTime(from) + QStringLiteral(" to ") + clockTime(to) + QStringLiteral(" · ") +
           shortSpan(std::chrono::microseconds(std::max<qint64>(0, to.msecs() - from.msecs()) * 1000));
}

}  // namespace

// Merges past stops, the present place or the check-out, and the marks into one timeline, oldest
// first. Only the present place is flagged live, because its elapsed time depends on now.
QList<PersonLine> personHistory(const models::Presence& person, models::Timestamp now) {
    struct Entry {
        models::Timestamp at;
        int order = 0;
        PersonLine line;
    };
    QList<Entry> entries;
    for (const models::PresenceStop& stop : person.trail())
        entries.append({stop.from(), 0, {placeOr(person, stop.room()), span(stop.from(), stop.to()), false}});
    if (!person.gone()) {
        entries.append({person.movedAt(),
                        0,
                        {placeOr(person, person.room()),
                         QStringLiteral("since ") + clockTime(person.movedAt()) + QStringLiteral(" · ") +
                             elapsedClock(person.movedAt(), now),
                         true}});
    } else {
        entries.append({person.movedAt(), 0, {QStringLiteral("Checked out"), clockTime(person.movedAt()), false}});
    }
    for (const models::PresenceMark& mark : person.marks())
        entries.append({mark.at(), 1, {QStringLiteral("→ ") + mark.label(), clockTime(mark.at()), false}});
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.at != b.at) return a.at < b.at;
        // At equal times places come before marks: a move and a mark both at 10:05 read as the
        // room first, then the arrow line.
        return a.order < b.order;
    });
    QList<PersonLine> lines;
    // Added outside the sort, so a patient's check-in leads the list whatever times the other
    // entries have.
    if (person.isPatient()) lines.append({QStringLiteral("Checked in"), clockTime(person.since()), false});
    for (const Entry& e : entries) lines.append(e.line);
    return lines;
}

QString personTitle(const models::Presence& person, const QString& noun) {
    if (person.isStaff()) return person.name();
    if (!person.name().isEmpty()) return person.name() + QStringLiteral("  (#") + QString::number(person.n()) + ")";
    return noun + QStringLiteral(" #") + QString::number(person.n());
}

QString personWhere(const models::Presence& person, const models::FloorPlan& plan) {
    // A room name the plan does not know falls through to the wording for having no room.
    if (person.room())
        if (const auto element = plan.byName(*person.room())) return QStringLiteral("In ") + element->name();
    return person.isStaff() ? QStringLiteral("Off the plan") : QStringLiteral("Not seated");
}

QString countdownLine(const models::Presence& person, std::chrono::microseconds remaining) {
    // Anything under a millisecond counts as run out, so exactly zero already reads as over. The
    // leading plus is dropped because the words "over by" say the same.
    if (remaining < std::chrono::milliseconds(1)) {
        QString text = models::countdownText(remaining);
        if (text.startsWith('+')) text.remove(0, 1);
        return person.stateWords() + QStringLiteral(": over by ") + text;
    }
    return person.stateWords() + QStringLiteral(": ") + models::countdownText(remaining) + QStringLiteral(" left");
}

// Staff are decided by the given list of names: a staff presence whose name is not on it is left
// out, and a listed name without a usable presence gets a synthetic one.
QList<models::Presence> locatable(const FloorViewData& data, const QStringList& staff, models::Timestamp now) {
    QList<models::Presence> patients;
    QList<models::Presence> staffPeople;
    QSet<QString> keys;
    for (const models::Presence& p : data.people) {
        if (p.gone() || p.isReset()) continue;
        if (p.isPatient()) {
            patients.append(p);
        } else if (p.isStaff() && staff.contains(p.name())) {
            staffPeople.append(p);
            // Recorded only for staff kept here, so a listed person skipped above as gone or reset
            // still gets a synthetic entry below.
            keys.insert(p.key());
        }
    }
    // The lookup relies on staff keys being "s:" followed by the name. Recording each added key
    // also keeps a name listed twice from appearing twice.
    for (const QString& name : staff)
        if (!keys.contains(QStringLiteral("s:") + name)) {
            staffPeople.append(syntheticStaff(name, now));
            keys.insert(QStringLiteral("s:") + name);
        }
    std::stable_sort(patients.begin(), patients.end(),
                     [](const models::Presence& a, const models::Presence& b) { return a.n() < b.n(); });
    std::stable_sort(staffPeople.begin(), staffPeople.end(),
                     [](const models::Presence& a, const models::Presence& b) { return a.name() < b.name(); });
    return patients + staffPeople;
}

QString whereIs(const models::Presence& person, const models::FloorPlan& plan, const QString& noun,
                models::Timestamp now) {
    const QString label = models::personLabel(person, noun);
    // Brings its own comma, so a patient without state words gets no dangling one, and staff get
    // no state at all.
    const QString state =
        person.isPatient() && !person.stateWords().isEmpty() ? QStringLiteral(", ") + person.stateWords() : QString();
    // The room must also be on the plan; otherwise the person is described as not seated or off
    // the plan, even though a room is recorded.
    if (person.room() && plan.byName(*person.room())) {
        // An outdated place is worded as last seen, with its age, so it is not taken for where the
        // person is now.
        if (models::staffPlaceStale(person, now))
            return label + QStringLiteral(": last seen in ") + *person.room() + QStringLiteral(", ") +
                   models::seenAgo(person, now);
        return label + QStringLiteral(" is in ") + *person.room() + state;
    }
    if (person.isPatient()) return label + QStringLiteral(" is checked in, not seated") + state;
    return label + QStringLiteral(" is off the plan");
}

int presentPatients(const QMap<QString, models::Presence>& people) {
    int n = 0;
    for (const models::Presence& p : people)
        if (p.isPatient() && !p.gone()) ++n;
    return n;
}

}  // namespace corvane::widgets::floor
