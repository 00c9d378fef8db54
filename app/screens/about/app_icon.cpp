/*
 * Draws the icon from vector shapes whose measures are fractions of one side length, so they keep
 * their proportions at any size. The painter's state is saved first and restored last, so the
 * caller's pen, brush and hints survive.
 */
#include "screens/about/app_icon.h"

#include <QPainterPath>

namespace corvane::screens {

void paintAppIcon(QPainter& painter, const QRectF& box) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The largest centred square is used: a 200 by 128 box gives a side of 128, starting 36 in
    // from the left.
    const double s = std::min(box.width(), box.height());
    const QRectF square(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    QLinearGradient face(square.topLeft(), square.bottomLeft());
    face.setColorAt(0, QColor(0xFF3B82F6));
    face.setColorAt(1, QColor(0xFF1D4ED8));
    QPainterPath outline;
    outline.addRoundedRect(square, s * 0.22, s * 0.22);
    painter.fillPath(outline, face);

    const QPointF c = square.center();
    QPainterPath bell;
    bell.moveTo(c.x() - s * 0.20, c.y() + s * 0.14);
    bell.cubicTo(c.x() - s * 0.17, c.y() - s * 0.02, c.x() - s * 0.17, c.y() - s * 0.22, c.x(), c.y() - s * 0.22);
    bell.cubicTo(c.x() + s * 0.17, c.y() - s * 0.22, c.x() + s * 0.17, c.y() - s * 0.02, c.x() + s * 0.20,
                 c.y() + s * 0.14);
    bell.closeSubpath();
    painter.fillPath(bell, Qt::white);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(c.x(), c.y() + s * 0.2), s * 0.055, s * 0.055);

    QPen arc(Qt::white, s * 0.04, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(arc);
    painter.setBrush(Qt::NoBrush);
    for (double r : {0.30, 0.38}) {
        const QRectF ring(c.x() - s * r, c.y() - s * r - s * 0.02, 2 * s * r, 2 * s * r);
        // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock: 20 to 60
        // degrees here, mirrored by 120 to 160 below.
        painter.drawArc(ring, 20 * 16, 40 * 16);
        painter.drawArc(ring, 120 * 16, 40 * 16);
    }
    painter.restore();
}

}  // namespace corvane::screens
