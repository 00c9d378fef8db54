#pragma once

#include <QEasingCurve>

#include <chrono>

namespace corvane::ui {

// The page transition of every screen push: the new screen slides in from the
// right edge along an ease-out curve; going back slides it out again.
inline constexpr std::chrono::milliseconds kAppRouteInDuration{220};
inline constexpr std::chrono::milliseconds kAppRouteOutDuration{280};

// Ease out: the cubic Bézier (0, 0, 0.58, 1).
QEasingCurve appRouteCurve();

// The left edge of the incoming screen at a point of the transition (0 to 1):
// one full width to the right at the start, in place at the end.
double appRouteOffset(double progress, double width);

}  // namespace corvane::ui
