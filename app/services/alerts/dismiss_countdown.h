#pragma once

#include "platform/timers/timer_source.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvane::services {

// The countdown after which an incoming page is taken down by itself: a 200 ms
// tick turns the wall-clock time since the start into a progress of 0.0 to 1.0.
// Only the progress changes on a tick, so whoever draws it repaints alone.
class DismissCountdown final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kTick{200};
    static constexpr std::chrono::milliseconds kDefaultLength{60'000};

    // `nowMs` is the local wall clock (epoch milliseconds); the system clock
    // when empty. A null timer source runs on Qt's timers.
    explicit DismissCountdown(std::shared_ptr<platform::TimerSource> timers = {}, std::function<qint64()> nowMs = {},
                              QObject* parent = nullptr);
    ~DismissCountdown() override;

    // Starts again from zero, or from the given earlier start (a page that waited
    // behind an emergency keeps the time it already had); a length that is not
    // positive counts 60 s.
    void start(std::chrono::milliseconds length, std::optional<qint64> startedAtMs = std::nullopt);
    // Stops the tick, forgets the start and sets the progress to 0.0.
    void cancel();

    bool isRunning() const { return _startedAtMs.has_value(); }
    double progress() const { return _progress; }
    std::chrono::milliseconds length() const { return _length; }

signals:
    void progressChanged(double progress);
    // The progress reached 1.0; the countdown has already been cancelled.
    void finished();

private:
    void _tick();
    void _setProgress(double progress);

    std::shared_ptr<platform::TimerSource> _timers;
    std::function<qint64()> _nowMs;
    platform::TimerSource::Cancel _stop;
    std::optional<qint64> _startedAtMs;
    std::chrono::milliseconds _length = kDefaultLength;
    double _progress = 0;
};

}  // namespace corvane::services
