/*
 * Draws a card in layers: background gradient, translucent timer fill, border, then the text rows,
 * icon and timer bar on top. paint() asks the layout for the rectangles and tests the rows against
 * the exposed region, so a small repaint redraws little. The colour methods mix the theme's
 * colours toward the alert colour by the pulse, and the background and border take theirs from
 * them. The content and theme are held by reference, so both must outlive the painter.
 */
#include "widgets/rooms/room_state_card_painter.h"

#include "ui/theme/text_styles.h"
#include "widgets/rooms/room_state_card_layout.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace corvane::widgets {

using M = RoomStateCardMetrics;

namespace {

QFont font(const QFont& base, ui::TextStyle style, QFont::Weight weight, bool italic = false) {
    QFont f = ui::textFont(style, base, weight);
    f.setItalic(italic);
    return f;
}

void drawLine(QPainter& p, const QRectF& box, const QString& text, const QFont& f, const QColor& color,
              Qt::Alignment align = Qt::AlignLeft) {
    // An empty box is a normal case: the layout and the callers here shrink a box to zero width
    // when nothing is left for its text.
    if (box.width() <= 0 || text.isEmpty()) return;
    p.setFont(f);
    p.setPen(color);
    const QString shown = QFontMetricsF(f).elidedText(text, Qt::ElideRight, box.width());
    p.drawText(box, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

// A plain head-and-shoulders figure.
void drawPersonIcon(QPainter& p, const QRectF& box, const QColor& color) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const double s = box.width();
    p.drawEllipse(QRectF(box.left() + s * 0.31, box.top() + s * 0.06, s * 0.38, s * 0.38));
    QPainterPath body;
    const QRectF shoulders(box.left() + s * 0.12, box.top() + s * 0.5, s * 0.76, s * 0.9);
    body.moveTo(shoulders.left(), box.top() + s * 0.94);
    // Sweeps clockwise from the left end over the top to the right end, so only the upper half of
    // the ellipse is used. The full ellipse would reach 1.4 times the box height, but the half
    // stops at about 0.95 of it, where closing the path gives a flat base.
    body.arcTo(shoulders, 180, -180);
    body.closeSubpath();
    p.drawPath(body);
    p.restore();
}

// Every exposed rectangle lies inside the outline, clear of its antialiased edge
// and its border. The shape is convex, so its corners are enough; worked out
// by hand, since a curved path's own test flattens its curves on every call.
bool roomCardInterior(const QRectF& outline, const QRegion& exposed) {
    // Wider than the 0.75 that the thickest border pen, 1.5, reaches inward from the outline, with
    // the rest left over for antialiasing.
    constexpr double kClear = 2.5;
    const QRectF inner = outline.adjusted(kClear, kClear, -kClear, -kClear);
    const double radius = M::kRadius - kClear;
    const auto within = [&](QPointF at) {
        if (!inner.contains(at)) return false;
        // Clamping finds the nearest point of the core rectangle that is left when the corner
        // radius, 12 - 2.5 = 9.5, is taken off each side. Beside a straight edge one of dx and dy
        // is 0 and the point passes; in a corner the distance is measured from the centre of that
        // corner's arc. The inner rectangle's own corner has dx = dy = 9.5, which is about 13.4
        // away, and fails.
        const double cx = std::clamp(at.x(), inner.left() + radius, inner.right() - radius);
        const double cy = std::clamp(at.y(), inner.top() + radius, inner.bottom() - radius);
        const double dx = at.x() - cx;
        const double dy = at.y() - cy;
        return dx * dx + dy * dy <= radius * radius;
    };
    for (const QRect& r : exposed) {
        // QRect's right() and bottom() name the last pixel, one short of the true edge; as a
        // QRectF the corners are the real edges of the exposed area.
        const QRectF box(r);
        if (!within(box.topLeft()) || !within(box.topRight()) || !within(box.bottomLeft()) ||
            !within(box.bottomRight()))
            return false;
    }
    return true;
}

}  // namespace

QColor timerRunningColor(const ui::AppTheme& theme) { return theme.status().info; }

QColor timerAlertColor(const ui::AppTheme& theme) { return theme.status().danger; }

QColor blendColor(const QColor& from, const QColor& to, double t) {
    const double k = std::clamp(t, 0.0, 1.0);
    // Each channel is mixed on its own: from 0.2 to 1.0 at t = 0.25 gives 0.4.
    const auto mix = [k](double a, double b) { return a + (b - a) * k; };
    return QColor::fromRgbF(float(mix(from.redF(), to.redF())), float(mix(from.greenF(), to.greenF())),
                            float(mix(from.blueF(), to.blueF())), float(mix(from.alphaF(), to.alphaF())));
}

QColor RoomStateCardPainter::borderColor() const {
    return blendColor(_theme.card().border, timerAlertColor(_theme), _pulse);
}

QColor RoomStateCardPainter::backgroundTop() const {
    // The background goes at most 60% of the way to the alert colour, while the border goes all
    // the way, so the border still stands out from the background at full pulse.
    return blendColor(_theme.card().top, timerAlertColor(_theme), 0.6 * _pulse);
}

QColor RoomStateCardPainter::backgroundBottom() const {
    return blendColor(_theme.card().bottom, timerAlertColor(_theme), 0.6 * _pulse);
}

void RoomStateCardPainter::_drawLine3(QPainter& p, const QRectF& box, const QFont& base) const {
    const auto& card = _theme.card();
    if (_content.timer && _content.fillStyle) {
        const QFont timeFont = font(base, ui::TextStyle::body, QFont::ExtraBold);
        const QColor timeColor = _content.over ? timerAlertColor(_theme) : card.text;
        drawLine(p, box, _content.fillTime, timeFont, timeColor);
        if (!_content.fillLabel.isEmpty()) {
            // The two spaces are measured with the time, in its own font, and become the gap
            // before the label.
            const double used = QFontMetricsF(timeFont).horizontalAdvance(_content.fillTime + QStringLiteral("  "));
            QRectF rest = box;
            // When the time takes up the whole row the rest collapses to zero width, and drawLine
            // then skips the label.
            rest.setLeft(std::min(rest.right(), rest.left() + used));
            drawLine(p, rest, _content.fillLabel, font(base, ui::TextStyle::meta, QFont::DemiBold), card.textSecondary);
        }
    } else {
        drawLine(p, box, _content.ageLine, font(base, ui::TextStyle::meta, QFont::Normal), card.textSecondary);
    }
}

QColor RoomStateCardPainter::toneColor() const {
    return _content.tone ? _theme.roomState().toneAt(*_content.tone) : _theme.surfaces().textMuted;
}

void RoomStateCardPainter::paint(QPainter& p, QSizeF size, const QRegion& exposed) const {
    const auto g = roomStateCardGeometry(size, _content.showLastSignal, _content.timerBar());
    const auto& card = _theme.card();
    // Taken before anything is drawn, because drawLine replaces the painter's font; every row's
    // font must be derived from the caller's one, not from the row before.
    const QFont base = p.font();
    // A tick exposes only a few boxes: the rest is neither laid out nor drawn.
    const auto shows = [&exposed](const QRectF& box) {
        // Rounded outward to whole pixels, so a box with fractional edges, such as the tone bar
        // 2.5 below its row's top, still counts when only its partly covered pixels are exposed.
        return exposed.isEmpty() || exposed.intersects(box.toAlignedRect());
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    // The half pixel puts a border 1 wide fully inside the card instead of having half of it cut
    // off at the edge.
    const QRectF outline = g.card.adjusted(0.5, 0.5, -0.5, -0.5);
    const bool inside = !exposed.isEmpty() && roomCardInterior(outline, exposed);
    QPainterPath shape;
    // The path is skipped only when nothing below needs it: the border is drawn only when not
    // inside, and the fill's clip only in the fill style. A new use of the shape has to extend
    // this condition.
    if (!inside || _content.fillStyle) shape.addRoundedRect(outline, M::kRadius, M::kRadius);
    // Runs over the whole card, not the exposed part, so that a partial repaint gets the same
    // colours as a full one.
    QLinearGradient gradient(g.card.topLeft(), g.card.bottomLeft());
    gradient.setColorAt(0, backgroundTop());
    gradient.setColorAt(1, backgroundBottom());
    if (inside) {
        // Well inside the rounded outline and its border: the same pixels as the whole shape.
        for (const QRect& r : exposed) p.fillRect(r, gradient);
    } else {
        p.fillPath(shape, gradient);
    }
    if (_content.timer && _content.fillStyle && _content.fraction > 0) {
        QColor fill = timerRunningColor(_theme);
        fill.setAlphaF(0.3f);
        p.save();
        // Keeps the square-cornered fill within the card's rounded corners. The inner save and
        // restore drop the clip again before the border and the text are drawn.
        p.setClipPath(shape);
        p.fillRect(fillPart(g.card, _content.fraction), fill);
        p.restore();
    }
    if (!inside) {
        p.setPen(QPen(borderColor(), _pulse > 0 ? 1.5 : 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }

    if (shows(g.name))
        drawLine(p, g.name, _content.name, font(base, ui::TextStyle::strong, QFont::ExtraBold), card.text);

    const QColor tone = toneColor();
    if (shows(g.toneBar)) {
        p.setPen(Qt::NoPen);
        p.setBrush(tone);
        p.drawRoundedRect(g.toneBar, 1.5, 1.5);
    }
    if (shows(g.stateLabel))
        drawLine(p, g.stateLabel, _content.stateLabel, font(base, ui::TextStyle::body, QFont::Bold), tone);

    if (shows(g.line3)) _drawLine3(p, g.line3, base);

    QColor countColor = card.textSecondary;
    // An empty room keeps its icon and count but dims both, scaling the theme's own alpha instead
    // of replacing it.
    if (_content.patients == 0) countColor.setAlphaF(countColor.alphaF() * 0.45f);
    if (shows(g.countIcon)) drawPersonIcon(p, g.countIcon, countColor);
    if (shows(g.countText))
        drawLine(p, g.countText, _content.countText, font(base, ui::TextStyle::meta, QFont::DemiBold), countColor);

    // The layout sets divider, lastText and lastAge together, so testing the first is enough to
    // dereference the others.
    if (g.divider) {
        if (shows(*g.divider)) p.fillRect(*g.divider, _theme.surfaces().divider);
        if (!_content.lastSignalText) {
            if (shows(*g.lastText))
                drawLine(p, *g.lastText, kNoSignalInView, font(base, ui::TextStyle::meta, QFont::Normal, true),
                         card.textSecondary);
        } else {
            if (shows(*g.lastText))
                drawLine(p, *g.lastText, *_content.lastSignalText, font(base, ui::TextStyle::meta, QFont::Normal),
                         card.text);
            if (shows(*g.lastAge))
                drawLine(p, *g.lastAge, _content.lastSignalAge, font(base, ui::TextStyle::small, QFont::Normal),
                         card.textSecondary);
        }
    }

    if (g.barTrack && shows(*g.barLabel)) {
        const QFont countdownFont = font(base, ui::TextStyle::meta, QFont::Bold);
        QRectF labelBox = *g.barLabel;
        // The countdown is drawn first, at the right, and the label gets what remains less a gap
        // of 8, so a long label is elided before it reaches the digits. Once the time is over the
        // countdown is left out and the label has the full width.
        if (!_content.over && !_content.countdown.isEmpty()) {
            drawLine(p, *g.barLabel, _content.countdown, countdownFont, card.text, Qt::AlignRight);
            const double used = QFontMetricsF(countdownFont).horizontalAdvance(_content.countdown) + 8;
            labelBox.setRight(std::max(labelBox.left(), labelBox.right() - used));
        }
        drawLine(p, labelBox, _content.timerLabel, font(base, ui::TextStyle::small, QFont::DemiBold),
                 card.textSecondary);
    }
    if (g.barTrack && shows(*g.barTrack)) {
        const double radius = M::kBarHeight / 2;
        QPainterPath track;
        track.addRoundedRect(*g.barTrack, radius, radius);
        // An overdue timer fills the whole track and writes its words in it, whatever the fraction
        // is.
        if (_content.over) {
            p.fillPath(track, timerAlertColor(_theme));
            drawLine(p, *g.barTrack, _content.overWords, font(base, ui::TextStyle::caption, QFont::Bold),
                     QColor(Qt::white), Qt::AlignHCenter);
        } else {
            p.fillPath(track, _theme.surfaces().divider);
            p.save();
            // The running part is a plain rectangle; the clip gives it the track's round ends,
            // even when it is narrower than the end's radius of 8.
            p.setClipPath(track);
            p.fillRect(runningPart(*g.barTrack, _content.fraction), timerRunningColor(_theme));
            p.restore();
        }
    }
    p.restore();
}

}  // namespace corvane::widgets
