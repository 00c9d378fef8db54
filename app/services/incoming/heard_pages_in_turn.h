#pragma once

// Ordinary pages a session heard while no main screen listened (a route back, a start) come
// up one after another, each for a beat, as they would have on a screen that listened: each
// replaces the one before and sounds, and the newest stays. A page that arrives while some
// are still to come joins the end of the line (it arrived after them); an emergency never
// waits in it.

#include "models/signals/signal_notification.h"
#include "platform/timers/timer_handle.h"
#include "platform/timers/timer_source.h"

#include <QList>

#include <chrono>
#include <functional>
#include <memory>

namespace corvane::services {

class HeardPagesInTurn {
public:
    // How long each page shows before the next comes up: long enough to hear and read it.
    static constexpr std::chrono::milliseconds kBeat{1500};

    struct Page {
        models::NotifySignalBroadcasted page;
        // When it arrived here, on the screen's clock.
        qint64 arrivedAtMs = 0;
    };
    // Brings one page up as a live arrival would; false when it no longer comes up (answered,
    // or gone from a screen by now), and the next one comes at once.
    using Raise = std::function<bool(const Page&)>;

    HeardPagesInTurn(std::shared_ptr<platform::TimerSource> timers, Raise raise);

    // Brings the first up now and each next one a beat after the one before.
    void start(QList<Page> pages);
    // True while one brought up has not had its beat yet: the caller gives a new ordinary
    // arrival to `append`.
    bool running() const { return _beat.isActive(); }
    void append(Page page);
    void cancel();

private:
    void _next();

    std::shared_ptr<platform::TimerSource> _timers;
    Raise _raise;
    QList<Page> _line;
    platform::TimerHandle _beat;
};

}  // namespace corvane::services
