/*
 * Each call builds a fresh easing curve; three share a Bézier helper, the fourth sets the
 * overshoot on Qt's own back easing.
 */
#include "ui/curves.h"

#include <QPointF>

namespace corvane::ui {
namespace {

QEasingCurve bezier(double x1, double y1, double x2, double y2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // Qt's spline starts at (0, 0) and has to end at (1, 1).
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

}  // namespace

QEasingCurve easeOutCurve() { return bezier(0, 0, 0.58, 1); }
QEasingCurve easeInOutCurve() { return bezier(0.42, 0, 0.58, 1); }
QEasingCurve fastOutSlowInCurve() { return bezier(0.4, 0, 0.2, 1); }

QEasingCurve easeOutBackCurve() {
    QEasingCurve curve(QEasingCurve::OutBack);
    curve.setOvershoot(1.70158);
    return curve;
}

}  // namespace corvane::ui
