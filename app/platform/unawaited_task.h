#pragma once

#include <QCoroTask>
#include <QString>

#include <utility>

namespace corvane::platform {

// Starts work nobody waits for. A failure is written to the debug log
// ("corvane.task") with `what` and goes no further: nothing is left to receive it.
void startUnawaited(QCoro::Task<void> task, QString what);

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
