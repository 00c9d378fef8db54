// The one way a test waits for a task: awaitTask(task) runs the event loop until the task
// ends and gives its result. Unlike QCoro::waitFor, which never returns when the task
// throws, the task's exception comes back out of awaitTask (so EXPECT_THROW works and an
// unexpected one fails the test with its message), and a task that does not end within the
// bound fails with a TaskTimeout naming the call's place instead of waiting out ctest.
#pragma once

#include "support/wait_until.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

namespace corvane::testing {

// A task that was still running when its bound ran out.
class TaskTimeout : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {

template <typename T>
struct AwaitState {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Value> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop* loop = nullptr;  // the running wait, or null when nobody waits any more
};

// Holds the state by a shared pointer: a task that outlives its bound ends into a state
// that is still there, and finds no loop to quit.
template <typename T, typename Awaitable>
QCoro::Task<void> awaitInto(Awaitable awaitable, std::shared_ptr<AwaitState<T>> state) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::forward<Awaitable>(awaitable);
            state->value.emplace();
        } else {
            // A named local first: a co_await inside a call's arguments is a known trap.
            T result = co_await std::forward<Awaitable>(awaitable);
            state->value.emplace(std::move(result));
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->loop) state->loop->quit();
}

}  // namespace detail

// Awaits a task (or any awaitable a task can co_await) in a nested event loop, as
// QCoro::waitFor does; rethrows the task's exception; throws TaskTimeout after `bound`.
template <typename Awaitable>
auto awaitTask(Awaitable&& awaitable, std::chrono::milliseconds bound = kWaitBound, const char* file = __builtin_FILE(),
               int line = __builtin_LINE()) {
    using T = QCoro::detail::awaitable_return_type_t<Awaitable>;
    auto state = std::make_shared<detail::AwaitState<T>>();
    // Started before the loop: a task that ends without suspending needs no loop at all.
    // Held, never read: it owns the coroutine until the function returns.
    [[maybe_unused]] QCoro::Task<void> runner =
        detail::awaitInto<T, Awaitable>(std::forward<Awaitable>(awaitable), state);
    if (!state->done) {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(bound);
        state->loop = &loop;
        loop.exec();
        state->loop = nullptr;
    }
    if (!state->done)
        throw TaskTimeout(QStringLiteral("%1:%2: the awaited task did not end within %3 ms")
                              .arg(QString::fromUtf8(file))
                              .arg(line)
                              .arg(bound.count())
                              .toStdString());
    if (state->error) std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>) return std::move(*state->value);
}

}  // namespace corvane::testing
