#pragma once

// Turning a board's sets into screen columns for a preset, and sharing the
// available width among columns.

#include "models/board/layout_preset.h"

#include <QDebug>
#include <QHashFunctions>
#include <QList>

namespace corvane::models {

// One item set placed in a column.
struct SetSlot {
    int setIndex = 0;
    friend bool operator==(const SetSlot&, const SetSlot&) = default;
};
size_t qHash(const SetSlot& slot, size_t seed = 0);
QDebug operator<<(QDebug debug, const SetSlot& slot);

// One screen column: its sets top to bottom (`setSlots`: Qt reserves the word
// "slots"), its width weight, and whether its sets' buttons form one grid.
struct PageColumn {
    QList<SetSlot> setSlots;
    qint64 flex = 1;
    bool merged = false;
    friend bool operator==(const PageColumn&, const PageColumn&) = default;
};
size_t qHash(const PageColumn& column, size_t seed = 0);
QDebug operator<<(QDebug debug, const PageColumn& column);

// A set's width weight: its size, at least 1 (and at most INT_MAX, so sums
// cannot overflow); 1 past the end of the sizes.
qint64 flexOf(const QList<qint64>& sizes, int setIndex);
// Consecutive runs of set indexes, exactly `columns` of them when there are more
// sets, with the largest run total as small as possible (earlier cuts win ties).
QList<QList<int>> contiguousRuns(const QList<qint64>& weights, int columns);
// The columns of a preset for sets with these button counts and sizes.
// Counts and sizes are qint64 (a set's size() type); pass one count per set.
QList<PageColumn> arrangeGrid(LayoutPreset preset, const QList<qint64>& buttonCounts, const QList<qint64>& sizes);

// Widths per column: minimums first (clamped to an equal share), the rest by
// weight; with preferred widths, narrow columns take room that wide ones spare.
QList<double> distributeColumnWidths(const QList<double>& weights, const QList<double>& minimums, double width,
                                     const QList<double>& preferred = {});

}  // namespace corvane::models
