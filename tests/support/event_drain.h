#pragma once

#include <QEventLoop>
#include <QTimer>

#include <chrono>

namespace corvane::testing {

// Lets work already in flight when a test ends (loopback requests, queued coroutine
// resumptions) finish, so the leak checker does not count frames that a running
// application's event loop would still complete.
inline void drainEvents(std::chrono::milliseconds span = std::chrono::milliseconds(200)) {
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace corvane::testing
