/*
 * Turns one set's labels into button rectangles within a given width and height. Labels are
 * grouped into full-width buttons and runs of grid buttons; the number of sub-columns is raised
 * from the preferred count until the content fits, and if the maximum is still too tall the
 * measuring font is stepped down and the search repeated. The rectangles are then built with the
 * same wrapping and row height rules as the fit test, so the height that was tested is the height
 * that results. The demand and floor functions reuse those rules without a height limit.
 */
#include "widgets/board/set_column_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace corvane::widgets {

namespace {

// A label without a measurement counts as zero wide instead of being read out of range.
double widthAt(const QList<double>& widths, int i) { return i >= 0 && i < widths.size() ? widths[i] : 0.0; }

// A width the arithmetic can use: hostile or missing widths count as 0.
double usableWidth(double width) { return std::isfinite(width) && width > 0 ? width : 0.0; }

bool bounded(double height) { return std::isfinite(height); }

double segmentHeight(const GridMetrics& metrics, const Segment& segment, int n, double width, double twoLine,
                     double oneLine) {
    if (segment.full) {
        const int i = segment.idx.isEmpty() ? -1 : segment.idx.first();
        // layoutSetColumn repeats this test for full-width buttons; the two must agree or the
        // tested height differs from the one laid out.
        return widthAt(metrics.naturalWidths, i) > width - 18 ? twoLine : oneLine;
    }
    const auto grid = _gridSegment(metrics, segment.idx, n, width, twoLine, oneLine);
    double height = 0;
    for (double row : grid.rowHeights) height += row;
    return height + kBoardGap * std::max<qsizetype>(0, grid.rowHeights.size() - 1);
}

}  // namespace

// Splits the labels into segments in their original order. Five labels with only index 2
// full-width give the run 0, 1, then 2 alone, then the run 3, 4, with 0, 1, 3, 4 as grid indices.
// A fullWidth list that is too short leaves the remaining labels in the grid.
Segments _segmentsOf(int count, const QList<bool>& fullWidth) {
    Segments out;
    QList<int> run;
    for (int i = 0; i < count; ++i) {
        if (i < fullWidth.size() && fullWidth[i]) {
            // The exchange closes the current run and leaves it empty for the labels that follow.
            if (!run.isEmpty()) out.segments.append(Segment{false, std::exchange(run, {})});
            out.segments.append(Segment{true, {i}});
        } else {
            run.append(i);
            out.gridIndices.append(i);
        }
    }
    if (!run.isEmpty()) out.segments.append(Segment{false, run});
    return out;
}

ColumnBounds _columnBounds(const QList<int>& gridIndices, bool allowMany, const GridMetrics& metrics, double width) {
    const double w = usableWidth(width);
    double cell = w;
    if (!gridIndices.isEmpty()) {
        double widest = 0;
        for (int i : gridIndices) widest = std::max(widest, widthAt(metrics.twoLineWidths, i));
        // The 19 is one more than the 18 that _gridSegment takes off a cell, so the widest
        // two-line label has room to spare unless the column itself is narrower.
        cell = std::min(std::ceil(widest) + 19, w);
    }
    // n cells have n - 1 gaps between them, hence one gap is added to both sides of the division.
    // With a gap of 8, a width of 500 and a cell of 120, 508 / 128 gives 3 sub-columns.
    const double fit = std::clamp(std::floor((w + kBoardGap) / (cell + kBoardGap)), 1.0, 1e6);
    int maximum = static_cast<int>(fit);
    if (!allowMany) maximum = std::min(maximum, 3);
    // There are no more sub-columns than grid buttons, and at least one.
    maximum = static_cast<int>(std::clamp<qsizetype>(gridIndices.size(), 1, std::max(maximum, 1)));
    int preferred = 1;
    // With the same width and gap, 508 / 268 rounds up to 2. The maximum still caps it, as wide
    // labels may allow fewer.
    if (allowMany) preferred = static_cast<int>(std::clamp(std::ceil((w + kBoardGap) / 268), 1.0, 1e6));
    preferred = std::clamp(preferred, 1, maximum);
    return {maximum, preferred};
}

QList<QList<int>> _sliceSegment(const QList<int>& indices, int n) {
    const int k = static_cast<int>(indices.size());
    if (k == 0) return {};
    n = std::clamp(n, 1, k);
    QList<QList<int>> cols;
    cols.reserve(n);
    int at = 0;
    for (int j = 0; j < n; ++j) {
        // The first k % n columns take one index more: 7 indices in 3 columns become 3, 2 and 2.
        // Order runs down each column before moving to the next.
        const int take = k / n + (j < k % n ? 1 : 0);
        cols.append(indices.mid(at, take));
        at += take;
    }
    return cols;
}

GridSegmentLayout _gridSegment(const GridMetrics& metrics, const QList<int>& indices, int n, double width,
                               double twoLineHeight, double oneLineHeight) {
    GridSegmentLayout out;
    out.cols = _sliceSegment(indices, n);
    if (out.cols.isEmpty()) return out;
    const int cols = static_cast<int>(out.cols.size());
    // The room for text in one cell: width 500 with two columns and a gap of 8 leaves 246 - 18 =
    // 228.
    const double textWidth = (usableWidth(width) - (cols - 1) * kBoardGap) / cols - 18;
    // The first column is never shorter than the others, so it gives the number of rows.
    const qsizetype rows = out.cols.first().size();
    out.rowHeights.reserve(rows);
    out.rowCounts.reserve(rows);
    for (qsizetype r = 0; r < rows; ++r) {
        double height = 0;
        int count = 0;
        for (const auto& col : out.cols) {
            if (r >= col.size()) continue;
            ++count;
            // One label that does not fit on a line makes its whole row tall, which keeps the row
            // aligned across the columns.
            height =
                std::max(height, widthAt(metrics.naturalWidths, col[r]) > textWidth ? twoLineHeight : oneLineHeight);
        }
        out.rowHeights.append(height);
        out.rowCounts.append(count);
    }
    return out;
}

double _oneLineHeight(bool compact) { return compact ? 44 : 56; }

double _twoLineHeight(double scaler, bool compact) {
    const double s = std::isfinite(scaler) && scaler > 0 ? std::min(scaler, 10.0) : 1.0;
    const double font = (compact ? 16 : 22) * s;
    // At scaler 1 the normal size gives 51 + 18 = 69 and the compact one 37 + 18 = 55. A small
    // scaler cannot push this below the one-line height.
    return std::max(_oneLineHeight(compact), std::ceil(font * 2 * 1.15) + 16 + 2);
}

double _setContentHeight(const GridMetrics& metrics, int n, const QList<Segment>& segments, double width,
                         double twoLineHeight, double oneLineHeight) {
    const double w = usableWidth(width);
    double height = 0;
    for (const auto& segment : segments) height += segmentHeight(metrics, segment, n, w, twoLineHeight, oneLineHeight);
    return height + kBoardGap * std::max<qsizetype>(0, segments.size() - 1);
}

// Returns the first count from preferred to maximum whose content fits the height. Without grid
// buttons there is nothing to vary, so it reports a fit whatever the height; with no height limit
// the preferred count is taken.
SetAttempt _attemptSet(const GridMetrics& metrics, const Segments& segments, bool allowMany, double width,
                       double height, double twoLineHeight, double oneLineHeight) {
    const auto bounds = _columnBounds(segments.gridIndices, allowMany, metrics, width);
    if (segments.gridIndices.isEmpty()) return {1, true};
    if (!bounded(height)) return {bounds.preferred, true};
    for (int n = bounds.preferred; n <= bounds.maximum; ++n) {
        if (_setContentHeight(metrics, n, segments.segments, width, twoLineHeight, oneLineHeight) <= height)
            return {n, true};
    }
    return {bounds.maximum, false};
}

SetColumnGeometry layoutSetColumn(int setIndex, const SetColumnInput& input, SetMetricsSource& source) {
    SetColumnGeometry out;
    if (input.labels.isEmpty()) return out;
    const double width = usableWidth(input.width);
    // A NaN height means no limit, while a negative one leaves no room at all.
    const double height = std::isnan(input.height) ? kUnbounded : std::max(0.0, input.height);
    const bool touch = source.touchLook();
    const auto segments = _segmentsOf(static_cast<int>(input.labels.size()), input.fullWidth);
    const double one = _oneLineHeight(input.compact);
    const double two = _twoLineHeight(source.scaler(), input.compact);

    out.fontSize = _measureFontSize(touch);
    GridMetrics metrics = source.metricsFor(setIndex, input.labels);
    SetAttempt attempt = _attemptSet(metrics, segments, !touch, width, height, two, one);
    if (!attempt.fits && !segments.gridIndices.isEmpty() && bounded(height)) {
        // Row heights do not depend on this size, so a smaller font saves height only by wrapping
        // fewer labels or by allowing more sub-columns. If no size fits, the smallest one tried is
        // kept with fits false. metrics must stay those of the last attempt, since the rectangles
        // below are built from them.
        for (int size = out.fontSize - 1; size >= _measureFontFloor(touch); --size) {
            metrics = source.metricsAt(setIndex, input.labels, size);
            attempt = _attemptSet(metrics, segments, !touch, width, height, two, one);
            out.fontSize = size;
            if (attempt.fits) break;
        }
    }
    out.subColumns = attempt.subColumns;
    out.fits = attempt.fits;

    // Sized up front because the grid fills it column by column, and each rectangle must land at
    // its label's own index.
    out.buttons = QList<QRectF>(input.labels.size());
    double y = 0;
    for (const auto& segment : segments.segments) {
        if (segment.full) {
            const int i = segment.idx.first();
            const double h = widthAt(metrics.naturalWidths, i) > width - 18 ? two : one;
            out.buttons[i] = QRectF(0, y, width, h);
            y += h + kBoardGap;
            continue;
        }
        const auto grid = _gridSegment(metrics, segment.idx, attempt.subColumns, width, two, one);
        const auto cols = static_cast<int>(grid.cols.size());
        // Gaps wider than the whole column would otherwise give a negative width.
        const double colWidth = std::max(0.0, (width - (cols - 1) * kBoardGap) / cols);
        for (int j = 0; j < cols; ++j) {
            double at = y;
            for (qsizetype r = 0; r < grid.cols[j].size(); ++r) {
                out.buttons[grid.cols[j][r]] = QRectF(j * (colWidth + kBoardGap), at, colWidth, grid.rowHeights[r]);
                at += grid.rowHeights[r] + kBoardGap;
            }
        }
        for (double row : grid.rowHeights) y += row + kBoardGap;
    }
    // Each segment added a gap after its last row; the final one is not part of the content.
    out.contentHeight = std::max(0.0, y - kBoardGap);
    return out;
}

namespace {

// Measures at the starting font size and ignores the input's height, so no step-down happens here.
double contentHeightAt(int setIndex, const SetColumnInput& input, SetMetricsSource& source, bool atMaximum) {
    if (input.labels.isEmpty()) return 0;
    const auto segments = _segmentsOf(static_cast<int>(input.labels.size()), input.fullWidth);
    const auto metrics = source.metricsFor(setIndex, input.labels);
    const auto bounds = _columnBounds(segments.gridIndices, !source.touchLook(), metrics, input.width);
    return _setContentHeight(metrics, atMaximum ? bounds.maximum : bounds.preferred, segments.segments, input.width,
                             _twoLineHeight(source.scaler(), input.compact), _oneLineHeight(input.compact));
}

}  // namespace

double _demandForSet(int setIndex, const SetColumnInput& input, SetMetricsSource& source) {
    return contentHeightAt(setIndex, input, source, false);
}

// More sub-columns usually mean fewer rows, so this takes the maximum count. layoutSetColumn may
// still get lower with a smaller font.
double _heightFloorForSet(int setIndex, const SetColumnInput& input, SetMetricsSource& source) {
    return contentHeightAt(setIndex, input, source, true);
}

}  // namespace corvane::widgets
