#pragma once

#include "services/window/window_mode.h"

#include <variant>

namespace corvane::services {

// The window rests in its mode.
struct SettledWindow {
    WindowMode mode = WindowMode::normal;
    bool operator==(const SettledWindow&) const = default;
};

// A mode change is running.
struct ChangingWindow {
    WindowMode from = WindowMode::normal;
    WindowMode to = WindowMode::normal;
    bool operator==(const ChangingWindow&) const = default;
};

// A mode change failed and putting the window back failed too: the window's
// geometry is not verified.
struct RecoveringWindow {
    WindowMode mode = WindowMode::normal;
    bool operator==(const RecoveringWindow&) const = default;
};

// The observable state of the desktop window; an immutable value.
class DesktopWindowState {
public:
    DesktopWindowState() = default;
    DesktopWindowState(SettledWindow s) : _kind(s) {}
    DesktopWindowState(ChangingWindow c) : _kind(c) {}
    DesktopWindowState(RecoveringWindow r) : _kind(r) {}

    // A changing window reports the mode it is heading for: a raise during a
    // change to the panel then keeps the window on top.
    WindowMode mode() const {
        if (auto* c = std::get_if<ChangingWindow>(&_kind)) return c->to;
        if (auto* r = std::get_if<RecoveringWindow>(&_kind)) return r->mode;
        return std::get<SettledWindow>(_kind).mode;
    }

    // Whether the compact panel is to be shown.
    bool showsPanel() const {
        if (auto* c = std::get_if<ChangingWindow>(&_kind))
            return c->from == WindowMode::mini || c->to == WindowMode::mini;
        return mode() == WindowMode::mini;
    }

    template <typename Kind>
    const Kind* as() const {
        return std::get_if<Kind>(&_kind);
    }
    bool isSettled() const { return std::holds_alternative<SettledWindow>(_kind); }
    bool isSettledIn(WindowMode m) const { return isSettled() && mode() == m; }

    bool operator==(const DesktopWindowState&) const = default;

private:
    std::variant<SettledWindow, ChangingWindow, RecoveringWindow> _kind;
};

}  // namespace corvane::services
