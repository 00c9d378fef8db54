// Room management on the rooms surface: the operations the floor plan is
// given behind the role gates. They run one at a time, each writing from the
// layout the account holds when its turn comes, so none overwrites another.

#include "models/board/button_purpose.h"
#include "models/core/role.h"
#include "models/layout/layout_purposes.h"
#include "models/rooms/room_state_defaults.h"
#include "platform/unawaited_task.h"
#include "screens/rooms/rooms_screen.h"
#include "screens/rooms/rooms_screen_step.h"
#include "services/boards/room_buttons.h"
#include "services/page/page_ops.h"
#include "services/page/page_service.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/admin/admin_task.h"
#include "widgets/floor/floor_view_inputs.h"
#include "widgets/floor/plan/floor_plan_view.h"

#include <algorithm>

namespace corvane::screens {

namespace {

// Every button's value, trimmed, in every column.
QSet<QString> allValues(const models::Layout& layout) {
    // Values are trimmed as they go in, so a caller has to trim the name it looks up. Equal names
    // in several columns become one entry.
    QSet<QString> values;
    for (const models::LayoutItemSet& set : layout.itemSets())
        for (const models::LayoutItem& item : set.items()) values.insert(item.value().trimmed());
    return values;
}

// Rebuilds the layout from its parts with other columns. The screen uses it to show a successful
// write before the reload has answered.
models::Layout withSets(const models::Layout& layout, const QList<models::LayoutItemSet>& sets) {
    return models::Layout(layout.layoutId(), layout.accountId(), layout.name(), layout.isDefault(),
                          layout.horizontalControlButtons(), sets);
}

// Lets a callback that is not itself a coroutine still return a task when its screen is gone.
QCoro::Task<bool> falseAnswer() { co_return false; }

// The state id a renamed room's state is announced with: with a timer, the
// whole seconds still to run (at least one, so an overdue timer stays overdue).
QString renamedWireId(const models::RoomStateEntry& entry, const QList<models::RoomStateButton>& buttons,
                      models::Timestamp now) {
    // Without a deadline the plain state id is sent, with no timer suffix.
    const std::optional<models::Timestamp> deadline = entry.deadlineIn(buttons);
    if (!deadline) return entry.stateId();
    const qint64 micros = now.microsTo(*deadline);
    // Rounds up to whole seconds: 2'000'001 microseconds give 3, exactly 2'000'000 give 2. A
    // deadline 5 seconds past gives (-5'000'000 + 999'999) / 1'000'000 = -4, which is raised to 1.
    const qint64 left = std::max<qint64>(1, (micros + 999'999) / 1'000'000);
    return entry.stateId() + QStringLiteral("~t") + QString::number(left);
}

// The columns with every button of `purpose` named `name` passed through `change`
// (columns keep their name, size, colours and tag); none when no such button exists.
std::optional<QList<models::LayoutItemSet>> withButtonsOf(
    const models::Layout& layout, int roomColumn, models::ButtonPurpose purpose, const QString& name,
    const std::function<models::LayoutItem(const models::LayoutItem&)>& change) {
    // Purposes are inferred once from the unchanged columns. Their indexes stay right during the
    // walk because a button is replaced in its place, never added or removed.
    const models::LayoutPurposes purposes = models::LayoutPurposes::infer(layout.itemSets(), roomColumn);
    QList<models::LayoutItemSet> sets = layout.itemSets();
    bool found = false;
    for (int s = 0; s < sets.size(); ++s) {
        QList<models::LayoutItem> items = sets.at(s).items();
        bool holds = false;
        for (int i = 0; i < items.size(); ++i) {
            // Both names are trimmed, so stray spaces in a stored value do not hide a match; case
            // still counts.
            if (purposes.at(s, i) != purpose || items.at(i).value().trimmed() != name.trimmed()) continue;
            holds = true;
            items[i] = change(items.at(i));
        }
        if (holds) {
            // Only a column that held a match is rebuilt; the others go back exactly as they came.
            sets[s] = sets.at(s).withItems(items);
            found = true;
        }
    }
    if (!found) return std::nullopt;
    return sets;
}

}  // namespace

// Reads the account's main layout, or gives none when the page service is gone. Callers then fall
// back on the layout the screen last held.
QCoro::Task<std::optional<models::Layout>> RoomsScreen::freshLayout() {
    QPointer<services::SignalRPageService> page = _pageService;
    std::optional<models::Layout> layout;
    if (page) layout = co_await page->layouts().mainLayout();
    co_return layout;
}

// Writes the columns and then announces the change. Callers pass the full list of columns, the
// unchanged ones included. Nothing of the screen is used after the await, only the local page
// pointer.
QCoro::Task<bool> RoomsScreen::writeSets(QString layoutId, QList<models::LayoutItemSet> sets) {
    QPointer<services::SignalRPageService> page = _pageService;
    if (!page) co_return false;
    const bool written = co_await page->layouts().replaceLayoutItemSets(layoutId, std::move(sets));
    // The page can go during the write, so it is tested again. The announcement waits for success,
    // so that others are not told of a layout that was not stored.
    if (written && page) page->layouts().announceLayoutChanged(layoutId);
    co_return written;
}

QCoro::Task<void> RoomsScreen::_savePlan(models::FloorPlan plan) {
    QPointer<RoomsScreen> self(this);
    // The edit shows at once and is not rolled back on failure; the message below tells the user
    // that the two now differ.
    _plan = plan;
    refresh();
    // Through the saver: whole plans in order, never an older one over a newer one.
    const bool saved = co_await _planSaver.save(std::move(plan));
    if (!saved && self && widgets::isRouteShown(this))
        _say(QStringLiteral(
            "The floor plan changed here, but the account was not updated. Other screens keep the old plan."));
}

// Adds a Where button at the end of the main room column and answers true only when the account
// took it. An empty name, a name already on some button, a missing layout and a missing room
// column all answer false. Only the name clash and the refused write are also told on the screen.
QCoro::Task<bool> RoomsScreen::_createRoom(QString name) {
    QPointer<RoomsScreen> self(this);
    name = name.trimmed();
    if (name.isEmpty()) co_return false;
    // The turn is a local of this frame and so is held until the coroutine ends: an operation
    // waiting behind it reads a layout that already has this button. From here on `this` may be
    // used after an await only once `self` has been tested.
    const platform::TaskChain::Turn turn = co_await _operations.enter();
    if (!self) co_return false;
    std::optional<models::Layout> layout = co_await freshLayout();
    if (!self) co_return false;
    if (!layout) layout = _layout;
    if (!layout) co_return false;
    const models::LayoutPurposes purposes = models::LayoutPurposes::infer(layout->itemSets(), _roomColumnIndex());
    const int column = purposes.mainColumnOf(models::ButtonPurpose::where);
    if (column < 0 || column >= layout->itemSets().size()) co_return false;
    if (allValues(*layout).contains(name)) {
        _say(QStringLiteral("There is already a button called ") + name + QStringLiteral("."));
        co_return false;
    }
    QList<models::LayoutItemSet> sets = layout->itemSets();
    const models::LayoutItemSet old = sets.at(column);
    // The count of the existing buttons serves as sort order, so the first button of an empty
    // column gets 0.
    models::LayoutItem added(name, old.items().size(), QStringLiteral("none"), QString());
    // In a column that already defaults to rooms the button needs no purpose of its own.
    if (purposes.defaultFor(column) != models::ButtonPurpose::where)
        added = added.withPurpose(models::ButtonPurpose::where);
    QList<models::LayoutItem> items = old.items();
    items << added;
    sets[column] =
        models::LayoutItemSet(old.name(), items.size(), old.foregroundColor(), old.backgroundColor(), old.tag(), items);
    const bool written = co_await writeSets(layout->layoutId(), sets);
    if (!self) co_return false;
    if (!written) {
        _say(QStringLiteral("Could not add ") + name + QStringLiteral(" to the account."));
        co_return false;
    }
    _layout = withSets(*layout, sets);
    // Not awaited, so neither the signal nor the answer waits for the reload; the columns set just
    // above are what the screen has until then.
    platform::startUnawaited(_load(), QStringLiteral("Rooms load"));
    emit operationFinished();
    co_return true;
}

// Writes the buttons first, then carries the state, the people and last the plan over to the new
// name. A refused button write ends the rename. A failure after that does not stop the remaining
// steps as long as the screen lives.
QCoro::Task<void> RoomsScreen::_renameRoom(QString oldName, QString newName) {
    QPointer<RoomsScreen> self(this);
    newName = newName.trimmed();
    if (newName.isEmpty() || newName == oldName.trimmed()) co_return;
    const platform::TaskChain::Turn turn = co_await _operations.enter();
    if (!self) co_return;
    std::optional<models::Layout> layout = co_await freshLayout();
    if (!self) co_return;
    if (!layout) layout = _layout;
    if (!layout) co_return;
    // newName was trimmed above and differs from the trimmed old name, so the room's own button
    // cannot cause a match.
    if (allValues(*layout).contains(newName)) {
        _say(QStringLiteral("There is already a button called ") + newName + QStringLiteral("."));
        co_return;
    }
    // The plan cannot take a name one of its elements has: the buttons would be
    // renamed and the plan not, leaving the room off it for good.
    if (const std::optional<models::FloorElement> taken = _plan.byName(newName)) {
        // Rooms and hallways share one set of names on the plan, so the message says which kind
        // holds this one.
        _say(QStringLiteral("There is already ") +
             (taken->isHall() ? QStringLiteral("a hallway") : QStringLiteral("a room")) + QStringLiteral(" called ") +
             newName + QStringLiteral(" on the floor plan."));
        co_return;
    }
    // The replacement differs from the old button in its name alone. Each matching Where button is
    // changed, so a room that has one in two columns gets the new name in both.
    const std::optional<QList<models::LayoutItemSet>> renamed = withButtonsOf(
        *layout, _roomColumnIndex(), models::ButtonPurpose::where, oldName, [&newName](const models::LayoutItem& was) {
            return models::LayoutItem(newName, was.sortOrder(), was.sound(), was.tag());
        });
    // Nothing has been written at this point, so a missing button leaves the state, the people and
    // the plan as they were.
    if (!renamed) co_return;
    const QList<models::LayoutItemSet> sets = *renamed;
    QPointer<services::SignalRPageService> page = _pageService;
    const bool written = co_await writeSets(layout->layoutId(), sets);
    if (!self) co_return;
    if (!written) {
        _say(QStringLiteral("Could not rename ") + oldName + QStringLiteral(" on the account."));
        co_return;
    }
    _layout = withSets(*layout, sets);
    // The room's state goes with it, with its time and its timer, here and to the others.
    if (_roomStates.contains(oldName)) {
        // Copied out, because the insert below changes the map it comes from and the copy is
        // needed after that.
        const models::RoomStateEntry entry = *_roomStates.find(oldName);
        const QString stateId = entry.wireId();
        // The store and this screen keep the wire id and the time as they were, so the deadline
        // does not move. Only the broadcast gets a recomputed id: a ten-minute timer set four
        // minutes ago is sent with the suffix ~t360.
        const platform::PrefStatus stored = _roomStateStore.setRoomState(newName, stateId, entry.label(), entry.at());
        (void)stored;
        _roomStates.insert(newName, models::RoomStateEntry(entry.at(), stateId, entry.label()));
        const QList<models::RoomStateButton> buttons = _buttonsFor(newName);
        bool alerts = false;
        // Looked up among the buttons of the renamed room; when none has this state id, `alerts`
        // stays false.
        for (const models::RoomStateButton& button : buttons)
            if (button.id() == entry.stateId()) alerts = button.alerts();
        if (page) {
            // The others date the page by its sending, so they are given what is
            // left of a running timer: it ends there when it ends here.
            // Named local: GCC 12 leaks a co_await temporary when the statement throws.
            const QString sentId = renamedWireId(entry, buttons, page->netNow());
            const bool told =
                co_await page->broadcastRoomState(_roomStateChannel, newName, sentId, entry.label(), alerts);
            (void)told;
        }
        if (!self) co_return;
    }
    // Everybody in it moves too, announced like any move.
    const QList<models::Presence> people = _people.values();
    // Walks a copy of the people, since _people may change while a move is awaited.
    for (const models::Presence& person : people) {
        // A person with no room is skipped as well, because an empty optional never equals the old
        // name.
        if (person.gone() || person.room() != std::optional<QString>(oldName)) continue;
        // Held here: the move goes on if the screen goes meanwhile.
        const std::shared_ptr<services::FloorPeople> floor = _floorPeople;
        const bool moved = co_await floor->move(_peopleContext(), person, newName);
        if (!self) co_return;
        // A move that fails is told and the loop goes on, so the others in the room still follow.
        if (!moved)
            _say(QStringLiteral("Saved here, but other screens were not told where ") + person.display() +
                 QStringLiteral(" is."));
    }
    // Renames the plan as the screen holds it now, after all the awaits above, so an edit made to
    // it meanwhile is kept.
    co_await _savePlan(_plan.renamed(oldName, newName));
    if (!self) co_return;
    // The turn is still held during this reload, so the next operation starts after it. The screen
    // may go in the meantime, so `self` is asked again before the signal.
    co_await _load();
    if (self) emit operationFinished();
}

QCoro::Task<void> RoomsScreen::_assignStaffList(QString staffName, QString listId) {
    QPointer<RoomsScreen> self(this);
    const platform::TaskChain::Turn turn = co_await _operations.enter();
    if (!self) co_return;
    std::optional<models::Layout> layout = co_await freshLayout();
    if (!self) co_return;
    if (!layout) layout = _layout;
    if (!layout) co_return;
    // Written even when every such button was linked already.
    const std::optional<QList<models::LayoutItemSet>> sets = withButtonsOf(
        *layout, _roomColumnIndex(), models::ButtonPurpose::who, staffName, [&listId](const models::LayoutItem& was) {
            // An item already linked is handed back as it is. withButtonsOf counts it as found all
            // the same, which leads to the write the comment above speaks of.
            if (models::statusListIdOf(was) == listId) return was;
            return models::LayoutItem(was.value(), was.sortOrder(), was.sound(),
                                      models::tagWithStatusListId(was.tag(), listId));
        });
    // No Who button has this name, so there is nothing to write and nothing is said.
    if (!sets) co_return;
    const bool written = co_await writeSets(layout->layoutId(), *sets);
    if (!self) co_return;
    if (!written) {
        _say(QStringLiteral("Could not save the status words for ") + staffName + QStringLiteral("."));
        co_return;
    }
    co_await _load();
}

// Passes the rooms to the shared setRoomButtons within a turn of the chain. The page pointer is a
// local, so the answer reaches the caller even if the screen goes during the write; only the
// reload needs the screen.
QCoro::Task<bool> RoomsScreen::_setRoomButtons(QStringList rooms, bool replace) {
    QPointer<RoomsScreen> self(this);
    QPointer<services::SignalRPageService> page = _pageService;
    if (!page) co_return false;
    const platform::TaskChain::Turn turn = co_await _operations.enter();
    // Either can go while the turn is awaited, and boardOpsOf dereferences the page.
    if (!self || !page) co_return false;
    const bool set = co_await services::setRoomButtons(services::boardOpsOf(*page), std::move(rooms), replace);
    if (set && self) platform::startUnawaited(_load(), QStringLiteral("Rooms load"));
    co_return set;
}

QCoro::Task<QList<models::StatusList>> RoomsScreen::_allStatusLists() {
    QPointer<RoomsScreen> self(this);
    QPointer<services::SignalRPageService> page = _pageService;
    QList<models::RoomStateButton> states = _stateButtons;
    // The theme is looked up from the screen, so this has to happen before the await below.
    if (states.isEmpty()) states = models::defaultRoomStatesFor(ui::AppThemeLookup::of(this).pack());
    QList<models::StatusList> lists;
    if (page) lists = co_await page->settingsLayouts().statusLists();
    if (self) adoptStatusLists(lists);
    QList<models::StatusList> all = models::allStatusLists(states, lists);
    co_return all;
}

// Fills the floor view's inputs with copies of the screen's present data and with callbacks into
// the screen. The callbacks hold a QPointer, because they may be called after the screen is gone;
// each either tests it or goes through whenRoomsScreenAlive. Those for a new day and for editing
// rooms are set only when the role has the capability and are otherwise left at their default.
widgets::FloorViewInputs RoomsScreen::planInputs() {
    QPointer<RoomsScreen> self(this);
    widgets::FloorViewInputs in;
    in.plan = _plan;
    in.roomNames = _shownRooms;
    in.staffNames = _staffNames();
    in.roomStates = _roomStates;
    // Asked at each call rather than copied, so the view gets the buttons as they are at that
    // moment, and an empty list once the screen is gone.
    in.stateButtonsFor = [self](const QString& name) {
        return self ? self->_buttonsFor(name) : QList<models::RoomStateButton>{};
    };
    in.people = _people;
    in.onSavePlan = [self](models::FloorPlan plan) {
        return whenRoomsScreenAlive(self, [plan](RoomsScreen& s) { return s._savePlan(plan); });
    };
    in.onMovePerson = [self](models::Presence person, std::optional<QString> room) {
        return whenRoomsScreenAlive(self, [person, room](RoomsScreen& s) {
            return s._afterSend(s._floorPeople->move(s._peopleContext(), person, room), person, s._floorPeople);
        });
    };
    in.onCheckout = [self](models::Presence person) {
        return whenRoomsScreenAlive(self, [person](RoomsScreen& s) {
            return s._afterSend(s._floorPeople->checkout(s._peopleContext(), person), person, s._floorPeople);
        });
    };
    in.onLabel = [self](models::Presence person, QString text) {
        return whenRoomsScreenAlive(self, [person, text](RoomsScreen& s) {
            return s._afterSend(s._floorPeople->label(s._peopleContext(), person, text), person, s._floorPeople);
        });
    };
    in.onNextNumber = [self] {
        return whenRoomsScreenAlive(self, [](RoomsScreen& s) {
            // Taking the next number concerns no person who is there already, so std::nullopt
            // stands where the other sends name theirs; resetNumbers does the same.
            return s._afterSend(s._floorPeople->nextNumber(s._peopleContext()), std::nullopt, s._floorPeople);
        });
    };
    if (roleCan(int(models::Capability::resetNumbers)))
        in.onNewDay = [self] {
            return whenRoomsScreenAlive(self, [](RoomsScreen& s) {
                return s._afterSend(s._floorPeople->resetNumbers(s._peopleContext()), std::nullopt, s._floorPeople);
            });
        };
    in.patientButtons = _patientButtons();
    in.onSetPersonState = [self](models::Presence person, models::RoomStateButton state) {
        return whenRoomsScreenAlive(self, [person, state](RoomsScreen& s) {
            return s._afterSend(s._floorPeople->setPersonState(s._peopleContext(), person, state), person,
                                s._floorPeople);
        });
    };
    // Not a coroutine: a coroutine lambda's captures die at its first suspension.
    in.loadStatusLists = [self]() -> QCoro::Task<QList<models::StatusList>> {
        // The inner lambda is a coroutine but captures nothing, so its task does not depend on the
        // lambda object, which ends with this statement.
        if (!self) return []() -> QCoro::Task<QList<models::StatusList>> { co_return {}; }();
        return self->_allStatusLists();
    };
    in.onAssignStaffList = [self](QString staff, QString list) {
        return whenRoomsScreenAlive(self, [staff, list](RoomsScreen& s) { return s._assignStaffList(staff, list); });
    };
    // A name without a list gives an empty string, the same answer as a screen that is gone.
    in.staffListOf = [self](const QString& name) { return self ? self->_listByRoom().value(name) : QString(); };
    in.onSetRoomState = [self](QString name, models::RoomStateButton state) {
        return whenRoomsScreenAlive(self, [name, state](RoomsScreen& s) { return s._setState(name, state); });
    };
    if (roleCan(int(models::Capability::editRooms))) {
        in.onRenameRoom = [self](QString oldName, QString newName) {
            return whenRoomsScreenAlive(self,
                                        [oldName, newName](RoomsScreen& s) { return s._renameRoom(oldName, newName); });
        };
        in.onCreateRoom = [self](QString name) -> QCoro::Task<bool> {
            // `self` is read here, before anything can suspend. The task returned by _createRoom
            // holds the name in its own frame and needs nothing from this lambda.
            if (!self) return falseAnswer();
            return self->_createRoom(std::move(name));
        };
        in.setRoomButtons = [self](QStringList rooms, bool replace) -> QCoro::Task<bool> {
            if (!self) return falseAnswer();
            return self->_setRoomButtons(std::move(rooms), replace);
        };
    }
    // No design edits over a plan that could not be read.
    in.canDesign = _planReadable && roleCan(int(models::Capability::designFloor));
    return in;
}

}  // namespace corvane::screens
