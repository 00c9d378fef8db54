// A finished task with a value. Test doubles return these from plain lambdas:
// coroutine lambdas that capture are not safe with this compiler.
#pragma once

#include <QCoroTask>

namespace corvane::testing {

template <typename T>
QCoro::Task<T> ready(T value) {
    co_return value;
}

}  // namespace corvane::testing
