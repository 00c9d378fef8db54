#pragma once

#include "ui/line_glyph.h"

#include <QColor>
#include <QIcon>

namespace corvane::screens {

// lock, tag, bellOn, bellOff, note, timer, pencil, bin, discussion.
using ChannelIcon = ui::LineGlyph;

// A small line icon drawn in the colour, `size` pixels square.
QIcon channelIcon(ChannelIcon icon, const QColor& colour, int size = 20);

}  // namespace corvane::screens
