/*
 * Computes the left edge of a sliding screen from the transition's progress.
 */
#include "ui/app_route.h"

#include "ui/curves.h"

#include <algorithm>

namespace corvane::ui {

QEasingCurve appRouteCurve() { return easeOutCurve(); }

double appRouteOffset(double progress, double width) {
    // At width 400, a progress of 1.2 counts as 1 and gives 0.
    const double t = std::clamp(progress, 0.0, 1.0);
    return width * (1.0 - appRouteCurve().valueForProgress(t));
}

}  // namespace corvane::ui
