#pragma once

// The desktop's notification facility as the toast service sees it: one small
// interface, so tests can stand in a fake.

#include <QCoroTask>
#include <QString>

#include <functional>
#include <stdexcept>

namespace corvane::platform {

// The notification facility is missing or refused a request.
class NotificationError : public std::runtime_error {
public:
    explicit NotificationError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

class ToastOps {
public:
    virtual ~ToastOps() = default;

    // Prepares the facility; `onTap` runs whenever the user taps one of our
    // notifications, whatever its action. Whether notifications can be shown.
    virtual QCoro::Task<bool> initialise(std::function<void()> onTap) = 0;
    // Shows a silent notification; a later one with the same id replaces it.
    virtual QCoro::Task<void> show(int id, QString title, QString body) = 0;
    // Takes down every notification this process shows.
    virtual QCoro::Task<void> cancelAll() = 0;
};

}  // namespace corvane::platform
