/*
 * Re-announces one page's alert on a repeating timer until the repeats run out or the page may no
 * longer sound.
 */
#include "services/alerts/alert_repeat.h"

namespace corvane::services {

AlertRepeat::AlertRepeat(StillSounds stillSounds, std::shared_ptr<platform::TimerSource> timers, QObject* parent)
    : QObject(parent), _stillSounds(std::move(stillSounds)), _timers(platform::timerSourceOr(std::move(timers))) {}

AlertRepeat::~AlertRepeat() {
    if (_stop) _stop();
}

void AlertRepeat::start(const QString& signalId) {
    cancel();
    if (signalId.isEmpty()) return;
    _signalId = signalId;
    _left = kRepeats;
    _stop = _timers->start(kInterval, true, [this] { _tick(); });
}

void AlertRepeat::cancel() {
    if (_stop) std::exchange(_stop, {})();
    _left = 0;
    _signalId.clear();
}

void AlertRepeat::_tick() {
    // Copied because a repeatDue listener may call cancel(), which clears _signalId.
    const QString id = _signalId;
    if (id.isEmpty() || _left <= 0 || !_stillSounds || !_stillSounds(id)) {
        cancel();
        return;
    }
    // The fourth tick leaves 0 and still emits; the fifth, at 30 s, cancels.
    --_left;
    emit repeatDue(id);
}

}  // namespace corvane::services
