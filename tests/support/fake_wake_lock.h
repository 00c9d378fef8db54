/*
 * Keeps the wake lock as a plain flag that enable and disable switch, counting each attempt and
 * throwing on demand.
 */
#pragma once

// A wake lock that records its switches and can fail them.

#include "platform/wake/wake_lock.h"

namespace corvane::testing {

class FakeWakeLock final : public platform::WakeLock {
public:
    bool on = false;
    bool fail = false;
    int enables = 0;
    int disables = 0;

    QCoro::Task<bool> enabled() override { co_return on; }
    QCoro::Task<void> enable() override {
        ++enables;
        // Thrown after the count but before the switch, so a failed attempt is counted and `on`
        // keeps its value.
        if (fail) throw platform::WakeLockError(QStringLiteral("no screen saver"));
        on = true;
        co_return;
    }
    QCoro::Task<void> disable() override {
        ++disables;
        if (fail) throw platform::WakeLockError(QStringLiteral("no screen saver"));
        on = false;
        co_return;
    }
};

}  // namespace corvane::testing
