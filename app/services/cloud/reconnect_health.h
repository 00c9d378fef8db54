#pragma once

#include "platform/timers/timer_source.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvane::services {

// How unstable the hub connection is (level 0..5), the waits of the hub's
// automatic reconnect, and whether an outage has lasted a minute.
class ReconnectHealth : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // A whole number from 0 up to `bound`, exclusive.
    using Random = std::function<int(int bound)>;

    static constexpr int kMaxLevel = 5;
    static constexpr int kEpisodeMemory = 100;
    static constexpr std::chrono::seconds kLongOutage{60};
    static constexpr int kMaxWaitMs = 30000;

    // `timers` null: Qt timers of its own.
    explicit ReconnectHealth(Clock clock = {}, Random random = {}, std::shared_ptr<platform::TimerSource> timers = {},
                             QObject* parent = nullptr);
    ~ReconnectHealth() override;

    int level() const { return _level; }
    int episodeCount() const { return _episodeCount; }
    bool longOutage() const { return _longOutage; }
    std::optional<QDateTime> lastConnectAt() const { return _lastConnectAt; }

    // Records an episode (reconnecting or closed); answers the new level.
    int episodeStarted();
    void connectSucceeded();
    // The wait before the next retry, given the retries already made in this episode.
    int delayMillis(int retries) const;

    QList<QDateTime> episodes() const { return _episodes; }
    std::optional<qint64> currentUptimeMs() const;
    bool outageTimerActive() const { return static_cast<bool>(_cancelOutageTimer); }

    void dispose();

signals:
    void levelChanged(int level);
    void longOutageChanged(bool longOutage);

private:
    void _markLongOutage();
    void _stopOutageTimer();

    Clock _clock;
    Random _random;
    std::shared_ptr<platform::TimerSource> _timers;
    int _level = 0;
    int _episodeCount = 0;
    std::optional<QDateTime> _lastConnectAt;
    QList<QDateTime> _episodes;
    bool _longOutage = false;
    std::function<void()> _cancelOutageTimer;
    bool _disposed = false;
};

}  // namespace corvane::services
