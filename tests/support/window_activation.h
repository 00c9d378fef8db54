#pragma once

// The window system's own report that the user switched to another application and
// came back: the application goes inactive, then active again, as on a desktop. The
// offscreen platform of the tests never reports a window losing its activation itself.

class QWindow;

namespace corvane::testing {

// Delivers both reports at once; `window` is the one the user comes back to.
void leaveAndReturnToForeground(QWindow* window);

// The application as a whole goes to the background, and comes back: the report of a
// platform that tracks application states.
void leaveApplication();
void returnToApplication();

}  // namespace corvane::testing
