/*
 * Serves the channel list from memory while it is younger than kMaxAge, and otherwise joins
 * callers onto one fetch, whose answer is stored only if no invalidation came while it ran.
 */
#include "services/page/channel_list_cache.h"

namespace corvane::services {

ChannelListCache::ChannelListCache(Fetch fetch, Kept kept, Clock clock)
    : _fetch(std::move(fetch)), _kept(std::move(kept)), _clock(std::move(clock)) {}

QDateTime ChannelListCache::_now() const { return _clock ? _clock() : QDateTime::currentDateTime(); }

QCoro::Task<QList<models::ChannelItem>> ChannelListCache::channelItems() {
    if (_cache && _cacheAt && _cacheAt->msecsTo(_now()) < kMaxAge.count()) {
        // Copied first: co_return of a non-local moves it out of its owner.
        QList<models::ChannelItem> kept = *_cache;
        co_return kept;
    }
    QList<models::ChannelItem> channels = co_await _flight.join([this] { return _fetchAndKeep(); });
    co_return channels;
}

QCoro::Task<QList<models::ChannelItem>> ChannelListCache::_fetchAndKeep() {
    const int generation = _generation;
    const platform::LifeWatch life = _life.watch();
    QList<models::ChannelItem> channels;
    if (_fetch) channels = co_await _fetch();
    // The cache may be destroyed while the fetch is suspended, so no member may be touched before
    // this check.
    if (!life.alive()) co_return channels;
    if (!channels.isEmpty() && generation == _generation) {
        _cache = channels;
        _cacheAt = _now();
        if (_kept) _kept(channels);
    }
    co_return channels;
}

void ChannelListCache::invalidate() {
    _cache.reset();
    _cacheAt.reset();
    // A fetch that began at generation 3 then finds 4 when it ends, and its older answer is not
    // stored.
    ++_generation;
}

}  // namespace corvane::services
