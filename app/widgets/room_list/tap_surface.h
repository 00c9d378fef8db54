#pragma once

// A painted piece of the room list that reacts to a tap: a press and a release
// of the primary button inside it, or Space (Enter comes as Space) while it has the keyboard
// focus (Tab reaches it). It shows the focus with a ring. A screen reader hears
// a button and can press it.

#include "widgets/accessible_press.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

class QPainter;

namespace corvane::widgets::room_list {

class TapSurface : public QWidget, public AccessiblePress {
    Q_OBJECT

public:
    explicit TapSurface(QWidget* parent = nullptr);

    void accessiblePress() override { _tapped(); }

protected:
    virtual void _tapped() = 0;
    // Draws the focus ring while the surface has the keyboard focus.
    void _paintFocus(QPainter& p) const;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool _pressed = false;
    bool _keyDown = false;
};

}  // namespace corvane::widgets::room_list
