/*
 * Keeps the newest heartbeat per device in two indexes, a hash by device and a map by arrival,
 * which record() changes together because eviction finds its device through the map.
 */
#include "backend/heartbeat_store.h"

namespace corvane::backend {

void HeartbeatStore::record(const QString& account, const QString& deviceHash, Json body, const HeartbeatLimits& limits,
                            qint64 nowMs) {
    Book& book = _accounts[account];
    // The device's old place must go first, or evicting it later would remove the new heartbeat.
    if (const auto it = book.byDevice.constFind(deviceHash); it != book.byDevice.constEnd())
        book.heard.erase(it->order);
    const quint64 order = _next++;
    book.byDevice.insert(deviceHash, Beat{std::move(body), order, nowMs});
    book.heard.emplace(order, deviceHash);
    const auto forgetOldest = [&book] {
        book.byDevice.remove(book.heard.begin()->second);
        book.heard.erase(book.heard.begin());
    };
    // Arrival order lets this stop at the first heartbeat young enough; one exactly keepMs old
    // stays. With a limit of 1000, a 1001st device then pushes out the longest silent.
    while (!book.heard.empty() && nowMs - book.byDevice.constFind(book.heard.begin()->second)->at > limits.keepMs)
        forgetOldest();
    while (static_cast<qsizetype>(book.heard.size()) > limits.maxDevicesPerAccount) forgetOldest();
}

std::optional<Json> HeartbeatStore::latest(const QString& account, const QString& deviceHash) const {
    const auto book = _accounts.constFind(account);
    if (book == _accounts.constEnd()) return std::nullopt;
    const auto it = book->byDevice.constFind(deviceHash);
    if (it == book->byDevice.constEnd()) return std::nullopt;
    return it->body;
}

qsizetype HeartbeatStore::count(const QString& account) const {
    // An empty account sums over all accounts.
    if (!account.isEmpty()) {
        const auto it = _accounts.constFind(account);
        return it == _accounts.constEnd() ? 0 : it->byDevice.size();
    }
    qsizetype n = 0;
    for (const Book& b : _accounts) n += b.byDevice.size();
    return n;
}

}  // namespace corvane::backend
