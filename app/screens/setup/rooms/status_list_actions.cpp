/*
 * Turns the section's controls into edits of the state and status lists. The dialog coroutines
 * share one shape: take a life watch and read the current lists, keep a parking scope open while
 * the dialog is up, then check that this object is alive before touching a member again. Results
 * go through RoomStatesSection's setters, which receive a whole new list, not a single change.
 * List and row changes also emit changed from here; state edits do not.
 */
#include "screens/setup/rooms/status_list_actions.h"

#include "models/layout/packs.h"
#include "screens/setup/rooms/reset_lists_dialog.h"
#include "screens/setup/rooms/room_states_section.h"
#include "screens/setup/rooms/row_bindings.h"
#include "screens/setup/rooms/status_list_dialog.h"
#include "screens/setup/rooms/status_list_rules.h"
#include "screens/setup/shell/label_dialog.h"
#include "screens/setup/shell/setup_dialogs.h"
#include "ui/theme/app_theme_scope.h"

namespace corvane::screens::setup {

StatusListActions::StatusListActions(SetupContext& context, RoomStatesSection& states, QWidget& host)
    : QObject(&host), _context(context), _states(states), _host(host) {}

// Ends the watches held by suspended coroutines, so one that resumes after this returns without
// using the members.
StatusListActions::~StatusListActions() { _life.end(); }

// No index means a new state. An index out of range, or an add when the list is full, ends without
// opening a dialog.
QCoro::Task<void> StatusListActions::openRoomStateDialog(std::optional<int> index) {
    const platform::LifeWatch life = _life.watch();
    const QList<models::RoomStateButton> states = _states.editingStates();
    if (index && (*index < 0 || *index >= states.size())) co_return;
    if (!index && states.size() >= _states.editingStatesMax()) co_return;
    // The edited list's id, empty for the room states. It goes into the id of a new state and
    // later tells whether the same list is still being edited.
    const QString prefix = _states.editingListId();
    const std::optional<models::RoomStateButton> state =
        index ? std::optional<models::RoomStateButton>(states[*index]) : std::nullopt;
    LabelDialogInputs inputs =
        stateInputs(state, index.value_or(-1), states, ui::AppThemeLookup::of(&_host).roomState().tones);
    ReloadParking::DialogScope scope = _context.parking().openDialog(false);
    const std::optional<LabelDialogResult> result = co_await askLabel(&_host, std::move(inputs));
    // Closed before the early returns and the write below, so the new states are not set while the
    // dialog's scope is still open.
    scope.close();
    if (!life.alive() || !result) co_return;
    QList<models::RoomStateButton> next = states;
    if (index) {
        next[*index] = stateWithResult(states[*index], *result);
    } else {
        next << stateWithResult(models::RoomStateButton({.id = models::newRoomStateId(states, prefix)}), *result);
    }
    // The list may have changed under the dialog (a reload, another list picked): apply only to the same one.
    if (_states.editingListId() != prefix) co_return;
    _states.setEditingStates(next);
}

// The checks run twice, before the question and after the answer, because the states can change
// while the confirmation is open.
QCoro::Task<void> StatusListActions::removeState(int index) {
    const platform::LifeWatch life = _life.watch();
    const QList<models::RoomStateButton> states = _states.editingStates();
    // The room states always keep one state; a status list may be emptied.
    if (_states.editingListId().isEmpty() && states.size() <= 1) co_return;
    if (index < 0 || index >= states.size()) co_return;
    const QString prefix = _states.editingListId();
    const QString id = states[index].id();
    ReloadParking::DialogScope scope = _context.parking().openDialog(false);
    const QString title = QStringLiteral("Delete \"") + states[index].label() + QStringLiteral("\"?");
    const QString message = QStringLiteral("This applies to all devices on this account and cannot be undone.");
    const QString action = QStringLiteral("Delete");
    // An empty answer and a plain no both fail the comparison with true below, so only an explicit
    // yes deletes.
    const std::optional<bool> confirmed = co_await askConfirm(&_host, title, message, action);
    scope.close();
    if (!life.alive() || confirmed != true || _states.editingListId() != prefix) co_return;
    QList<models::RoomStateButton> now = _states.editingStates();
    // The position alone is not enough. If b was confirmed at index 1 of a, b, c and the list is
    // now b, c, index 1 holds c; the id differs and nothing is deleted.
    if (index >= now.size() || now[index].id() != id) co_return;
    if (_states.editingListId().isEmpty() && now.size() <= 1) co_return;
    now.removeAt(index);
    _states.setEditingStates(now);
}

// `to` is the position after the move: taking a, b, c from 0 to 2 gives b, c, a. Equal or
// out-of-range positions change nothing and cause no write.
void StatusListActions::reorderState(int from, int to) {
    QList<models::RoomStateButton> states = _states.editingStates();
    if (from < 0 || from >= states.size() || to < 0 || to >= states.size() || from == to) return;
    states.move(from, to);
    _states.setEditingStates(states);
}

QCoro::Task<void> StatusListActions::openStatusListDialog(std::optional<QString> listId) {
    const platform::LifeWatch life = _life.watch();
    const QList<models::StatusList> lists = _context.statusLists();
    std::optional<models::StatusList> existing;
    if (listId)
        for (const auto& list : lists)
            if (list.id() == *listId) existing = list;
    // An id that matches no list ends here, so a stale rename request does not turn into creating
    // a new list.
    if (listId && !existing) co_return;
    if (!existing && lists.size() >= models::kMaxStatusLists) co_return;
    const std::optional<QString> editing = existing ? std::optional<QString>(existing->id()) : std::nullopt;
    // The dialog calls this while it is open, when this object may already be gone, hence the life
    // check before _states. It compares with the lists as they are at that moment, not with those
    // read on opening.
    auto validate = [life, this, editing](const QString& name) -> std::optional<QString> {
        return life.alive() ? validateStatusListName(name, _states.statusLists(), editing) : std::nullopt;
    };
    std::optional<QString> initialName;
    if (existing) initialName = existing->name();
    const bool canDelete = existing.has_value();
    const QString columnName = _states.roomColumnName();
    StatusListDialog::Validator validator = validate;
    ReloadParking::DialogScope scope = _context.parking().openDialog(false);
    const std::optional<StatusListDialogResult> result =
        co_await askStatusList(&_host, initialName, canDelete, validator, columnName);
    scope.close();
    if (!life.alive() || !result) co_return;
    // Read again after the dialog, so changes made to other lists meanwhile are kept. If the
    // renamed or deleted list has vanished by then, no entry matches and the lists are set as
    // read.
    QList<models::StatusList> now = _context.statusLists();
    // The list to edit next. It stays unset for a rename and for deleting a list that is not being
    // edited; an empty id stands for the room states.
    std::optional<QString> editingNext;
    if (existing) {
        for (qsizetype i = 0; i < now.size(); ++i) {
            if (now[i].id() != existing->id()) continue;
            if (result->remove) {
                // The rows keep their tokens: a row on a list that is gone uses the room states.
                now.removeAt(i);
                if (_states.editingListId() == existing->id()) editingNext = QString();
            } else {
                // Only the name changes. Rows are bound by list id, so keeping the id keeps their
                // bindings.
                now[i] = models::StatusList(now[i].id(), result->name, now[i].states());
            }
            break;
        }
    } else {
        // The limit is checked again because lists may have been added while the dialog was open.
        if (now.size() >= models::kMaxStatusLists) co_return;
        const QString id = models::newStatusListId(now);
        // A new list starts with one state, whose id is the list id plus "s0": a list "x1" gets
        // "x1s0".
        now << models::StatusList(
            id, result->name,
            {models::RoomStateButton({.id = id + QStringLiteral("s0"), .label = QStringLiteral("Free"), .tone = 0})});
        editingNext = id;
    }
    _states.setStatusLists(now, editingNext);
    emit changed();
}

// Does nothing, and emits nothing, while the lists' save loop is off or the lists are full.
// Otherwise the added list becomes the edited one.
void StatusListActions::addSeededList(const models::StatusList& list) {
    QList<models::StatusList> lists = _context.statusLists();
    if (!_states.statusListsLoop().isEnabled() || lists.size() >= models::kMaxStatusLists) return;
    lists << list;
    _states.setStatusLists(lists, list.id());
    emit changed();
}

// With "a" being edited, a row on "a" goes back to the room states, and a row on "b" or on no list
// moves to "a". While the room states themselves are edited there is no list to bind to, so the
// call ends early.
void StatusListActions::toggleRowStatusList(const QString& row, std::optional<int> column) {
    const int index = column.value_or(_states.roomColumnIndex());
    RowBindings* rows = _states.rowBindings();
    const QString editing = _states.editingListId();
    if (!rows || index < 0 || editing.isEmpty()) return;
    const QString current = listIdOfRow(rows->columns(), index, row);
    const QString next = current == editing ? QString() : editing;
    rows->bindRow(index, row, next);
    emit changed();
}

QCoro::Task<void> StatusListActions::openResetDialog() {
    const platform::LifeWatch life = _life.watch();
    const QList<models::StatusList> lists = _context.statusLists();
    const std::optional<models::SoundPack> family = models::themePackFamily(ui::AppThemeLookup::of(&_host).pack());
    ReloadParking::DialogScope scope = _context.parking().openDialog(false);
    const std::optional<models::StarterKind> kind = co_await askResetLists(&_host, family, lists);
    scope.close();
    if (!life.alive() || !kind) co_return;
    // The lists read above only served the dialog; the reset reads them again.
    resetStateLists(models::starterSetFor(*kind));
}

bool StatusListActions::resetStateLists(const models::StarterSet& set) {
    if (!_states.statusListsLoop().isEnabled()) return false;
    const QList<models::StatusList> lists = _context.statusLists();
    // More lists than the reader keeps would lose the new ones on the next read.
    if (!listsBlockingReset(lists).isEmpty()) return false;
    // The lists are replaced before the rows are moved off the removed ids. The list edited next
    // is kPatientsListId, while those rows go to kPeopleListId. Without row bindings only the
    // lists change.
    const StatusListReset reset = resetStatusLists(lists, set);
    _states.setStatusLists(reset.lists, kPatientsListId);
    if (RowBindings* rows = _states.rowBindings()) rows->rebind(reset.removedIds, kPeopleListId);
    emit changed();
    return true;
}

}  // namespace corvane::screens::setup
