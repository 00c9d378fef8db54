/*
 * Draws a checkbox entirely by hand in a fixed square, while QCheckBox keeps the state, the
 * toggling and the signals. Painting goes from the outline and fill to the focus ring and then the
 * mark, with colours looked up from the theme on each paint.
 */
#include "widgets/setup/setup_check_box.h"

#include "ui/theme/app_theme_scope.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane::widgets {

namespace {
constexpr int kBoxSide = 20;
constexpr double kBoxRadius = 4.0;
constexpr double kOutline = 2.0;
// Disabled rows (a role without the capability) stay readable but plainly off.
constexpr double kDisabledOpacity = 0.45;
}  // namespace

SetupCheckBox::SetupCheckBox(QWidget* parent) : QCheckBox(parent) {
    setCursor(Qt::PointingHandCursor);
    // The mark's coordinates are fixed for a 20 by 20 square, so layouts must not stretch the box.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SetupCheckBox::sizeHint() const { return {kBoxSide, kBoxSide}; }

// Makes the whole widget clickable, independent of where the style would place its own indicator.
bool SetupCheckBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void SetupCheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(kDisabledOpacity);
    const auto theme = ui::AppThemeLookup::of(this);
    const QColor accent = theme.status().accent;
    // Inset by half the outline: the path runs from 1 to 19, and the 2 px pen fills 0 to 20
    // without being clipped.
    const QRectF box =
        QRectF(0, 0, kBoxSide, kBoxSide).adjusted(kOutline / 2, kOutline / 2, -kOutline / 2, -kOutline / 2);
    // A partially checked box counts as on here: it gets the accent fill, then a dash in place of
    // the tick.
    const bool on = checkState() != Qt::Unchecked;
    if (on) {
        painter.setPen(QPen(accent, kOutline));
        painter.setBrush(accent);
    } else {
        // The ink in its secondary shade: as plain as the text beside it in every pack.
        painter.setPen(QPen(theme.surfaces().textSecondary, kOutline));
        painter.setBrush(theme.surfaces().base);
    }
    painter.drawRoundedRect(box, kBoxRadius, kBoxRadius);
    if (hasFocus()) {
        painter.setPen(QPen(accent, 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kBoxRadius + 1, kBoxRadius + 1);
    }
    if (!on) return;
    painter.setPen(QPen(theme.surfaces().base, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    if (checkState() == Qt::PartiallyChecked) {
        painter.drawLine(QPointF(5.5, 10), QPointF(14.5, 10));
        return;
    }
    QPainterPath tick;
    tick.moveTo(5.5, 10.5);
    tick.lineTo(8.8, 13.8);
    tick.lineTo(14.8, 6.5);
    painter.drawPath(tick);
}

}  // namespace corvane::widgets
