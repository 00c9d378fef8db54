/*
 * Turns what staff do on the floor (moving, checking out, adding, labelling and marking people)
 * into presence entries, and lets each entry cause its follow-up changes. The actions hand the
 * next entry and the one it replaces to _sendStored, which settles a patient's state, stores the
 * entry, broadcasts it, and compares the two for a change of room. Staff entering an ordinary room
 * send the patients waiting there through the same path; a patient changing rooms updates the room
 * entered, then the room left. People, plan and room states are read from the caller's context, so
 * decisions rest on what that context held.
 */
#include "services/people/floor_people.h"

#include "models/people/presence_map.h"

namespace corvane::services {

using models::Presence;
using models::PresenceMap;
using models::RoomStateButton;

namespace {

// Ids compared with current states and looked up among the offered buttons. Where no button
// carries the id, the automatic change to that state is skipped, so a theme can leave states out.
const QString kArrived = QStringLiteral("arrived");
const QString kSeated = QStringLiteral("seated");
const QString kWithStaff = QStringLiteral("withStaff");
const QString kLeaving = QStringLiteral("leaving");
const QString kReady = QStringLiteral("ready");
const QString kInUse = QStringLiteral("inUse");
const QString kTurning = QStringLiteral("turning");
const QString kWaiting = QStringLiteral("waiting");
const QString kBlocked = QStringLiteral("blocked");

std::optional<Presence> entryOf(const FloorPeopleContext& context, const QString& key) {
    const auto it = context.people.constFind(key);
    return it == context.people.cend() ? std::nullopt : std::optional<Presence>(*it);
}

// The caller's copy of the person when it has one, else the person as given.
Presence storedCopy(const FloorPeopleContext& context, const Presence& person) {
    return entryOf(context, person.key()).value_or(person);
}

// None for a room with no recorded state, which the rules below treat the same as a ready one.
std::optional<QString> currentStateOf(const FloorPeopleContext& context, const QString& room) {
    const auto it = context.roomStates.constFind(room);
    return it == context.roomStates.cend() ? std::nullopt : std::optional<QString>(it->stateId());
}

}  // namespace

// The limit counts UTF-16 units and applies after the text is cleaned, so characters changed by
// the cleaning are counted in their final form.
QString patientNameFrom(const QString& text, int maxUnits) {
    const QString safe = models::presenceSafe(text);
    if (safe.size() <= maxUnits) return safe;
    // With a limit of 10 and a surrogate pair at indexes 9 and 10, index 9 holds the high half, so
    // the cut drops to 9 and the whole character is left out.
    int cut = maxUnits;
    // Never keep the first half of a surrogate pair alone.
    if (cut > 0 && safe.at(cut - 1).isHighSurrogate()) --cut;
    return safe.left(cut);
}

FloorPeople::FloorPeople(Broadcast broadcastPresence, PresenceStore& store, Clock netNow)
    : _broadcast(std::move(broadcastPresence)), _store(store), _netNow(std::move(netNow)) {}

// Builds on the context's copy, so a screen's older copy of the person does not write back an old
// name or state. No room takes the person out of every room.
QCoro::Task<bool> FloorPeople::move(FloorPeopleContext context, Presence person, std::optional<QString> room) {
    const Presence next = storedCopy(context, person).movedTo(room, _netNow());
    const auto previous = entryOf(context, person.key());
    const Sent sent = co_await _sendStored(context, next, previous, std::nullopt);
    const bool ok = sent.ok;
    co_return ok;
}

// Clears the room and marks the person gone in one entry, so a patient's old room is treated as
// left. `roomBack` is the state that room should return to; without it, a room in use goes to
// turning.
QCoro::Task<bool> FloorPeople::checkout(FloorPeopleContext context, Presence person, std::optional<QString> roomBack) {
    Presence::Changes gone;
    gone.gone = true;
    const Presence next = storedCopy(context, person).movedTo(std::nullopt, _netNow()).copyWith(gone);
    const auto previous = entryOf(context, person.key());
    const Sent sent = co_await _sendStored(context, next, previous, roomBack);
    const bool ok = sent.ok;
    co_return ok;
}

QCoro::Task<FloorPeople::Added> FloorPeople::addPatient(FloorPeopleContext context, std::optional<QString> room) {
    if (!room) {
        // A patient added without a room goes to the waiting area unless it is blocked; a waiting
        // area with no recorded state is accepted. Otherwise the patient is added with no room.
        const auto waiting = context.plan.waitingArea();
        if (waiting && currentStateOf(context, waiting->name()) != kBlocked) room = waiting->name();
    }
    const int number = models::nextPatientNumber(context.people.values());
    const models::Timestamp now = _netNow();
    // The starting state, which _sendStored may still replace: a patient added to the waiting area
    // becomes seated if that button is offered. Without an arrived button the patient starts with
    // no state.
    const auto arrived = models::buttonWithId(context.patientButtons, kArrived);
    const Presence patient({.kind = models::PresenceKind::patient,
                            .n = number,
                            .room = room,
                            .since = now,
                            .movedAt = now,
                            .state = arrived ? std::optional<QString>(arrived->id()) : std::nullopt,
                            .stateLabel = arrived ? arrived->label() : QString()});
    const Sent sent = co_await _sendStored(context, patient, std::nullopt, std::nullopt);
    Added added{sent.ok, sent.stored};
    co_return added;
}

QCoro::Task<bool> FloorPeople::nextNumber(FloorPeopleContext context) {
    const Added added = co_await addPatient(context, std::nullopt);
    const bool ok = added.ok;
    co_return ok;
}

QCoro::Task<bool> FloorPeople::label(FloorPeopleContext context, Presence person, QString text) {
    const Presence stored = storedCopy(context, person);
    // Only patients can be labelled; for anyone else nothing is written, and the answer is true
    // because nothing failed.
    if (!stored.isPatient()) co_return true;
    Presence::Changes changes;
    changes.name = patientNameFrom(text);
    changes.movedAt = _netNow();
    const Presence next = stored.copyWith(changes);
    const auto previous = entryOf(context, person.key());
    const Sent sent = co_await _sendStored(context, next, previous, std::nullopt);
    const bool ok = sent.ok;
    co_return ok;
}

// The room stays the same, so the automatic state rule leaves the chosen state alone. Choosing a
// different state also adds a mark; choosing the current one again renews the time without a mark.
QCoro::Task<bool> FloorPeople::setPersonState(FloorPeopleContext context, Presence person, RoomStateButton state) {
    const Presence stored = storedCopy(context, person);
    if (!stored.isPatient()) co_return true;
    Presence::Changes changes;
    changes.state = state.id();
    changes.stateLabel = state.label();
    changes.movedAt = _netNow();
    const Presence next = stored.copyWith(changes);
    const auto previous = entryOf(context, person.key());
    const Sent sent = co_await _sendStored(context, next, previous, std::nullopt);
    const bool ok = sent.ok;
    co_return ok;
}

QCoro::Task<bool> FloorPeople::markStaff(FloorPeopleContext context, QString name, QString mark) {
    const models::Timestamp now = _netNow();
    const auto existing = entryOf(context, QStringLiteral("s:") + name);
    Presence next;
    // A missing or gone staff member starts afresh, with `since` at now and no room. One who is
    // present keeps the room and earlier details and gets only the mark and a new time.
    if (!existing || !existing->isStaff() || existing->gone()) {
        next = Presence({.kind = models::PresenceKind::staff, .name = name, .since = now, .movedAt = now})
                   .withMark(mark, now);
    } else {
        Presence::Changes moved;
        moved.movedAt = now;
        next = existing->withMark(mark, now).copyWith(moved);
    }
    const Sent sent = co_await _sendStored(context, next, existing, std::nullopt);
    const bool ok = sent.ok;
    co_return ok;
}

QCoro::Task<bool> FloorPeople::markStaffState(FloorPeopleContext context, QString name, RoomStateButton state) {
    const QString mark = state.label();
    const bool ok = co_await markStaff(context, name, mark);
    co_return ok;
}

// The reset is an entry like any other, stored under its own key and broadcast, so it travels the
// same way as a person's change.
QCoro::Task<bool> FloorPeople::resetNumbers(FloorPeopleContext context) {
    const Presence marker = Presence::reset(_netNow());
    const auto previous = entryOf(context, marker.key());
    const Sent sent = co_await _sendStored(context, marker, previous, std::nullopt);
    const bool ok = sent.ok;
    co_return ok;
}

// `previous` must be the entry as it was before the change. With none, a patient who has a room
// counts as just arrived there, and the room's state may change.
QCoro::Task<bool> FloorPeople::send(FloorPeopleContext context, Presence person, std::optional<Presence> previous) {
    const Sent sent = co_await _sendStored(context, person, previous, std::nullopt);
    const bool ok = sent.ok;
    co_return ok;
}

// The context is taken by reference across suspensions, so it must outlive this task: the public
// actions hold it by value in their own frames and await the result.
QCoro::Task<FloorPeople::Sent> FloorPeople::_sendStored(const FloorPeopleContext& context, Presence presence,
                                                        std::optional<Presence> previous,
                                                        std::optional<QString> roomBack) {
    if (!_isStoreAlive()) {
        // The store's owner is gone (the screen closed during earlier work): nothing more is written or sent.
        Sent stopped{false, std::nullopt};
        co_return stopped;
    }
    if (presence.isPatient()) {
        // Settled before the comparison below, so the mark names the final state: a new patient
        // placed in the waiting area is marked seated, not arrived.
        presence = _autoState(context, presence, previous);
        const std::optional<QString> before = previous ? previous->state() : std::nullopt;
        if (presence.state() && presence.state() != before)
            presence = presence.withMark(presence.stateWords(), presence.movedAt());
    }
    // Stored before it is sent: a failed write throws here, and neither the screen nor the channel
    // hears of an entry this device does not hold.
    const platform::PrefStatus stored = _store.put(presence);
    if (!stored) throw PresenceStoreError(QStringLiteral("presence not stored: ") + stored.error().message);
    if (context.onLocalPresence) context.onLocalPresence(presence);
    QCoro::Task<bool> broadcasting = _broadcast(context.roomStateChannelId, presence);
    // This result tells only how the broadcast went. The entry is already stored, and the
    // follow-ups below run either way.
    const bool ok = co_await std::move(broadcasting);

    // A staff member entering an ordinary room is with the patients waiting there.
    const std::optional<QString> previousRoom = previous ? previous->room() : std::nullopt;
    if (presence.isStaff() && !presence.gone() && presence.room() && presence.room() != previousRoom) {
        const auto element = context.plan.byName(*presence.room());
        const auto withStaff = models::buttonWithId(context.patientButtons, kWithStaff);
        if (element && element->isRoom() && !element->waiting() && withStaff) {
            for (const Presence& patient : models::presentIn(context.people.values(), presence.room())) {
                if (!patient.isPatient()) continue;
                const auto state = patient.state();
                // Only patients with no state, arrived or seated are changed; one already leaving
                // or in a state chosen by hand keeps it.
                if (state && *state != kArrived && *state != kSeated) continue;
                Presence::Changes changes;
                changes.state = withStaff->id();
                changes.stateLabel = withStaff->label();
                changes.movedAt = _netNow();
                const Presence joined = patient.copyWith(changes);
                const std::optional<Presence> was = patient;
                // The nested call ends there: the entry is a patient's, so this block is not
                // entered again, and its room is unchanged, so no room is updated.
                co_await _sendStored(context, joined, was, std::nullopt);
            }
        }
    }

    if (presence.isPatient()) {
        // A gone entry counts as being in no room on either side, so a patient who returns to the
        // same room is an arrival, and a checkout is a departure even if the entry still names a
        // room.
        const std::optional<QString> oldRoom =
            previous && !previous->gone() ? previous->room() : std::optional<QString>();
        const std::optional<QString> newRoom = presence.gone() ? std::optional<QString>() : presence.room();
        if (oldRoom != newRoom) {
            // The context still shows the patient in the old room, so the new entry is laid over a
            // copy. Without it, _left would find the patient there and never free the room.
            PresenceMap after = context.people;
            after.insert(presence.key(), presence);
            if (newRoom) co_await _arrived(context, *newRoom);
            if (oldRoom) co_await _left(context, *oldRoom, after, roomBack);
        }
    }
    Sent sent{ok, presence};
    co_return sent;
}

// Gives the state that follows from entering a room; the entry comes back unchanged when no rule
// applies or the button is not offered.
Presence FloorPeople::_autoState(const FloorPeopleContext& context, const Presence& presence,
                                 const std::optional<Presence>& previous) const {
    if (presence.gone() || presence.state() == kLeaving || !presence.room()) return presence;
    // Applies only on entering: a later relabel or state change in the same room must not put the
    // automatic state back.
    if (previous && !previous->gone() && previous->room() == presence.room()) return presence;
    const auto element = context.plan.byName(*presence.room());
    if (!element || !element->isRoom()) return presence;
    QString target;
    if (element->waiting()) {
        target = kSeated;
    } else {
        // In an ordinary room the patient is with staff only if a staff member is already there;
        // in an empty one the state stays as it was.
        for (const Presence& p : models::presentIn(context.people.values(), presence.room()))
            if (p.isStaff()) target = kWithStaff;
    }
    if (target.isEmpty()) return presence;
    const auto button = models::buttonWithId(context.patientButtons, target);
    if (!button || presence.state() == button->id()) return presence;
    Presence::Changes changes;
    changes.state = button->id();
    changes.stateLabel = button->label();
    return presence.copyWith(changes);
}

QCoro::Task<void> FloorPeople::_arrived(const FloorPeopleContext& context, QString room) {
    const auto element = context.plan.byName(room);
    if (!element || !element->isRoom()) co_return;
    const std::optional<QString> current = currentStateOf(context, room);
    // A waiting area becomes waiting only from ready or no state. An ordinary room also becomes in
    // use from waiting or turning, while other states, such as blocked, stay.
    if (element->waiting()) {
        if (!current || *current == kReady) co_await _setRoomTo(context, room, kWaiting);
    } else if (!current || *current == kReady || *current == kWaiting || *current == kTurning) {
        co_await _setRoomTo(context, room, kInUse);
    }
}

QCoro::Task<void> FloorPeople::_left(const FloorPeopleContext& context, QString room, PresenceMap after,
                                     std::optional<QString> roomBack) {
    const auto element = context.plan.byName(room);
    if (!element || !element->isRoom()) co_return;
    // The room's state changes only when its last patient leaves: with two patients inside, the
    // first departure changes nothing. Staff still present do not hold it.
    for (const Presence& p : models::presentIn(after.values(), room))
        if (p.isPatient()) co_return;
    const std::optional<QString> current = currentStateOf(context, room);
    if (element->waiting()) {
        if (current == kWaiting) co_await _setRoomTo(context, room, kReady);
    } else if (roomBack) {
        // Applied only while the room is in use, so a state set by hand meanwhile, such as
        // blocked, is not overwritten. A return state of in use needs no write.
        if (current == kInUse && *roomBack != kInUse) co_await _setRoomTo(context, room, *roomBack);
    } else if (current == kInUse) {
        co_await _setRoomTo(context, room, kTurning);
    }
}

// Looks the state up among the buttons offered for this very room, so a room is never given a
// state it does not offer. Without a match or a callback, nothing happens.
QCoro::Task<void> FloorPeople::_setRoomTo(const FloorPeopleContext& context, QString room, QString stateId) {
    const QList<RoomStateButton> offered =
        context.stateButtonsFor ? context.stateButtonsFor(room) : QList<RoomStateButton>();
    const auto button = models::buttonWithId(offered, stateId);
    if (!button || !context.setRoomState) co_return;
    QCoro::Task<void> setting = context.setRoomState(room, *button);
    co_await std::move(setting);
}

}  // namespace corvane::services
