/*
 * Turns left-button drags on a header and its child widgets into a start signal and an end signal
 * with the horizontal speed. A press arms the tracker, the first move beyond the drag distance
 * starts the swipe, and the release reports the last measured speed. Events then go on to the base
 * filter, so the controls beneath still receive them.
 */
#include "screens/main/views/header_swipe.h"

#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>

#include <cmath>

namespace corvane::screens {

HeaderSwipe::HeaderSwipe(QWidget* header, QWidget* toggle, QObject* parent)
    : QObject(parent), _header(header), _toggle(toggle) {
    _elapsed.start();
    if (header) _watch(header);
}

void HeaderSwipe::_watch(QWidget* widget) {
    widget->installEventFilter(this);
    // The search is recursive. Installing the same filter twice on a widget does not deliver
    // events twice, so overlapping calls do no harm.
    for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

qint64 HeaderSwipe::_now() const { return _clock ? _clock() : _elapsed.elapsed(); }

bool HeaderSwipe::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ChildAdded:
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) _watch(child);
            break;
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton) break;
            _pressAt = e->globalPosition();
            _pressTime = _now();
            _lastPos = *_pressAt;
            _lastTime = _pressTime;
            _dragging = false;
            _velocity = 0;
            break;
        }
        case QEvent::MouseMove: {
            if (!_pressAt) break;
            auto* e = static_cast<QMouseEvent*>(event);
            const QPointF pos = e->globalPosition();
            // With a drag distance of 10, a shift of 10 is still a click and 11 starts the swipe.
            if (!_dragging && std::abs(pos.x() - _pressAt->x()) > QApplication::startDragDistance()) {
                _dragging = true;
                bool inside = false;
                if (_toggle && _toggle->isVisible()) {
                    const QRect rect(_toggle->mapToGlobal(QPoint(0, 0)), _toggle->size());
                    // Tests where the press began, not where the pointer is now.
                    inside = rect.contains(_pressAt->toPoint());
                }
                emit swipeStarted(inside);
            }
            const qint64 t = _now();
            // A step of 30 pixels in 10 ms gives 3000 per second. Two moves in the same
            // millisecond keep the earlier speed, which avoids dividing by zero.
            if (t > _lastTime) _velocity = (pos.x() - _lastPos.x()) * 1000.0 / double(t - _lastTime);
            _lastPos = pos;
            _lastTime = t;
            break;
        }
        case QEvent::MouseButtonRelease: {
            if (!_pressAt) break;
            const bool dragged = _dragging;
            _pressAt.reset();
            _dragging = false;
            if (dragged) emit swipeEnded(_velocity);
            break;
        }
        default: break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace corvane::screens
