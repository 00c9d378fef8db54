#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include "platform/unawaited_task.h"

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <variant>

namespace corvane::platform {

// An operation that did not answer within its bound.
class TimeoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {

class BoundNotifier final : public QObject {
    Q_OBJECT
signals:
    void finished(bool done);
};

template <typename T>
struct BoundState {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Value> value;
    std::exception_ptr error;
    bool done = false;
    BoundNotifier notifier;
};

// Runs the task to its end on its own; a result that comes after the caller
// gave up lands in a state nobody holds any more.
template <typename T>
QCoro::Task<void> runDetached(QCoro::Task<T> task, std::weak_ptr<BoundState<T>> weak) {
    std::exception_ptr error;
    std::optional<typename BoundState<T>::Value> value;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            value.emplace();
        } else {
            T got = co_await std::move(task);
            value.emplace(std::move(got));
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (auto state = weak.lock()) {
        state->value = std::move(value);
        state->error = error;
        state->done = true;
        emit state->notifier.finished(true);
    }
}

}  // namespace detail

// Races the task against a single-shot timer: answers the task's result, or
// fails with TimeoutError naming `what` when the bound runs out first. The task
// itself goes on; its late result is dropped.
template <typename T>
QCoro::Task<T> boundedBy(QCoro::Task<T> task, std::chrono::milliseconds bound, QString what) {
    auto state = std::make_shared<detail::BoundState<T>>();
    startUnawaited(detail::runDetached<T>(std::move(task), state), QStringLiteral("bounded task"));
    if (!state->done) co_await qCoro(&state->notifier, &detail::BoundNotifier::finished, bound);
    if (!state->done)
        throw TimeoutError(QStringLiteral("%1 timed out after %2 ms").arg(what).arg(bound.count()).toStdString());
    if (state->error) std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>) co_return std::move(*state->value);
}

}  // namespace corvane::platform
