#pragma once

// Where the floor viewport hands the input it takes: pointers (the mouse is
// pointer 0, touch points their own ids), the wheel, keys, native zoom gestures
// and its own size. The floor plan view takes them.

#include <qnamespace.h>
#include <QPointF>
#include <QSizeF>

namespace corvane::widgets::floor {

class FloorViewportInput {
public:
    virtual void pointerDown(int pointer, QPointF pos, bool mouse, bool primaryOnly, Qt::KeyboardModifiers mods) = 0;
    virtual void pointerMove(int pointer, QPointF pos) = 0;
    virtual void pointerUp(int pointer, QPointF pos) = 0;
    virtual void pointerCancel(int pointer) = 0;
    // `delta` in pixels.
    virtual void wheelScrolled(QPointF pos, QPointF delta, Qt::KeyboardModifiers mods) = 0;
    // Whether the key was taken.
    virtual bool keyPressed(int key, bool autoRepeat, bool keypad) = 0;
    // A step of a native pinch, and its end.
    virtual void gestureStep() = 0;
    virtual void gestureRest() = 0;
    virtual void zoomAt(QPointF view, double factor) = 0;
    virtual void viewportResized(QSizeF size) = 0;

protected:
    ~FloorViewportInput() = default;
};

}  // namespace corvane::widgets::floor
