#pragma once

// The one guard of what a host hands the floor views: its callback runs only while
// the host lives, asked of a LifeWatch of the host's LifeToken at each call. Called
// after the host went (the views keep their inputs as long as they like), it does
// nothing and answers the empty value: a finished task, no, an empty list.

#include "platform/life_token.h"

#include <QCoroTask>

#include <type_traits>
#include <utility>

namespace corvane::widgets {

namespace detail {

template <typename Result>
struct HostGone {
    static Result answer() { return Result{}; }
};

template <>
struct HostGone<void> {
    static void answer() {}
};

template <typename T>
struct HostGone<QCoro::Task<T>> {
    static QCoro::Task<T> answer() { co_return T{}; }
};

template <>
struct HostGone<QCoro::Task<void>> {
    static QCoro::Task<void> answer() { co_return; }
};

}  // namespace detail

// `act` (which may use the host, `this` included) wrapped in the host's life.
template <typename Act>
auto whileHostAlive(platform::LifeWatch life, Act act) {
    return [life = std::move(life), act = std::move(act)](auto... args) {
        using Result = std::invoke_result_t<const Act&, decltype(args)...>;
        if (!life.alive()) return detail::HostGone<Result>::answer();
        return act(std::move(args)...);
    };
}

}  // namespace corvane::widgets
