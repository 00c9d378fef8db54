#pragma once

// The colour roles the floor plan draws with, taken from the theme by position.

#include "ui/theme/app_theme.h"
#include "widgets/floor/token_palette.h"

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
    QList<QColor> palette;  // tokenPalette, taken once

    static FloorColors of(const ui::AppTheme& theme);
};

// `from` moved `t` of the way toward `to` (alpha too).
QColor mixColour(const QColor& from, const QColor& to, double t);

}  // namespace corvane::widgets::floor
