/*
 * Measures a page's remaining time by the clock rather than by counting ticks, so late ticks do
 * not stretch it. start() sets the first progress and the timer, and _tick() recomputes it until
 * it reaches 1.0.
 */
#include "services/alerts/dismiss_countdown.h"

#include <QDateTime>

#include <algorithm>

namespace corvane::services {

DismissCountdown::DismissCountdown(std::shared_ptr<platform::TimerSource> timers, std::function<qint64()> nowMs,
                                   QObject* parent)
    : QObject(parent), _timers(platform::timerSourceOr(std::move(timers))), _nowMs(std::move(nowMs)) {
    if (!_nowMs) _nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

DismissCountdown::~DismissCountdown() {
    if (_stop) _stop();
}

void DismissCountdown::start(std::chrono::milliseconds length, std::optional<qint64> startedAtMs) {
    cancel();
    _length = length.count() > 0 ? length : kDefaultLength;
    _startedAtMs = startedAtMs.value_or(_nowMs());
    // A start 15 s ago with a length of 60 s gives 0.25; a start in the future gives 0.0. One
    // already past the length gives 1.0, and finished() follows at the first tick.
    _setProgress(std::clamp(double(_nowMs() - *_startedAtMs) / double(_length.count()), 0.0, 1.0));
    _stop = _timers->start(kTick, true, [this] { _tick(); });
}

void DismissCountdown::cancel() {
    if (_stop) std::exchange(_stop, {})();
    _startedAtMs.reset();
    _setProgress(0.0);
}

void DismissCountdown::_tick() {
    if (!_startedAtMs) return;
    const double elapsed = double(_nowMs() - *_startedAtMs);
    _setProgress(std::clamp(elapsed / double(_length.count()), 0.0, 1.0));
    if (_progress < 1.0) return;
    // Cancelled before finished() is emitted, so a listener may call start() there without its new
    // countdown being stopped.
    cancel();
    emit finished();
}

void DismissCountdown::_setProgress(double progress) {
    if (progress == _progress) return;
    _progress = progress;
    emit progressChanged(progress);
}

}  // namespace corvane::services
