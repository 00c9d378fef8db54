/*
 * Ties people operations to a page service they do not own: the send and the clock both go through
 * a QPointer, so once the service is destroyed a send answers false and the clock falls back to
 * models::Timestamp::now().
 */
#include "services/people/page_floor_people.h"

#include "services/page/page_service.h"

#include <QPointer>

namespace corvane::services {

// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<bool> broadcastPresenceIfServiceAlive(QPointer<SignalRPageService> pages, std::optional<QString> channel,
                                                  models::Presence presence) {
    if (!pages) co_return false;
    QCoro::Task<bool> sending = pages->broadcastPresence(std::move(channel), std::move(presence));
    const bool ok = co_await std::move(sending);
    co_return ok;
}

// The result keeps a reference to store, which therefore has to outlive every use of it.
std::shared_ptr<FloorPeople> floorPeopleOnPage(SignalRPageService& pageService, PresenceStore& store) {
    const QPointer<SignalRPageService> pages(&pageService);
    return std::make_shared<FloorPeople>(
        [pages](std::optional<QString> channel, models::Presence presence) {
            return broadcastPresenceIfServiceAlive(pages, std::move(channel), std::move(presence));
        },
        store, [pages] { return pages ? pages->netNow() : models::Timestamp::now(); });
}

}  // namespace corvane::services
