/*
 * Folds room-state and presence pages into two in-memory maps and their stores, emitting changed()
 * as the maps are replaced. start() connects to the source, loads the stored maps and runs
 * _resolveRooms, which reads configuration, layout and status lists, files the queued pages,
 * replays the held ones and reads the history until that has succeeded once. Before the first
 * resolution sets _ready, live pages wait in _pending; afterwards they go straight to _file.
 * Coroutines that resume after a wait ask their life watch before they touch a member.
 */
#include "services/rooms/room_state_recorder.h"

#include "models/board/button_purpose.h"
#include "models/people/presence_page.h"
#include "models/rooms/room_signals.h"
#include "models/rooms/room_state_defaults.h"
#include "platform/exception_text.h"
#include "platform/unawaited_task.h"
#include "services/rooms/rooms_log.h"

#include <QLoggingCategory>
#include <QSet>

namespace corvane::services {

using models::NotifySignalBroadcasted;
using models::Presence;
using models::RoomStateEntry;

namespace {

QString whatFailed(const std::exception_ptr& error) {
    return platform::exceptionText(error, QStringLiteral("unknown failure"));
}

}  // namespace

// _wallNow is declared before the two stores, so both get the clock with its fallback already
// chosen; the wallNow parameter may have been moved from by then.
RoomStateRecorder::RoomStateRecorder(RoomStateSource& source, platform::PreferenceStore& prefs, Clock wallNow,
                                     QObject* parent)
    : QObject(parent),
      _source(source),
      _wallNow(wallNow ? std::move(wallNow) : Clock([] { return models::Timestamp::now(); })),
      _presenceStore(prefs, _wallNow),
      _roomStateStore(prefs, _wallNow) {}

// Disconnecting comes first so that no new work starts; ending _life then tells suspended
// coroutines that their members are gone.
RoomStateRecorder::~RoomStateRecorder() {
    dispose();
    _life.end();
}

// Call it once: a second call would connect the signals again and each page would be filed twice.
QCoro::Task<void> RoomStateRecorder::start() {
    if (_disposed) co_return;
    _subscriptions.append(connect(&_source, &RoomStateSource::roomStates, this, &RoomStateRecorder::_onSignal));
    _subscriptions.append(connect(&_source, &RoomStateSource::channelUpdates, this, [this] {
        platform::startUnawaited(_resolveFromStream(false), QStringLiteral("room state recorder: _resolveFromStream"));
    }));
    _subscriptions.append(connect(&_source, &RoomStateSource::layoutUpdates, this, [this] {
        _held.forgetUnknown();
        platform::startUnawaited(_resolveFromStream(true), QStringLiteral("room state recorder: _resolveFromStream"));
    }));
    // Both maps are filled before the first wait, while arriving pages still go to _pending, so
    // live changes land on top of the stored floor instead of being overwritten by it.
    _roomStates = _roomStateStore.all();
    _presence = _presenceStore.all();
    co_await _resolveRooms(false);
}

// While another resolution runs this completes at once, with the re-read still ahead in that run's
// next pass.
QCoro::Task<void> RoomStateRecorder::refresh() { co_await _resolveRooms(true); }

QCoro::Task<void> RoomStateRecorder::_resolveFromStream(bool refreshConfig) {
    // Nobody awaits a stream's resolution: its failure is said here.
    std::exception_ptr failure;
    try {
        co_await _resolveRooms(refreshConfig);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) qCWarning(lcRooms).noquote() << "[RoomStateRecorder] resolution failed:" << whatFailed(failure);
}

QCoro::Task<void> RoomStateRecorder::_resolveRooms(bool refreshConfig) {
    if (_disposed) co_return;
    // Requests made during a pass are folded into one more: two layout updates and a channel
    // update leave both flags set, and the next pass reads the configuration once.
    if (_resolving) {
        _rerunRequested = true;
        if (refreshConfig) _rerunNeedsConfig = true;
        co_return;
    }
    _resolving = true;
    // Taken before any wait, because afterwards _life itself may already be destroyed along with
    // the recorder.
    const platform::LifeWatch life = _life.watch();
    std::exception_ptr failure;
    try {
        bool readConfig = refreshConfig;
        while (true) {
            // Cleared at the start of the pass, so a request made during any wait below is still
            // seen at the end.
            _rerunRequested = false;
            if (readConfig || !_configLoaded) {
                bool configFailed = false;
                std::optional<models::RoomStateConfig> config;
                try {
                    QCoro::Task<models::RoomStateConfig> reading = _source.roomStateConfig();
                    config = co_await std::move(reading);
                } catch (...) {
                    // Only a local is set here: the recorder may be gone by now, and the check
                    // below has to come before any member is touched.
                    configFailed = true;
                }
                // life is asked first because _disposed is itself a member. Returning leaves
                // _resolving set, which no longer matters: a disposed recorder refuses every later
                // resolution.
                if ((!life.alive() || _disposed)) co_return;
                // A failed read keeps the earlier buttons and channel but drops the column title,
                // so the room column is then looked up without one.
                if (configFailed) {
                    // Left unloaded, so the next resolution tries again.
                    _roomColumn.reset();
                } else {
                    _stateButtons = config->buttons();
                    _roomStateChannelId = config->channel();
                    _roomColumn = config->roomColumnTitle();
                    _configLoaded = true;
                }
            }
            if ((!life.alive() || _disposed)) co_return;
            std::optional<models::Layout> layout;
            try {
                QCoro::Task<std::optional<models::Layout>> layoutRead = _source.mainLayout();
                layout = co_await std::move(layoutRead);
            } catch (...) {
                layout.reset();
            }
            if ((!life.alive() || _disposed)) co_return;
            // An unread board keeps the rooms known so far: live pages for them still count.
            if (layout)
                _rooms = _roomNamesOf(layout);
            else
                qCInfo(lcRooms).noquote()
                    << QStringLiteral("[RoomStateRecorder] main layout unread; keeping %1 rooms").arg(_rooms.size());
            // Has to follow the room names, since _roomNamesOf fills the links that decide whether
            // any status list is needed.
            co_await _refreshStatusLists(readConfig);
            if ((!life.alive() || _disposed)) co_return;
            // Nothing suspends between raising _ready and draining, so a newly arriving page
            // cannot be filed ahead of those queued before it.
            _ready = true;
            _drain();
            _replayHeld();
            // The catch-up counts only once it could match pages to rooms and read the history.
            if (!_caughtUp && !_rooms.isEmpty()) {
                // The answer stays in a local until the check has passed; assigning it straight to
                // _caughtUp could write into a destroyed recorder.
                const bool caughtUp = co_await _catchUp();
                if ((!life.alive() || _disposed)) co_return;
                _caughtUp = caughtUp;
            }
            emit changed();
            // Read after the emit, so a refresh() called by a slot on changed() still gets its
            // pass in this run.
            readConfig = std::exchange(_rerunNeedsConfig, false);
            if (!_rerunRequested) break;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!life.alive()) co_return;
    // Cleared before the rethrow; otherwise one failure would leave every later call asking for a
    // rerun that nobody carries out.
    _resolving = false;
    if (failure) std::rethrow_exception(failure);
}

// Also replaces the clashing names, staff names and list links when a room column is found.
// Without one it returns no rooms, which keeps the history catch-up waiting too.
QStringList RoomStateRecorder::_roomNamesOf(const std::optional<models::Layout>& layout) {
    if (!layout) return {};
    QStringList titles;
    for (const auto& set : layout->itemSets()) titles.append(set.name());
    const int index = models::resolveRoomColumn(titles, _roomColumn);
    if (index < 0) return {};
    const models::RoomNames names = models::roomNamesFrom(index, *layout);
    _clashingNames = names.sharedNames;
    _staffNames = models::staffNamesFrom(index, *layout);
    QMap<QString, QString> links = models::statusListByRoom(index, *layout);
    const QMap<QString, QString> staffLinks =
        models::statusListByRoom(index, *layout, models::ButtonPurpose::who, QStringLiteral("people"));
    // insert replaces an existing link, so a staff name that also appears among the room links
    // ends up with its "people" list.
    for (auto it = staffLinks.cbegin(); it != staffLinks.cend(); ++it)
        if (_staffNames.contains(it.key())) links.insert(it.key(), it.value());
    _listOfRoom = links;
    return names.rooms;
}

QCoro::Task<void> RoomStateRecorder::_refreshStatusLists(bool force) {
    bool anyLinked = false;
    for (const QString& id : std::as_const(_listOfRoom))
        if (!id.isEmpty()) anyLinked = true;
    // With no links left the cache is dropped, so a link added later causes a fresh read. The noun
    // override is kept outside this object and has to be withdrawn as well.
    if (!anyLinked) {
        _statusLists.clear();
        _statusListsLoaded = false;
        models::setPersonNounOverride(std::nullopt);
        co_return;
    }
    // Loaded lists are reused until a pass that re-reads the configuration forces a new read.
    if (_statusListsLoaded && !force) co_return;
    const platform::LifeWatch life = _life.watch();
    std::optional<QList<models::StatusList>> lists;
    try {
        QCoro::Task<QList<models::StatusList>> reading = _source.statusLists();
        lists = co_await std::move(reading);
    } catch (...) {
        // A failed read keeps what was there.
    }
    if ((!life.alive() || _disposed) || !lists) co_return;
    _statusLists = *lists;
    _statusListsLoaded = true;
    models::setPersonNounOverride(models::personNounFromListName(models::patientListNameFrom(_statusLists)));
}

void RoomStateRecorder::_onSignal(const NotifySignalBroadcasted& signal) {
    if (_disposed) return;
    if (_ready)
        _file(signal);
    else
        _pending.append(signal);
}

void RoomStateRecorder::_drain() {
    // The queue is emptied before filing, so a slot that calls dispose() in the middle clears the
    // member and not the list being walked.
    const QList<NotifySignalBroadcasted> queued = std::exchange(_pending, {});
    for (const auto& signal : queued) {
        if (_disposed) return;
        _file(signal);
    }
}

void RoomStateRecorder::_file(const NotifySignalBroadcasted& signal) {
    if (models::isPresenceSignal(signal)) {
        const std::optional<Presence> move = models::presenceOfSignal(signal, _source.netNow());
        if (!move) return;
        // The rooms surface reads the same store and may have stored this move first.
        const auto shown = _presence.constFind(move->key());
        const auto taken =
            _presenceStore.accept(*move, shown == _presence.cend() ? std::nullopt : std::optional<Presence>(*shown));
        // There are three outcomes: an error is logged and the map stays as it was, false leaves
        // the map alone, and true puts the move into it.
        if (!taken) {
            qCWarning(lcRooms).noquote() << "[RoomStateRecorder] presence not stored:" << taken.error().message;
            return;
        }
        if (taken.value() && !_disposed) _setPresence(*move);
        return;
    }
    // A page without a state ends here and is not held. Passing this line therefore means that the
    // state was readable and only the room or staff name was not found.
    if (!models::stateOfStatusSignal(signal) || _fileStatus(signal)) return;
    // A room not known here yet, as when it was just renamed on another
    // computer: held, and the rooms are read again to place it.
    if (_held.hold(signal))
        platform::startUnawaited(_resolveFromStream(false), QStringLiteral("room state recorder: _resolveFromStream"));
}

bool RoomStateRecorder::_fileStatus(const NotifySignalBroadcasted& signal) {
    const auto room = models::roomOfStatusSignal(signal, _rooms + _staffNames);
    const auto state = models::stateOfStatusSignal(signal);
    if (!room || !state) return false;
    // An undated page is given the source's time now.
    const models::Timestamp at = signal.created() ? *signal.created() : _source.netNow();
    const auto status = _roomStateStore.setRoomState(*room, state->first, state->second, at);
    if (!status) qCWarning(lcRooms).noquote() << "[RoomStateRecorder] room state not stored:" << status.error().message;
    // The map takes the state even when the store refused it, unlike a presence page. Live pages
    // count in arrival order, without the time comparison that _catchUp makes.
    if (!_disposed) _setRoomEntry(*room, RoomStateEntry(at, state->first, state->second));
    return true;
}

void RoomStateRecorder::_replayHeld() {
    // Once disposed, the rest are dropped as placed.
    _held.replay([this](const NotifySignalBroadcasted& signal) { return _disposed || _fileStatus(signal); });
}

QCoro::Task<bool> RoomStateRecorder::_catchUp() {
    if (_rooms.isEmpty()) co_return false;
    const platform::LifeWatch life = _life.watch();
    std::exception_ptr failure;
    try {
        QCoro::Task<QList<NotifySignalBroadcasted>> reading = _source.roomStateHistory(_roomStateChannelId);
        const QList<NotifySignalBroadcasted> history = co_await std::move(reading);
        if (!life.alive() || _disposed) co_return false;
        // An empty history counts as a finished catch-up, so it is not asked for again.
        if (history.isEmpty()) co_return true;
        // Read after the wait, so that a live page stored while the history was loading is
        // included and an older history page does not replace it.
        const QMap<QString, RoomStateEntry> stored = _roomStateStore.all();
        const QStringList names = _rooms + _staffNames;
        QSet<QString> decidedRooms;
        QSet<QString> decidedPeople;
        int changes = 0;
        // Newest first: the first page per room or person decides.
        for (const auto& signal : history) {
            if (models::isPresenceSignal(signal)) {
                const std::optional<Presence> move = models::presenceOfSignal(signal, _source.netNow());
                if (!move || decidedPeople.contains(move->key())) continue;
                // The person is decided before the store answers: if it declines the newest move,
                // older ones are not tried.
                decidedPeople.insert(move->key());
                const auto applied = _presenceStore.apply(*move);
                if (!applied || !applied.value()) continue;
                if (_disposed) co_return false;
                _setPresence(*move);
                ++changes;
                continue;
            }
            const auto room = models::roomOfStatusSignal(signal, names);
            if (!room || decidedRooms.contains(*room)) continue;
            decidedRooms.insert(*room);
            const auto state = models::stateOfStatusSignal(signal);
            if (!state) {
                // Says nothing about the state: an older page may still decide.
                decidedRooms.remove(*room);
                continue;
            }
            // Without a date the page cannot be compared with the stored entry. Its room stays
            // decided all the same, so older pages do not step in.
            if (!signal.created()) continue;
            const models::Timestamp at = *signal.created();
            const auto held = stored.constFind(*room);
            // Only a strictly newer page wins: with 10:05 stored, pages from 10:03 and 10:05 are
            // skipped and one from 10:06 is applied. Reading the same history again thus changes
            // no stored room.
            if (held != stored.cend() && !(held->at() < at)) continue;
            const auto status = _roomStateStore.setRoomState(*room, state->first, state->second, at);
            if (!status)
                qCWarning(lcRooms).noquote() << "[RoomStateRecorder] room state not stored:" << status.error().message;
            // Entries set earlier in this loop emit changed(), and a slot on it may have disposed
            // the recorder even though nothing here waits.
            if (_disposed) co_return false;
            _setRoomEntry(*room, RoomStateEntry(at, state->first, state->second));
            ++changes;
        }
        if (changes > 0) emit changed();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) qCWarning(lcRooms).noquote() << "[RoomStateRecorder] catch-up skipped: " + whatFailed(failure);
    // False makes the next resolution try again. What was applied before the failure stays.
    co_return !failure;
}

QCoro::Task<void> RoomStateRecorder::applyLocal(QString room, QString stateId, QString label) {
    const models::Timestamp now = _wallNow();
    const auto status = _roomStateStore.setRoomState(room, stateId, label, now);
    if (!status) qCWarning(lcRooms).noquote() << "[RoomStateRecorder] room state not stored:" << status.error().message;
    // By now the store has been asked, even after dispose(); only the map and changed() are held
    // back. With no wait in the body, the work is done when the call returns.
    if (_disposed || room.trimmed().isEmpty() || stateId.trimmed().isEmpty()) co_return;
    _setRoomEntry(room, RoomStateEntry(now, stateId, label));
}

void RoomStateRecorder::applyLocalPresence(const Presence& presence) {
    if (_disposed) return;
    _setPresence(presence);
}

QList<models::RoomStateButton> RoomStateRecorder::buttonsFor(const QString& room) const {
    return models::statusButtonsFor(_listOfRoom, _stateButtons, _statusLists, peopleStates, room);
}

// Stops the intake but keeps both maps, so the accessors go on answering with the last known
// floor. Repeated calls do nothing.
void RoomStateRecorder::dispose() {
    if (_disposed) return;
    _disposed = true;
    for (const auto& c : std::as_const(_subscriptions)) disconnect(c);
    _subscriptions.clear();
    _pending.clear();
}

// The insert detaches next from the shared data, so copies taken earlier stay as they were.
// roomStates() returns a reference to the member, so a caller who wants a snapshot has to copy it.
void RoomStateRecorder::_setRoomEntry(const QString& room, const RoomStateEntry& entry) {
    QMap<QString, RoomStateEntry> next = _roomStates;
    next.insert(room, entry);
    _roomStates = next;
    emit changed();
}

// Writes nothing to the store: _file and _catchUp have done so before calling, and
// applyLocalPresence leaves it to its caller.
void RoomStateRecorder::_setPresence(const Presence& presence) {
    _presence = models::withPresence(_presence, presence);
    emit changed();
}

}  // namespace corvane::services
