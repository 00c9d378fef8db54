/*
 * Holds the room states, the status lists, the room column and the channel room states go to, and
 * saves edits to the account. A setter changes the copy in memory, then schedules one of two save
 * loops: one writes states, channel and column together, the other the status lists.
 * loadRoomStates fills the same fields, and both loops stay off until it has succeeded once. The
 * two base fields remember what the account was last known to hold, and a read that meets unsaved
 * edits merges against them. Status lists and the room column live in the shared context, not
 * here.
 */
#include "screens/setup/rooms/room_states_section.h"

#include "models/rooms/room_state_defaults.h"
#include "models/rooms/room_state_layout.h"
#include "screens/setup/rooms/row_bindings.h"
#include "screens/setup/rooms/status_list_rules.h"
#include "screens/setup/shell/list_merge.h"
#include "services/page/page_service.h"
#include "ui/snack_bar.h"
#include "ui/snack_bar_messenger.h"
#include "ui/theme/app_theme_scope.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace corvane::screens::setup {

RoomStatesSection::RoomStatesSection(SetupContext& context, QWidget& host)
    : QObject(&host), _context(context), _host(host) {
    // Each loop gets two ways to write: this pass, which also moves the base forward, and below a
    // factory of passes that hold only copies and can run without this object.
    _roomStatesLoop =
        new SaveLoop([this](services::ActionPass action) { return _writeRoomStates(std::move(action)); }, {}, this);
    _statusListsLoop =
        new SaveLoop([this](services::ActionPass action) { return _writeStatusLists(std::move(action)); }, {}, this);
    _roomStatesLoop->setPassFromCopy([this] { return _roomStatesCopy(); });
    _statusListsLoop->setPassFromCopy([this] { return _statusListsCopy(); });
    _roomStatesLoop->setWhat(QStringLiteral("Room states"));
    _statusListsLoop->setWhat(QStringLiteral("Status lists"));
    // Off until the account's lists were read.
    _roomStatesLoop->setEnabled(false);
    _statusListsLoop->setEnabled(false);
    _context.addLoop(_roomStatesLoop);
    _context.addLoop(_statusListsLoop);
    // A running room-states loop makes the column and channel setters refuse, so the cards have to
    // be drawn again when a run starts or ends.
    connect(_roomStatesLoop, &SaveLoop::runningChanged, this, &RoomStatesSection::changed);
    connect(_statusListsLoop, &SaveLoop::runningChanged, this, &RoomStatesSection::changed);
}

// Coroutines still waiting hold a watch on _life; ending it makes them leave this object's fields
// alone when they resume.
RoomStatesSection::~RoomStatesSection() { _life.end(); }

void RoomStatesSection::setRowBindings(std::unique_ptr<RowBindings> bindings) {
    _rows = std::move(bindings);
    emit changed();
}

QList<EditSet> RoomStatesSection::columns() const { return _rows ? _rows->columns() : QList<EditSet>(); }

void RoomStatesSection::setEditingListId(const QString& id) {
    _editingListId = id;
    emit changed();
}

QList<models::RoomStateButton> RoomStatesSection::editingStates() const {
    // An empty id stands for the account's room states; an id that no list has gives an empty
    // result.
    if (_editingListId.isEmpty()) return _roomStates;
    for (const auto& list : _context.statusLists())
        if (list.id() == _editingListId) return list.states();
    return {};
}

int RoomStatesSection::editingStatesMax() const {
    // Qualified because the member of the same name would hide the free function.
    return setup::editingStatesMax(_context.statusLists(), _editingListId);
}

void RoomStatesSection::setEditingStates(const QList<models::RoomStateButton>& states) {
    if (!_editingListId.isEmpty()) {
        QList<models::StatusList> lists = _context.statusLists();
        for (auto& list : lists)
            if (list.id() == _editingListId) list = models::StatusList(list.id(), list.name(), states);
        _context.setStatusLists(lists);
        emit changed();
        _statusListsLoop->schedule();
        return;
    }
    _roomStates = states;
    emit changed();
    _roomStatesLoop->schedule();
}

// Replaces all the lists at once. Without a value in editing the choice of list stays; an empty
// string in it switches to the room states.
void RoomStatesSection::setStatusLists(const QList<models::StatusList>& lists, std::optional<QString> editing) {
    if (editing) _editingListId = *editing;
    _context.setStatusLists(lists);
    _statusListsLoop->schedule();
}

// A pick is dropped while the room-states loop runs, and before the account was read, when there
// is no stored title to compare it with.
void RoomStatesSection::setRoomColumnTitle(const std::optional<QString>& title) {
    // The entry already shown, picked again, changes nothing to write.
    if (_roomStatesLoop->isRunning() || !_roomStatesLoaded || title == _context.roomColumn()) return;
    _context.setRoomColumn(title);
    emit changed();
    _roomStatesLoop->schedule();
}

void RoomStatesSection::setRoomStateChannel(const std::optional<QString>& channelId) {
    if (_roomStatesLoop->isRunning() || !_roomStatesLoaded || channelId == _roomStateChannelId) return;
    _roomStateChannelId = channelId;
    emit changed();
    _roomStatesLoop->schedule();
}

int RoomStatesSection::roomColumnIndex() const {
    const QList<EditSet> sets = columns();
    if (sets.isEmpty()) return -1;
    QStringList titles;
    for (const auto& column : sets) titles << column.name;
    const int index = models::resolveRoomColumn(titles, _context.roomColumn());
    // roomColumnName indexes the columns with this, so anything out of range becomes -1.
    return index >= 0 && index < sets.size() ? index : -1;
}

QString RoomStatesSection::roomColumnName() const {
    const int index = roomColumnIndex();
    return index >= 0 ? columns()[index].name : QStringLiteral("Where");
}

int RoomStatesSection::whoColumnIndex() const {
    const QList<EditSet> sets = columns();
    QStringList titles;
    for (const auto& column : sets) titles << column.name;
    const int index = models::whoColumnIndex(titles);
    return index >= 0 && index < sets.size() && index != roomColumnIndex() ? index : -1;
}

// The row's own list wins; without one it is the People list, or an empty string if the account
// does not have that list.
QString RoomStatesSection::whoListOf(const QString& row) const {
    const QString own = listIdOfRow(columns(), whoColumnIndex(), row);
    if (!own.isEmpty()) return own;
    const auto& lists = _context.statusLists();
    const bool people = std::any_of(lists.cbegin(), lists.cend(),
                                    [](const models::StatusList& list) { return list.id() == kPeopleListId; });
    return people ? kPeopleListId : QString();
}

namespace {
// The passes on copies of the lists: they need nothing of the screen.
QCoro::Task<SaveLoop::PassResult> writeRoomStates(QPointer<services::SignalRPageService> service,
                                                  services::ActionPass action,
                                                  QPointer<ui::SnackBarMessenger> messenger,
                                                  QList<models::RoomStateButton> list, std::optional<QString> channel,
                                                  std::optional<QString> column) {
    // The page service goes with the session (a sign-out, a quit): then nothing is written.
    if (!service) co_return SaveLoop::PassResult::failed;
    // No state left: the account keeps its stored ones.
    if (list.isEmpty()) co_return SaveLoop::PassResult::nothingToWrite;
    // States, channel and column travel in one call, so the exit for an empty list above leaves a
    // changed channel or column unwritten too.
    const bool ok = co_await service->settingsLayouts().saveRoomStateList(std::move(action), list, channel, column);
    if (ok) co_return SaveLoop::PassResult::written;
    SetupContext::noteOn(messenger,
                         QStringLiteral("Room states were not saved. The other screens still have the old buttons; "
                                        "change one again when the connection is back."),
                         ui::kSnackBarDefaultDuration, true);
    co_return SaveLoop::PassResult::failed;
}

// Unlike the room states, an empty set of lists is written, so removing the last list reaches the
// account.
QCoro::Task<SaveLoop::PassResult> writeStatusLists(QPointer<services::SignalRPageService> service,
                                                   services::ActionPass action,
                                                   QPointer<ui::SnackBarMessenger> messenger,
                                                   QList<models::StatusList> lists) {
    // The page service goes with the session (a sign-out, a quit): then nothing is written.
    if (!service) co_return SaveLoop::PassResult::failed;
    const bool ok = co_await service->settingsLayouts().saveStatusLists(std::move(action), lists);
    if (ok) co_return SaveLoop::PassResult::written;
    SetupContext::noteOn(messenger,
                         QStringLiteral("Status lists were not saved. The other screens still have the old ones; "
                                        "change one again when the connection is back."),
                         ui::kSnackBarDefaultDuration, true);
    co_return SaveLoop::PassResult::failed;
}
}  // namespace

// Both the pass and the base use this cleaned form, so after a write the base equals what was
// sent, not the raw edits on screen.
QList<models::StatusList> RoomStatesSection::_cleanedLists() const {
    QList<models::StatusList> lists;
    for (const auto& list : _context.statusLists())
        lists << models::StatusList(list.id(), list.name(), cleanedStates(list.states()));
    return lists;
}

// Later edits do not reach a pass once it is made. The lambda is not a coroutine itself but hands
// its copies by value to one, so the running task depends neither on the lambda nor on this
// section.
SaveLoop::Pass RoomStatesSection::_roomStatesCopy() const {
    return [service = QPointer<services::SignalRPageService>(&_context.pageService()),
            messenger = QPointer<ui::SnackBarMessenger>(_context.messenger()), list = cleanedStates(_roomStates),
            channel = _roomStateChannelId, column = _context.roomColumn()](services::ActionPass action) {
        return writeRoomStates(service, std::move(action), messenger, list, channel, column);
    };
}

SaveLoop::Pass RoomStatesSection::_statusListsCopy() const {
    return [service = QPointer<services::SignalRPageService>(&_context.pageService()),
            messenger = QPointer<ui::SnackBarMessenger>(_context.messenger()), lists = _cleanedLists()](
               services::ActionPass action) { return writeStatusLists(service, std::move(action), messenger, lists); };
}

QCoro::Task<SaveLoop::PassResult> RoomStatesSection::_writeRoomStates(services::ActionPass action) {
    const platform::LifeWatch life = _life.watch();
    // Taken before the wait, because an edit can change _roomStates while the write runs; the base
    // must become what was sent.
    const QList<models::RoomStateButton> list = cleanedStates(_roomStates);
    const SaveLoop::Pass pass = _roomStatesCopy();
    const SaveLoop::PassResult result = co_await pass(std::move(action));
    // This object may be gone after the wait, so the watch is asked before the field is touched.
    // Without a write the base stays, or the next merge would take unsaved edits for the account's
    // own.
    if (result == SaveLoop::PassResult::written && life.alive()) _roomStatesBase = list;
    co_return result;
}

QCoro::Task<SaveLoop::PassResult> RoomStatesSection::_writeStatusLists(services::ActionPass action) {
    const platform::LifeWatch life = _life.watch();
    const QList<models::StatusList> lists = _cleanedLists();
    const SaveLoop::Pass pass = _statusListsCopy();
    const SaveLoop::PassResult result = co_await pass(std::move(action));
    if (result == SaveLoop::PassResult::written && life.alive()) _statusListsBase = lists;
    co_return result;
}

namespace {
QString stateKey(const models::RoomStateButton& state) { return state.id(); }

QList<models::RoomStateButton> mergeStates(const QList<models::RoomStateButton>& base,
                                           const QList<models::RoomStateButton>& mine,
                                           const QList<models::RoomStateButton>& theirs) {
    return mergeOnTop(base, mine, theirs, stateKey);
}

// A list both sides changed keeps the user's name if the user renamed it, and its
// states merged the same way.
QList<models::StatusList> mergeLists(const QList<models::StatusList>& base, const QList<models::StatusList>& mine,
                                     const QList<models::StatusList>& theirs) {
    return mergeOnTop(
        base, mine, theirs, [](const models::StatusList& list) { return list.id(); },
        [](const models::StatusList& was, const models::StatusList& own, const models::StatusList& other) {
            // Renamed here from Guests to Visitors, a list stays Visitors even if the other side
            // calls it Clients; not renamed here, it becomes Clients.
            const QString name = own.name() != was.name() ? own.name() : other.name();
            return models::StatusList(other.id(), name, mergeStates(was.states(), own.states(), other.states()));
        });
}

// Whether a loaded list holds edits a read must not replace.
bool keepsEdits(const SaveLoop& loop, bool loaded, int since) {
    // A first load replaces everything. Later, edits are kept if the generation moved since the
    // mark, the loop is not quiet, or its last run failed; with mark 4 and generation 5, the read
    // may be older than the edit.
    return loaded && (loop.generation() != since || !loop.isQuiet() || !loop.lastRunOk());
}
}  // namespace

// Reads the config, then the lists, then the channels, and changes the states and lists only after
// the last wait. From there on nothing suspends, so no edit can come in between the keep test and
// the merge.
QCoro::Task<void> RoomStatesSection::loadRoomStates(std::optional<int> roomStatesSince,
                                                    std::optional<int> statusListsSince) {
    const platform::LifeWatch life = _life.watch();
    services::SignalRPageService& service = _context.pageService();
    // The marks are taken before the first wait, so edits made during the reads can be told apart.
    // A caller can pass an older mark to protect edits made before this call.
    const int roomStatesMark = roomStatesSince.value_or(_roomStatesLoop->generation());
    const int statusListsMark = statusListsSince.value_or(_statusListsLoop->generation());
    if (_roomStatesSection == SectionState::error) {
        _roomStatesSection = SectionState::loading;
        emit changed();
    }
    const std::optional<models::RoomStateConfig> config = co_await service.settingsLayouts().roomStateConfigChecked();
    if (!life.alive()) co_return;
    std::optional<QList<models::StatusList>> lists;
    if (config) {
        lists = co_await service.settingsLayouts().statusListsChecked();
        if (!life.alive()) co_return;
    }
    if (!config || !lists) {
        // Not read: nothing to show and nothing that may be written back.
        if (!_roomStatesLoaded) {
            // Only before the first good read: later failures keep what was read and leave the
            // loops on, so edits can still be saved.
            _roomStatesSection = SectionState::error;
            _roomStatesLoop->setEnabled(false);
            _statusListsLoop->setEnabled(false);
        }
        emit changed();
        co_return;
    }
    // The channels only name the choices; a failed read leaves them unnamed.
    QList<models::ChannelItem> channels;
    try {
        channels = co_await service.layouts().channelItems();
    } catch (...) {
        channels.clear();
    }
    if (!life.alive()) co_return;
    _channels = channels;
    const bool keepRoomStates = keepsEdits(*_roomStatesLoop, _roomStatesLoaded, roomStatesMark);
    const bool keepStatusLists = keepsEdits(*_statusListsLoop, _roomStatesLoaded, statusListsMark);
    // An account without stored buttons shows the defaults of the host's theme pack, and these
    // also become the base.
    const QList<models::RoomStateButton> readStates =
        config->buttons().isEmpty() ? models::defaultRoomStatesFor(ui::AppThemeLookup::of(&_host).pack())
                                    : config->buttons();
    // When edits are kept, channel and column stay as on screen too, whatever the account now
    // says.
    if (!keepRoomStates) {
        _roomStateChannelId = config->channel();
        _context.setRoomColumn(config->roomColumnTitle());
        _roomStates = readStates;
    } else if (readStates != _roomStatesBase) {
        // Another writer (a starter applied meanwhile) changed them: the edits go on top.
        _roomStates = mergeStates(_roomStatesBase, _roomStates, readStates);
    }
    // Moved only after the merge, which needs the old base to tell the user's changes from the
    // other writer's.
    _roomStatesBase = readStates;
    if (keepStatusLists && *lists != _statusListsBase) {
        _context.setStatusLists(mergeLists(_statusListsBase, _context.statusLists(), *lists));
    }
    _statusListsBase = *lists;
    if (!keepStatusLists) {
        _context.setStatusLists(*lists);
        const bool listKnown = std::any_of(lists->cbegin(), lists->cend(),
                                           [this](const models::StatusList& l) { return l.id() == _editingListId; });
        // The list being edited may be gone from the account; the section then goes back to the
        // room states, the meaning of an empty id.
        if (!_editingListId.isEmpty() && !listKnown) _editingListId.clear();
    }
    _roomStatesLoaded = true;
    _roomStatesSection = SectionState::ready;
    _roomStatesLoop->setEnabled(true);
    _statusListsLoop->setEnabled(true);
    emit changed();
    // Kept edits may not be in the account yet, so they are scheduled again, now merged with what
    // was read.
    if (keepRoomStates) _roomStatesLoop->schedule();
    if (keepStatusLists) _statusListsLoop->schedule();
}

}  // namespace corvane::screens::setup
