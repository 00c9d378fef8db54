#pragma once

// The account's channel list, kept for a few seconds: opening a screen reads
// it several times in a row, and those reads share one request. An empty answer
// is never kept; an answer that began before an invalidation is handed out but
// not kept.

#include "models/signals/channel_item.h"
#include "platform/life_token.h"
#include "platform/single_flight.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>

#include <chrono>
#include <functional>
#include <optional>

namespace corvane::services {

class ChannelListCache {
public:
    static constexpr std::chrono::milliseconds kMaxAge{5000};

    using Fetch = std::function<QCoro::Task<QList<models::ChannelItem>>()>;
    using Clock = std::function<QDateTime()>;
    // Told every list that is kept.
    using Kept = std::function<void(const QList<models::ChannelItem>&)>;

    // `clock` is the local wall clock; none means the system's.
    ChannelListCache(Fetch fetch, Kept kept, Clock clock = {});

    QCoro::Task<QList<models::ChannelItem>> channelItems();
    // Drops the kept list; a request in flight is still shared but its answer is not kept.
    void invalidate();

    void setClock(Clock clock) { _clock = std::move(clock); }
    int generation() const { return _generation; }
    const std::optional<QList<models::ChannelItem>>& cached() const { return _cache; }

private:
    QCoro::Task<QList<models::ChannelItem>> _fetchAndKeep();
    QDateTime _now() const;

    Fetch _fetch;
    Kept _kept;
    Clock _clock;
    std::optional<QList<models::ChannelItem>> _cache;
    std::optional<QDateTime> _cacheAt;
    int _generation = 0;
    platform::SingleFlight<QList<models::ChannelItem>> _flight;
    // Expires with the cache, so a fetch that ends later keeps nothing.
    platform::LifeToken _life;
};

}  // namespace corvane::services
