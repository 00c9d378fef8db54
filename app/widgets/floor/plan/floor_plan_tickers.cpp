/*
 * Runs the plan's clock tick, glow, refusal flash and gesture rest, and reports them through
 * hooks. The clock and the glow run while the view is shown and may animate and something needs
 * them; syncShown() settles that condition first and then both of them. The flash and the rest are
 * one-shot timers, which a repeated call starts over.
 */
#include "widgets/floor/plan/floor_plan_tickers.h"

#include <QVariantAnimation>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace corvane::widgets::floor {

// Limits the value to 0 to 1 and rounds it to the nearest step: with 10 steps, 0.44 would become
// 0.4.
double glowStep(double v) { return std::round(std::clamp(v, 0.0, 1.0) * kGlowSteps) / kGlowSteps; }

FloorPlanTickers::FloorPlanTickers(QObject& owner, std::shared_ptr<platform::TimerSource> timers,
                                   FloorTickerHooks hooks)
    : _hooks(std::move(hooks)), _timers(platform::timerSourceOr(std::move(timers))) {
    _glow = new QVariantAnimation(&owner);
    _glow->setStartValue(0.0);
    _glow->setEndValue(1.0);
    _glow->setDuration(kGlowCycleMs);
    _glow->setLoopCount(-1);
    QObject::connect(_glow, &QVariantAnimation::valueChanged, &owner, [this] {
        // A tick within the step drawn last would draw the same picture.
        const double step = glowValue();
        if (_drawnGlow == step) return;
        _drawnGlow = step;
        _hooks.glowChanged();
    });
}

FloorPlanTickers::~FloorPlanTickers() {
    // Comes first, so a timer callback that still arrives finds the life over and returns.
    _life.end();
    if (_clockTimer) _clockTimer();
    if (_refuseTimer) _refuseTimer();
    if (_gestureTimer) _gestureTimer();
    // Its frames call back into this object, which goes before the owner does.
    delete _glow;
}

void FloorPlanTickers::setMayAnimate(bool may) {
    if (_mayAnimate == may) return;
    _mayAnimate = may;
    syncShown();
}

void FloorPlanTickers::syncShown() {
    const bool on = _mayAnimate && _hooks.shown();
    if (on == _tickersOn) return;
    // Set before the calls below, which read it.
    _tickersOn = on;
    syncClock();
    syncGlow();
    _hooks.tickersSwitched();
}

void FloorPlanTickers::syncClock() {
    const bool needed = _tickersOn && _hooks.clocksShown();
    if (needed && !_clockTimer) {
        const platform::LifeWatch life = _life.watch();
        // What start() returns stops the timer when called, and also serves as the sign that it
        // runs. The tick checks the glow too, since passing time alone can make someone overdue.
        _clockTimer = _timers->start(std::chrono::milliseconds(kClockTickMs), true, [this, life] {
            if (!life.alive()) return;
            syncGlow();
            _hooks.tick();
        });
    } else if (!needed && _clockTimer) {
        _clockTimer();
        _clockTimer = nullptr;
    }
}

void FloorPlanTickers::syncGlow() {
    // A hidden view runs no animation: the glow then rests at full strength.
    const bool wanted = _hooks.somethingLit() && _tickersOn;
    if (wanted && !glowRunning()) {
        _glow->start();
    } else if (!wanted && _glow->state() != QAbstractAnimation::Stopped) {
        _glow->stop();
        // The value jumps back to 1.0 here, so the step drawn last no longer holds and a redraw is
        // asked for.
        _drawnGlow.reset();
        _hooks.glowChanged();
    }
}

bool FloorPlanTickers::glowRunning() const { return _glow->state() == QAbstractAnimation::Running; }

double FloorPlanTickers::glowValue() const { return glowRunning() ? glowStep(_glow->currentValue().toDouble()) : 1.0; }

void FloorPlanTickers::setGlowValueForFrame(double value) {
    if (!glowRunning()) {
        _glow->start();
        _glow->pause();
    }
    _glow->setCurrentTime(int(std::clamp(value, 0.0, 1.0) * (kGlowCycleMs - 1)));
}

void FloorPlanTickers::flashRefusal(const QString& name) {
    // Stops the earlier flash's timer, which would otherwise end this one too soon.
    if (_refuseTimer) _refuseTimer();
    _refusedName = name;
    const platform::LifeWatch life = _life.watch();
    _refuseTimer = _timers->start(std::chrono::milliseconds(kRefuseFlashMs), false, [this, life] {
        if (!life.alive()) return;
        _refuseTimer = nullptr;
        _refusedName.reset();
        _hooks.refusalEnded();
    });
}

void FloorPlanTickers::gestureStep() {
    _hooks.gesturing(true);
    // Each step pushes the rest back, so it comes kGestureRestMs after the last one.
    if (_gestureTimer) _gestureTimer();
    const platform::LifeWatch life = _life.watch();
    _gestureTimer = _timers->start(std::chrono::milliseconds(kGestureRestMs), false, [this, life] {
        if (!life.alive()) return;
        _gestureTimer = nullptr;
        _hooks.gesturing(false);
    });
}

// Ends the gesture at once instead of waiting for the timer.
void FloorPlanTickers::gestureRest() {
    if (_gestureTimer) _gestureTimer();
    _gestureTimer = nullptr;
    _hooks.gesturing(false);
}

}  // namespace corvane::widgets::floor
