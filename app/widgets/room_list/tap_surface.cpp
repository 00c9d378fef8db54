#include "widgets/room_list/tap_surface.h"

#include "widgets/corv_button.h"

#include <QPainter>

namespace corvane::widgets::room_list {

namespace {

bool isActivator(const QKeyEvent* event) {
    const int key = event->key();
    // Enter comes as Space: the window's key rules (ui::KeyRules) turn one into the other.
    return key == Qt::Key_Space || key == Qt::Key_Select;
}

}  // namespace

TapSurface::TapSurface(QWidget* parent) : QWidget(parent) {
    // Tab reaches it as it reaches the buttons; a click does not take the focus.
    setFocusPolicy(Qt::TabFocus);
}

void TapSurface::_paintFocus(QPainter& p) const {
    if (!hasFocus()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // The buttons' focus ring, so the keyboard's place looks the same everywhere.
    p.setPen(QPen(QColor::fromRgba(CorvButton::kHighlightRing), 2));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    p.restore();
}

void TapSurface::mousePressEvent(QMouseEvent* event) {
    _pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TapSurface::mouseReleaseEvent(QMouseEvent* event) {
    const bool tap = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    _pressed = false;
    if (tap) _tapped();
}

void TapSurface::keyPressEvent(QKeyEvent* event) {
    if (!isActivator(event)) return QWidget::keyPressEvent(event);
    if (!event->isAutoRepeat()) _keyDown = true;
    event->accept();
}

void TapSurface::keyReleaseEvent(QKeyEvent* event) {
    if (!isActivator(event)) return QWidget::keyReleaseEvent(event);
    event->accept();
    // As a button: the tap comes on the release.
    if (event->isAutoRepeat() || !_keyDown) return;
    _keyDown = false;
    _tapped();
}

void TapSurface::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void TapSurface::focusOutEvent(QFocusEvent* event) {
    _keyDown = false;
    QWidget::focusOutEvent(event);
    update();
}

}  // namespace corvane::widgets::room_list
