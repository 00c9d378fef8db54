/*
 * Carries out the writes of the rooms surface as coroutines that hold the page service through a
 * QPointer copy instead of relying on a screen. Each tests the pointer before using it, and again
 * after a wait if it needs the service once more. Their bool answers tell the caller whether the
 * work went through.
 */
#include "screens/rooms/room_account_writes.h"

#include "screens/rooms/room_layout_edits.h"
#include "services/page/page_layouts.h"
#include "services/page/page_service.h"
#include "services/page/settings_layouts.h"

namespace corvane::screens {

// This one never waits, so it can take references; the coroutines below take copies that live in
// their frames.
std::optional<services::UserAction> trackRoomsAction(const QPointer<services::SignalRPageService>& page,
                                                     const QString& what) {
    if (!page) return std::nullopt;
    return page->userActions().start(what);
}

QCoro::Task<std::optional<models::Layout>> freshMainLayout(QPointer<services::SignalRPageService> page) {
    std::optional<models::Layout> layout;
    if (page) layout = co_await page->layouts().mainLayout();
    co_return layout;
}

QCoro::Task<bool> writeLayoutSets(QPointer<services::SignalRPageService> page, services::ActionPass pass,
                                  QString layoutId, QList<models::LayoutItemSet> sets) {
    if (!page) co_return false;
    const bool written = co_await page->layouts().replaceLayoutItemSets(std::move(pass), layoutId, std::move(sets));
    // The service may have gone during the wait, hence the second test. layoutId was not moved
    // into the write because it is needed here, and a failed write announces nothing.
    if (written && page) page->layouts().announceLayoutChanged(layoutId);
    co_return written;
}

QCoro::Task<bool> saveRoomsFloorPlan(QPointer<services::SignalRPageService> page, services::ActionPass pass,
                                     models::FloorPlan plan) {
    if (!page) co_return false;
    const bool saved = co_await page->settingsLayouts().saveFloorPlan(std::move(pass), std::move(plan));
    co_return saved;
}

QCoro::Task<bool> carryRoom(QPointer<services::SignalRPageService> page, services::RoomStateStore store,
                            QString newName, RoomCarry carry) {
    bool told = true;
    // The room's state goes with it, with its time and its timer, here and to the others.
    if (carry.state) {
        const models::RoomStateEntry entry = *carry.state;
        const platform::PrefStatus stored = store.setRoomState(newName, entry.wireId(), entry.label(), entry.at());
        (void)stored;
        bool alerts = false;
        // A state that is not among the buttons offered under the new name is sent without alerts.
        for (const models::RoomStateButton& button : carry.buttons)
            if (button.id() == entry.stateId()) alerts = button.alerts();
        // With a state to tell, the answer starts as false, so it stays false when the service is
        // gone; without one, nothing was owed and it stays true.
        told = false;
        if (page) {
            // The others date the page by its sending, so they are given what is
            // left of a running timer: it ends there when it ends here.
            const QString sentId = renamedRoomWireId(entry, carry.buttons, page->netNow());
            QCoro::Task<bool> telling = page->broadcastRoomState(carry.channel, newName, sentId, entry.label(), alerts);
            told = co_await std::move(telling);
        }
    }
    for (const models::Presence& person : carry.people) {
        if (!carry.floor) break;
        QCoro::Task<bool> moving = carry.floor->move(carry.context, person, newName);
        const bool moved = co_await std::move(moving);
        // The move is awaited before the results are joined, so one failed move turns the answer
        // false but the remaining people are still moved, one after another.
        told = told && moved;
    }
    co_return told;
}

}  // namespace corvane::screens
