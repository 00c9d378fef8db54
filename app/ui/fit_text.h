#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>

namespace corvane::ui {

// The largest pixel size from `maxPixels` down to `minPixels` at which the text
// fits the box in at most `maxLines` wrapped lines; `minPixels` when none does
// (the text is then elided by whoever draws it). A positive `lineHeight` is a
// factor of the pixel size that every line takes; else the font's own height.
int fitPixelSize(const QString& text, QFont font, int maxPixels, int minPixels, QSizeF box, int maxLines = 1,
                 double lineHeight = 0);

// Whether the text, wrapped at word boundaries to the box's width, fits its
// height in at most `maxLines` lines.
bool textFits(const QString& text, const QFont& font, QSizeF box, int maxLines, double lineHeight = 0);

// The height one line takes at the font's pixel size.
double lineAdvance(const QFont& font, double lineHeight);

}  // namespace corvane::ui
