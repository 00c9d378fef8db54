#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>

namespace corvane::ui {

// The largest pixel size from `maxPixels` down to `minPixels` at which the text
// fits the box in at most `maxLines` wrapped lines; `minPixels` when none does
// (the text is then elided by whoever draws it).
int fitPixelSize(const QString& text, QFont font, int maxPixels, int minPixels, QSizeF box, int maxLines = 1);

// Whether the text, wrapped at word boundaries to the box's width, fits its
// height in at most `maxLines` lines.
bool textFits(const QString& text, const QFont& font, QSizeF box, int maxLines);

}  // namespace corvane::ui
