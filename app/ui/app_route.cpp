#include "ui/app_route.h"

#include <QPointF>

#include <algorithm>

namespace corvane::ui {

QEasingCurve appRouteCurve() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

double appRouteOffset(double progress, double width) {
    const double t = std::clamp(progress, 0.0, 1.0);
    return width * (1.0 - appRouteCurve().valueForProgress(t));
}

}  // namespace corvane::ui
