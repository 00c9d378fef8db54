/*
 * Carries out what the user picks for a room or a person, and holds the pick and the card options
 * the views draw from, with pickChanged and optionsChanged to announce them. Commands are
 * coroutines that close the room pick, apply the change and tell the others; a red note says when
 * storing or telling failed. The screen can go while a command waits, so a command that uses
 * members after a co_await takes a life watch first and checks it, with mounted(), before going
 * on. People changes get their data from peopleContext() and, apart from adding a patient and
 * marking staff, end in afterPeople().
 */
#include "screens/main/rooms/room_state_actions.h"

#include "models/floor/floor_auto_layout.h"
#include "models/people/presence_map.h"
#include "models/people/status_list.h"
#include "models/rooms/room_state_defaults.h"
#include "screens/main/shell/main_log.h"
#include "services/page/commands_in_flight.h"
#include "services/page/page_service.h"
#include "services/people/floor_people.h"
#include "services/rooms/room_state_recorder.h"
#include "ui/bottom_bars.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/floor/floor_host_guard.h"
#include "widgets/rooms/patient_label_dialog.h"
#include "widgets/rooms/timer_length_dialog.h"

#include <QLoggingCategory>

namespace corvane::screens {

using models::Presence;
using models::RoomStateButton;
using models::RoomStateEntry;

QList<int> defaultRoomTimers() { return {300, 600, 900, 1200, 1800, 2700, 3600}; }

QString waitedWords(const Presence& person, models::Timestamp now) {
    // Whole minutes, rounded down: 125 minutes gives "2h 5m". Under a minute gives "now", and so
    // does a move time ahead of `now`, whose difference is negative.
    const qint64 minutes = person.movedAt().microsTo(now) / 60'000'000;
    if (minutes < 1) return QStringLiteral("now");
    if (minutes < 60) return QStringLiteral("%1m").arg(minutes);
    return QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60);
}

RoomStateActions::RoomStateActions(QWidget* host, services::SignalRPageService& pages,
                                   services::RoomStateRecorder& recorder, services::FloorPeople& people,
                                   ui::BottomBars& bars, Clock deviceNow, QObject* parent)
    : QObject(parent),
      _host(host),
      _pages(pages),
      _recorder(recorder),
      _people(people),
      _bars(bars),
      _deviceNow(std::move(deviceNow)) {
    askLabel = [](QWidget* context, QString title, QString current) {
        return widgets::askPatientLabel(context, std::move(title), std::move(current));
    };
    askLength = [](QWidget* context, QString title) { return widgets::askTimerLength(context, std::move(title)); };
}

// Commands may still be suspended here. Ending the life makes their watches report it, so they
// stop before using this object.
RoomStateActions::~RoomStateActions() { _life.end(); }

models::Timestamp RoomStateActions::deviceNow() const { return _deviceNow ? _deviceNow() : models::Timestamp::now(); }

models::Timestamp RoomStateActions::netNow() const { return _pages.netNow(); }

std::optional<models::ThemePack> RoomStateActions::pack() const {
    if (_packOverride) return *_packOverride;
    if (!_host) return std::nullopt;
    return ui::AppThemeLookup::of(_host.data()).pack();
}

void RoomStateActions::setPack(std::optional<models::ThemePack> pack) { _packOverride = pack; }

QString RoomStateActions::personNoun() const { return models::personNoun(pack()); }

void RoomStateActions::setFloorPlan(const models::FloorPlan& plan) {
    if (plan.isSameAs(_floorPlan)) return;
    _floorPlan = plan;
    emit optionsChanged();
}

void RoomStateActions::setRoomTimers(const QList<int>& seconds) {
    if (seconds == _roomTimers) return;
    _roomTimers = seconds;
    emit optionsChanged();
}

void RoomStateActions::setCardOptions(bool showLastSignal, bool timerFill) {
    if (showLastSignal == _cardShowLastSignal && timerFill == _cardTimerFill) return;
    _cardShowLastSignal = showLastSignal;
    _cardTimerFill = timerFill;
    emit optionsChanged();
}

// Both halves change together under one pickChanged, and an unchanged pick stays silent. They are
// taken by value because callers pass _pickedRoom and _pickedPresenceId themselves.
void RoomStateActions::_setPick(std::optional<QString> room, std::optional<QString> presenceId) {
    if (room == _pickedRoom && presenceId == _pickedPresenceId) return;
    _pickedRoom = std::move(room);
    _pickedPresenceId = std::move(presenceId);
    emit pickChanged();
}

void RoomStateActions::pickRoom(const QString& room) { _setPick(room, std::nullopt); }

void RoomStateActions::togglePerson(const QString& key) {
    _setPick(_pickedRoom, _pickedPresenceId == key ? std::nullopt : std::optional<QString>(key));
}

// Leaves the person's id in place; pickRoom() clears it when the next room is opened.
void RoomStateActions::cancelRoomPick() { _setPick(std::nullopt, _pickedPresenceId); }

QCoro::Task<void> RoomStateActions::setRoomState(QString name, RoomStateButton state) {
    const platform::LifeWatch life = _life.watch();
    const std::shared_ptr<void> keep = _keepAlive;
    // Read at the click: the state is told to the others when this screen goes
    // meanwhile (a quit: the closing session waits for it, bounded).
    const QPointer<services::SignalRPageService> pages(&_pages);
    const std::optional<QString> channel = _recorder.roomStateChannelId();
    // `name` may be a staff member as well as a room. Either the staff list or a presence entry
    // under "s:" plus the name settles it.
    const bool staff =
        _recorder.staffNames().contains(name) || _recorder.presence().contains(QStringLiteral("s:") + name);
    services::UserAction telling =
        _pages.userActions().start(QStringLiteral("Room state: %1 %2").arg(name, state.label()));
    std::optional<services::UserAction> marking;
    if (staff) marking = _pages.userActions().start(QStringLiteral("Staff mark: %1 %2").arg(name, state.label()));
    _setPick(std::nullopt, _pickedPresenceId);
    // The local state comes first, so this device has it even when the broadcast then fails.
    QCoro::Task<void> applying = _recorder.applyLocal(name, state.id(), state.label());
    co_await std::move(applying);
    if (!pages) co_return;
    QCoro::Task<bool> broadcasting =
        pages->broadcastRoomState(channel, name, state.id(), state.label(), state.alerts());
    const bool ok = co_await std::move(broadcasting);
    if (ok)
        telling.release();
    else
        telling.giveUp(services::GiveUpReason::refused);
    if (staff) {
        // The mark goes through this screen's store, which went with it.
        if (!life.alive() || !mounted()) {
            if (marking) marking->giveUp(services::GiveUpReason::screenWent);
            co_return;
        }
        // Built after the broadcast, so the mark works on the people and states of this moment,
        // not of the click.
        const services::FloorPeopleContext context = peopleContext();
        QCoro::Task<bool> markingState = _people.markStaffState(context, name, state);
        try {
            co_await std::move(markingState);
        } catch (const std::exception& e) {
            qCWarning(lcRoomActions).noquote() << "[MainScreen] staff state not stored:" << e.what();
        }
        if (marking) marking->release();
    }
    // Checked again because marking a staff state was one more wait. The red note is about the
    // broadcast; a mark that throws goes to the log.
    if (!life.alive() || !mounted()) co_return;
    if (!ok) _bars.showRedNote(kNotToldState.arg(name));
}

QCoro::Task<void> RoomStateActions::setRoomTimer(QString room, std::optional<std::chrono::seconds> length) {
    const platform::LifeWatch life = _life.watch();
    _setPick(std::nullopt, std::nullopt);
    const auto it = _recorder.roomStates().constFind(room);
    const std::optional<RoomStateEntry> entry =
        it == _recorder.roomStates().cend() ? std::nullopt : std::optional<RoomStateEntry>(*it);
    // A timer has no message of its own: the room's present state is sent again under a wire id
    // made from a new start and length. A room without a state uses "timer" and "Timer"; without a
    // length the state goes out with no timer.
    const QString label = entry ? entry->labelIn(roomStateButtonsFor(room)) : QStringLiteral("Timer");
    const QString stateId = entry ? entry->stateId() : QStringLiteral("timer");
    const QString wireId = RoomStateEntry(deviceNow(), stateId, label, length).wireId();
    // Read at the click, and counted from it: the timer is told to the others when this
    // screen goes meanwhile.
    const std::shared_ptr<void> keep = _keepAlive;
    const QPointer<services::SignalRPageService> pages(&_pages);
    const std::optional<QString> channel = _recorder.roomStateChannelId();
    services::UserAction counted = _pages.userActions().start(QStringLiteral("Room timer: %1 %2").arg(room, label));
    QCoro::Task<void> applying = _recorder.applyLocal(room, wireId, label);
    co_await std::move(applying);
    if (!pages) co_return;
    QCoro::Task<bool> telling = pages->broadcastRoomState(channel, room, wireId, label);
    const bool ok = co_await std::move(telling);
    if (ok)
        counted.release();
    else
        counted.giveUp(services::GiveUpReason::refused);
    if (!life.alive() || !mounted()) co_return;
    if (!ok) _bars.showRedNote(kNotToldTimer);
}

QCoro::Task<void> RoomStateActions::customRoomTimer(QString room) {
    const platform::LifeWatch life = _life.watch();
    // The pick stays while the dialog is open, so cancelling leaves the picker open. The timer
    // counts from the answer, as setRoomTimer() reads the clock after it.
    QCoro::Task<std::optional<std::chrono::seconds>> asking = askLength(_host, QStringLiteral("Timer for ") + room);
    const std::optional<std::chrono::seconds> length = co_await std::move(asking);
    if (!life.alive() || !mounted() || !length) co_return;
    QCoro::Task<void> setting = setRoomTimer(room, length);
    co_await std::move(setting);
}

std::optional<std::chrono::seconds> RoomStateActions::roomTimerOf(const QString& room) const {
    // None stands for both a room without a state and a state without a timer.
    const auto it = _recorder.roomStates().constFind(room);
    return it == _recorder.roomStates().cend() ? std::nullopt : it->timer();
}

QString RoomStateActions::waitedWordsFor(const Presence& person) const { return waitedWords(person, deviceNow()); }

QCoro::Task<void> RoomStateActions::labelPatient(Presence person) {
    const platform::LifeWatch life = _life.watch();
    const std::shared_ptr<void> keep = _keepAlive;
    const QString title = QStringLiteral("Rename %1 #%2").arg(personNoun()).arg(person.n());
    QCoro::Task<std::optional<QString>> asking = askLabel(_host, title, person.name());
    const std::optional<QString> answer = co_await std::move(asking);
    if (!life.alive() || !mounted() || !answer) co_return;
    // The pick closes on an answer, not on the click, so a cancelled rename keeps the person
    // chosen. The context is also taken after the dialog, as people may have changed meanwhile.
    _setPick(std::nullopt, std::nullopt);
    const services::FloorPeopleContext context = peopleContext();
    QCoro::Task<bool> labelling = _people.label(context, person, *answer);
    co_await afterPeople(std::move(labelling));
}

QCoro::Task<void> RoomStateActions::removeFromRoom(QList<Presence> people) {
    const platform::LifeWatch life = _life.watch();
    const std::shared_ptr<void> keep = _keepAlive;
    _setPick(std::nullopt, std::nullopt);
    // One at a time, with a fresh context for each, so a removal sees the presence the earlier
    // ones left behind. A removal that fails is noted by afterPeople() and the loop goes on; once
    // the screen goes, the rest are left in place.
    for (const Presence& person : people) {
        if (!life.alive() || !mounted()) co_return;
        const services::FloorPeopleContext context = peopleContext();
        QCoro::Task<bool> removing =
            person.isPatient() ? _people.checkout(context, person) : _people.move(context, person, std::nullopt);
        co_await afterPeople(std::move(removing));
    }
}

QCoro::Task<void> RoomStateActions::moveFromCard(Presence person, QString room) {
    const std::shared_ptr<void> keep = _keepAlive;
    _setPick(std::nullopt, std::nullopt);
    const services::FloorPeopleContext context = peopleContext();
    // No watch is needed here: nothing of this object is used after the wait, and afterPeople()
    // keeps its own.
    QCoro::Task<bool> moving = _people.move(context, person, room);
    co_await afterPeople(std::move(moving));
}

QCoro::Task<void> RoomStateActions::setPatientStateFromCard(Presence person, RoomStateButton state) {
    const std::shared_ptr<void> keep = _keepAlive;
    _setPick(std::nullopt, std::nullopt);
    const services::FloorPeopleContext context = peopleContext();
    QCoro::Task<bool> setting = _people.setPersonState(context, person, state);
    co_await afterPeople(std::move(setting));
}

QCoro::Task<void> RoomStateActions::addPatientTo(QString room) {
    const platform::LifeWatch life = _life.watch();
    const std::shared_ptr<void> keep = _keepAlive;
    _setPick(std::nullopt, std::nullopt);
    services::FloorPeople::Added added;
    // Tells an exception apart from an `added` that came back without ok: the first is reported as
    // not stored, the second as not told to the others.
    bool stored = true;
    try {
        const services::FloorPeopleContext context = peopleContext();
        QCoro::Task<services::FloorPeople::Added> adding = _people.addPatient(context, room);
        added = co_await std::move(adding);
    } catch (const std::exception& e) {
        qCWarning(lcRoomActions).noquote() << "[MainScreen] patient not stored:" << e.what();
        stored = false;
    }
    if (!life.alive() || !mounted()) co_return;
    if (!stored) {
        _bars.showRedNote(kNotStored);
        co_return;
    }
    const auto waiting = bookkeepingPlan().waitingArea();
    // onAddedHere is optional and is called for a patient added to the waiting area of the
    // bookkeeping plan. It comes before the check of added.ok, so a failed telling doesn't hold it
    // back.
    if (added.patient && waiting && waiting->name() == room && onAddedHere) onAddedHere(*added.patient, room);
    if (!added.ok) _bars.showRedNote(kNotToldPeople);
}

services::FloorPeopleContext RoomStateActions::peopleContext() {
    services::FloorPeopleContext context;
    context.plan = bookkeepingPlan();
    context.people = _recorder.presence();
    context.roomStates = _recorder.roomStates();
    // The context may outlive this object inside a running service call. Its callbacks therefore
    // go through the QPointer, and `recorder` is followed after that check.
    const QPointer<RoomStateActions> self(this);
    context.stateButtonsFor = [self](const QString& name) {
        return self ? self->roomStateButtonsFor(name) : QList<RoomStateButton>();
    };
    context.roomStateChannelId = _recorder.roomStateChannelId();
    services::RoomStateRecorder* recorder = &_recorder;
    context.onLocalPresence = [self, recorder](const Presence& presence) {
        if (self) recorder->applyLocalPresence(presence);
    };
    // Lets people changes set a room's state by the same path as a tap, broadcast and note
    // included.
    context.setRoomState = roomStateSetter();
    context.patientButtons = patientButtons();
    return context;
}

QList<RoomStateButton> RoomStateActions::patientButtons() const {
    const auto fromLists = models::patientButtonsFrom(_recorder.statusLists());
    // A list that is present but empty is taken as it is, and the picker then leaves its patient
    // state section out; the pack's defaults apply when there is no list.
    return fromLists ? *fromLists : models::defaultPatientStatesFor(pack());
}

models::FloorPlan RoomStateActions::bookkeepingPlan() const {
    if (!_floorPlan.isEmpty()) return _floorPlan;
    return models::autoFloorLayout(_recorder.rooms(), _recorder.staffNames());
}

QList<RoomStateButton> RoomStateActions::roomStateButtonsFor(const QString& name) const {
    // Set before each lookup, so the recorder holds the people states of the present pack by the
    // time it is asked for buttons.
    _recorder.peopleStates = models::defaultPeopleStatesFor(pack());
    const QList<RoomStateButton> buttons = _recorder.buttonsFor(name);
    return buttons.isEmpty() ? models::defaultRoomStatesFor(pack()) : buttons;
}

QCoro::Task<RoomStateActions::PeopleResult> RoomStateActions::attemptPeople(QCoro::Task<bool> work) {
    // Stays notStored unless the task returns, so an exception needs nothing but the log line.
    // False from the task means stored but not told.
    PeopleResult result = PeopleResult::notStored;
    try {
        const bool ok = co_await std::move(work);
        result = ok ? PeopleResult::told : PeopleResult::notTold;
    } catch (const std::exception& e) {
        qCWarning(lcRoomActions).noquote() << "[MainScreen] people change not stored:" << e.what();
    }
    co_return result;
}

void RoomStateActions::notePeopleResult(PeopleResult result) {
    if (!mounted()) return;
    if (result == PeopleResult::notStored)
        _bars.showRedNote(kNotStored);
    else if (result == PeopleResult::notTold)
        _bars.showRedNote(kNotToldPeople);
}

QCoro::Task<void> RoomStateActions::afterPeople(QCoro::Task<bool> work) {
    const platform::LifeWatch life = _life.watch();
    const std::shared_ptr<void> keep = _keepAlive;
    QCoro::Task<PeopleResult> attempt = attemptPeople(std::move(work));
    const PeopleResult result = co_await std::move(attempt);
    // Comes before notePeopleResult(), which reads members: once the object is gone even mounted()
    // may not be called.
    if (!life.alive()) co_return;
    notePeopleResult(result);
}

QList<Presence> RoomStateActions::peopleIn(const QString& room) const {
    QStringList staff = _recorder.staffNames();
    // Staff named just in the floor plan are added, without repeating a name, so they too count as
    // known people.
    for (const QString& name : _floorPlan.staff())
        if (!staff.contains(name)) staff << name;
    return models::presentIn(models::knownPeople(_recorder.presence().values(), staff), room);
}

std::function<QCoro::Task<void>(QString, RoomStateButton)> RoomStateActions::roomStateSetter() {
    // The function may be kept past this object, so the raw `this` is guarded by the life watch.
    return widgets::whileHostAlive(_life.watch(), [this](QString room, RoomStateButton state) {
        return setRoomState(std::move(room), std::move(state));
    });
}

}  // namespace corvane::screens
