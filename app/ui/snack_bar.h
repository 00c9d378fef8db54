#pragma once

#include <QColor>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace corvane::ui {

// Why a snack bar left the screen.
enum class SnackBarClosedReason {
    action,   // its action was pressed
    dismiss,  // the user closed it
    hide,     // hidden by the application (it leaves with its exit animation)
    remove,   // removed at once, or dropped from the queue unseen
    timeout,  // its duration ran out
};

// The one button a bar may carry. Bars can outlive the screen that showed them:
// the callback must capture weak references only (QPointer, alive tokens).
struct SnackBarAction {
    QString label;
    std::function<void()> onPressed;
};

// A duration this long means the bar stays until it is acted on, dismissed,
// hidden or replaced: no timer runs for it.
inline constexpr std::chrono::milliseconds kSnackBarPersistentDuration = std::chrono::hours(24 * 365);
inline constexpr std::chrono::milliseconds kSnackBarDefaultDuration{4000};

struct SnackBar {
    QString text;
    std::chrono::milliseconds duration = kSnackBarDefaultDuration;
    std::optional<QColor> background;  // the default dark grey when absent
    std::optional<SnackBarAction> action;
    // Stay after the duration even though it is shorter than a year.
    bool persist = false;
    // A staying bar that steps aside for bars shown after it and comes back
    // once they are gone, so nothing waits unseen behind it; it is not closed
    // meanwhile.
    bool yields = false;
    // The text's pixel size; 14 when absent.
    std::optional<int> textPixelSize;
    // The bar widget's object name, so tests and screens can find it.
    QString key;
    // Called once, whatever the reason; same rule on captures as the action.
    std::function<void(SnackBarClosedReason)> onClosed;

    // No timer: persisting, or a duration of a year or more.
    bool stays() const { return persist || duration >= kSnackBarPersistentDuration; }
};

}  // namespace corvane::ui
