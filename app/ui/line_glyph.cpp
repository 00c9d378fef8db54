/*
 * Draws one glyph as strokes in the largest square that fits the middle of the given box. The
 * shapes are written in fractions of that square, from 0 to 1 with y growing downwards, and the
 * helper p turns each pair into painter coordinates. Pen and brush are set once before the switch,
 * so a case changes them only when it needs a fill, and the painter gets its own state back at the
 * end.
 */
#include "ui/line_glyph.h"

#include <QPainterPath>

#include <algorithm>

namespace corvane::ui {

void paintLineGlyph(QPainter& painter, LineGlyph glyph, const QRectF& box, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The shorter side sets the scale, so a glyph is never stretched: a box of 40 by 20 gives s =
    // 20, and o lies 10 in from its left edge.
    const double s = std::min(box.width(), box.height());
    const QPointF o = box.center() - QPointF(s / 2, s / 2);
    auto p = [&](double x, double y) { return o + QPointF(x * s, y * s); };
    // The stroke grows with the glyph but stays at least 1.4 wide: s = 20 gives 1.8, while s = 12
    // would give 1.08 and is raised to 1.4.
    QPen pen(color, std::max(1.4, s * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (glyph) {
        case LineGlyph::pencil: {
            // The path starts at the pencil's tip; closing it draws the last edge from (0.38,
            // 0.75) back there.
            QPainterPath path(p(0.2, 0.8));
            path.lineTo(p(0.25, 0.62));
            path.lineTo(p(0.68, 0.19));
            path.lineTo(p(0.81, 0.32));
            path.lineTo(p(0.38, 0.75));
            path.closeSubpath();
            painter.drawPath(path);
            break;
        }
        case LineGlyph::bin:
            painter.drawLine(p(0.2, 0.28), p(0.8, 0.28));
            painter.drawLine(p(0.4, 0.28), p(0.42, 0.18));
            painter.drawLine(p(0.42, 0.18), p(0.58, 0.18));
            painter.drawLine(p(0.58, 0.18), p(0.6, 0.28));
            painter.drawRoundedRect(QRectF(p(0.28, 0.32), p(0.72, 0.84)), s * 0.05, s * 0.05);
            painter.drawLine(p(0.43, 0.42), p(0.43, 0.74));
            painter.drawLine(p(0.57, 0.42), p(0.57, 0.74));
            break;
        case LineGlyph::swap:
            painter.drawLine(p(0.2, 0.35), p(0.78, 0.35));
            painter.drawLine(p(0.64, 0.22), p(0.78, 0.35));
            painter.drawLine(p(0.78, 0.35), p(0.64, 0.48));
            painter.drawLine(p(0.8, 0.65), p(0.22, 0.65));
            painter.drawLine(p(0.36, 0.52), p(0.22, 0.65));
            painter.drawLine(p(0.22, 0.65), p(0.36, 0.78));
            break;
        case LineGlyph::handle:
            for (double y : {0.32, 0.5, 0.68}) painter.drawLine(p(0.22, y), p(0.78, y));
            break;
        case LineGlyph::eyeOff: {
            QPainterPath eye(p(0.12, 0.5));
            // A quadratic curve goes only halfway to its control point: from 0.5 towards 0.12 the
            // lid peaks at 0.31, and the lower one mirrors it at 0.69.
            eye.quadTo(p(0.5, 0.12), p(0.88, 0.5));
            eye.quadTo(p(0.5, 0.88), p(0.12, 0.5));
            painter.drawPath(eye);
            painter.drawEllipse(box.center(), s * 0.11, s * 0.11);
            painter.drawLine(p(0.18, 0.82), p(0.82, 0.18));
            break;
        }
        case LineGlyph::plus:
            painter.drawLine(p(0.5, 0.2), p(0.5, 0.8));
            painter.drawLine(p(0.2, 0.5), p(0.8, 0.5));
            break;
        case LineGlyph::lock:
            painter.drawRoundedRect(QRectF(p(0.25, 0.45), p(0.75, 0.85)), s * 0.075, s * 0.075);
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so
            // 0 to 180 is the upper half. The shackle ends at height 0.425, and the pen's width
            // carries it to the body at 0.45.
            painter.drawArc(QRectF(p(0.35, 0.2), p(0.65, 0.65)), 0, 180 * 16);
            break;
        case LineGlyph::tag: {
            QPainterPath path(p(0.15, 0.2));
            path.lineTo(p(0.5, 0.2));
            path.lineTo(p(0.85, 0.55));
            path.lineTo(p(0.55, 0.85));
            path.lineTo(p(0.15, 0.5));
            path.closeSubpath();
            painter.drawPath(path);
            painter.drawEllipse(p(0.325, 0.375), s * 0.06, s * 0.06);
            break;
        }
        // Both bells share the outline and clapper; only the slash or the two sound arcs differ.
        case LineGlyph::bellOn:
        case LineGlyph::bellOff: {
            QPainterPath bell(p(0.25, 0.75));
            bell.lineTo(p(0.75, 0.75));
            bell.cubicTo(p(0.675, 0.675), p(0.7, 0.55), p(0.7, 0.45));
            bell.cubicTo(p(0.7, 0.275), p(0.6, 0.2), p(0.5, 0.2));
            bell.cubicTo(p(0.4, 0.2), p(0.3, 0.275), p(0.3, 0.45));
            bell.cubicTo(p(0.3, 0.55), p(0.325, 0.675), p(0.25, 0.75));
            painter.drawPath(bell);
            painter.drawLine(p(0.45, 0.85), p(0.55, 0.85));
            if (glyph == LineGlyph::bellOff) {
                painter.drawLine(p(0.15, 0.15), p(0.85, 0.85));
            } else {
                // From 100 degrees over 160 to 260, the arc bulges left; its partner runs from -80
                // to 80 and bulges right.
                painter.drawArc(QRectF(p(0.075, 0.2), p(0.275, 0.6)), 100 * 16, 160 * 16);
                painter.drawArc(QRectF(p(0.725, 0.2), p(0.925, 0.6)), -80 * 16, 160 * 16);
            }
            break;
        }
        case LineGlyph::note:
            painter.drawLine(p(0.4, 0.75), p(0.4, 0.2));
            painter.drawLine(p(0.4, 0.2), p(0.75, 0.15));
            painter.drawLine(p(0.75, 0.15), p(0.75, 0.65));
            // The note heads are filled, unlike the other glyphs; restore() below takes the brush
            // back.
            painter.setBrush(color);
            painter.drawEllipse(p(0.3, 0.75), s * 0.11, s * 0.09);
            painter.drawEllipse(p(0.65, 0.65), s * 0.11, s * 0.09);
            break;
        case LineGlyph::timer:
            painter.drawEllipse(p(0.5, 0.55), s * 0.3, s * 0.3);
            painter.drawLine(p(0.5, 0.55), p(0.5, 0.375));
            painter.drawLine(p(0.4, 0.15), p(0.6, 0.15));
            break;
        case LineGlyph::discussion:
            // With no brush set, both outlines stay visible where the bubbles overlap.
            painter.drawRoundedRect(QRectF(p(0.1, 0.15), p(0.65, 0.55)), s * 0.1, s * 0.1);
            painter.drawLine(p(0.25, 0.55), p(0.2, 0.7));
            painter.drawRoundedRect(QRectF(p(0.4, 0.4), p(0.9, 0.75)), s * 0.1, s * 0.1);
            painter.drawLine(p(0.75, 0.75), p(0.8, 0.9));
            break;
    }
    painter.restore();
}

}  // namespace corvane::ui
