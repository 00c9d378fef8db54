#pragma once

// What moves on the floor plan by itself: the glow that pulses lit things, the
// 1 s clock of the plan's timers, the flash of a room that refused a drop and the
// rest timer that ends a pan, zoom or pinch. They run only while the view is shown
// and the surrounding screen lets it animate; a hidden view keeps them all still.

#include "platform/life_token.h"
#include "platform/timers/timer_source.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;
class QVariantAnimation;

namespace corvane::widgets {

// How long a refused drop flashes.
inline constexpr int kRefuseFlashMs = 600;
// One cycle of every glow and pulse.
inline constexpr int kGlowCycleMs = 1400;
// The clocks' redraw.
inline constexpr int kClockTickMs = 1000;
// A pan, zoom or pinch with no step for this long has come to rest and is drawn sharp.
inline constexpr int kGestureRestMs = 200;

}  // namespace corvane::widgets

namespace corvane::widgets::floor {

// The glow is drawn at this many steps a cycle, about one a frame at 60 frames a second; a
// multiple of 3, so that the ripple's three rings, a third of a cycle apart, share their looks.
inline constexpr int kGlowSteps = 60;
// The glow's step nearest to `v` (0..1).
double glowStep(double v);

// What the tickers ask of the view and tell it.
struct FloorTickerHooks {
    // Whether the view is shown now.
    std::function<bool()> shown;
    // Whether the plan shows a clock, and whether anything on it is lit.
    std::function<bool()> clocksShown;
    std::function<bool()> somethingLit;
    // A second went by: the clocks and the panes' times are drawn again.
    std::function<void()> tick;
    // The glow moved to another step or stopped: the lit things are drawn again.
    std::function<void()> glowChanged;
    // The refused room's flash is over.
    std::function<void()> refusalEnded;
    // A gesture started moving or came to rest.
    std::function<void(bool on)> gesturing;
    // The tickers were turned on or off (after the clock and the glow followed).
    std::function<void()> tickersSwitched;
};

class FloorPlanTickers final {
public:
    // The glow is a child of `owner`; timers come from `timers` (Qt's when null).
    FloorPlanTickers(QObject& owner, std::shared_ptr<platform::TimerSource> timers, FloorTickerHooks hooks);
    FloorPlanTickers(const FloorPlanTickers&) = delete;
    FloorPlanTickers& operator=(const FloorPlanTickers&) = delete;
    ~FloorPlanTickers();

    // Whether the surrounding screen lets the view animate.
    void setMayAnimate(bool may);
    // The view was shown or hidden.
    void syncShown();
    // Starts or stops the clock and the glow as the view's data now asks.
    void syncClock();
    void syncGlow();
    bool tickersOn() const { return _tickersOn; }

    bool clockRunning() const { return bool(_clockTimer); }
    bool glowRunning() const;
    // The glow's strength now, at its step; full while it does not run.
    double glowValue() const;
    // Sets the glow's value by hand (benchmarks and shots: a frame mid-pulse).
    void setGlowValueForFrame(double value);

    // Flashes the room that refused a drop, for kRefuseFlashMs.
    void flashRefusal(const QString& name);
    const std::optional<QString>& refusedName() const { return _refusedName; }

    // A step of a pan, zoom or pinch: frames come from the gesture's picture until it rests.
    void gestureStep();
    // The gesture is over: drawn sharp at once.
    void gestureRest();

private:
    FloorTickerHooks _hooks;
    std::shared_ptr<platform::TimerSource> _timers;
    QVariantAnimation* _glow = nullptr;
    platform::TimerSource::Cancel _clockTimer;
    platform::TimerSource::Cancel _refuseTimer;
    platform::TimerSource::Cancel _gestureTimer;
    std::optional<QString> _refusedName;
    // The glow step the lit things were last asked to be drawn at.
    std::optional<double> _drawnGlow;
    // Off until the view is first shown.
    bool _tickersOn = false;
    bool _mayAnimate = true;
    platform::LifeToken _life;
};

}  // namespace corvane::widgets::floor
