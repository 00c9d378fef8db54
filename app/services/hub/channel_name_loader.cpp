/*
 * Fetches the channel list until a non-empty one comes, at most kAttempts times, and emits it as
 * names and live ids. Each load remembers its generation number; a newer load or dispose raises
 * the number, and the older load quits at its next check without touching the flags.
 */
#include "services/hub/channel_name_loader.h"

#include <QCoroSignal>

#include <algorithm>

namespace corvane::services {

ChannelNames ChannelNames::of(const QList<models::ChannelItem>& channels) {
    ChannelNames out;
    for (const auto& c : channels) {
        // Of entries with the same id the last name wins, but one active entry is enough to make
        // the id live.
        if (c.channelId().isEmpty()) continue;
        out.names.insert(c.channelId(), c.name());
        if (c.active()) out.live.insert(c.channelId());
    }
    return out;
}

QString ChannelNames::line() const {
    return QStringLiteral("Loaded %1 channel names (%2 live).").arg(names.size()).arg(live.size());
}

ChannelNameLoader::ChannelNameLoader(Fetch fetch, Ready ready, Invalidate invalidate, QObject* parent)
    : QObject(parent), _fetch(std::move(fetch)), _ready(std::move(ready)), _invalidate(std::move(invalidate)) {
    _retryTimer.setSingleShot(true);
    connect(&_retryTimer, &QTimer::timeout, this, &ChannelNameLoader::retryWaitEnded);
    _retryDelay = [this](int attempt) { return _defaultDelay(attempt); };
}

ChannelNameLoader::~ChannelNameLoader() { _life.end(); }

QCoro::Task<void> ChannelNameLoader::_defaultDelay(int attempt) {
    // The clamp keeps the index inside the table: attempt 5 would take the third wait.
    _retryTimer.start(kWaits[static_cast<std::size_t>(std::clamp(attempt, 0, 2))]);
    co_await qCoro(this, &ChannelNameLoader::retryWaitEnded);
}

void ChannelNameLoader::dispose() {
    ++_generation;
    // Read before stop, which clears it. A load waiting on the stopped timer would never resume,
    // so the signal is sent by hand; the raised generation then makes that load quit.
    const bool waiting = _retryTimer.isActive();
    _retryTimer.stop();
    if (waiting) emit retryWaitEnded();
}

QCoro::Task<void> ChannelNameLoader::load(bool force) {
    // Unforced, a load goes on only when names are neither loaded nor loading; a forced one passes
    // regardless and replaces the load under way.
    if (!((!_namesLoaded || force) && (!_namesLoading || force))) co_return;
    if (_ready && !_ready()) co_return;
    const platform::LifeWatch life = _life.watch();
    const int gen = ++_generation;
    _namesLoading = true;
    _namesLoaded = true;
    if (force && _invalidate) _invalidate();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        Fetch fetch = _fetch;
        QList<models::ChannelItem> list;
        try {
            list = co_await fetch();
        } catch (...) {
            if (life.alive() && _generation == gen) _namesLoading = false;
            throw;
        }
        if (!life.alive() || _generation != gen) co_return;
        if (!list.isEmpty()) {
            emit loaded(ChannelNames::of(list));
            // Tested again because a slot of loaded may have destroyed the loader or begun a
            // forced load, whose flag must stay set.
            if (life.alive() && _generation == gen) _namesLoading = false;
            co_return;
        }
        if (attempt == kAttempts - 1) {
            // Nothing came: a later unforced call may try again.
            _namesLoaded = false;
            _namesLoading = false;
            co_return;
        }
        RetryDelay delay = _retryDelay;
        co_await delay(attempt);
        if (!life.alive() || _generation != gen) co_return;
    }
}

}  // namespace corvane::services
