#pragma once

// The floor plan's rounded frame line, drawn on every frame. Stroked whole, its
// spans along the view's height go to Qt's painting threads, which a loaded
// machine answers late; drawn from a small stroke of the same rounded box kept
// as an image (the corners as they are, the sides stretched from one row or
// column, which are the same all along), it stays on the painting thread. Its
// pixels are the stroke's on a clear image, and within a step of them on a picture.

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSize>

class QPainter;

namespace corvane::widgets::floor {

// The frame's corner radius and how far its corners reach into the view.
inline constexpr double kFrameRadius = 9;
inline constexpr double kFrameCorner = 12;

// The frame's rounded box for a view of `size`, which the plan is clipped to.
QPainterPath floorFramePath(QSizeF size);
// Strokes the frame of a view of `size` (the 1 px line along its edge, rounded corners) directly.
void strokeFloorFrame(QPainter& painter, QSizeF size, const QColor& colour);

class FloorFrameBorder {
public:
    // Draws what `strokeFloorFrame` draws, from the kept corners.
    void paint(QPainter& painter, QSize size, const QColor& colour);

private:
    QImage _piece;
    QColor _colour;
    double _dpr = 0;
};

}  // namespace corvane::widgets::floor
