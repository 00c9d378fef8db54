/*
 * Finds a font size at which wrapped text fits a box. fitPixelSize tries sizes from large to small
 * through textFits, which lays the text out line by line and adds up the heights, from lineAdvance
 * when a factor is given. Nothing is kept between calls.
 */
#include "ui/fit_text.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace corvane::ui {

double lineAdvance(const QFont& font, double lineHeight) {
    // A font set in points has pixelSize() -1, so the factor is ignored there. At 20 pixels a
    // factor of 1.5 gives 30.
    if (lineHeight > 0 && font.pixelSize() > 0) return font.pixelSize() * lineHeight;
    return QFontMetricsF(font).height();
}

bool textFits(const QString& text, const QFont& font, QSizeF box, int maxLines, double lineHeight) {
    if (box.width() <= 0 || box.height() <= 0 || maxLines < 1) return false;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    double height = 0;
    bool fits = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.width());
        // A single word wider than the box does not fit at this size.
        if (line.naturalTextWidth() > box.width() + 0.01) fits = false;
        height += lineHeight > 0 ? lineAdvance(font, lineHeight) : line.height();
        if (++lines > maxLines) fits = false;
        if (!fits) break;
    }
    layout.endLayout();
    return fits && height <= box.height() + 0.01;
}

int fitPixelSize(const QString& text, QFont font, int maxPixels, int minPixels, QSizeF box, int maxLines,
                 double lineHeight) {
    minPixels = std::max(1, minPixels);
    maxPixels = std::max(minPixels, maxPixels);
    for (int size = maxPixels; size > minPixels; --size) {
        font.setPixelSize(size);
        if (textFits(text, font, box, maxLines, lineHeight)) return size;
    }
    // Returned without a test, so the text may still overflow at this size.
    return minPixels;
}

}  // namespace corvane::ui
