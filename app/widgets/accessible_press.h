#pragma once

// A control a screen reader can press. It says it is a button, offers the press
// action, which does what a tap does, and a chip says whether it is the chosen
// one. A control becomes one by deriving from this beside its QWidget base;
// the first one made installs the accessibility factory that serves them all.

#include <optional>

class QKeyEvent;

namespace corvane::widgets {

class AccessiblePress {
public:
    AccessiblePress(const AccessiblePress&) = delete;
    AccessiblePress& operator=(const AccessiblePress&) = delete;

    // Does what a tap does; asked only while the control is enabled.
    virtual void accessiblePress() = 0;
    // A chip's chosen state; none for a plain button.
    virtual std::optional<bool> accessibleChecked() const { return std::nullopt; }

protected:
    AccessiblePress();
    // Space (and Enter, which the window's key rules hand on as Space) presses the
    // control as a tap does, a held key once; false for any other key, which the
    // control hands on to its base.
    bool _pressedByKey(QKeyEvent* event);
    virtual ~AccessiblePress() = default;
};

}  // namespace corvane::widgets
