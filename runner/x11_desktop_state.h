#pragma once

class QWindow;

namespace corvane::runner {

// Asks an X11 window manager to show a window on every desktop (sticky) or not.
// Returns false where that cannot be asked (not X11, no native window yet).
bool setOnAllDesktops(QWindow* window, bool on);

}  // namespace corvane::runner
