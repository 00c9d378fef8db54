// Swatches are heard by colour: each colour of the room-state tones and of the plan's
// token palette has an everyday name, and a row of swatches never sounds the same twice.

#include "ui/colour_names.h"
#include "models/layout/packs.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_packs.h"

#include <gtest/gtest.h>

#include <QSet>

namespace corvane::ui {
namespace {

// Names are not unique to one colour: two different browns and two different greens are listed, so
// near shades must share a name.
TEST(ColourNames, NamesEverydayColours) {
    const struct {
        QRgb rgb;
        const char* name;
    } cases[] = {
        {0xFF4CAF50, "Green"},     {0xFFFFC107, "Amber"}, {0xFF2196F3, "Blue"},   {0xFFE53935, "Red"},
        {0xFF9C27B0, "Purple"},    {0xFF00BCD4, "Cyan"},  {0xFFFF9800, "Orange"}, {0xFF795548, "Brown"},
        {0xFF607D8B, "Blue grey"}, {0xFFE91E63, "Pink"},  {0xFF6FC2B8, "Teal"},   {0xFF9C8067, "Brown"},
        {0xFF5E9E67, "Green"},     {0xFF808080, "Grey"},  {0xFF000000, "Black"},  {0xFFFFFFFF, "White"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(colourName(QColor::fromRgba(c.rgb)), QString::fromLatin1(c.name))
            << QColor(c.rgb).name().toStdString();
}

// Checks the numbering of repeats on a made-up row first, then that the tones of four theme packs
// do without it.
TEST(ColourNames, ARowOfSwatchesNeverSoundsTheSameTwice) {
    // The first use of a name stays plain and the repeat gets a number, so the third swatch, the
    // same colour as the first, is "Amber 2".
    EXPECT_EQ(colourNames({QColor::fromRgba(0xFFF0B43C), QColor::fromRgba(0xFF2196F3), QColor::fromRgba(0xFFF0B43C)}),
              (QStringList{"Amber", "Blue", "Amber 2"}));
    for (models::ThemePack pack : {models::ThemePack::classicDim, models::ThemePack::classicDaylight,
                                   models::ThemePack::spaDim, models::ThemePack::spaDaylight}) {
        const AppTheme& theme = themeFor(pack);
        const QStringList names = colourNames(theme.roomState().tones);
        EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size()) << names.join(u", ").toStdString();
        // Stricter than the check for distinct names: "Amber" and "Amber 2" would pass that one,
        // but a trailing digit shows that two tones share a name.
        for (const QString& name : names) EXPECT_FALSE(name.back().isDigit()) << names.join(u", ").toStdString();
    }
}

}  // namespace
}  // namespace corvane::ui
