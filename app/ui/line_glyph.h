#pragma once

// The small line icons of the setup lists and the channel screens: no icon font
// is shipped, so each glyph is a few strokes, scaled to its box, in the colour
// it is given.

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace corvane::ui {

enum class LineGlyph { pencil, bin, swap, handle, eyeOff, plus, lock, tag, bellOn, bellOff, note, timer, discussion };

void paintLineGlyph(QPainter& painter, LineGlyph glyph, const QRectF& box, const QColor& color);

}  // namespace corvane::ui
