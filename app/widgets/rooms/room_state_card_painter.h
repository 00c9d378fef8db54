#pragma once

// Paints a room state card from its content and geometry; used by the card's
// paintEvent and testable by painting into an image.

#include "ui/theme/app_theme.h"
#include "widgets/rooms/room_state_card_content.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QRegion>
#include <QSizeF>

class QPainter;

namespace corvane::widgets {

// The theme's colours of a running timer and of an alert.
QColor timerRunningColor(const ui::AppTheme& theme);
QColor timerAlertColor(const ui::AppTheme& theme);
// `from` moved by t (0 to 1) toward `to`, alpha included.
QColor blendColor(const QColor& from, const QColor& to, double t);

class RoomStateCardPainter {
public:
    // `pulse` (0 to 1) draws the border and background toward the alert colour.
    RoomStateCardPainter(const ui::AppTheme& theme, const RoomStateCardContent& content, double pulse)
        : _theme(theme), _content(content), _pulse(pulse) {}

    // Only what meets `exposed` is drawn; empty: all of it.
    void paint(QPainter& painter, QSizeF size, const QRegion& exposed = {}) const;

    QColor borderColor() const;
    QColor backgroundTop() const;
    QColor backgroundBottom() const;
    QColor toneColor() const;

private:
    void _drawLine3(QPainter& p, const QRectF& box, const QFont& base) const;

    const ui::AppTheme& _theme;
    const RoomStateCardContent& _content;
    double _pulse;
};

}  // namespace corvane::widgets
