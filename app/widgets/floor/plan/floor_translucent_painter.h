#pragma once

// Translucent shapes of the plan (a blocked room's hatching, a door's swing, the incoming
// room's glow) drawn on this thread. Qt hands a translucent fill of more than about 96
// spans to its thread pool and waits for it: on a busy or single core those waits were a
// third of the frame that draws the whole plan, a blocked room's hatching the most. An
// opaque fill, and one that replaces what is there, Qt does on this thread: so the shape is
// drawn unblended over its emptied box, and then laid over what was there, set aside, with
// the arithmetic Qt blends with. The pixels are those a plain draw puts.

#include <QRectF>

#include <functional>

class QPainter;

namespace corvane::widgets::floor {

// Runs `draw`, which draws with `painter` (in its state, clip and all) within `reach` (painter
// units) one shape or several that do not overlap one another, as if drawn plainly. Each must
// be filled in one pass: a fill, or a stroke of `penWidth` (painter units) wider than a device
// pixel (Qt draws a thinner one segment by segment, whose pixels may meet). A painter that does
// not paint premultiplied pixels of an image under a plain scale, or not over what is there, or
// a thin stroke, draws plainly. Returns whether it drew unblended.
bool paintTranslucent(QPainter& painter, const QRectF& reach, double penWidth, const std::function<void()>& draw);

}  // namespace corvane::widgets::floor
