/*
 * Carries out room edits as coroutines that write to the account and bring the rooms screen up to
 * date. The operations that change buttons take a turn in the shared chain first. Creating,
 * renaming and linking a status list then read a fresh layout, change it as whole columns and
 * write it back. The screen can be destroyed during any co_await, so what the writes need is
 * copied beforehand and the screen is touched afterwards only when its LifeWatch says it lives.
 * The writing operations also track a UserAction from their start.
 */
#include "screens/rooms/rooms_management.h"

#include "models/board/button_purpose.h"
#include "models/layout/layout_purposes.h"
#include "models/rooms/room_state_defaults.h"
#include "platform/unawaited_task.h"
#include "screens/rooms/room_account_writes.h"
#include "screens/rooms/room_layout_edits.h"
#include "screens/rooms/rooms_screen.h"
#include "services/boards/room_buttons.h"
#include "services/page/page_ops.h"
#include "services/page/page_service.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/admin/admin_task.h"
#include "widgets/floor/floor_host_guard.h"

namespace corvane::screens {

QCoro::Task<void> RoomsManagement::savePlan(RoomsScreen* screen, models::FloorPlan plan) {
    const platform::LifeWatch life = screen->_life.watch();
    // The plan is shown before it is saved and stays when the save fails, which is why the message
    // below speaks of a change made here only.
    screen->_plan = plan;
    screen->_refresh();
    // Counted from the click: the save reads the settings' layouts before it writes.
    std::optional<services::UserAction> counted =
        trackRoomsAction(screen->_pageService, QStringLiteral("Floor plan change"));
    bool saved = false;
    // Without a tracked action nothing is sent and `saved` stays false, so the same message
    // appears as for a refused save.
    if (counted) {
        // Through the saver: whole plans in order, never an older one over a newer one.
        QCoro::Task<bool> saving = screen->_planSaver->save(counted->pass(), std::move(plan));
        saved = co_await services::UserActions::finish(std::move(*counted), std::move(saving));
    }
    // The order of the tests matters: isRouteShown is given the screen pointer, so the watch has
    // to be asked first.
    if (!saved && life.alive() && widgets::isRouteShown(screen))
        screen->_say(QStringLiteral(
            "The floor plan changed here, but the account was not updated. Other screens keep the old plan."));
}

// Adds the room as the last button of the main Where column and, when `placed` is given, puts it
// on the plan as well. True means the button was written, even if the plan then was not. Every
// path that ends before or at a failed button write answers false.
QCoro::Task<bool> RoomsManagement::createRoom(RoomsScreen* screen, QString name,
                                              std::optional<models::FloorElement> placed) {
    const platform::LifeWatch life = screen->_life.watch();
    name = name.trimmed();
    if (name.isEmpty()) co_return false;
    // The QPointer turns null when the page service is destroyed, while the shared pointers keep
    // the chain and the saver alive for as long as this frame runs.
    const QPointer<services::SignalRPageService> page = screen->_pageService;
    const std::shared_ptr<platform::TaskChain> operations = screen->_operations;
    const std::shared_ptr<services::FloorPlanSaver> planSaver = screen->_planSaver;
    const QString what = QStringLiteral("New room ") + name;
    std::optional<services::UserAction> tracked = trackRoomsAction(page, what);
    // No page service left: nothing can be written.
    if (!tracked) co_return false;
    services::UserAction counted = std::move(*tracked);
    // This snapshot from the click serves if the screen goes while the operation waits. A living
    // screen is read again once the turn comes, because an operation ahead in the chain may have
    // changed its layout or plan.
    RoomsScreen::OperationStart start = screen->_operationStart();
    const platform::TaskChain::Turn turn = co_await operations->enter();
    if (life.alive()) start = screen->_operationStart();
    std::optional<models::Layout> layout = co_await freshMainLayout(page);
    // When the account gives no layout, the one in the snapshot is used; with neither there is no
    // column to add to.
    if (!layout) layout = start.layout;
    if (!layout) {
        counted.giveUp(services::GiveUpReason::refused);
        co_return false;
    }
    const models::LayoutPurposes purposes = models::LayoutPurposes::infer(layout->itemSets(), start.roomColumn);
    const int column = purposes.mainColumnOf(models::ButtonPurpose::where);
    // Refused here, before anything is sent: named with why, shown while the screen lives.
    const auto decline = [&](const QString& why, bool shown) {
        if (shown && life.alive()) screen->_say(why);
        counted.retell(what + QStringLiteral(": ") + why);
        counted.giveUp(services::GiveUpReason::declined);
    };
    // The column is used as an index below, so an answer outside the list has to end here.
    if (column < 0 || column >= layout->itemSets().size()) {
        decline(QStringLiteral("The buttons have no column for rooms."), false);
        co_return false;
    }
    // The check covers every column, not just the rooms, and minds case: beside a button "Room 1"
    // the name " Room 1 " is refused once trimmed, while "room 1" passes.
    if (allButtonValues(*layout).contains(name)) {
        decline(QStringLiteral("There is already a button called ") + name + QStringLiteral("."), true);
        co_return false;
    }
    // A name the plan has already: the new room could never be placed on it.
    if (const std::optional<QString> taken = planNameTaken(start.plan, name)) {
        decline(*taken, true);
        co_return false;
    }
    QList<models::LayoutItemSet> sets = layout->itemSets();
    const models::LayoutItemSet old = sets.at(column);
    // The old button count becomes the sort order, which puts the new button last: in a column of
    // four, numbered 0 to 3, it gets 4.
    models::LayoutItem added(name, old.items().size(), QStringLiteral("none"), QString());
    // The button carries its purpose itself only where the column's default would make it
    // something other than a Where button.
    if (purposes.defaultFor(column) != models::ButtonPurpose::where)
        added = added.withPurpose(models::ButtonPurpose::where);
    QList<models::LayoutItem> items = old.items();
    items << added;
    // The column is built anew because its size has to grow to the new button count; its name,
    // colours and tag are carried over.
    sets[column] =
        models::LayoutItemSet(old.name(), items.size(), old.foregroundColor(), old.backgroundColor(), old.tag(), items);
    const bool written = co_await writeLayoutSets(page, counted.pass(), layout->layoutId(), sets);
    if (!written) {
        counted.giveUp(services::GiveUpReason::refused);
        if (life.alive()) screen->_say(QStringLiteral("Could not add ") + name + QStringLiteral(" to the account."));
        co_return false;
    }
    if (life.alive()) {
        screen->_layout = layoutWithSets(*layout, sets);
        screen->_refresh();
    }
    if (placed) {
        // On the plan as a part of its making, by this frame whether or not the screen is
        // still there: shown here at once, then saved after the plans asked for before it.
        counted.retell(what + QStringLiteral(": the buttons written, the floor plan not yet"));
        // savePlan does not wait for a turn, so the plan on a living screen may have been edited
        // while the buttons were being written. Building on it keeps that edit; the snapshot is
        // only for a screen that is gone.
        const models::FloorPlan base = life.alive() ? screen->_plan : start.plan;
        const models::FloorPlan onPlan = base.withStaff(name).withElement(placed->copyWith({.name = name}));
        if (life.alive()) {
            screen->_plan = onPlan;
            screen->_refresh();
        }
        QCoro::Task<bool> placing = planSaver->save(counted.pass(), onPlan);
        // A refused plan does not take the button back. The room exists on the account by now, so
        // the method goes on to reload and answers true.
        if (!co_await std::move(placing)) {
            counted.retell(what + QStringLiteral(": the buttons written, not the floor plan"));
            counted.giveUp(services::GiveUpReason::refused);
            if (life.alive())
                screen->_say(QStringLiteral("Added ") + name +
                             QStringLiteral(", but the floor plan was not updated. Other screens keep the old plan."));
        }
    }
    counted.release();
    if (!life.alive()) co_return true;
    // The reload is started without waiting, so the caller gets its answer before the reload ends.
    platform::startUnawaited(screen->load(), QStringLiteral("Rooms load"));
    emit screen->operationFinished();
    co_return true;
}

// Renames in three stages: the plan, the buttons, then the room's state and people. A refused plan
// ends it before the buttons are touched, and refused buttons make it put the plan back. A failure
// in the third stage leaves the rename standing and is only reported. An empty name, or one equal
// to the old after trimming, does nothing.
QCoro::Task<void> RoomsManagement::renameRoom(RoomsScreen* screen, QString oldName, QString newName) {
    const platform::LifeWatch life = screen->_life.watch();
    newName = newName.trimmed();
    if (newName.isEmpty() || newName == oldName.trimmed()) co_return;
    const QPointer<services::SignalRPageService> page = screen->_pageService;
    const std::shared_ptr<platform::TaskChain> operations = screen->_operations;
    const std::shared_ptr<services::FloorPlanSaver> planSaver = screen->_planSaver;
    const services::RoomStateStore store = screen->_roomStateStore;
    const QString what = QStringLiteral("Rename room %1 to %2").arg(oldName, newName);
    std::optional<services::UserAction> tracked = trackRoomsAction(page, what);
    // No page service left: nothing can be written.
    if (!tracked) co_return;
    services::UserAction counted = std::move(*tracked);
    RoomsScreen::OperationStart start = screen->_operationStart();
    // What moves with the room is collected from the screen, so like the snapshot it is taken now
    // and again at the turn if the screen still lives.
    RoomCarry carry = screen->_carryOf(oldName, newName);
    const platform::TaskChain::Turn turn = co_await operations->enter();
    if (life.alive()) {
        start = screen->_operationStart();
        carry = screen->_carryOf(oldName, newName);
    }
    // Not done, with why: shown while the screen lives, named in the log in any case.
    const auto refuse = [&](const QString& why) {
        if (life.alive()) screen->_say(why);
        counted.retell(what + QStringLiteral(": ") + why);
        counted.giveUp(services::GiveUpReason::refused);
    };
    // Refused here, before anything is sent: the account has not been asked.
    const auto decline = [&](const QString& why, bool shown) {
        if (shown && life.alive()) screen->_say(why);
        counted.retell(what + QStringLiteral(": ") + why);
        counted.giveUp(services::GiveUpReason::declined);
    };
    std::optional<models::Layout> layout = co_await freshMainLayout(page);
    if (!layout) layout = start.layout;
    if (!layout) {
        refuse(QStringLiteral("The buttons could not be read."));
        co_return;
    }
    // The old button is in this set too, but the new name is known to differ from it, so a match
    // means another button.
    if (allButtonValues(*layout).contains(newName)) {
        decline(QStringLiteral("There is already a button called ") + newName + QStringLiteral("."), true);
        co_return;
    }
    // The plan cannot take a name one of its elements has: the buttons would be
    // renamed and the plan not, leaving the room off it for good.
    if (const std::optional<QString> taken = planNameTaken(start.plan, newName)) {
        decline(*taken, true);
        co_return;
    }
    // Each Where button with the old name is renamed, in whichever column it stands, and keeps its
    // sort order, sound and tag.
    const std::optional<QList<models::LayoutItemSet>> renamed = withButtonsOf(
        *layout, start.roomColumn, models::ButtonPurpose::where, oldName, [&newName](const models::LayoutItem& was) {
            return models::LayoutItem(newName, was.sortOrder(), was.sound(), was.tag());
        });
    if (!renamed) {
        // Given with `shown` false, so the reason goes into the action's name and not onto the
        // screen.
        decline(QStringLiteral("There is no button called ") + oldName + QStringLiteral(" among the rooms."), false);
        co_return;
    }
    const QList<models::LayoutItemSet> sets = *renamed;
    // The plan first, then the buttons, each put back when the other is not taken, by
    // this frame whether or not the screen is still there: both carry the new name or
    // neither. The action's name says how far it got, for a quit that cuts it short.
    const models::FloorPlan renamedPlan = start.plan.renamed(oldName, newName);
    // A room not on the plan leaves the plan as it is.
    const bool onPlan = start.plan.byName(oldName).has_value();
    // start.plan itself stays unrenamed, so that it can be saved again below if the buttons are
    // not taken. For a room off the plan both of those saves are skipped.
    if (onPlan) {
        counted.retell(what + QStringLiteral(": the floor plan unconfirmed, the buttons not written"));
        QCoro::Task<bool> savingPlan = planSaver->save(counted.pass(), renamedPlan);
        if (!co_await std::move(savingPlan)) {
            refuse(QStringLiteral("Could not rename ") + oldName +
                   QStringLiteral(": the floor plan was not updated, so nothing was renamed."));
            co_return;
        }
        if (life.alive()) {
            // Unlike in savePlan, the screen takes the new plan only after the save has succeeded,
            // so a refusal above leaves nothing to undo.
            screen->_plan = renamedPlan;
            screen->_refresh();
        }
        counted.retell(what + QStringLiteral(": the floor plan written, the buttons unconfirmed"));
    }
    QCoro::Task<bool> writing = writeLayoutSets(page, counted.pass(), layout->layoutId(), sets);
    if (!co_await std::move(writing)) {
        bool restored = true;
        if (onPlan) {
            // This save can fail as well. For a room off the plan `restored` keeps its true, as
            // there is nothing to put back.
            QCoro::Task<bool> restoring = planSaver->save(counted.pass(), start.plan);
            restored = co_await std::move(restoring);
        }
        if (life.alive()) {
            // When putting the old plan back failed, the account still has the new name on the
            // plan, so the screen keeps it too and the message below says so.
            screen->_plan = restored ? start.plan : renamedPlan;
            screen->_refresh();
        }
        refuse(restored ? QStringLiteral("Could not rename ") + oldName +
                              QStringLiteral(": the buttons were not updated, so the floor plan keeps the old name.")
                        : QStringLiteral("Renamed ") + oldName + QStringLiteral(" to ") + newName +
                              QStringLiteral(" on the floor plan, but the buttons were not updated."));
        co_return;
    }
    if (life.alive()) {
        screen->_layout = layoutWithSets(*layout, sets);
        // The state keeps its original time, so it is not dated by the rename. It has to be read
        // here, before `carry` is moved into carryRoom.
        if (carry.state)
            screen->_roomStates.insert(
                newName, models::RoomStateEntry(carry.state->at(), carry.state->wireId(), carry.state->label()));
        screen->_refresh();
    }
    counted.retell(what + QStringLiteral(": the floor plan and the buttons written, the others not yet told"));
    // The room's state and people go with it, told to the others whether or not the
    // screen is still there.
    QCoro::Task<bool> carrying = carryRoom(page, store, newName, std::move(carry));
    if (!co_await std::move(carrying)) {
        refuse(QStringLiteral("Renamed ") + oldName + QStringLiteral(" to ") + newName +
               QStringLiteral(", but other screens were not told who and what is in it."));
    } else {
        counted.release();
    }
    if (!life.alive()) co_return;
    // Awaited, so operationFinished comes only after the reload. The screen can go during it,
    // hence the second test of the watch.
    co_await screen->load();
    if (life.alive()) emit screen->operationFinished();
}

// Links a staff member to a status list by rewriting the tag of each Who button with that name. If
// no such button is left, nothing is written.
QCoro::Task<void> RoomsManagement::assignStaffList(RoomsScreen* screen, QString staffName, QString listId) {
    const platform::LifeWatch life = screen->_life.watch();
    const QPointer<services::SignalRPageService> page = screen->_pageService;
    const std::shared_ptr<platform::TaskChain> operations = screen->_operations;
    std::optional<services::UserAction> tracked =
        trackRoomsAction(page, QStringLiteral("Status words for ") + staffName);
    // No page service left: nothing can be written.
    if (!tracked) co_return;
    services::UserAction counted = std::move(*tracked);
    RoomsScreen::OperationStart start = screen->_operationStart();
    const platform::TaskChain::Turn turn = co_await operations->enter();
    if (life.alive()) start = screen->_operationStart();
    std::optional<models::Layout> layout = co_await freshMainLayout(page);
    if (!layout) layout = start.layout;
    if (!layout) {
        counted.giveUp(services::GiveUpReason::refused);
        co_return;
    }
    // Written even when every such button was linked already.
    const std::optional<QList<models::LayoutItemSet>> sets = withButtonsOf(
        *layout, start.roomColumn, models::ButtonPurpose::who, staffName, [&listId](const models::LayoutItem& was) {
            // Returned untouched, so its tag is not rebuilt, yet withButtonsOf still counts it as
            // found and the write goes ahead.
            if (models::statusListIdOf(was) == listId) return was;
            return models::LayoutItem(was.value(), was.sortOrder(), was.sound(),
                                      models::tagWithStatusListId(was.tag(), listId));
        });
    if (!sets) {
        // Refused here, before anything is sent: the person's button went meanwhile.
        counted.retell(QStringLiteral("Status words for ") + staffName +
                       QStringLiteral(": There is no button called ") + staffName +
                       QStringLiteral(" among the staff."));
        counted.giveUp(services::GiveUpReason::declined);
        co_return;
    }
    const bool written = co_await writeLayoutSets(page, counted.pass(), layout->layoutId(), *sets);
    // The outcome is settled on the action before the watch is asked, so a refusal is recorded
    // even when the screen is gone.
    if (!written) counted.giveUp(services::GiveUpReason::refused);
    if (!life.alive()) co_return;
    if (!written) {
        screen->_say(QStringLiteral("Could not save the status words for ") + staffName + QStringLiteral("."));
        co_return;
    }
    co_await screen->load();
}

// Hands the buttons and the plan to setRoomsThenPlan under one action. When the page service is
// gone at the start or by the time the turn comes, the answer is returned as it was constructed.
QCoro::Task<widgets::FloorPhotoWrite> RoomsManagement::planFromPhoto(RoomsScreen* screen, QStringList rooms,
                                                                     bool replace, models::FloorPlan plan) {
    const platform::LifeWatch life = screen->_life.watch();
    QPointer<services::SignalRPageService> page = screen->_pageService;
    widgets::FloorPhotoWrite written;
    if (!page) co_return written;
    const std::shared_ptr<platform::TaskChain> operations = screen->_operations;
    const std::shared_ptr<services::FloorPlanSaver> planSaver = screen->_planSaver;
    std::optional<services::UserAction> tracked = trackRoomsAction(page, services::photoPlanAction(rooms));
    // No page service left: nothing can be written.
    if (!tracked) co_return written;
    services::UserAction counted = std::move(*tracked);
    const platform::TaskChain::Turn turn = co_await operations->enter();
    // The page can go while the turn is awaited, and boardOpsOf dereferences it.
    if (!page) {
        counted.giveUp(services::GiveUpReason::sessionClosed);
        co_return written;
    }
    // Built before the next call because it needs a pass from `counted`, which is moved away
    // there.
    services::BoardOps ops = services::boardOpsOf(*page, counted.pass());
    // Shown here once the buttons are written, while the screen lives; the plan's own
    // write follows the plans asked for before it.
    const std::function<void()> planStarts = widgets::whileHostAlive(life, [screen, plan] {
        // The bare screen pointer may be captured because whileHostAlive ties the call to the
        // screen's watch.
        screen->_plan = plan;
        screen->_refresh();
    });
    QCoro::Task<services::RoomsAndPlan> writing = services::setRoomsThenPlan(
        std::move(counted), std::move(ops), std::move(rooms), replace, plan, planSaver, planStarts);
    const services::RoomsAndPlan done = co_await std::move(writing);
    written.roomsChanged = done.roomsChanged;
    written.planSaved = done.planSaved;
    if (!life.alive()) co_return written;
    // Only this mix needs the message: the buttons were written, so the new plan is already on the
    // screen, but its own save failed. With no buttons written the screen still shows the old
    // plan.
    if (done.roomsChanged && !done.planSaved)
        screen->_say(QStringLiteral(
            "The floor plan changed here, but the account was not updated. Other screens keep the old plan."));
    if (done.roomsChanged) platform::startUnawaited(screen->load(), QStringLiteral("Rooms load"));
    co_return written;
}

// Joins the screen's state buttons with the account's status lists. It writes nothing, so it takes
// no turn in the chain. The state buttons and the theme's defaults are read before the await,
// since the screen may be gone after it.
QCoro::Task<QList<models::StatusList>> RoomsManagement::allStatusLists(RoomsScreen* screen) {
    const platform::LifeWatch life = screen->_life.watch();
    QPointer<services::SignalRPageService> page = screen->_pageService;
    QList<models::RoomStateButton> states = screen->_stateButtons;
    if (states.isEmpty()) states = models::defaultRoomStatesFor(ui::AppThemeLookup::of(screen).pack());
    QList<models::StatusList> lists;
    // With no page service the lists stay empty, and the answer is made from the states alone.
    if (page) lists = co_await page->settingsLayouts().statusLists();
    if (life.alive()) screen->_adoptStatusLists(lists);
    QList<models::StatusList> all = models::allStatusLists(states, lists);
    co_return all;
}

}  // namespace corvane::screens
