#include "widgets/board/grid_metrics.h"

#include <QFontMetricsF>
#include <QHashFunctions>
#include <QRegularExpression>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace corvane::widgets {

namespace {

// Whether the label wraps into at most two lines at this width, no word cut.
bool fitsInTwoLines(const QString& label, const QFont& font, double width) {
    QTextLayout layout(label, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    int lines = 0;
    bool fits = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (++lines > 2 || line.naturalTextWidth() > width + 0.01) {
            fits = false;
            break;
        }
    }
    layout.endLayout();
    return fits;
}

}  // namespace

size_t labelsHashOf(const QStringList& labels) {
    QtPrivate::QHashCombine combine;
    size_t seed = ::qHash(labels.size());
    for (const auto& label : labels) seed = combine(seed, label);
    return seed;
}

QFont _renderedLabelFont(const QFont& base, double pixelSize, double scaler) {
    QFont font = base;
    const double scaled = pixelSize * (std::isfinite(scaler) && scaler > 0 ? scaler : 1.0);
    font.setPixelSize(std::clamp(static_cast<int>(std::lround(scaled)), 1, 400));
    font.setWeight(QFont::DemiBold);
    return font;
}

LabelWidths _measureLabel(const QString& label, const QFont& font) {
    const QString text = label.left(kMaxMeasuredLabelLength);
    const QFontMetricsF metrics(font);
    const double natural = metrics.horizontalAdvance(text);
    static const QRegularExpression kBlanks(QStringLiteral("\\s+"));
    double longestWord = 0;
    for (const auto& word : text.split(kBlanks, Qt::SkipEmptyParts))
        longestWord = std::max(longestWord, metrics.horizontalAdvance(word));
    if (natural <= longestWord) return {longestWord, natural};
    if (fitsInTwoLines(text, font, longestWord)) return {longestWord, natural};
    double tooNarrow = longestWord;
    double fits = natural;
    for (int step = 0; step < 9 && fits - tooNarrow > 1; ++step) {
        const double mid = (tooNarrow + fits) / 2;
        if (fitsInTwoLines(text, font, mid))
            fits = mid;
        else
            tooNarrow = mid;
    }
    return {fits, natural};
}

GridMetrics _computeMetricsAt(const QStringList& labels, double scaler, int fontSize, const QFont& base) {
    GridMetrics metrics;
    metrics.labelsHash = labelsHashOf(labels);
    metrics.scaler = scaler;
    const QFont font = _renderedLabelFont(base, fontSize, scaler);
    metrics.naturalWidths.reserve(labels.size());
    metrics.twoLineWidths.reserve(labels.size());
    for (const auto& label : labels) {
        const auto widths = _measureLabel(label, font);
        metrics.naturalWidths.append(widths.natural);
        metrics.twoLineWidths.append(widths.twoLine);
    }
    return metrics;
}

int _measureFontSize(bool touchLook) { return touchLook ? 18 : 14; }
int _measureFontFloor(bool touchLook) { return touchLook ? 14 : 12; }

}  // namespace corvane::widgets
