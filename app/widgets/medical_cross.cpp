/*
 * Draws a cross from two rounded bars, into a given painter or as a fixed-size widget. The bars
 * are worked out at the origin and then moved to the centre of the target square; the widget
 * paints through the same function.
 */
#include "widgets/medical_cross.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace corvane::widgets {

QRectF medicalCrossBar(double size, bool across) {
    // A size of 24 gives bars 6 thick with an inset of 9, so the bar across covers y from 9 to 15.
    const double thick = 0.25 * size;
    const double inset = (size - thick) / 2.0;
    return across ? QRectF(0, inset, size, thick) : QRectF(inset, 0, thick, size);
}

double medicalCrossRadius(double size) { return 0.07 * size; }

void paintMedicalCross(QPainter& painter, const QRectF& square, const QColor& color) {
    const double size = std::min(square.width(), square.height());
    if (size <= 0) return;
    const QPointF origin(square.center().x() - size / 2.0, square.center().y() - size / 2.0);
    const double r = medicalCrossRadius(size);
    QPainterPath bars;
    // The bars overlap in the middle. The path's default odd-even rule would leave a hole there.
    bars.setFillRule(Qt::WindingFill);
    bars.addRoundedRect(medicalCrossBar(size, true).translated(origin), r, r);
    bars.addRoundedRect(medicalCrossBar(size, false).translated(origin), r, r);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(bars, color);
    painter.restore();
}

MedicalCross::MedicalCross(double size, QColor color, QWidget* parent)
    : QWidget(parent), _size(size), _color(std::move(color)) {
    setObjectName(QStringLiteral("medical-cross"));
    setFixedSize(sizeHint());
}

void MedicalCross::setColor(const QColor& color) {
    _color = color;
    update();
}

QSize MedicalCross::sizeHint() const {
    // Rounded up so a fractional size is not cut off: 20.5 gives a side of 21.
    const int side = int(std::ceil(_size));
    return {side, side};
}

void MedicalCross::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintMedicalCross(painter, QRectF(0, 0, _size, _size), _color);
}

}  // namespace corvane::widgets
