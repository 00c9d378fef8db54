#pragma once

#include "platform/unawaited_task.h"
#include "platform/waiting_callers.h"

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace corvane::platform {

// One run at a time: a caller that asks while a run is under way waits for that run's
// result (or its exception) instead of starting another. The run goes on to its end
// even when the owner of the SingleFlight goes away first.
template <typename T>
class SingleFlight {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct Flight {
        std::optional<Value> value;
        std::exception_ptr error;
        WaitingCallers landing;
    };

    struct Slot {
        std::shared_ptr<Flight> current;
    };

public:
    bool isRunning() const { return _slot->current != nullptr; }

    // Starts `run()` (a callable giving a QCoro::Task<T>) when no run is under way,
    // else joins the run under way; answers that run's result.
    template <typename Run>
    QCoro::Task<T> join(Run&& run) {
        std::shared_ptr<Flight> flight = _slot->current;
        if (!flight) {
            flight = std::make_shared<Flight>();
            _slot->current = flight;
            QCoro::Task<T> task = std::forward<Run>(run)();
            // Runs on its own; callers wait on the flight.
            startUnawaited(_land(std::move(task), flight, _slot), QStringLiteral("single flight"));
        }
        return _wait(std::move(flight));
    }

private:
    static QCoro::Task<void> _land(QCoro::Task<T> task, std::shared_ptr<Flight> flight, std::weak_ptr<Slot> weak) {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                flight->value.emplace();
            } else {
                T got = co_await std::move(task);
                flight->value.emplace(std::move(got));
            }
        } catch (...) {
            flight->error = std::current_exception();
        }
        if (auto slot = weak.lock(); slot && slot->current == flight) slot->current.reset();
        // The flight stays alive in this frame while the callers resume one by one.
        flight->landing.release();
    }

    static QCoro::Task<T> _wait(std::shared_ptr<Flight> flight) {
        co_await flight->landing.wait();
        if (flight->error) std::rethrow_exception(flight->error);
        if constexpr (!std::is_void_v<T>) {
            // Copied first: co_return of a non-local moves it out of its owner.
            T value = *flight->value;
            co_return value;
        }
    }

    std::shared_ptr<Slot> _slot = std::make_shared<Slot>();
};

}  // namespace corvane::platform
