#pragma once

// Watches the header bar for horizontal drags: where each began (on the view
// toggle or not) and its horizontal velocity at the end. Pointer events still
// reach the header's own controls.

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace corvane::screens {

class HeaderSwipe final : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<qint64()>;  // milliseconds, for tests

    // Watches `header` and its children; `toggle` may be null or hidden.
    HeaderSwipe(QWidget* header, QWidget* toggle, QObject* parent = nullptr);
    void setClock(Clock clock) { _clock = std::move(clock); }

signals:
    void swipeStarted(bool insideToggle);
    // Velocity in logical pixels per second, positive to the right.
    void swipeEnded(double velocityX);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qint64 _now() const;
    void _watch(QWidget* widget);

    QPointer<QWidget> _header;
    QPointer<QWidget> _toggle;
    Clock _clock;
    QElapsedTimer _elapsed;
    std::optional<QPointF> _pressAt;  // global position
    qint64 _pressTime = 0;
    bool _dragging = false;
    // The last movement, for the velocity at release.
    QPointF _lastPos;
    qint64 _lastTime = 0;
    double _velocity = 0;
};

}  // namespace corvane::screens
