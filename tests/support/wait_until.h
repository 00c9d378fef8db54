// The one way a test waits: the event loop runs until the condition holds. The bound only
// ends a failing test, so it is generous: a busy machine passes, a passing test returns as
// soon as the condition holds.
//
// A "nothing happens" check settles first instead of waiting a fixed time: every event
// that is ready runs (posted events, due timers, sockets, deferred deletions) and every
// HTTP request out gets its answer, again until nothing is left, so whatever the step
// under test set off has run its course. Work that waits on time a test does not move (a
// timer not yet due) is not run; tests drive such timers by hand.
#pragma once

#include "platform/http_in_flight.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <functional>

namespace corvane::testing {

inline constexpr std::chrono::milliseconds kWaitBound = std::chrono::seconds(20);
// The same bound for QSignalSpy::wait, which takes milliseconds.
inline constexpr int kSpyWaitMs = int(kWaitBound.count());

inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = kWaitBound) {
    return QTest::qWaitFor(done, int(bound.count()));
}

// Until the spy holds at least `count` signals. QSignalSpy::wait sees only signals that
// come while it waits: a step before it that runs the event loop (a blocking HTTP call,
// another wait) can let the awaited signal through early, and the wait then times out.
inline bool waitForCount(const QSignalSpy& spy, qsizetype count, std::chrono::milliseconds bound = kWaitBound) {
    return spy.count() >= count || waitUntil([&] { return spy.count() >= count; }, bound);
}

// Runs ready events until a few passes in a row find none (a loopback peer on this
// thread answers on the next pass); false when work kept coming.
inline bool runReadyEvents() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) return true;
    constexpr int kIdlePasses = 3;
    constexpr int kMaxPasses = 100000;
    int idle = 0;
    for (int pass = 0; pass < kMaxPasses && idle < kIdlePasses; ++pass) {
        const bool ran = dispatcher->processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        idle = ran ? 0 : idle + 1;
    }
    return idle >= kIdlePasses;
}

// Runs what is ready and waits for the answers of the HTTP requests out, until neither
// is left; false when it does not settle within the bound.
inline bool settle(std::chrono::milliseconds bound = kWaitBound) {
    const auto answered = [] { return platform::httpRequestsInFlight() == 0; };
    // Each round finds it settled after running what is ready, or waits for the answers.
    constexpr int kRounds = 100;
    for (int round = 0; round < kRounds; ++round) {
        if (!runReadyEvents()) return false;
        if (answered()) return true;
        if (!waitUntil(answered, bound)) return false;
    }
    return false;
}

}  // namespace corvane::testing
