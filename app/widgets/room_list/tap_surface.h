#pragma once

// A painted piece of the room list that reacts to a tap: a press and a release
// of the primary button inside it.

#include <QMouseEvent>
#include <QWidget>

namespace corvane::widgets::room_list {

class TapSurface : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

protected:
    virtual void _tapped() = 0;

    void mousePressEvent(QMouseEvent* event) override {
        _pressed = event->button() == Qt::LeftButton;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const bool tap = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
        _pressed = false;
        if (tap) _tapped();
    }

private:
    bool _pressed = false;
};

}  // namespace corvane::widgets::room_list
