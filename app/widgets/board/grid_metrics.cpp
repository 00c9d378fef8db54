/*
 * Finds how wide a label is on one line and how narrow it can get while still wrapping into two.
 * Each label is shaped once, and the widths of its words and of its possible line splits are read
 * from that single line; a bisection then searches between the longest word and the full width.
 * Only a label with a forced break is laid out anew for each width tried. The results for a list
 * of labels are kept in label order, together with the hash and scaler that a cache compares.
 */
#include "widgets/board/grid_metrics.h"

#include <QFontMetricsF>
#include <QHashFunctions>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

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
        // WordWrap leaves a word that is too long whole, so such a word shows up as a line wider
        // than asked for. The 0.01 absorbs rounding in the text widths.
        if (++lines > 2 || line.naturalTextWidth() > width + 0.01) {
            fits = false;
            break;
        }
    }
    layout.endLayout();
    return fits;
}

// A label shaped once on one line; every width is read off its caret positions.
class OneLine {
public:
    OneLine(const QString& text, const QFont& font) : _layout(text, font) {
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        _layout.setTextOption(option);
        _layout.beginLayout();
        _line = _layout.createLine();
        // The line is made far wider than the text so that its width never limits the caret
        // positions.
        if (_line.isValid()) _line.setLineWidth(1e7);
        _layout.endLayout();
    }
    // The width of text[from, to).
    double width(qsizetype from, qsizetype to) const {
        if (!_line.isValid() || to <= from) return 0;
        return _line.cursorToX(static_cast<int>(to)) - _line.cursorToX(static_cast<int>(from));
    }

private:
    QTextLayout _layout;
    QTextLine _line;
};

qsizetype trimmedEnd(const QString& text, qsizetype from, qsizetype to) {
    while (to > from && text.at(to - 1).isSpace()) --to;
    return to;
}

// The widths of the two lines at every place the text may wrap (trailing
// blanks take no room), so that the two-line search needs no layout per try.
// None when the text holds a forced line break: the layout decides then.
std::optional<QList<std::pair<double, double>>> twoLineSplits(const QString& text, const OneLine& line) {
    QList<std::pair<double, double>> splits;
    const qsizetype end = text.size();
    // The first pair is the whole text on one line, with an empty second line.
    splits.append({line.width(0, trimmedEnd(text, 0, end)), 0.0});
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    // The boundary at the end of the text is left out, as the first pair already covers it. The
    // finder returns -1 when it runs out.
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < end; at = finder.toNextBoundary()) {
        if (finder.boundaryReasons() & QTextBoundaryFinder::MandatoryBreak) return std::nullopt;
        splits.append({line.width(0, trimmedEnd(text, 0, at)), line.width(at, trimmedEnd(text, at, end))});
    }
    return splits;
}

}  // namespace

size_t labelsHashOf(const QStringList& labels) {
    QtPrivate::QHashCombine combine;
    size_t seed = ::qHash(labels.size());
    // Each step mixes in the previous seed, so the order of the labels counts as well.
    for (const auto& label : labels) seed = combine(seed, label);
    return seed;
}

QFont _renderedLabelFont(const QFont& base, double pixelSize, double scaler) {
    QFont font = base;
    const double scaled = pixelSize * (std::isfinite(scaler) && scaler > 0 ? scaler : 1.0);
    // Qt needs a pixel size above zero. Size 16 at scaler 1.3 is 20.8 and becomes 21.
    font.setPixelSize(std::clamp(static_cast<int>(std::lround(scaled)), 1, 400));
    font.setWeight(QFont::DemiBold);
    return font;
}

LabelWidths _measureLabel(const QString& label, const QFont& font) {
    const QString text = label.left(kMaxMeasuredLabelLength);
    const OneLine line(text, font);
    const double natural = line.width(0, text.size());
    double longestWord = 0;
    // Words are runs between blanks. The longest one is the lower limit for the two-line width,
    // because a button never cuts a word to wrap it.
    for (qsizetype i = 0; i < text.size();) {
        if (text.at(i).isSpace()) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < text.size() && !text.at(j).isSpace()) ++j;
        longestWord = std::max(longestWord, line.width(i, j));
        i = j;
    }
    // A single word gains nothing from a second line.
    if (natural <= longestWord) return {longestWord, natural};
    const auto splits = twoLineSplits(text, line);
    const auto fits = [&](double width) {
        // With splits (120, 0), (40, 74) and (70, 42), a width of 70 fits by the last pair, while
        // 69 fits by none.
        if (!splits) return fitsInTwoLines(text, font, width);
        for (const auto& [first, rest] : *splits)
            if (first <= width + 0.01 && rest <= width + 0.01) return true;
        return false;
    };
    if (fits(longestWord)) return {longestWord, natural};
    double tooNarrow = longestWord;
    double fitting = natural;
    // tooNarrow has always failed the test, and fitting starts at the one-line width and then
    // takes only widths that passed. A span of 160 px needs eight halvings to get down to 0.625.
    // The upper end is returned, so the result may be slightly wider than needed but not too
    // narrow.
    for (int step = 0; step < 9 && fitting - tooNarrow > 1; ++step) {
        const double mid = (tooNarrow + fitting) / 2;
        if (fits(mid))
            fitting = mid;
        else
            tooNarrow = mid;
    }
    return {fitting, natural};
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
