#include "screens/rooms/room_account_writes.h"

#include "services/page/page_layouts.h"
#include "services/page/page_service.h"
#include "services/page/settings_layouts.h"

namespace corvane::screens {

services::CommandsInFlight::Ticket trackRoomsAction(const QPointer<services::SignalRPageService>& page,
                                                    const QString& what) {
    if (!page) return {};
    return page->commands().inFlight().track(what);
}

QCoro::Task<std::optional<models::Layout>> freshMainLayout(QPointer<services::SignalRPageService> page) {
    std::optional<models::Layout> layout;
    if (page) layout = co_await page->layouts().mainLayout();
    co_return layout;
}

QCoro::Task<bool> writeLayoutSets(QPointer<services::SignalRPageService> page, QString layoutId,
                                  QList<models::LayoutItemSet> sets) {
    if (!page) co_return false;
    const bool written = co_await page->layouts().replaceLayoutItemSets(layoutId, std::move(sets));
    if (written && page) page->layouts().announceLayoutChanged(layoutId);
    co_return written;
}

QCoro::Task<bool> saveRoomsFloorPlan(QPointer<services::SignalRPageService> page, models::FloorPlan plan) {
    if (!page) co_return false;
    const bool saved = co_await page->settingsLayouts().saveFloorPlan(std::move(plan));
    co_return saved;
}

}  // namespace corvane::screens
