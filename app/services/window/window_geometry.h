#pragma once

#include "services/window/window_mode.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace corvane::services {

// The rules that keep a window rectangle on a visible display area and at
// least at its mode's minimum size. Pure functions.

// Keeps the rectangle on the area holding its grab point (its top brought down to
// the area's top edge when above it), or moves it into the area it overlaps most,
// or centres it on the first area.
QRectF fitToVisibleArea(const QRectF& rect, const QList<QRectF>& areas);

// Grows the rectangle to the mode's minimum size, keeping its top-left corner.
QRectF atLeastMinimum(const QRectF& rect, WindowMode mode = WindowMode::normal);

// The size, no larger than the area, centred in the area.
QRectF centeredIn(const QRectF& area, const QSizeF& size);

// 1280 x 800 centred on the first area, grown to the minimum; none without areas.
std::optional<QRectF> firstRunWindowBounds(const QList<QRectF>& areas);

// "(left, top) widthxheight" with every number printed as a real.
QString describe(const QRectF& rect);
QString describe(const std::optional<QRectF>& rect);

// Sizes within 1 pixel of each other.
bool sameSize(const QRectF& a, const QRectF& b);
// Sizes and top-left corners within 1 pixel of each other.
bool sameBounds(const QRectF& a, const QRectF& b);
// Edges and sizes each differ by less than 1 pixel.
bool rectsClose(const QRectF& a, const QRectF& b);

}  // namespace corvane::services
