/*
 * Draws line icons from a few strokes, mostly placed as fractions of a box so that they scale with
 * it. paintDeviceGlyph sets the pen, clears the brush and shrinks the box, then hands over to one
 * of the drawing functions, which rely on that setup and choose no pen or brush themselves.
 * DeviceGlyphView wraps it in a widget, supplying its own rectangle and the theme's text colour.
 * Qt's y axis points down, so a larger fraction of the height lies lower.
 */
#include "screens/setup/this_screen/section_glyphs.h"

#include "ui/theme/app_theme_scope.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace corvane::screens::setup {

namespace {

void glyphSliders(QPainter& p, const QRectF& b) {
    for (int i = 0; i < 3; ++i) {
        // The three tracks lie at 0.22, 0.50 and 0.78 of the height, with the middle knob to the
        // right and the outer two to the left.
        const double y = b.top() + b.height() * (0.22 + 0.28 * i);
        p.drawLine(QPointF(b.left(), y), QPointF(b.right(), y));
        const double x = b.left() + b.width() * (i == 1 ? 0.7 : 0.3);
        p.drawEllipse(QPointF(x, y), b.width() * 0.1, b.width() * 0.1);
    }
}

void glyphEye(QPainter& p, const QRectF& b, bool crossed) {
    QPainterPath lid;
    lid.moveTo(b.left(), b.center().y());
    // A quadratic curve reaches only halfway to its control point: from the middle line towards
    // 0.05 of the height, the upper lid peaks at 0.275. The lower lid mirrors it.
    lid.quadTo(b.center().x(), b.top() + b.height() * 0.05, b.right(), b.center().y());
    lid.quadTo(b.center().x(), b.bottom() - b.height() * 0.05, b.left(), b.center().y());
    p.drawPath(lid);
    p.drawEllipse(b.center(), b.width() * 0.14, b.width() * 0.14);
    if (crossed) p.drawLine(b.topLeft() + QPointF(2, 2), b.bottomRight() - QPointF(2, 2));
}

void glyphSun(QPainter& p, const QRectF& b) {
    const QPointF c = b.center();
    const double r = b.width() * 0.2;
    p.drawEllipse(c, r, r);
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        // The eight rays are 45 degrees apart and run from 0.3 to 0.48 of the width from the
        // centre, clear of the disc (0.2) and just inside the box edge (0.5).
        p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * r * 1.5, c + QPointF(std::cos(a), std::sin(a)) * r * 2.4);
    }
}

void glyphBell(QPainter& p, const QRectF& b) {
    QPainterPath path;
    const double l = b.left() + b.width() * 0.18, r = b.right() - b.width() * 0.18;
    const double bottom = b.top() + b.height() * 0.75;
    path.moveTo(l, bottom);
    // Both control points sit on the top edge, but the curve peaks at a quarter of the base line's
    // 0.75, about 0.19 of the height. Closing the path draws the rim.
    path.cubicTo(l, b.top(), r, b.top(), r, bottom);
    path.closeSubpath();
    p.drawPath(path);
    p.drawEllipse(QPointF(b.center().x(), bottom + b.height() * 0.1), b.width() * 0.07, b.width() * 0.07);
}

void glyphStack(QPainter& p, const QRectF& b) {
    // Sides of 0.6 make the two squares overlap by 0.2 of the width in a square box. Nothing is
    // filled, so both outlines stay visible where they cross.
    const double s = b.width() * 0.6;
    p.drawRect(QRectF(b.left(), b.top() + b.height() - s, s, s));
    p.drawRect(QRectF(b.right() - s, b.top(), s, s));
}

void glyphArrowsIn(QPainter& p, const QRectF& b) {
    const QPointF c = b.center();
    for (const QPointF corner : {b.topLeft(), b.topRight(), b.bottomLeft(), b.bottomRight()}) {
        // The shaft stops a quarter of the way out from the centre. The two barbs run from there
        // back towards the corner, one level and one upright, so the head points inwards.
        const QPointF tip = c + (corner - c) * 0.25;
        p.drawLine(corner, tip);
        const QPointF along = (corner - c) * 0.25;
        p.drawLine(tip, tip + QPointF(along.x(), 0));
        p.drawLine(tip, tip + QPointF(0, along.y()));
    }
}

void glyphTextSize(QPainter& p, const QRectF& b) {
    QFont f = p.font();
    // Pixel sizes are whole numbers, so the height is truncated: a box 17.6 high gives letters of
    // 17 and 10 pixels. The changed font lasts until paintDeviceGlyph restores the painter.
    f.setPixelSize(int(b.height()));
    f.setBold(true);
    p.setFont(f);
    p.drawText(b.adjusted(0, 0, -b.width() * 0.3, 0), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("A"));
    f.setPixelSize(int(b.height() * 0.6));
    p.setFont(f);
    p.drawText(b, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("A"));
}

void glyphNote(QPainter& p, const QRectF& b) {
    const double r = b.width() * 0.14;
    const QPointF h1(b.left() + b.width() * 0.25, b.bottom() - r);
    // The right head sits one radius higher than the left, matching the beam's upward slope. Its
    // stem ends at 0.85 + 0.14 = 0.99 of the width, still inside the box.
    const QPointF h2(b.right() - b.width() * 0.15, b.bottom() - r * 2);
    p.drawEllipse(h1, r, r);
    p.drawEllipse(h2, r, r);
    p.drawLine(h1 + QPointF(r, 0), QPointF(h1.x() + r, b.top() + b.height() * 0.15));
    p.drawLine(h2 + QPointF(r, 0), QPointF(h2.x() + r, b.top()));
    p.drawLine(QPointF(h1.x() + r, b.top() + b.height() * 0.15), QPointF(h2.x() + r, b.top()));
}

void glyphPalette(QPainter& p, const QRectF& b) {
    p.drawEllipse(b.adjusted(1, 2, -1, -2));
    for (int i = 0; i < 3; ++i) {
        // The angles are 198, 270 and 342 degrees; with y pointing down, that puts the dots along
        // the upper half. Their radius is a fixed 1.2, not scaled with the box.
        const double a = M_PI * (1.1 + 0.4 * i);
        const QPointF dot = b.center() + QPointF(std::cos(a), std::sin(a)) * b.width() * 0.25;
        p.drawEllipse(dot, 1.2, 1.2);
    }
}

void glyphDashboard(QPainter& p, const QRectF& b) {
    const double g = b.width() * 0.1;
    const double w = (b.width() - g) / 2, h = (b.height() - g) / 2;
    // The split is staggered: in a unit box the left tiles are 0.585 and 0.315 high, the right
    // ones the reverse, with a gap of 0.1 between.
    p.drawRect(QRectF(b.left(), b.top(), w, h * 1.3));
    p.drawRect(QRectF(b.left() + w + g, b.top(), w, h * 0.7));
    p.drawRect(QRectF(b.left(), b.top() + h * 1.3 + g, w, b.height() - h * 1.3 - g));
    p.drawRect(QRectF(b.left() + w + g, b.top() + h * 0.7 + g, w, b.height() - h * 0.7 - g));
}

void glyphMove(QPainter& p, const QRectF& b) {
    const QPointF c = b.center();
    p.drawLine(QPointF(b.left(), c.y()), QPointF(b.right(), c.y()));
    p.drawLine(QPointF(c.x(), b.top()), QPointF(c.x(), b.bottom()));
    const double a = b.width() * 0.18;
    for (const QPointF end : {QPointF(b.left(), c.y()), QPointF(b.right(), c.y())}) {
        // The sign leads from the end back towards the centre, so the barbs trail inwards and the
        // arrowheads point out. The vertical pair below works the same way.
        const double dir = end.x() < c.x() ? 1 : -1;
        p.drawLine(end, end + QPointF(dir * a, -a));
        p.drawLine(end, end + QPointF(dir * a, a));
    }
    for (const QPointF end : {QPointF(c.x(), b.top()), QPointF(c.x(), b.bottom())}) {
        const double dir = end.y() < c.y() ? 1 : -1;
        p.drawLine(end, end + QPointF(-a, dir * a));
        p.drawLine(end, end + QPointF(a, dir * a));
    }
}

void glyphSpeaker(QPainter& p, const QRectF& b) {
    QPainterPath path;
    path.moveTo(b.left(), b.top() + b.height() * 0.35);
    path.lineTo(b.left() + b.width() * 0.25, b.top() + b.height() * 0.35);
    path.lineTo(b.left() + b.width() * 0.5, b.top() + b.height() * 0.1);
    path.lineTo(b.left() + b.width() * 0.5, b.bottom() - b.height() * 0.1);
    path.lineTo(b.left() + b.width() * 0.25, b.bottom() - b.height() * 0.35);
    path.lineTo(b.left(), b.bottom() - b.height() * 0.35);
    path.closeSubpath();
    p.drawPath(path);
    // drawArc takes sixteenths of a degree, with zero at three o'clock. From -60 over 120 degrees
    // gives a wave open towards the speaker; both arcs are centred on half the height.
    p.drawArc(QRectF(b.left() + b.width() * 0.4, b.top() + b.height() * 0.25, b.width() * 0.35, b.height() * 0.5),
              -60 * 16, 120 * 16);
    p.drawArc(QRectF(b.left() + b.width() * 0.35, b.top() + b.height() * 0.08, b.width() * 0.6, b.height() * 0.84),
              -60 * 16, 120 * 16);
}

}  // namespace

void paintDeviceGlyph(QPainter& painter, DeviceGlyph glyph, const QRectF& box, const QColor& color) {
    // Saving and restoring keeps the pen, brush, font and render hint changed here from leaking
    // into the caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is a twelfth of the box width but at least 1.2: a box of 24 gets 2, one of 12
    // gets 1.2 instead of 1.
    painter.setPen(QPen(color, std::max(1.2, box.width() / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // A tenth is left free on each side so that strokes along the edge, half of which fall outside
    // the shape, are not cut off. A box of 20 leaves 16 to draw in.
    const QRectF b = box.adjusted(box.width() * 0.1, box.height() * 0.1, -box.width() * 0.1, -box.height() * 0.1);
    switch (glyph) {
        case DeviceGlyph::sliders:
        // Two names share this drawing, so a change to glyphSliders shows in both.
        case DeviceGlyph::tune: glyphSliders(painter, b); break;
        case DeviceGlyph::eyeOff: glyphEye(painter, b, true); break;
        case DeviceGlyph::sun: glyphSun(painter, b); break;
        case DeviceGlyph::bell: glyphBell(painter, b); break;
        case DeviceGlyph::stack: glyphStack(painter, b); break;
        case DeviceGlyph::arrowsIn: glyphArrowsIn(painter, b); break;
        case DeviceGlyph::textSize: glyphTextSize(painter, b); break;
        case DeviceGlyph::musicNote: glyphNote(painter, b); break;
        case DeviceGlyph::palette: glyphPalette(painter, b); break;
        case DeviceGlyph::dashboard: glyphDashboard(painter, b); break;
        case DeviceGlyph::move: glyphMove(painter, b); break;
        case DeviceGlyph::speaker: glyphSpeaker(painter, b); break;
    }
    painter.restore();
}

DeviceGlyphView::DeviceGlyphView(DeviceGlyph glyph, int size, QWidget* parent) : QWidget(parent), _glyph(glyph) {
    setFixedSize(size, size);
    // Clicks on the icon go to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DeviceGlyphView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The colour is looked up on each paint rather than stored, so a repaint after a theme change
    // picks up the new one.
    paintDeviceGlyph(painter, _glyph, QRectF(rect()), ui::AppThemeLookup::of(this).surfaces().text);
}

}  // namespace corvane::screens::setup
