/*
 * Rates connection stability from the time between the last successful connect and the next
 * episode, and derives retry waits from that level. episodeStarted adjusts the level and restarts
 * the outage timer; connectSucceeded stops the timer and ends a long outage. The clock, random
 * source and timers can be supplied by the caller.
 */
#include "services/cloud/reconnect_health.h"

#include <QRandomGenerator>

#include <algorithm>

namespace corvane::services {

ReconnectHealth::ReconnectHealth(Clock clock, Random random, std::shared_ptr<platform::TimerSource> timers,
                                 QObject* parent)
    : QObject(parent),
      _clock(std::move(clock)),
      _random(std::move(random)),
      _timers(platform::timerSourceOr(std::move(timers))) {
    if (!_clock) _clock = [] { return QDateTime::currentDateTime(); };
    if (!_random) _random = [](int bound) { return static_cast<int>(QRandomGenerator::global()->bounded(bound)); };
}

ReconnectHealth::~ReconnectHealth() { _stopOutageTimer(); }

int ReconnectHealth::episodeStarted() {
    const QDateTime now = _clock();
    const int before = _level;
    if (_lastConnectAt) {
        const qint64 gapMs = _lastConnectAt->msecsTo(now);
        if (gapMs >= 60'000) {
            // One level is taken off per full minute: at level 4 a gap of 150000 ms gives 2,
            // leaving level 2. The cap keeps the cast to int in range.
            _level -= static_cast<int>(std::min<qint64>(gapMs / 60'000, kMaxLevel + 1));
        } else {
            _level += 1;
        }
        _level = std::clamp(_level, 0, kMaxLevel);
    }
    ++_episodeCount;
    _episodes.append(now);
    while (_episodes.size() > kEpisodeMemory) _episodes.removeFirst();

    _stopOutageTimer();
    if (!_disposed) {
        _cancelOutageTimer = _timers->start(std::chrono::duration_cast<std::chrono::milliseconds>(kLongOutage), false,
                                            [this] { _markLongOutage(); });
    }
    if (_level != before) emit levelChanged(_level);
    return _level;
}

void ReconnectHealth::_markLongOutage() {
    // The timer has fired, so its cancel function is dropped and outageTimerActive reads false.
    _cancelOutageTimer = nullptr;
    if (_longOutage) return;
    _longOutage = true;
    emit longOutageChanged(true);
}

void ReconnectHealth::connectSucceeded() {
    _lastConnectAt = _clock();
    _stopOutageTimer();
    if (_longOutage) {
        _longOutage = false;
        emit longOutageChanged(false);
    }
}

int ReconnectHealth::delayMillis(int retries) const {
    const int base = _level * 1000 + 500;
    int tier = base;
    if (retries <= 0)
        tier = base;
    else if (retries == 1)
        tier = 2000;
    else if (retries == 2)
        tier = 5000;
    else if (retries <= 5)
        tier = 10000;
    else
        tier = 30000;
    // The level raises short tiers: at level 3 the base is 3500, so retry 1 waits 3500 instead of
    // 2000, while retry 2 keeps 5000. Up to 1000 ms of jitter comes on top, even above kMaxWaitMs.
    const int wait = std::min(std::max(tier, base), kMaxWaitMs);
    return wait + _random(1001);
}

std::optional<qint64> ReconnectHealth::currentUptimeMs() const {
    if (!_lastConnectAt) return std::nullopt;
    return _lastConnectAt->msecsTo(_clock());
}

void ReconnectHealth::_stopOutageTimer() {
    if (_cancelOutageTimer) {
        // Cleared before the call, so a nested stop finds nothing to cancel twice.
        auto cancel = std::move(_cancelOutageTimer);
        _cancelOutageTimer = nullptr;
        cancel();
    }
}

void ReconnectHealth::dispose() {
    _stopOutageTimer();
    // Keeps a later episodeStarted from arming a new timer.
    _disposed = true;
    disconnect(this, &ReconnectHealth::levelChanged, nullptr, nullptr);
    disconnect(this, &ReconnectHealth::longOutageChanged, nullptr, nullptr);
}

}  // namespace corvane::services
