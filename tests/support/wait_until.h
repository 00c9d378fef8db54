// The one way a test waits: the event loop runs until the condition holds. The bound only
// ends a failing test, so it is generous: a busy machine passes, a passing test returns as
// soon as the condition holds.
#pragma once

#include <QTest>

#include <chrono>
#include <functional>

namespace corvane::testing {

inline constexpr std::chrono::milliseconds kWaitBound = std::chrono::seconds(20);

inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = kWaitBound) {
    return QTest::qWaitFor(done, int(bound.count()));
}

}  // namespace corvane::testing
