/*
 * Paints a flat icon button by hand: a round hover background first, then the glyph over it in the
 * theme's secondary text colour. The enter and leave handlers only ask for a repaint, because
 * paintEvent() reads the hover state itself.
 */
#include "screens/setup/shell/setup_icons.h"

#include "ui/theme/app_theme_scope.h"

namespace corvane::screens::setup {

SetupIconButton::SetupIconButton(SetupGlyph glyph, const QString& hint, QWidget* parent)
    : QAbstractButton(parent), _glyph(glyph) {
    setToolTip(hint);
    setAccessibleName(hint);
    setCursor(glyph == SetupGlyph::handle ? Qt::OpenHandCursor : Qt::PointingHandCursor);
    // Fixes the button at 32 x 32; a smaller control has to set its size after construction.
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
    // A small control (a chip's pencil) is all glyph; the usual ones keep room around it.
    const int inset = width() > 20 ? 7 : 0;
    // A 32 px button leaves the glyph a box of 18 px (32 - 2 * 7), while one of 20 px or less
    // gives it the whole rectangle.
    paintSetupGlyph(painter, _glyph, QRectF(rect()).adjusted(inset, inset, -inset, -inset), color);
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
