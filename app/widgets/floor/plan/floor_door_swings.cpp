/*
 * Keeps one swing per room, keyed by name, and works out a door's position from the clock when
 * asked instead of storing it. sync() compares the plan and room states with the swings it holds
 * and runs the timer only while one is unfinished. Each tick asks for a redraw, during which
 * openness() can give the eased position.
 */
#include "widgets/floor/plan/floor_door_swings.h"

#include "ui/curves.h"
#include "widgets/floor/plan/floor_state_ids.h"

#include <algorithm>

namespace corvane::widgets::floor {

namespace {

// Doors move at the screen's frame rate while they swing.
constexpr int kDoorFrameMs = 16;

}  // namespace

FloorDoorSwings::FloorDoorSwings(std::function<qint64()> nowMs, std::function<void()> onFrame)
    : _nowMs(std::move(nowMs)), _onFrame(std::move(onFrame)) {
    _frames.setInterval(kDoorFrameMs);
    QObject::connect(&_frames, &QTimer::timeout, &_frames, [this] { _frame(); });
}

void FloorDoorSwings::sync(const models::FloorPlan& plan, const QMap<QString, models::RoomStateEntry>& states,
                           bool first, bool animate) {
    _animate = animate;
    const qint64 nowMs = _nowMs();
    QHash<QString, Swing> next;
    bool swinging = false;
    for (const models::FloorElement& e : plan.elements()) {
        if (!e.isRoom()) continue;
        const auto entry = states.constFind(e.name());
        // A room with no known state counts as free, so its door stands open.
        const double target = entry != states.constEnd() && entry->stateId() == kInUse ? 0.0 : 1.0;
        const auto was = _swings.constFind(e.name());
        Swing swing{target, target, nowMs};
        if (!first && was != _swings.constEnd()) {
            swing = *was;
            // A door turned round mid-swing starts from where it is now, so it doesn't jump.
            // openness() reads the old swings, so they are replaced only after the loop.
            if (swing.to != target) swing = Swing{openness(e.name()), target, nowMs};
            if (!animate) swing.from = swing.to;
        }
        if (swing.from != swing.to && nowMs - swing.startMs < kDoorSwingMs) swinging = true;
        next.insert(e.name(), swing);
    }
    _swings = std::move(next);
    if (swinging && animate)
        _frames.start();
    else
        _frames.stop();
}

double FloorDoorSwings::openness(const QString& name) const {
    const auto it = _swings.constFind(name);
    if (it == _swings.constEnd()) return 1.0;
    const double t = std::clamp(double(_nowMs() - it->startMs) / kDoorSwingMs, 0.0, 1.0);
    static const QEasingCurve curve = ui::easeInOutCurve();
    return it->from + (it->to - it->from) * curve.valueForProgress(t);
}

void FloorDoorSwings::_frame() {
    const qint64 nowMs = _nowMs();
    bool swinging = false;
    for (const Swing& s : std::as_const(_swings))
        if (s.from != s.to && nowMs - s.startMs < kDoorSwingMs) swinging = true;
    // The callback still runs on the tick that stops the timer, so a finished door is drawn at its
    // final position.
    if (!swinging || !_animate) _frames.stop();
    _onFrame();
}

}  // namespace corvane::widgets::floor
