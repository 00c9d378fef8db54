#pragma once

// Keeps the display from sleeping while the application wants it awake.

#include <QCoroTask>
#include <QString>

#include <stdexcept>

namespace corvane::platform {

// The lock could not be switched: no session bus, no screen-saver service, a refusal.
class WakeLockError : public std::runtime_error {
public:
    explicit WakeLockError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

class WakeLock {
public:
    virtual ~WakeLock() = default;

    // Whether this application holds the lock now.
    virtual QCoro::Task<bool> enabled() = 0;
    // Each fails with WakeLockError; switching to the state held is harmless.
    virtual QCoro::Task<void> enable() = 0;
    virtual QCoro::Task<void> disable() = 0;
};

}  // namespace corvane::platform
