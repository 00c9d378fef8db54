#pragma once

// The standard animation curves of the toolkit the screens were drawn with, so
// that durations and feel match across every control.

#include <QEasingCurve>

namespace corvane::ui {

// Cubic Bézier (0, 0, 0.58, 1).
QEasingCurve easeOutCurve();
// Cubic Bézier (0.42, 0, 0.58, 1).
QEasingCurve easeInOutCurve();
// Cubic Bézier (0.4, 0, 0.2, 1).
QEasingCurve fastOutSlowInCurve();
// Overshoots past 1 before settling; overshoot constant 1.70158.
QEasingCurve easeOutBackCurve();

}  // namespace corvane::ui
