/*
 * Measures, breaks and draws a button's text. Fitting and drawing share one line breaker, so a
 * size accepted by the fit breaks the same way when drawn with the same font, width and wrap mode.
 * Fonts must carry a pixel size: line heights are computed from pixelSize(), which is -1 for a
 * font set in points.
 */
#include "widgets/button_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

namespace corvane::widgets {
namespace {

constexpr double kSlack = 0.01;  // rounding in text measurement

struct Line {
    int start = 0;
    int length = 0;
    double naturalWidth = 0;
};

// Lays the text out at the width; stops after `maxLines + 1` lines.
QList<Line> layoutLines(const QString& text, const QFont& font, double width, bool wrapWords, int maxLines) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(wrapWords ? QTextOption::WordWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    QList<Line> lines;
    layout.beginLayout();
    // With a limit of 2, a third line is laid out and then the loop ends. That extra entry is how
    // callers learn that text is left over.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(0.0, width));
        lines.append(Line{line.textStart(), line.textLength(), line.naturalTextWidth()});
        if (lines.size() > maxLines) break;
    }
    layout.endLayout();
    return lines;
}

QString flattened(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

}  // namespace

double labelBlockHeight(int lines, int pixelSize) { return lines * kLabelLineHeight * pixelSize; }

bool labelFits(const QString& text, const QFont& font, QSizeF box, bool wrapWords) {
    if (box.width() <= 0 || box.height() <= 0) return false;
    const QList<Line> lines = layoutLines(text, font, box.width(), wrapWords, kLabelMaxLines);
    if (lines.size() > kLabelMaxLines) return false;
    // With whole-word wrapping, a word longer than the box stays on one line that is too wide, and
    // this check is what rejects it.
    for (const Line& line : lines)
        if (line.naturalWidth > box.width() + kSlack) return false;
    return labelBlockHeight(int(lines.size()), font.pixelSize()) <= box.height() + kSlack;
}

int fitLabelPixelSize(const QString& text, QFont font, int maxPixels, int minPixels, QSizeF box, bool wrapWords) {
    minPixels = std::max(1, minPixels);
    maxPixels = std::max(minPixels, maxPixels);
    // The smallest size is returned without being tried: from 20 down to 12, the loop tests 20 to
    // 13 and then gives 12, whether or not it fits.
    for (int size = maxPixels; size > minPixels; --size) {
        font.setPixelSize(size);
        if (labelFits(text, font, box, wrapWords)) return size;
    }
    return minPixels;
}

QStringList labelLines(const QString& text, const QFont& font, double width, bool wrapWords) {
    const QList<Line> lines = layoutLines(text, font, width, wrapWords, kLabelMaxLines);
    const QFontMetricsF metrics(font);
    QStringList out;
    for (qsizetype i = 0; i < lines.size() && i < kLabelMaxLines; ++i) {
        const Line& line = lines[i];
        // The last line is the second one, or the first when the text needs no more.
        const bool last = i == kLabelMaxLines - 1 || i == lines.size() - 1;
        // The last drawn line carries whatever text did not fit.
        QString part = last ? text.mid(line.start) : text.mid(line.start, line.length);
        part = flattened(part).trimmed();
        const bool cut = last && lines.size() > kLabelMaxLines;
        // The width is measured again because flattening, trimming and the appended rest can
        // change it from what the layout reported.
        if (cut || metrics.horizontalAdvance(part) > width + kSlack) {
            part = metrics.elidedText(part, Qt::ElideRight, width);
            // Elision may leave nothing; an ellipsis still shows text was cut.
            if (part.isEmpty()) part = QString(QChar(0x2026));
        }
        out.append(part);
    }
    return out;
}

void paintLabel(QPainter& painter, const QRectF& box, const QStringList& lines, const QFont& font, const QColor& color,
                const LabelShadow& shadow) {
    if (lines.isEmpty()) return;
    const QFontMetricsF metrics(font);
    // At 20 px a line is 23 high. With ascent 16 and descent 4 the half-leading is 1.5, so the
    // first baseline lies 17.5 below the block's top. Glyphs taller than the line make it
    // negative, which keeps them centred.
    const double lineHeight = kLabelLineHeight * font.pixelSize();
    // Extra line height is shared above and below the glyphs.
    const double halfLeading = (lineHeight - (metrics.ascent() + metrics.descent())) / 2.0;
    const double top = box.center().y() - labelBlockHeight(int(lines.size()), font.pixelSize()) / 2.0;
    painter.save();
    painter.setFont(font);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Each line is centred by its own width, so two lines need not start at the same x.
        const double w = metrics.horizontalAdvance(lines[i]);
        const QPointF baseline(box.center().x() - w / 2.0, top + i * lineHeight + halfLeading + metrics.ascent());
        if (shadow.color.alpha() > 0) {
            painter.setPen(shadow.color);
            painter.drawText(baseline + shadow.offset, lines[i]);
        }
        painter.setPen(color);
        painter.drawText(baseline, lines[i]);
    }
    painter.restore();
}

}  // namespace corvane::widgets
