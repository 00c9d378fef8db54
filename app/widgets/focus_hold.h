#pragma once

// While a view rebuilds, Qt moves the focus off a control the rebuild hides (to
// the next one in the tab order), and the view's FocusSpot then moves it again:
// two moves, and for a moment the focus is on a control nobody chose. A view
// holds the focus while it rebuilds: its `focusNextPrevChild` answers `true`
// without moving while the hold is active, and the FocusSpot moves it once.

namespace corvane::widgets {

class FocusHold {
public:
    bool active() const { return _depth > 0; }

    // Holds the focus for its own life; scopes nest.
    class Scope {
    public:
        explicit Scope(FocusHold& hold) : _hold(hold) { ++_hold._depth; }
        ~Scope() { --_hold._depth; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        FocusHold& _hold;
    };

private:
    int _depth = 0;
};

}  // namespace corvane::widgets
