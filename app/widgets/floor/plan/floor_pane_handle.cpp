/*
 * Paints the grip and turns a left-button drag into pane widths. A press records the pointer and
 * the current width, moves report new widths to the resizer, and the release ends the drag once.
 */
#include "widgets/floor/plan/floor_pane_handle.h"

#include "ui/theme/app_theme_scope.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace corvane::widgets::floor {

FloorPaneHandle::FloorPaneHandle(FloorPaneResizer& resizer, QWidget* parent) : QWidget(parent), _resizer(resizer) {
    setObjectName(QStringLiteral("floor-pane-handle"));
    setFixedWidth(kWidth);
    setCursor(Qt::SplitHCursor);
}

void FloorPaneHandle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF grip(width() / 2.0 - 2, height() / 2.0 - 24, 4, 48);
    QPainterPath path;
    path.addRoundedRect(grip, 2, 2);
    p.fillPath(path, ui::AppThemeLookup::of(this).surfaces().divider);
}

void FloorPaneHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    _dragging = true;
    // Global coordinates stay steady even when the handle itself moves with the pane's edge.
    _startX = event->globalPosition().x();
    _startWidth = _resizer.paneWidth();
}

void FloorPaneHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!_dragging) return;
    // The width is worked out from the press, not the previous move, so no error adds up: pressed
    // at 500 with width 264, a pointer at 540 asks for 304. No limit is applied here.
    _resizer.resizePane(_startWidth + event->globalPosition().x() - _startX);
}

void FloorPaneHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (!_dragging || event->button() != Qt::LeftButton) return;
    _dragging = false;
    _resizer.paneResizeEnded();
}

}  // namespace corvane::widgets::floor
