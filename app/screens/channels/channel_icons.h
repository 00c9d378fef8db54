#pragma once

#include <QColor>
#include <QIcon>

namespace corvane::screens {

enum class ChannelIcon { lock, tag, bellOn, bellOff, note, timer, pencil, bin, discussion };

// A small line icon drawn in the colour, `size` pixels square.
QIcon channelIcon(ChannelIcon icon, const QColor& colour, int size = 20);

}  // namespace corvane::screens
