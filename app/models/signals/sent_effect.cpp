/*
 * Turns one sent page into a single SentEffect, working from lists of PatientRef and the current
 * presences. A PatientRef is a snapshot, so liveTaken, stillWaitingHint and decideSentSignal look
 * its patient up again in the PresenceMap and go on only if sameVisit holds. rememberPatient
 * builds the short, time-ordered list that such references are kept in. The functions change none
 * of their inputs and take the time as `now`; the returned effect describes a change but does not
 * carry it out.
 */
#include "models/signals/sent_effect.h"

#include "models/signals/reply_intents.h"

#include <algorithm>

namespace corvane::models {

namespace {

// A reference made after "now" has a negative age and counts as young.
bool youngerThan(const PatientRef& ref, Timestamp now, std::chrono::minutes window) {
    // The limit is inclusive: for a 20 minute window, an age of exactly 1,200,000,000 microseconds
    // still passes and one microsecond more does not.
    return ref.at().microsTo(now) <= std::chrono::duration_cast<std::chrono::microseconds>(window).count();
}

// The key holds only the patient's number, so the entry found may belong to a different visit;
// check it with sameVisit before relying on it.
std::optional<Presence> presenceOf(const PresenceMap& people, const PatientRef& ref) {
    const auto it = people.constFind(ref.key());
    if (it == people.constEnd()) return std::nullopt;
    return it.value();
}

void sortByAt(QList<PatientRef>& refs) {
    // Stability matters for equal times: a reference appended last stays behind the others of its
    // time, so trimming from the front removes those first.
    std::stable_sort(refs.begin(), refs.end(),
                     [](const PatientRef& a, const PatientRef& b) { return a.at() < b.at(); });
}

QString numbered(const PatientRef& ref) { return u'#' + QString::number(ref.n()); }

const QString kBlocked = QStringLiteral("blocked");

}  // namespace

PatientRef PatientRef::of(const Presence& patient, Timestamp at, const std::optional<QString>& room) {
    return PatientRef(patient.n(), patient.since(), patient.name(), room, at);
}

QString PatientRef::key() const { return u'p' + QString::number(_n); }

PatientRef PatientRef::copyWith(Timestamp at, const std::optional<QString>& room) const {
    return PatientRef(_n, _since, _name, room, at);
}

QString PatientRef::toString() const {
    QString out = QStringLiteral("PatientRef(#") + QString::number(_n);
    if (_room) out += u' ' + *_room;
    return out + u')';
}

QString AddToWaiting::toString() const { return QStringLiteral("AddToWaiting(") + room + u')'; }

QString PlaceTaken::toString() const {
    return QStringLiteral("PlaceTaken(") + numbered(patient) + QStringLiteral(", ") + room + u')';
}

QString ChooseTaken::toString() const {
    QStringList parts;
    // With choices 4 and 7 and the room "Room 2" this gives "ChooseTaken(#4, #7, Room 2)".
    for (const PatientRef& ref : choices) parts.append(numbered(ref));
    parts.append(room);
    return QStringLiteral("ChooseTaken(") + parts.join(QStringLiteral(", ")) + u')';
}

QString AlreadyThere::toString() const {
    return QStringLiteral("AlreadyThere(") + numbered(patient) + QStringLiteral(", ") + room + u')';
}

QString sentEffectText(const SentEffect& effect) {
    // The generic lambda needs toString() on each alternative, so a new effect type without one
    // does not compile.
    return std::visit([](const auto& e) { return e.toString(); }, effect);
}

QList<PatientRef> rememberPatient(const QList<PatientRef>& refs, const PatientRef& ref, Timestamp now,
                                  std::chrono::minutes window) {
    QList<PatientRef> out;
    for (const PatientRef& r : refs) {
        // An earlier reference with the same number is dropped even if it was from another visit,
        // so the new one replaces it.
        if (r.n() != ref.n() && youngerThan(r, now, window)) out.append(r);
    }
    out.append(ref);
    sortByAt(out);
    // Only the newest few are worth offering back to the user.
    constexpr qsizetype kKept = 3;
    // With 4 entries this is mid(1), which drops the oldest. The new reference gets no exemption:
    // if three others have later times, it is the one cut.
    if (out.size() > kKept) out = out.mid(out.size() - kKept);
    return out;
}

// An empty presence gives false, so callers may dereference the presence once this has returned
// true.
bool sameVisit(const std::optional<Presence>& presence, const PatientRef& ref) {
    return presence && presence->isPatient() && presence->n() == ref.n() &&
           presence->since().msecs() == ref.since().msecs();
}

QList<PatientRef> liveTaken(const QList<PatientRef>& taken, const PresenceMap& people, Timestamp now) {
    QList<PatientRef> out;
    for (const PatientRef& ref : taken) {
        if (!youngerThan(ref, now, kTakenWindow)) continue;
        const auto p = presenceOf(people, ref);
        if (sameVisit(p, ref) && p->gone()) out.append(ref);
    }
    sortByAt(out);
    return out;
}

std::optional<PatientRef> stillWaitingHint(const QList<PatientRef>& added, const PresenceMap& people,
                                           const QString& room, Timestamp now) {
    std::optional<PatientRef> newest;
    for (const PatientRef& ref : added) {
        // A reference without a room compares unequal to any room name and is skipped here.
        if (ref.room() != room || !youngerThan(ref, now, kAddedWindow)) continue;
        const auto p = presenceOf(people, ref);
        if (!sameVisit(p, ref) || p->gone() || p->room() != room) continue;
        if (!newest || newest->at() < ref.at()) newest = ref;
    }
    return newest;
}

// The early checks need a pickup page that names exactly one room. The waiting area is then
// settled on its own; for a real room, a patient identified in typed text wins over one already
// placed there, and only after that do the remaining taken patients count.
SentEffect decideSentSignal(const QStringList& values, bool pagesPlacePatients, const QString& message, Timestamp now,
                            const PickupOverrides& overrides, const QList<PatientRef>& placed, const FloorPlan& plan,
                            const PresenceMap& people, const QStringList& roomNames,
                            const QMap<QString, RoomStateEntry>& roomStates, const QList<PatientRef>& taken) {
    if (!pagesPlacePatients) return NoEffect{};
    const auto waitingArea = plan.waitingArea();
    if (!waitingArea) return NoEffect{};
    const QString waiting = waitingArea->name();
    if (!valuesMeanPickup(message, values, overrides)) return NoEffect{};
    // An empty list also counts as typed, because all_of is true when there is nothing to test.
    const bool typed =
        std::all_of(values.begin(), values.end(), [](const QString& v) { return v.trimmed().isEmpty(); });
    const QStringList rooms = roomsNamed(message, values, roomNames);
    if (rooms.size() != 1) return NoEffect{};
    const QString room = rooms.first();

    if (room == waiting) {
        if (typed) return NoEffect{};
        // A waiting area with no state entry counts as not blocked.
        const auto state = roomStates.constFind(waiting);
        if (state != roomStates.constEnd() && state->stateId() == kBlocked) return NoEffect{};
        return AddToWaiting{waiting};
    }
    const auto target = plan.byName(room);
    if (!target || !target->isRoom()) return NoEffect{};

    const QList<PatientRef> live = liveTaken(taken, people, now);
    // Without typed text the number stays empty, so both the name and the number lookups below are
    // passed over.
    const std::optional<int> number = typed ? numberNamedIn(message) : std::nullopt;
    if (typed && !number) {
        std::optional<PatientRef> named;
        int count = 0;
        for (const PatientRef& ref : live) {
            if (!ref.name().isEmpty() && !namesInText(message, {ref.name()}).isEmpty()) {
                if (!named) named = ref;
                ++count;
            }
        }
        // Two live patients whose names both match give a count of 2, and the decision falls
        // through to the steps below instead of taking the first.
        if (count == 1) return PlaceTaken{*named, room};
    }
    if (typed && number) {
        for (const PatientRef& ref : live) {
            if (ref.n() == *number) return PlaceTaken{ref, room};
        }
    }

    std::optional<PatientRef> placedHere;
    for (const PatientRef& ref : placed) {
        if (ref.room() != room || !youngerThan(ref, now, kTakenWindow)) continue;
        const auto p = presenceOf(people, ref);
        // The placement counts only while the patient is still present in this room; one who has
        // left or moved on does not block a new placement.
        if (sameVisit(p, ref) && !p->gone() && p->room() == room) {
            placedHere = ref;
            break;
        }
    }
    if (!placedHere) {
        // A typed number that matched no live patient must not be swapped for whichever patient
        // happens to be left.
        if (number) return NoEffect{};
        if (live.isEmpty()) return NoEffect{};
        if (live.size() == 1) return PlaceTaken{live.first(), room};
        return ChooseTaken{live, room};
    }
    QList<PatientRef> takenSince;
    for (const PatientRef& ref : live) {
        // Someone is already in the room, so only later pickups matter: with a placement at 10:05
        // and pickups at 10:02 and 10:07, just the second is offered, and even a single one is
        // asked about rather than placed.
        if (ref.at() > placedHere->at()) takenSince.append(ref);
    }
    if (!takenSince.isEmpty()) return ChooseTaken{takenSince, room};
    return AlreadyThere{*placedHere, room};
}

}  // namespace corvane::models
