#pragma once

// The colour roles the floor plan draws with, taken from the theme by position,
// and the ten token colours a plan chooses from.

#include "ui/theme/app_theme.h"

#include <QColor>
#include <QList>

namespace corvane::widgets::floor {

struct FloorColors {
    QColor cardFace;   // room floor, walls, head-count figure, handle borders
    QColor hallTint;   // toward which hallway floors lean
    QColor cardInk;    // wall lines, room names, door leaves, pills
    QColor cardMuted;  // hallway names, ages, hatching
    QColor row;        // the strip, name tags
    QColor border;
    QColor ink;
    QColor mutedText;
    QColor faintText;
    QColor grid;
    QColor viewport;
    QColor incoming;
    QColor danger;
    QColor selection;
    QColor highlight;
    QColor attention;
    QColor warning;
    QColor emergency;      // the emergency button's face
    QColor emergencyText;  // and its label
    ui::AppRoomState tones;
    QList<QColor> palette;  // floorPalette, taken once

    static FloorColors of(const ui::AppTheme& theme);
};

// Indices 0..5: the first six room-state tones; 6 selection, 7 received,
// 8 connected, 9 clock.
QList<QColor> floorPalette(const ui::AppTheme& theme);
// The palette entry at `index` modulo ten.
QColor floorPaletteAt(const ui::AppTheme& theme, int index);

// The palette entry at `index` modulo its length.
QColor paletteAt(const QList<QColor>& palette, int index);

// `from` moved `t` of the way toward `to` (alpha too).
QColor mixColour(const QColor& from, const QColor& to, double t);

}  // namespace corvane::widgets::floor
