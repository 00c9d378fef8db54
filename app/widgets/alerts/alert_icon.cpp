/*
 * Draws the two alert icons as vector shapes, so they scale to whatever size is asked for. The
 * shared paint function fits a square into the given box and passes it to one of two painters,
 * which place their points as fractions of its side. The widget is a thin holder of kind and
 * colour around that function.
 */
#include "widgets/alerts/alert_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane::widgets {
namespace {

// `r` must be square, because its width scales both directions. With a side of 50, at(0.22, 0.72)
// lies 11 right of and 36 below the top left corner.
void paintBell(QPainter& p, const QRectF& r, const QColor& color) {
    const double s = r.width();
    const QPointF o = r.topLeft();
    const auto at = [&](double x, double y) { return o + QPointF(x * s, y * s); };
    QPainterPath bell;
    bell.moveTo(at(0.22, 0.72));
    bell.cubicTo(at(0.30, 0.62), at(0.28, 0.46), at(0.30, 0.38));
    bell.cubicTo(at(0.34, 0.22), at(0.66, 0.22), at(0.70, 0.38));
    bell.cubicTo(at(0.72, 0.46), at(0.70, 0.62), at(0.78, 0.72));
    bell.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(bell);
    p.drawEllipse(QRectF(at(0.43, 0.74), QSizeF(0.14 * s, 0.12 * s)));
    p.drawEllipse(QRectF(at(0.46, 0.16), QSizeF(0.08 * s, 0.08 * s)));
    // The ringing strokes either side.
    QPen pen(color, std::max(1.0, 0.06 * s), Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // left arc runs from 120 to 190 degrees and the right one from -10 to 60, its mirror image.
    p.drawArc(QRectF(at(0.06, 0.22), QSizeF(0.30 * s, 0.40 * s)), 120 * 16, 70 * 16);
    p.drawArc(QRectF(at(0.64, 0.22), QSizeF(0.30 * s, 0.40 * s)), -10 * 16, 70 * 16);
}

void paintWarning(QPainter& p, const QRectF& r, const QColor& color) {
    const double s = r.width();
    const QPointF o = r.topLeft();
    const auto at = [&](double x, double y) { return o + QPointF(x * s, y * s); };
    QPainterPath triangle;
    triangle.moveTo(at(0.5, 0.08));
    triangle.lineTo(at(0.96, 0.90));
    triangle.lineTo(at(0.04, 0.90));
    triangle.closeSubpath();
    // The mark is cut out of the triangle.
    QPainterPath mark;
    mark.addRoundedRect(QRectF(at(0.455, 0.36), QSizeF(0.09 * s, 0.30 * s)), 0.03 * s, 0.03 * s);
    mark.addEllipse(QRectF(at(0.45, 0.72), QSizeF(0.10 * s, 0.10 * s)));
    // The outline also follows the edge of the cut-out and covers half its width there: at a side
    // of 100 the pen is 4 wide, so the bar of 9 shows 5 open.
    p.setPen(QPen(color, std::max(1.0, 0.04 * s), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(color);
    p.drawPath(triangle.subtracted(mark));
}

}  // namespace

void paintAlertIcon(QPainter& painter, AlertIconKind kind, const QRectF& box, const QColor& color) {
    const double side = std::min(box.width(), box.height());
    // A box 40 wide and 20 high at the origin gives a square of 20 that starts at x = 10.
    const QRectF square(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (kind == AlertIconKind::ringingBell)
        paintBell(painter, square, color);
    else
        paintWarning(painter, square, color);
    painter.restore();
}

AlertIcon::AlertIcon(AlertIconKind kind, int size, QColor color, QWidget* parent)
    : QWidget(parent), _kind(kind), _color(std::move(color)) {
    setFixedSize(size, size);
}

void AlertIcon::setColor(const QColor& color) {
    _color = color;
    update();
}

void AlertIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintAlertIcon(painter, _kind, QRectF(rect()), _color);
}

}  // namespace corvane::widgets
