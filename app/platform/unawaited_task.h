#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <utility>

namespace corvane::platform {

// Starts work nobody waits for. A failure is written to the debug log
// ("corvane.task") with `what` and goes no further: nothing is left to receive it.
void startUnawaited(QCoro::Task<void> task, QString what);

// The same for an area that tells its failures its own way: `failed` gets what was thrown.
void startUnawaited(QCoro::Task<void> task, std::function<void(std::exception_ptr)> failed);

// The same for a task whose answer nobody reads.
template <typename T>
QCoro::Task<void> unawaitedAnswer(QCoro::Task<T> task) {
    [[maybe_unused]] auto answer = co_await std::move(task);
}
template <typename T>
void startUnawaited(QCoro::Task<T> task, QString what) {
    startUnawaited(unawaitedAnswer(std::move(task)), std::move(what));
}

}  // namespace corvane::platform
