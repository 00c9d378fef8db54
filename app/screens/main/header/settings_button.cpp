/*
 * Paints a fixed-size button with a rounded box and a gear built from path operations. It keeps no
 * state of its own: clicks and the pressed state come from QAbstractButton, and the colours are
 * read from the theme at each paint.
 */
#include "screens/main/header/settings_button.h"

#include "ui/theme/app_theme_scope.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace corvane::screens {

namespace {
constexpr double kSettingsRadius = 8;
constexpr int kTeeth = 8;
}  // namespace

SettingsButton::SettingsButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("settingsButton"));
    setAccessibleName(QStringLiteral("Settings"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kBox, kBox);
}

void SettingsButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& surfaces = ui::AppThemeLookup::of(this).surfaces();
    painter.setPen(QPen(surfaces.panelBorder, 1));
    painter.setBrush(isDown() ? surfaces.selected : surfaces.chip);
    // The half pixel inset puts the 1 pixel border inside the widget, where it is not clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kSettingsRadius, kSettingsRadius);
    // The gear: a ring with square teeth around it.
    const QPointF centre = QRectF(rect()).center();
    const double outer = kIcon / 2.0;
    const double body = outer * 0.72;
    QPainterPath gear;
    gear.addEllipse(centre, body, body);
    for (int i = 0; i < kTeeth; ++i) {
        const double angle = i * 360.0 / kTeeth;
        QTransform turn;
        turn.translate(centre.x(), centre.y());
        turn.rotate(angle);
        QPainterPath tooth;
        // With an icon of 16, outer is 8 and body 5.76. The tooth runs from 8 down to 4.76 from
        // the centre, so it overlaps the ring by one pixel and the union leaves no gap.
        tooth.addRect(QRectF(-outer * 0.18, -outer, outer * 0.36, outer - body + 1));
        // Points are rotated about the origin first and then moved to the centre.
        gear = gear.united(turn.map(tooth));
    }
    QPainterPath hole;
    hole.addEllipse(centre, outer * 0.3, outer * 0.3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(surfaces.icon);
    painter.drawPath(gear.subtracted(hole));
}

}  // namespace corvane::screens
