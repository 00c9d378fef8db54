#pragma once

// The ten token colours people are painted with, on the floor plan and in the
// room list, taken from the theme by position.

#include "ui/theme/app_theme.h"

#include <QColor>
#include <QList>

namespace corvane::widgets {

// Indices 0..5: the first six room-state tones; 6 selection, 7 received,
// 8 connected, 9 clock.
QList<QColor> tokenPalette(const ui::AppTheme& theme);
// The palette entry at `index` modulo its length.
QColor tokenColourAt(const QList<QColor>& palette, int index);

}  // namespace corvane::widgets
