/*
 * Turns pages into patient moves and offers an undo for each move that was stored. A page sent
 * here goes through `decideSentSignal`, whose answer leads to a note, a question, a placement or
 * an addition to the waiting area; a going reply instead checks one waiting patient out. The three
 * paths share what this device remembers: pickups fill `_takenPatients`, placements use that list
 * and fill `_pendingTaken`, and additions fill `_addedHere`. The work runs in coroutines, so the
 * code looks at the life watch and `mounted()` again after waiting and before it touches members.
 * Each undo first compares the patient's current entry with the one its move left behind.
 */
#include "screens/main/rooms/patients_from_pages.h"

#include "models/layout/layout.h"
#include "models/people/presence_map.h"
#include "models/signals/signal_notification.h"
#include "models/signals/signal_rules.h"
#include "platform/unawaited_task.h"
#include "screens/main/rooms/room_state_actions.h"
#include "services/page/page_service.h"
#include "services/people/floor_people.h"
#include "services/rooms/room_state_recorder.h"
#include "ui/bottom_bars.h"

#include <QPointer>

namespace corvane::screens {

using models::PatientRef;
using models::Presence;
using PeopleResult = RoomStateActions::PeopleResult;

namespace {

// The state id an undo goes back to when the room had no recorded state before the patient was
// placed.
const QString kReady = QStringLiteral("ready");

}  // namespace

PatientsFromPages::PatientsFromPages(RoomStateActions& actions, QObject* parent) : QObject(parent), _actions(actions) {
    askWho = [](QWidget* context, QString room, QList<widgets::TakenChoice> choices) {
        return widgets::chooseTaken(context, std::move(room), std::move(choices));
    };
    // Additions made with the picker's add button in the waiting area count too.
    const QPointer<PatientsFromPages> self(this);
    // The callback is stored in the actions, so it holds a guarded pointer instead of a bare
    // `this`; the destructor clears it as well.
    _actions.onAddedHere = [self](const Presence& patient, const QString& room) {
        if (self) self->_noteAddedHere(patient, room);
    };
}

PatientsFromPages::~PatientsFromPages() {
    // Ending the life token makes every watch taken from it report not alive, so undo bars still
    // on screen and coroutines resumed later stop before using this object.
    _life.end();
    // The actions may outlive this object.
    _actions.onAddedHere = nullptr;
}

void PatientsFromPages::setMainLayout(const models::Layout* layout) {
    _overrides = models::pickupOverridesFromLayout(layout);
}

// Gives a copy, not a pointer into the map, so callers can hold it across a `co_await` while the
// recorder's presence changes.
std::optional<Presence> PatientsFromPages::_presenceOf(const QString& key) const {
    const models::PresenceMap& people = _actions.recorder().presence();
    const auto it = people.constFind(key);
    return it == people.cend() ? std::nullopt : std::optional<Presence>(*it);
}

// None means the room has no recorded state. `_undoPlace` compares two such results, so none
// before and none now also count as unchanged.
std::optional<QString> PatientsFromPages::_stateIdOf(const QString& room) const {
    const auto& states = _actions.recorder().roomStates();
    const auto it = states.constFind(room);
    return it == states.cend() ? std::nullopt : std::optional<QString>(it->stateId());
}

QString PatientsFromPages::_labelOf(const Presence& person) const {
    return models::personLabel(person, _actions.personNoun());
}

// Prefers the current entry, so a name given since the ref was made shows up; once the entry is
// gone, the label is built from the ref alone.
QString PatientsFromPages::_labelOfRef(const PatientRef& ref) const {
    const std::optional<Presence> current = _presenceOf(ref.key());
    if (current) return _labelOf(*current);
    return QStringLiteral("%1 #%2").arg(_actions.personNoun()).arg(ref.n());
}

QCoro::Task<void> PatientsFromPages::peopleFromSentSignal(QString message, QStringList values) {
    if (!_actions.mounted() || !_pagesPlacePatients) co_return;
    const services::RoomStateRecorder& recorder = _actions.recorder();
    // The decision is made in one go from the current state, and the branches below only carry it
    // out. An effect that matches none of them does nothing. `effect` lives in the coroutine
    // frame, so the pointers into it stay valid while a branch waits.
    const models::SentEffect effect = models::decideSentSignal(
        values, _pagesPlacePatients, message, _actions.deviceNow(), _overrides, _pendingTaken.values(),
        _actions.bookkeepingPlan(), recorder.presence(), recorder.rooms(), recorder.roomStates(), _takenPatients);
    if (const auto* already = std::get_if<models::AlreadyThere>(&effect)) {
        // No move is made here. If the patient's entry has gone there is nobody to name, so the
        // note is left out.
        const std::optional<Presence> there = _presenceOf(already->patient.key());
        if (there) _peopleNote(QStringLiteral("%1 is already in %2.").arg(_labelOf(*there), already->room));
    } else if (const auto* choose = std::get_if<models::ChooseTaken>(&effect)) {
        QCoro::Task<void> choosing = _chooseTaken(choose->choices, choose->room);
        co_await std::move(choosing);
    } else if (const auto* place = std::get_if<models::PlaceTaken>(&effect)) {
        QCoro::Task<void> placing = _placeTaken(place->patient, place->room);
        co_await std::move(placing);
    } else if (const auto* add = std::get_if<models::AddToWaiting>(&effect)) {
        QCoro::Task<void> adding = _addToWaitingFromSignal(add->room);
        co_await std::move(adding);
    }
}

QCoro::Task<void> PatientsFromPages::_chooseTaken(QList<PatientRef> refs, QString room) {
    const platform::LifeWatch life = _life.watch();
    if (!_actions.mounted()) co_return;
    QList<widgets::TakenChoice> choices;
    // The choices are built in the order of `refs`, because the answer is used as a position in
    // that list.
    for (const PatientRef& ref : refs) choices << widgets::TakenChoice{ref.n(), _labelOfRef(ref)};
    QCoro::Task<std::optional<int>> asking = askWho(_actions.host(), room, choices);
    const std::optional<int> chosen = co_await std::move(asking);
    // The wait lasts as long as the question is open, so both the screen and the answer are
    // checked. The answer is an index: with two refs, 0 and 1 go on, while 2, -1 or no answer ends
    // here without a move.
    if (!life.alive() || !_actions.mounted() || !chosen || *chosen < 0 || *chosen >= refs.size()) co_return;
    const PatientRef ref = refs.at(*chosen);
    QCoro::Task<void> placing = _placeTaken(ref, room);
    co_await std::move(placing);
}

// Moves a remembered patient into a room and offers the undo. It is reached directly from a page
// or after the question in `_chooseTaken`.
QCoro::Task<void> PatientsFromPages::_placeTaken(PatientRef ref, QString room) {
    const std::shared_ptr<void> keep = _actions.keepAlive();
    const platform::LifeWatch life = _life.watch();
    const models::Timestamp now = _actions.deviceNow();
    // Checked again here because the patient may have been placed or have come back while the
    // question was open.
    if (models::liveTaken({ref}, _actions.recorder().presence(), now).isEmpty()) co_return;
    const std::optional<Presence> presence = _presenceOf(ref.key());
    if (!presence) co_return;
    // Forgotten before the move is awaited, so another page sent in the meantime does not find the
    // same patient still waiting to be placed.
    _forgetTaken(*presence);
    const auto& states = _actions.recorder().roomStates();
    const auto found = states.constFind(room);
    // Read before the move, since the undo needs the state the room had without this patient.
    const QString stateBefore = found != states.cend() ? found->stateId() : kReady;

    const services::FloorPeopleContext context = _actions.peopleContext();
    QCoro::Task<bool> moving = _actions.floorPeople().move(context, *presence, room);
    QCoro::Task<PeopleResult> attempt = RoomStateActions::attemptPeople(std::move(moving));
    const PeopleResult result = co_await std::move(attempt);
    if (!life.alive() || !_actions.mounted()) co_return;

    // A move that was stored but not told to the others still gets its undo bar; only `notStored`
    // leaves nothing to undo.
    if (result != PeopleResult::notStored) {
        // Together with `stateBefore` this lets the undo see whether someone has changed the
        // room's state since the move.
        const std::optional<QString> stateAfter = _stateIdOf(room);
        const PatientRef placed = ref.copyWith(_actions.deviceNow(), room);
        _pendingTaken.insert(room, placed);
        const QString text = QStringLiteral("%1 put in %2.").arg(_labelOfRef(ref), room);
        // The bar can be pressed after this object is gone. The captured watch is therefore tested
        // before `this` is used, and the refs and strings are captured by value.
        _showUndoBar(text, [life, this, ref, placed, room, stateBefore, stateAfter] {
            if (life.alive())
                platform::startUnawaited(_undoPlace(ref, placed, room, stateBefore, stateAfter),
                                         QStringLiteral("patients from pages: _undoPlace"));
        });
    }
    _actions.notePeopleResult(result);
}

// Takes the patient out of the room again and remembers them as taken, so that a later page can
// still place them.
QCoro::Task<void> PatientsFromPages::_undoPlace(PatientRef before, PatientRef placed, QString room, QString stateBefore,
                                                std::optional<QString> stateAfter) {
    const std::shared_ptr<void> keep = _actions.keepAlive();
    if (!_actions.mounted()) co_return;
    const std::optional<Presence> now = _presenceOf(before.key());
    // Goes on only while the same visit is still in that room. The later tests read through `now`,
    // so `sameVisit` has to come first and turn down an empty one.
    if (!models::sameVisit(now, before) || now->gone() || now->room() != room) {
        _peopleNote(QStringLiteral("%1 moved since; nothing changed.").arg(_labelOfRef(before)));
        co_return;
    }
    const auto pending = _pendingTaken.constFind(room);
    // A later placement in the same room replaces the map entry, so it is removed only if it is
    // still the one this move made.
    if (pending != _pendingTaken.cend() && *pending == placed) _pendingTaken.remove(room);
    _takenPatients = models::rememberPatient(_takenPatients, before, _actions.deviceNow());
    const std::optional<QString> current = _stateIdOf(room);
    // The old state comes back only if nobody touched the room. If it went from "ready" to another
    // state with the move and still has that one, "ready" is handed on; if someone has set a third
    // state since, none is passed.
    const std::optional<QString> roomBack = current == stateAfter ? std::optional<QString>(stateBefore) : std::nullopt;
    const services::FloorPeopleContext context = _actions.peopleContext();
    QCoro::Task<bool> checking = _actions.floorPeople().checkout(context, *now, roomBack);
    co_await _actions.afterPeople(std::move(checking));
}

// Adds a new patient to the waiting area, since a page alone does not tell whether it means
// someone new or repeats an earlier request.
QCoro::Task<void> PatientsFromPages::_addToWaitingFromSignal(QString waiting) {
    const std::shared_ptr<void> keep = _actions.keepAlive();
    const platform::LifeWatch life = _life.watch();
    // Looked up before the addition, otherwise the new patient could be found as the one still
    // waiting.
    const std::optional<PatientRef> hint =
        models::stillWaitingHint(_addedHere, _actions.recorder().presence(), waiting, _actions.deviceNow());
    const services::FloorPeopleContext context = _actions.peopleContext();
    services::FloorPeople::Added added;
    bool stored = true;
    try {
        QCoro::Task<services::FloorPeople::Added> adding = _actions.floorPeople().addPatient(context, waiting);
        added = co_await std::move(adding);
    } catch (const std::exception&) {
        // A throw is turned into a flag, so that it shares the not-stored path with an answer that
        // brings no patient.
        stored = false;
    }
    if (!life.alive() || !_actions.mounted()) co_return;
    if (!stored || !added.patient) {
        _actions.notePeopleResult(PeopleResult::notStored);
        co_return;
    }
    const Presence patient = *added.patient;
    _noteAddedHere(patient, waiting);
    const PatientRef ref = PatientRef::of(patient, _actions.deviceNow(), waiting);
    QString text = QStringLiteral("%1 added to the %2.").arg(_labelOf(patient), waiting);
    // A repeated page adds a second patient, so the bar names the earlier one and lets the user
    // take the addition back.
    if (hint) text += QStringLiteral(" %1 is still waiting: Undo if this was a reminder.").arg(_labelOfRef(*hint));
    _showUndoBar(text, [life, this, ref, waiting] {
        if (life.alive())
            platform::startUnawaited(_undoAdd(ref, waiting), QStringLiteral("patients from pages: _undoAdd"));
    });
    _actions.notePeopleResult(added.ok ? PeopleResult::told : PeopleResult::notTold);
}

QCoro::Task<void> PatientsFromPages::_undoAdd(PatientRef ref, QString waiting) {
    const std::shared_ptr<void> keep = _actions.keepAlive();
    if (!_actions.mounted()) co_return;
    const std::optional<Presence> now = _presenceOf(ref.key());
    // Once the patient has left the waiting area, the undo must not check them out of wherever
    // they are now.
    if (!models::sameVisit(now, ref) || now->gone() || now->room() != waiting) {
        _peopleNote(QStringLiteral("%1 was already taken.").arg(_labelOfRef(ref)));
        co_return;
    }
    // Drops the undone addition, so the next page for the waiting area does not name it as still
    // waiting.
    QList<PatientRef> kept;
    for (const PatientRef& r : std::as_const(_addedHere))
        if (!(r.n() == ref.n() && r.since() == ref.since())) kept << r;
    _addedHere = kept;
    const services::FloorPeopleContext context = _actions.peopleContext();
    QCoro::Task<bool> checking = _actions.floorPeople().checkout(context, *now);
    co_await _actions.afterPeople(std::move(checking));
}

// Serves both additions made by a page and those reported through `onAddedHere`, so either kind
// can give the still-waiting hint.
void PatientsFromPages::_noteAddedHere(const Presence& patient, const QString& room) {
    const models::Timestamp now = _actions.deviceNow();
    _addedHere = models::rememberPatient(_addedHere, PatientRef::of(patient, now, room), now, kAddedHereWindow);
}

void PatientsFromPages::_rememberTaken(const Presence& patient) {
    const models::Timestamp now = _actions.deviceNow();
    _takenPatients = models::rememberPatient(_takenPatients, PatientRef::of(patient, now), now);
}

void PatientsFromPages::_forgetTaken(const Presence& patient) {
    if (!patient.isPatient()) return;
    QList<PatientRef> kept;
    // Both values must match, so an entry from another visit stays in the list.
    for (const PatientRef& r : std::as_const(_takenPatients))
        if (!(r.n() == patient.n() && r.since() == patient.since())) kept << r;
    _takenPatients = kept;
}

// Checks one waiting patient out for a going reply. The patient is picked by the number in the
// message, then by a name in it, then by the longest wait. Unlike `peopleFromSentSignal`, this
// does not depend on `_pagesPlacePatients`.
QCoro::Task<void> PatientsFromPages::pickUpFromPage(models::NotifySignalBroadcasted page) {
    const std::shared_ptr<void> keep = _actions.keepAlive();
    const platform::LifeWatch life = _life.watch();
    const auto waitingArea = _actions.bookkeepingPlan().waitingArea();
    if (!waitingArea) co_return;
    const QString waiting = waitingArea->name();
    const services::RoomStateRecorder& recorder = _actions.recorder();
    const QStringList named =
        models::roomsNamed(page.message(), models::segmentValues(page.composedMessage()), recorder.rooms());
    // Both must hold: the page names the waiting area, and its meaning, with the board's
    // overrides, is a pickup.
    if (!named.contains(waiting) || !models::pageMeansPickup(page, _overrides)) co_return;

    QList<Presence> candidates;
    // Staff can be present in the waiting area too, so only patients become candidates.
    for (const Presence& p : models::presentIn(recorder.presence().values(), waiting))
        if (p.isPatient()) candidates << p;
    // The fallback below calls `first()`, which needs a list that is not empty.
    if (candidates.isEmpty()) co_return;

    std::optional<Presence> taken;
    if (const std::optional<int> number = models::numberNamedIn(page.message())) {
        for (const Presence& p : candidates)
            if (p.n() == *number) taken = p;
    }
    if (!taken) {
        for (const Presence& p : candidates) {
            // Entries without a name can't be matched by text; they can still be taken by number
            // or by wait.
            if (p.name().isEmpty()) continue;
            if (!models::namesInText(page.message(), {p.name()}).isEmpty()) {
                taken = p;
                break;
            }
        }
    }
    if (!taken) {
        // The earliest `movedAt` wins, and a tie keeps the one listed first: with 10:05, 10:02 and
        // 10:02, the second candidate is taken.
        taken = candidates.first();
        for (const Presence& p : candidates)
            if (p.movedAt() < taken->movedAt()) taken = p;
    }
    const Presence before = *taken;
    // Remembered before the checkout is awaited, so a page sent meanwhile can already place this
    // patient.
    _rememberTaken(before);
    const services::FloorPeopleContext context = _actions.peopleContext();
    QCoro::Task<bool> checking = _actions.floorPeople().checkout(context, before);
    QCoro::Task<PeopleResult> attempt = RoomStateActions::attemptPeople(std::move(checking));
    const PeopleResult result = co_await std::move(attempt);
    if (!life.alive() || !_actions.mounted()) co_return;
    if (result != PeopleResult::notStored) {
        // The entry as the checkout left it. Its `movedAt` is the mark by which the undo sees
        // whether anything happened later.
        const Presence after = _presenceOf(before.key()).value_or(before);
        const QString text = QStringLiteral("%1 taken from the %2").arg(_labelOf(before), waiting);
        _showUndoBar(text, [life, this, before, after, waiting] {
            if (life.alive())
                platform::startUnawaited(_undoPickUp(before, after, waiting),
                                         QStringLiteral("patients from pages: _undoPickUp"));
        });
    }
    _actions.notePeopleResult(result);
}

QCoro::Task<void> PatientsFromPages::_undoPickUp(Presence before, Presence after, QString waiting) {
    const std::shared_ptr<void> keep = _actions.keepAlive();
    if (!_actions.mounted()) co_return;
    // Like the other undos: a patient someone placed, or took back, since the
    // pickup stays where they are.
    const std::optional<Presence> now = _presenceOf(before.key());
    const PatientRef visit = PatientRef::of(before, before.movedAt());
    // Being gone is not enough. If the pickup left 10:00 and the patient was placed and checked
    // out again at 10:10, they are gone once more, but the times differ and the undo stops.
    if (!models::sameVisit(now, visit) || !now->gone() || now->movedAt() != after.movedAt()) {
        _peopleNote(QStringLiteral("%1 moved since; nothing changed.").arg(_labelOf(now.value_or(before))));
        co_return;
    }
    // Back in the waiting area, the patient must no longer count as taken, or a page could place
    // them without a new pickup.
    _forgetTaken(before);
    Presence::Changes back;
    back.room = waiting;
    back.gone = false;
    // The entry that is sent out carries the network time, while the lists kept in this object are
    // stamped with `deviceNow()`.
    back.movedAt = _actions.netNow();
    const Presence restored = before.copyWith(back);
    const services::FloorPeopleContext context = _actions.peopleContext();
    QCoro::Task<bool> sending = _actions.floorPeople().send(context, restored, now);
    co_await _actions.afterPeople(std::move(sending));
}

// Only names that the floor plan knows as rooms are offered for matching, so a recorder name
// missing from the plan can't become a target.
std::optional<models::PagedStaffAndRoom> PatientsFromPages::pagedTarget(
    const models::NotifySignalBroadcasted& page) const {
    const models::FloorPlan plan = _actions.bookkeepingPlan();
    QStringList rooms;
    for (const QString& name : _actions.recorder().rooms()) {
        const auto element = plan.byName(name);
        if (element && element->isRoom()) rooms << name;
    }
    return models::pagedStaffAndRoom(page, rooms, _actions.recorder().staffNames());
}

void PatientsFromPages::_showUndoBar(const QString& text, std::function<void()> undo) {
    _actions.bars().showUndoBar(text, std::move(undo));
}

bool PatientsFromPages::_undoBarLive() const { return _actions.bars().undoBarLive(); }

// Undos call this after finding nothing to do; without a mounted screen the note is dropped.
void PatientsFromPages::_peopleNote(const QString& text) {
    if (!_actions.mounted()) return;
    _actions.bars().showNote(text);
}

}  // namespace corvane::screens
