#include "screens/setup/shell/setup_icons.h"

#include "ui/theme/app_theme_scope.h"

#include <QPainterPath>

namespace corvane::screens::setup {

void paintSetupGlyph(QPainter& painter, SetupGlyph glyph, const QRectF& box, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(box.width(), box.height());
    const QPointF o = box.center() - QPointF(s / 2, s / 2);
    auto p = [&](double x, double y) { return o + QPointF(x * s, y * s); };
    QPen pen(color, std::max(1.4, s * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (glyph) {
        case SetupGlyph::pencil: {
            QPainterPath path(p(0.2, 0.8));
            path.lineTo(p(0.25, 0.62));
            path.lineTo(p(0.68, 0.19));
            path.lineTo(p(0.81, 0.32));
            path.lineTo(p(0.38, 0.75));
            path.closeSubpath();
            painter.drawPath(path);
            break;
        }
        case SetupGlyph::bin:
            painter.drawLine(p(0.2, 0.28), p(0.8, 0.28));
            painter.drawLine(p(0.4, 0.28), p(0.42, 0.18));
            painter.drawLine(p(0.42, 0.18), p(0.58, 0.18));
            painter.drawLine(p(0.58, 0.18), p(0.6, 0.28));
            painter.drawRoundedRect(QRectF(p(0.28, 0.32), p(0.72, 0.84)), s * 0.05, s * 0.05);
            painter.drawLine(p(0.43, 0.42), p(0.43, 0.74));
            painter.drawLine(p(0.57, 0.42), p(0.57, 0.74));
            break;
        case SetupGlyph::swap:
            painter.drawLine(p(0.2, 0.35), p(0.78, 0.35));
            painter.drawLine(p(0.64, 0.22), p(0.78, 0.35));
            painter.drawLine(p(0.78, 0.35), p(0.64, 0.48));
            painter.drawLine(p(0.8, 0.65), p(0.22, 0.65));
            painter.drawLine(p(0.36, 0.52), p(0.22, 0.65));
            painter.drawLine(p(0.22, 0.65), p(0.36, 0.78));
            break;
        case SetupGlyph::handle:
            for (double y : {0.32, 0.5, 0.68}) painter.drawLine(p(0.22, y), p(0.78, y));
            break;
        case SetupGlyph::eyeOff: {
            QPainterPath eye(p(0.12, 0.5));
            eye.quadTo(p(0.5, 0.12), p(0.88, 0.5));
            eye.quadTo(p(0.5, 0.88), p(0.12, 0.5));
            painter.drawPath(eye);
            painter.drawEllipse(box.center(), s * 0.11, s * 0.11);
            painter.drawLine(p(0.18, 0.82), p(0.82, 0.18));
            break;
        }
        case SetupGlyph::plus:
            painter.drawLine(p(0.5, 0.2), p(0.5, 0.8));
            painter.drawLine(p(0.2, 0.5), p(0.8, 0.5));
            break;
    }
    painter.restore();
}

SetupIconButton::SetupIconButton(SetupGlyph glyph, const QString& hint, QWidget* parent)
    : QAbstractButton(parent), _glyph(glyph) {
    setToolTip(hint);
    setAccessibleName(hint);
    setCursor(glyph == SetupGlyph::handle ? Qt::OpenHandCursor : Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void SetupIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const auto theme = ui::AppThemeLookup::of(this);
    if (underMouse() && isEnabled()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.surfaces().panelTop);
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    QColor color = theme.surfaces().textSecondary;
    if (!isEnabled()) color.setAlphaF(0.4);
    paintSetupGlyph(painter, _glyph, QRectF(rect()).adjusted(7, 7, -7, -7), color);
}

void SetupIconButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    update();
}

void SetupIconButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    update();
}

}  // namespace corvane::screens::setup
