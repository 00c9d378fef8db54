/*
 * Groups the sets of a board into columns, and separately shares a width out among columns.
 * arrangeGrid chooses between one merged column, one column per set and a fixed number of packed
 * columns; for packing, contiguousRuns cuts the sets by button count while flexOf turns set sizes
 * into the column's weight. distributeColumnWidths works on plain numbers and is not called by
 * arrangeGrid. Nothing here keeps state between calls.
 */
#include "models/board/grid_arrangement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace corvane::models {

size_t qHash(const SetSlot& slot, size_t seed) { return ::qHash(slot.setIndex, seed); }

QDebug operator<<(QDebug debug, const SetSlot& slot) {
    QDebugStateSaver saver(debug);
    debug.nospace() << "SetSlot(" << slot.setIndex << ")";
    return debug;
}

size_t qHash(const PageColumn& column, size_t seed) {
    QtPrivate::QHashCombine combine;
    // Slots are combined in order, so the same sets in another order usually hash differently, in
    // line with the list comparison in operator==.
    for (const auto& slot : column.setSlots) seed = combine(seed, slot.setIndex);
    seed = combine(seed, column.flex);
    return combine(seed, column.merged);
}

QDebug operator<<(QDebug debug, const PageColumn& column) {
    QDebugStateSaver saver(debug);
    debug.nospace() << "PageColumn(slots: [";
    for (qsizetype i = 0; i < column.setSlots.size(); ++i) {
        if (i > 0) debug << ", ";
        debug << column.setSlots[i];
    }
    debug << "], flex: " << column.flex << ", merged: " << (column.merged ? "true" : "false") << ")";
    return debug;
}

qint64 flexOf(const QList<qint64>& sizes, int setIndex) {
    // The sizes list may be shorter than the list of sets, so an index outside it must not be
    // read.
    if (setIndex < 0 || setIndex >= sizes.size()) return 1;
    return std::clamp<qint64>(sizes[setIndex], 1, std::numeric_limits<int>::max());
}

QList<QList<int>> contiguousRuns(const QList<qint64>& weights, int columns) {
    const int n = static_cast<int>(weights.size());
    QList<QList<int>> runs;
    if (n == 0) return runs;
    // With too few sets to fill the columns, fewer runs come back rather than empty ones.
    if (columns >= n) {
        for (int i = 0; i < n; ++i) runs.append(QList<int>{i});
        return runs;
    }
    // Zero and negative column counts end up here too, as one run; the code below relies on 2 <=
    // columns < n.
    if (columns <= 1) {
        QList<int> all;
        for (int i = 0; i < n; ++i) all.append(i);
        runs.append(all);
        return runs;
    }

    // Weights are clamped so that the prefix totals cannot overflow.
    constexpr qint64 kMaxWeight = std::numeric_limits<int>::max();
    // prefix[j] is the total of the first j weights, so the run of sets s to j-1 weighs prefix[j]
    // - prefix[s].
    std::vector<qint64> prefix(n + 1, 0);
    for (int i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + std::clamp<qint64>(weights[i], 0, kMaxWeight);

    const int c = columns;
    // best[r][j]: the smallest largest-run total of the first j sets in r runs.
    std::vector<std::vector<qint64>> best(c + 1, std::vector<qint64>(n + 1, 0));
    // cut[r][j] remembers where the last of those r runs starts, which is needed to rebuild the
    // split afterwards.
    std::vector<std::vector<int>> cut(c + 1, std::vector<int>(n + 1, 0));
    for (int j = 1; j <= n; ++j) best[1][j] = prefix[j];
    for (int r = 2; r <= c; ++r) {
        // j starts at r and s at r - 1 so that each run holds at least one set.
        for (int j = r; j <= n; ++j) {
            qint64 bestValue = std::numeric_limits<qint64>::max();  // above any total
            int bestCut = r - 1;
            for (int s = r - 1; s <= j - 1; ++s) {
                // The last run takes sets s to j-1 and the first s sets are already split as well
                // as possible. Weights 3, 1, 2, 2 in two columns give prefixes 0, 3, 4, 6, 8; for
                // j = 4 the cuts 1, 2, 3 cost 5, 4, 6, so cut 2 wins and the runs are {0, 1} and
                // {2, 3}.
                const qint64 value = std::max(best[r - 1][s], prefix[j] - prefix[s]);
                // The strict comparison keeps the earliest of equal cuts: weights 1, 1, 1 in two
                // columns cost 2 at either cut and become {0} and {1, 2}.
                if (value < bestValue) {
                    bestValue = value;
                    bestCut = s;
                }
            }
            best[r][j] = bestValue;
            cut[r][j] = bestCut;
        }
    }

    std::vector<int> starts(c, 0);
    int end = n;
    // Walks back from the last run: the start of one run is the end of the run before it.
    // starts[0] stays 0.
    for (int r = c; r >= 2; --r) {
        starts[r - 1] = cut[r][end];
        end = starts[r - 1];
    }
    for (int r = 0; r < c; ++r) {
        const int from = starts[r];
        const int to = r + 1 < c ? starts[r + 1] : n;
        QList<int> run;
        for (int i = from; i < to; ++i) run.append(i);
        runs.append(run);
    }
    return runs;
}

namespace {

QList<PageColumn> classicColumns(int n, const QList<qint64>& sizes) {
    QList<PageColumn> out;
    for (int i = 0; i < n; ++i) out.append(PageColumn{{SetSlot{i}}, flexOf(sizes, i), false});
    return out;
}

}  // namespace

QList<PageColumn> arrangeGrid(LayoutPreset preset, const QList<qint64>& buttonCounts, const QList<qint64>& sizes) {
    const int n = static_cast<int>(buttonCounts.size());
    if (n == 0) return {};
    // The merged column has a fixed weight of 1; set sizes play no part.
    if (preset == LayoutPreset::bigGrid) {
        PageColumn column{{}, 1, true};
        for (int i = 0; i < n; ++i) column.setSlots.append(SetSlot{i});
        return {column};
    }
    int packInto = 0;
    switch (preset) {
        case LayoutPreset::fourColumn: packInto = 4; break;
        case LayoutPreset::fiveColumn: packInto = 5; break;
        case LayoutPreset::twoColumn: packInto = 2; break;
        case LayoutPreset::threeColumn: packInto = 3; break;
        case LayoutPreset::stacked:
        case LayoutPreset::rows: packInto = 1; break;
        // Reached by classic, messageFirst and dynamicFlow, which get one column per set.
        default: return classicColumns(n, sizes);
    }
    if (packInto >= n) return classicColumns(n, sizes);
    QList<PageColumn> out;
    for (const auto& run : contiguousRuns(buttonCounts, packInto)) {
        // The weight starts at 0, not at the default 1, because each set adds its own: sizes 2 and
        // 3 make 5.
        PageColumn column{{}, 0, false};
        for (int i : run) {
            column.setSlots.append(SetSlot{i});
            column.flex += flexOf(sizes, i);
        }
        out.append(column);
    }
    return out;
}

// Splits the width by weight, raises columns that fall below their minimum, then optionally moves
// room from very wide columns to those below their preferred width.
QList<double> distributeColumnWidths(const QList<double>& weights, const QList<double>& minimums, double width,
                                     const QList<double>& preferred) {
    const qsizetype n = weights.size();
    if (n == 0) return {};
    if (!std::isfinite(width) || width <= 0) return QList<double>(n, 0.0);

    // A missing or unusable minimum counts as 0.
    QList<double> mins(n, 0.0);
    for (qsizetype i = 0; i < n; ++i) {
        const double m = i < minimums.size() && std::isfinite(minimums[i]) ? minimums[i] : 0.0;
        // Capping each minimum at an equal share means they fit together, apart from rounding. The
        // width is known to be positive here, so the clamp bounds are in order.
        mins[i] = std::clamp(m, 0.0, width / double(n));
    }
    double minSum = 0;
    for (double m : mins) minSum += m;
    // Happens when practically every minimum sits at its cap; scaling takes off any rounding
    // excess.
    if (minSum >= width) {
        QList<double> out(n);
        for (qsizetype i = 0; i < n; ++i) out[i] = mins[i] * width / minSum;
        return out;
    }

    QList<double> w(n);
    for (qsizetype i = 0; i < n; ++i) w[i] = std::isfinite(weights[i]) ? std::max(weights[i], 1.0) : 1.0;
    QList<double> widths(n, 0.0);
    QList<bool> fixed(n, false);
    double totalWeight = 0;
    for (double x : w) totalWeight += x;
    double remaining = width;
    bool fixedOne = true;
    // Fixing a column shrinks the share of the others, so passes repeat until none falls short.
    // With width 100, weights 3, 1, 6 and minimums 29, 20, 0, the first pass fixes the second
    // column at 20; the first column's share then drops from 30 to 26.7, so the next pass fixes it
    // at 29 and the third column gets 51.
    while (fixedOne && totalWeight > 0) {
        fixedOne = false;
        for (qsizetype i = 0; i < n; ++i) {
            if (fixed[i] || totalWeight <= 0) continue;
            const double share = w[i] * remaining / totalWeight;
            if (share < mins[i]) {
                fixed[i] = true;
                widths[i] = mins[i];
                remaining -= mins[i];
                totalWeight -= w[i];
                fixedOne = true;
            }
        }
    }
    for (qsizetype i = 0; i < n; ++i)
        if (!fixed[i]) widths[i] = totalWeight > 0 ? w[i] * remaining / totalWeight : 0.0;

    if (preferred.isEmpty()) return widths;

    QList<double> pref(n);
    for (qsizetype i = 0; i < n; ++i) {
        const double p = i < preferred.size() && std::isfinite(preferred[i]) ? preferred[i] : 0.0;
        pref[i] = std::max(p, mins[i]);
    }
    double need = 0;
    double spare = 0;
    // A column gives up only what it has beyond twice its preferred width. Widths 20 and 180 with
    // preferences 50 and 60 give need 30 and spare 60, so the result is 50 and 150.
    for (qsizetype i = 0; i < n; ++i) {
        if (widths[i] < pref[i])
            need += pref[i] - widths[i];
        else
            spare += std::max(0.0, widths[i] - 2 * pref[i]);
    }
    // All or nothing: if the spare room cannot cover the whole need, the split by weight stands.
    // Past this point spare is above zero, so it can be divided by.
    if (need <= 0 || spare < need) return widths;
    QList<double> out(n);
    for (qsizetype i = 0; i < n; ++i) {
        if (widths[i] < pref[i])
            out[i] = pref[i];
        else
            out[i] = widths[i] - std::max(0.0, widths[i] - 2 * pref[i]) * need / spare;
    }
    return out;
}

}  // namespace corvane::models
