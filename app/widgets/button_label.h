#pragma once

// The label of a raised button: at most two centred lines with a line height of
// 1.15 times the font size, shrinking in whole pixels until it fits, and an
// ellipsis when even the smallest size does not.

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QStringList>

class QPainter;

namespace corvane::widgets {

inline constexpr double kLabelLineHeight = 1.15;
inline constexpr int kLabelMaxLines = 2;

// Whether the text fits the box at the font's pixel size: at most two lines,
// no line wider than the box (with `wrapWords`, words are never broken) and
// the lines' height within the box.
bool labelFits(const QString& text, const QFont& font, QSizeF box, bool wrapWords);

// The largest pixel size from `maxPixels` down to `minPixels` (steps of 1) at
// which the text fits; `minPixels` when none does.
int fitLabelPixelSize(const QString& text, QFont font, int maxPixels, int minPixels, QSizeF box, bool wrapWords);

// The lines drawn at the font's size in the given width: at most two, the last
// cut with an ellipsis when text remains or a line is too wide.
QStringList labelLines(const QString& text, const QFont& font, double width, bool wrapWords);

// The height of `lines` lines at the pixel size.
double labelBlockHeight(int lines, int pixelSize);

struct LabelShadow {
    QColor color;
    QPointF offset;
};

// Draws the lines centred in the box, each first in the shadow colour at the
// shadow's offset, then in the text colour.
void paintLabel(QPainter& painter, const QRectF& box, const QStringList& lines, const QFont& font, const QColor& color,
                const LabelShadow& shadow);

}  // namespace corvane::widgets
