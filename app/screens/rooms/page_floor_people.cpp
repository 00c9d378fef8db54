/*
 * Builds a FloorPeople whose sending and clock callbacks reach the page service through a
 * QPointer, so they may outlive it. Once the service is gone, a send answers false and the time
 * comes from Timestamp::now().
 */
#include "screens/rooms/page_floor_people.h"

#include "services/page/page_service.h"

#include <QPointer>

namespace corvane::screens {

namespace {

// The parameters are taken by value so the coroutine frame owns them across the wait. The service
// is not touched after it.
QCoro::Task<bool> broadcastPresenceIfServiceAlive(QPointer<services::SignalRPageService> pages,
                                                  std::optional<QString> channel, models::Presence presence) {
    if (!pages) co_return false;
    QCoro::Task<bool> sending = pages->broadcastPresence(std::move(channel), std::move(presence));
    const bool ok = co_await std::move(sending);
    co_return ok;
}

}  // namespace

std::shared_ptr<services::FloorPeople> floorPeopleOnPage(services::SignalRPageService& pageService,
                                                         services::PresenceStore& store) {
    const QPointer<services::SignalRPageService> pages(&pageService);
    return std::make_shared<services::FloorPeople>(
        [pages](std::optional<QString> channel, models::Presence presence) {
            return broadcastPresenceIfServiceAlive(pages, std::move(channel), std::move(presence));
        },
        store, [pages] { return pages ? pages->netNow() : models::Timestamp::now(); });
}

}  // namespace corvane::screens
