#pragma once

// Laying one board column out: full-width buttons on rows of their own, the
// others in as few sub-columns as fit the height, rows sized for one- or
// two-line labels, and a measuring font that steps down until the set fits.
// Pure arithmetic over measured label widths.

#include "widgets/board/grid_metrics.h"
#include "widgets/board/set_metrics_source.h"

#include <QList>
#include <QRectF>
#include <QStringList>

#include <limits>

namespace corvane::widgets {

inline constexpr double kBoardGap = 8;
inline constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// Consecutive items: one full-width item, or a run of other items.
struct Segment {
    bool full = false;
    QList<int> idx;
    friend bool operator==(const Segment&, const Segment&) = default;
};

struct Segments {
    QList<int> gridIndices;  // every item that is not full-width, in order
    QList<Segment> segments;
};

struct ColumnBounds {
    int maximum = 1;
    int preferred = 1;
    friend bool operator==(const ColumnBounds&, const ColumnBounds&) = default;
};

// One grid segment at n sub-columns.
struct GridSegmentLayout {
    QList<QList<int>> cols;
    QList<double> rowHeights;
    QList<int> rowCounts;
};

Segments _segmentsOf(int count, const QList<bool>& fullWidth);
ColumnBounds _columnBounds(const QList<int>& gridIndices, bool allowMany, const GridMetrics& metrics, double width);
// n consecutive runs; the first (k mod n) runs hold one more.
QList<QList<int>> _sliceSegment(const QList<int>& indices, int n);
GridSegmentLayout _gridSegment(const GridMetrics& metrics, const QList<int>& indices, int n, double width,
                               double twoLineHeight, double oneLineHeight);
double _oneLineHeight(bool compact);
double _twoLineHeight(double scaler, bool compact);
double _setContentHeight(const GridMetrics& metrics, int n, const QList<Segment>& segments, double width,
                         double twoLineHeight, double oneLineHeight);

struct SetColumnInput {
    QStringList labels;
    QList<bool> fullWidth;
    double width = 0;
    double height = kUnbounded;  // not finite: unbounded
    bool compact = false;
};

struct SetColumnGeometry {
    int subColumns = 1;
    bool fits = true;
    int fontSize = 0;  // the measuring font the fit was found with
    double contentHeight = 0;
    QList<QRectF> buttons;  // per item, in the column's content coordinates
};

// Sub-column count for the given metrics; `fits` false when none fits.
struct SetAttempt {
    int subColumns = 1;
    bool fits = true;
};
SetAttempt _attemptSet(const GridMetrics& metrics, const Segments& segments, bool allowMany, double width,
                       double height, double twoLineHeight, double oneLineHeight);

// The whole column: nothing for a set without labels.
SetColumnGeometry layoutSetColumn(int setIndex, const SetColumnInput& input, SetMetricsSource& source);

// A set's content height at its preferred (demand) and at its maximum (floor)
// sub-column count for that width; 0 without labels.
double _demandForSet(int setIndex, const SetColumnInput& input, SetMetricsSource& source);
double _heightFloorForSet(int setIndex, const SetColumnInput& input, SetMetricsSource& source);

}  // namespace corvane::widgets
