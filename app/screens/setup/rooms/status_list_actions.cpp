// What the room states section does: add, edit, remove and reorder a state;
// create, rename, delete, seed and reset the status lists; bind board rows.

#include "models/layout/packs.h"
#include "screens/setup/rooms/reset_lists_dialog.h"
#include "screens/setup/rooms/rooms_tab.h"
#include "screens/setup/rooms/status_list_dialog.h"
#include "screens/setup/rooms/status_list_rules.h"
#include "screens/setup/shell/label_dialog.h"
#include "screens/setup/shell/row_bindings.h"
#include "screens/setup/shell/setup_dialogs.h"
#include "ui/theme/app_theme_scope.h"

namespace corvane::screens::setup {

QCoro::Task<void> RoomsTab::openRoomStateDialog(std::optional<int> index) {
    QPointer<RoomsTab> self(this);
    const QList<models::RoomStateButton> states = editingStates();
    if (index && (*index < 0 || *index >= states.size())) co_return;
    if (!index && states.size() >= editingStatesMax()) co_return;
    const QString prefix = _editingListId;
    const std::optional<models::RoomStateButton> state =
        index ? std::optional<models::RoomStateButton>(states[*index]) : std::nullopt;
    LabelDialogInputs inputs =
        stateInputs(state, index.value_or(-1), states, ui::AppThemeLookup::of(this).roomState().tones);
    ReloadParking::DialogScope scope = _context.parking().openDialog(false);
    const std::optional<LabelDialogResult> result = co_await askLabel(this, std::move(inputs));
    scope.close();
    if (!self || !result) co_return;
    QList<models::RoomStateButton> next = states;
    if (index) {
        next[*index] = models::RoomStateButton(states[*index].id(), result->label, result->tone, result->alerts,
                                               result->countdown);
    } else {
        next << models::RoomStateButton(models::newRoomStateId(states, prefix), result->label, result->tone,
                                        result->alerts, result->countdown);
    }
    // The list may have changed under the dialog (a reload, another list picked): apply only to the same one.
    if (_editingListId != prefix) co_return;
    setEditingStates(next);
}

QCoro::Task<void> RoomsTab::removeState(int index) {
    QPointer<RoomsTab> self(this);
    const QList<models::RoomStateButton> states = editingStates();
    // The room states always keep one state; a status list may be emptied.
    if (_editingListId.isEmpty() && states.size() <= 1) co_return;
    if (index < 0 || index >= states.size()) co_return;
    const QString prefix = _editingListId;
    const QString id = states[index].id();
    ReloadParking::DialogScope scope = _context.parking().openDialog(false);
    const QString title = QStringLiteral("Delete \"") + states[index].label() + QStringLiteral("\"?");
    const QString message = QStringLiteral("This applies to all devices on this account and cannot be undone.");
    const QString action = QStringLiteral("Delete");
    const std::optional<bool> confirmed = co_await askConfirm(this, title, message, action);
    scope.close();
    if (!self || confirmed != true || _editingListId != prefix) co_return;
    QList<models::RoomStateButton> now = editingStates();
    if (index >= now.size() || now[index].id() != id) co_return;
    if (_editingListId.isEmpty() && now.size() <= 1) co_return;
    now.removeAt(index);
    setEditingStates(now);
}

void RoomsTab::reorderState(int from, int to) {
    QList<models::RoomStateButton> states = editingStates();
    if (from < 0 || from >= states.size() || to < 0 || to >= states.size() || from == to) return;
    states.move(from, to);
    setEditingStates(states);
}

void RoomsTab::setRoomColumnTitle(const std::optional<QString>& title) {
    if (_roomStatesLoop->isRunning() || !_roomStatesLoaded) return;
    _context.setRoomColumn(title);
    refresh();
    _roomStatesLoop->schedule();
}

void RoomsTab::setRoomStateChannel(const std::optional<QString>& channelId) {
    if (_roomStatesLoop->isRunning() || !_roomStatesLoaded) return;
    _roomStateChannelId = channelId;
    refresh();
    _roomStatesLoop->schedule();
}

QCoro::Task<void> RoomsTab::openStatusListDialog(std::optional<QString> listId) {
    QPointer<RoomsTab> self(this);
    const QList<models::StatusList> lists = _context.statusLists();
    std::optional<models::StatusList> existing;
    if (listId)
        for (const auto& list : lists)
            if (list.id() == *listId) existing = list;
    if (listId && !existing) co_return;
    if (!existing && lists.size() >= models::kMaxStatusLists) co_return;
    const std::optional<QString> editing = existing ? std::optional<QString>(existing->id()) : std::nullopt;
    auto validate = [self, editing](const QString& name) -> std::optional<QString> {
        return self ? validateStatusListName(name, self->statusLists(), editing) : std::nullopt;
    };
    std::optional<QString> initialName;
    if (existing) initialName = existing->name();
    const bool canDelete = existing.has_value();
    const QString columnName = roomColumnName();
    StatusListDialog::Validator validator = validate;
    ReloadParking::DialogScope scope = _context.parking().openDialog(false);
    const std::optional<StatusListDialogResult> result =
        co_await askStatusList(this, initialName, canDelete, validator, columnName);
    scope.close();
    if (!self || !result) co_return;
    QList<models::StatusList> now = _context.statusLists();
    if (existing) {
        for (qsizetype i = 0; i < now.size(); ++i) {
            if (now[i].id() != existing->id()) continue;
            if (result->remove) {
                // The rows keep their tokens: a row on a list that is gone uses the room states.
                now.removeAt(i);
                if (_editingListId == existing->id()) _editingListId.clear();
            } else {
                now[i] = models::StatusList(now[i].id(), result->name, now[i].states());
            }
            break;
        }
    } else {
        if (now.size() >= models::kMaxStatusLists) co_return;
        const QString id = models::newStatusListId(now);
        now << models::StatusList(id, result->name,
                                  {models::RoomStateButton(id + QStringLiteral("s0"), QStringLiteral("Free"), 0)});
        _editingListId = id;
    }
    setStatusLists(now);
    refresh();
}

void RoomsTab::addSeededList(const models::StatusList& list) {
    QList<models::StatusList> lists = _context.statusLists();
    if (!_statusListsLoop->isEnabled() || lists.size() >= models::kMaxStatusLists) return;
    lists << list;
    _editingListId = list.id();
    setStatusLists(lists);
    refresh();
}

void RoomsTab::toggleRowStatusList(const QString& row, std::optional<int> column) {
    const int index = column.value_or(roomColumnIndex());
    if (!_rows || index < 0 || _editingListId.isEmpty()) return;
    const QString current = listIdOfRow(_rows->columns(), index, row);
    const QString next = current == _editingListId ? QString() : _editingListId;
    _rows->bindRow(index, row, next);
    refresh();
}

QCoro::Task<void> RoomsTab::openResetDialog() {
    QPointer<RoomsTab> self(this);
    const QList<models::StatusList> lists = _context.statusLists();
    const std::optional<models::SoundPack> family = models::themePackFamily(ui::AppThemeLookup::of(this).pack());
    ReloadParking::DialogScope scope = _context.parking().openDialog(false);
    const std::optional<models::StarterKind> kind = co_await askResetLists(this, family, lists);
    scope.close();
    if (!self || !kind) co_return;
    resetStateLists(models::starterSetFor(*kind));
}

bool RoomsTab::resetStateLists(const models::StarterSet& set) {
    if (!_statusListsLoop->isEnabled()) return false;
    const QList<models::StatusList> lists = _context.statusLists();
    // More lists than the reader keeps would lose the new ones on the next read.
    if (!listsBlockingReset(lists).isEmpty()) return false;
    const StatusListReset reset = resetStatusLists(lists, set);
    _editingListId = kPatientsListId;
    setStatusLists(reset.lists);
    if (_rows) _rows->rebind(reset.removedIds, kPeopleListId);
    refresh();
    return true;
}

}  // namespace corvane::screens::setup
