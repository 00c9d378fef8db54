#pragma once

// The answer of a preference-store operation: a value, or the store's failure.
// Failures travel as values so nothing throws across the event loop.

#include <QString>

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace corvane::platform {

struct PreferenceError {
    QString message;
};

template <typename T>
class [[nodiscard]] PrefResult {
public:
    // A default value; lets the result travel through QCoro::waitFor.
    PrefResult() requires std::is_default_constructible_v<T> : _state(std::in_place_index<0>) {}
    PrefResult(T value) : _state(std::in_place_index<0>, std::move(value)) {}
    PrefResult(PreferenceError error) : _state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return _state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    const T& value() const& { return std::get<0>(_state); }
    T& value() & { return std::get<0>(_state); }
    T&& value() && { return std::get<0>(std::move(_state)); }

    // Only when !ok().
    const PreferenceError& error() const { return std::get<1>(_state); }

    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

private:
    std::variant<T, PreferenceError> _state;
};

template <>
class [[nodiscard]] PrefResult<void> {
public:
    PrefResult() = default;
    PrefResult(PreferenceError error) : _error(std::move(error)) {}

    bool ok() const { return !_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const PreferenceError& error() const { return *_error; }

private:
    std::optional<PreferenceError> _error;
};

using PrefStatus = PrefResult<void>;

}  // namespace corvane::platform
