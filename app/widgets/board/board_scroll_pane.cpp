/*
 * Scrolls a set of child buttons by moving them rather than by painting an offset. The scroll
 * bar's value is the one scroll position: wheel, touch and setOffset all write it, and its
 * valueChanged signal repositions the buttons. New content and a resize first refit the bar's
 * range to the content and pane heights, then place the buttons directly, because an unchanged
 * value emits no signal.
 */
#include "widgets/board/board_scroll_pane.h"

#include <QScrollBar>
#include <QScrollEvent>
#include <QScrollPrepareEvent>
#include <QScroller>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace corvane::widgets {

namespace {

constexpr int kBarWidth = 8;

int snapped(double value) { return static_cast<int>(std::lround(std::clamp(value, -1e7, 1e7))); }

}  // namespace

QRect snappedRect(const QRectF& rect) {
    // Both edges are rounded and the width is their difference. Spans 0 to 100.5 and 108.5 to 209
    // become 0 to 101 and 109 to 209, still 8 apart.
    const int left = snapped(rect.left());
    const int top = snapped(rect.top());
    return QRect(left, top, std::max(0, snapped(rect.right()) - left), std::max(0, snapped(rect.bottom()) - top));
}

BoardScrollPane::BoardScrollPane(QWidget* parent) : QWidget(parent), _bar(new QScrollBar(Qt::Vertical, this)) {
    _bar->hide();
    // A slim handle over the buttons' edge: the platform bar's arrows do not fit
    // in 8 px and its groove hides the buttons beneath. Mid grey reads on every pack.
    _bar->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 170); border-radius: 3px;"
        " min-height: 32px; margin: 2px 1px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; background: none; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    connect(_bar, &QScrollBar::valueChanged, this, [this] { _place(); });
    QScroller::grabGesture(this, QScroller::TouchGesture);
}

void BoardScrollPane::setContent(QList<Placed> buttons, double contentHeight) {
    _buttons = std::move(buttons);
    _contentHeight = std::isfinite(contentHeight) ? std::max(0.0, contentHeight) : 0.0;
    for (const auto& placed : _buttons) {
        if (!placed.button) continue;
        // setParent hides the widget, so the buttons are shown again below, once they have their
        // new geometry.
        if (placed.button->parentWidget() != this) placed.button->setParent(this);
    }
    _updateRange();
    _place();
    for (const auto& placed : _buttons)
        if (placed.button) placed.button->show();
    // Newly parented buttons are stacked on top of older children and would cover the bar.
    _bar->raise();
}

int BoardScrollPane::offset() const { return _bar->value(); }

void BoardScrollPane::setOffset(int offset) { _bar->setValue(offset); }

int BoardScrollPane::maximumOffset() const { return _bar->maximum(); }

bool BoardScrollPane::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::ScrollPrepare: {
            auto* prepare = static_cast<QScrollPrepareEvent*>(event);
            // An ignored prepare event tells QScroller that there is nothing to scroll here.
            if (maximumOffset() <= 0) {
                prepare->ignore();
                return true;
            }
            prepare->setViewportSize(size());
            prepare->setContentPosRange(QRectF(0, 0, 0, maximumOffset()));
            prepare->setContentPos(QPointF(0, offset()));
            prepare->accept();
            return true;
        }
        case QEvent::Scroll: {
            const auto* scroll = static_cast<QScrollEvent*>(event);
            setOffset(static_cast<int>(std::lround(scroll->contentPos().y())));
            return true;
        }
        default: return QWidget::event(event);
    }
}

void BoardScrollPane::wheelEvent(QWheelEvent* event) {
    if (maximumOffset() <= 0) return QWidget::wheelEvent(event);
    // A full notch of 120 moves 48 px and a partial one of 15 moves 6 px. Turning the wheel away
    // gives a positive delta, which lowers the offset.
    const int delta =
        !event->pixelDelta().isNull() ? event->pixelDelta().y() : event->angleDelta().y() * kWheelStep / 120;
    setOffset(offset() - delta);
    event->accept();
}

void BoardScrollPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _updateRange();
    _place();
}

void BoardScrollPane::_updateRange() {
    // Rounding up keeps the last fraction reachable: content of 300.2 in a pane of 300 gives a
    // range of 0 to 1. When the range shrinks, the bar pulls its value back inside.
    const int overflow = std::max(0, static_cast<int>(std::ceil(_contentHeight)) - height());
    _bar->setRange(0, overflow);
    _bar->setPageStep(std::max(1, height()));
    _bar->setSingleStep(kWheelStep);
    _bar->setGeometry(width() - kBarWidth, 0, kBarWidth, height());
    _bar->setVisible(overflow > 0);
}

void BoardScrollPane::_place() {
    const int dy = _bar->value();
    for (const auto& placed : _buttons) {
        if (placed.button) placed.button->setGeometry(snappedRect(placed.rect).translated(0, -dy));
    }
}

}  // namespace corvane::widgets
