/*
 * Turns a board's sets, a preset and a size into scrolling regions with a rectangle for each
 * button laid out. An oversized input is cut to the caps first; then a Builder shows one set at a
 * time, gives each set its own column, or follows the arrangement computed for the preset. Where
 * there are several screen columns, their widths are settled before any height, because the height
 * a set asks for is measured at its column's width. Regions are added in setColumn and mergedGrid
 * alone, so a rule about viewports or content heights has to hold in both.
 */
#include "widgets/board/board_grid_geometry.h"

#include "models/board/grid_arrangement.h"
#include "widgets/board/stacked_heights.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace corvane::widgets {

using models::LayoutPreset;
using models::PageColumn;

namespace {

double usableGridLength(double value) { return std::isfinite(value) && value > 0 ? value : 0.0; }

// Asked before capped so that a board within the limits is laid out from the caller's input
// without being copied.
bool needsCap(const BoardGridInput& input) {
    if (input.sets.size() > kMaxBoardSets) return true;
    qsizetype total = 0;
    for (const auto& set : input.sets) {
        if (set.labels.size() > kMaxSetButtons) return true;
        total += set.labels.size();
    }
    return total > kMaxBoardButtons;
}

// The input cut to the caps: sets past the last allowed, buttons past a set's
// share and past the board's budget are not laid out.
BoardGridInput capped(const BoardGridInput& input, int& dropped) {
    QList<qsizetype> sizes;
    for (const auto& set : input.sets) sizes.append(set.labels.size());
    const auto keep = buttonsLaidOut(sizes);
    BoardGridInput out = input;
    // Counted while `out` still holds the sets past the last allowed one; after the resize below
    // their buttons would be missing from the total.
    for (qsizetype i = 0; i < out.sets.size(); ++i) dropped += static_cast<int>(sizes[i] - keep[i]);
    if (out.sets.size() > kMaxBoardSets) out.sets.resize(kMaxBoardSets);
    for (qsizetype i = 0; i < out.sets.size(); ++i) {
        auto& set = out.sets[i];
        set.labels.resize(keep[i]);
        if (set.fullWidth.size() > keep[i]) set.fullWidth.resize(keep[i]);
    }
    return out;
}

// Lives for one layoutBoardGrid call: the input and the source are held by reference, and `out`
// gathers the regions in the order they are placed.
struct Builder {
    const BoardGridInput& input;
    SetMetricsSource& source;
    BoardGridGeometry out;

    const BoardSetInput* setAt(int i) const { return i >= 0 && i < input.sets.size() ? &input.sets[i] : nullptr; }

    SetColumnInput columnInput(int set, double width, double height) const {
        SetColumnInput in;
        if (const auto* s = setAt(set)) {
            in.labels = s->labels;
            in.fullWidth = s->fullWidth;
        }
        in.width = width;
        in.height = height;
        in.compact = input.compact;
        return in;
    }

    double floorOf(int set) {
        const auto* s = setAt(set);
        return s && !s->labels.isEmpty() ? source.floorFor(set, s->labels) : 0.0;
    }

    // One set column in a box; nothing for a set without labels.
    void setColumn(int set, const QRectF& box) {
        const auto geometry = layoutSetColumn(set, columnInput(set, box.width(), box.height()), source);
        if (geometry.buttons.isEmpty()) return;
        BoardRegion region;
        region.viewport = box;
        // With no height limit the viewport takes the height of its content, so the region has
        // nothing to scroll.
        if (!std::isfinite(box.height())) region.viewport.setHeight(geometry.contentHeight);
        region.contentHeight = geometry.contentHeight;
        region.setIndex = set;
        region.subColumns = geometry.subColumns;
        region.fits = geometry.fits;
        region.buttons.reserve(geometry.buttons.size());
        for (int i = 0; i < geometry.buttons.size(); ++i)
            region.buttons.append(BoardButton{set, i, geometry.buttons[i]});
        out.regions.append(region);
    }

    void classic(double width, double height) {
        const auto n = input.sets.size();
        QList<double> weights, minimums, preferred;
        for (int i = 0; i < n; ++i) {
            // The weight is the size the set states, not its number of labels, raised to at least
            // 1 so that a zero or negative size still counts.
            weights.append(double(std::clamp<qint64>(input.sets[i].size, 1, std::numeric_limits<int>::max())));
            minimums.append(floorOf(i));
            const auto& labels = input.sets[i].labels;
            preferred.append(labels.isEmpty() ? 0.0 : source.preferredFor(i, labels));
        }
        const auto widths = models::distributeColumnWidths(weights, minimums, width - (n - 1) * kBoardGap, preferred);
        double x = 0;
        for (int i = 0; i < n; ++i) {
            // A set without labels adds no region, but x still moves on, so its column stays as an
            // empty space and the sets after it keep their places.
            setColumn(i, QRectF(x, 0, widths[i], height));
            x += widths[i] + kBoardGap;
        }
    }

    void arranged(double width, double height) {
        QList<qint64> counts, sizes;
        for (const auto& set : input.sets) {
            counts.append(set.labels.size());
            sizes.append(set.size);
        }
        const auto columns = models::arrangeGrid(input.preset, counts, sizes);
        if (columns.isEmpty()) {
            out.noButtons = true;
            return;
        }
        const auto m = columns.size();
        QList<double> weights, minimums;
        for (const auto& column : columns) {
            weights.append(double(std::max<qint64>(column.flex, 1)));
            double floor = 0;
            // Sets stacked in one column share its width, so the column's minimum is the widest
            // floor among them.
            for (const auto& slot : column.setSlots) floor = std::max(floor, floorOf(slot.setIndex));
            minimums.append(floor);
        }
        const auto widths = models::distributeColumnWidths(weights, minimums, width - (m - 1) * kBoardGap);
        double x = 0;
        for (qsizetype j = 0; j < m; ++j) {
            pageColumn(columns[j], QRectF(x, 0, widths[j], height));
            x += widths[j] + kBoardGap;
        }
    }

    void pageColumn(const PageColumn& column, const QRectF& box) {
        if (column.merged) return mergedGrid(column, box);
        if (column.setSlots.size() == 1) return setColumn(column.setSlots.first().setIndex, box);
        // Sets without labels are dropped before stacking, so they cost neither height nor a gap:
        // three slots with one empty stack as two sets with one gap. If a single set is left, it
        // takes the whole box.
        QList<int> sets;
        for (const auto& slot : column.setSlots) {
            const auto* s = setAt(slot.setIndex);
            if (s && !s->labels.isEmpty()) sets.append(slot.setIndex);
        }
        if (sets.isEmpty()) return;
        if (sets.size() == 1) return setColumn(sets.first(), box);
        stacked(sets, box);
    }

    void stacked(const QList<int>& sets, const QRectF& box) {
        const auto k = sets.size();
        QList<double> demands, floors;
        for (int set : sets) {
            // The width is known here but the height is what is being worked out, so each set is
            // measured as if it had no height limit.
            const auto in = columnInput(set, box.width(), kUnbounded);
            demands.append(_demandForSet(set, in, source));
            floors.append(_heightFloorForSet(set, in, source));
        }
        const double available = box.height() - (k - 1) * kBoardGap;
        QList<double> heights;
        if (std::isfinite(available) && available > 0) {
            heights = allocateStackedHeights(demands, floors, available);
        } else if (!std::isfinite(box.height())) {
            // An unbounded column has nothing to share out, so each set gets the height it asked
            // for.
            heights = demands;
        } else {
            // Too short for the gaps: shares of what is left (nothing).
            heights = QList<double>(k, 0.0);
        }
        double y = box.top();
        for (qsizetype i = 0; i < k; ++i) {
            setColumn(sets[i], QRectF(box.left(), y, box.width(), heights[i]));
            y += heights[i] + kBoardGap;
        }
    }

    void mergedGrid(const PageColumn& column, const QRectF& box) {
        QList<QList<BoardButton>> rows;
        QList<BoardButton> row;
        for (const auto& slot : column.setSlots) {
            const auto* s = setAt(slot.setIndex);
            if (!s) continue;
            for (int i = 0; i < s->labels.size(); ++i) {
                const BoardButton cell{slot.setIndex, i, {}};
                if (i < s->fullWidth.size() && s->fullWidth[i]) {
                    // A full-width button closes the open row first, which keeps the labels in
                    // order: A, B, a full-width C, then D give the rows A B, C and D. The open row
                    // is not closed between sets, so one row can hold buttons of two sets.
                    if (!row.isEmpty()) rows.append(std::exchange(row, {}));
                    rows.append({cell});
                    continue;
                }
                row.append(cell);
                if (row.size() == kMergedRowButtons) rows.append(std::exchange(row, {}));
            }
        }
        if (!row.isEmpty()) rows.append(row);
        if (rows.isEmpty()) return;
        BoardRegion region;
        region.viewport = box;
        const double width = usableGridLength(box.width());
        double y = 0;
        for (auto& cells : rows) {
            const auto c = cells.size();
            // A row divides the width by its own number of buttons, not by kMergedRowButtons. Six
            // plain labels make a row of four and a row of two, and the two are wider.
            const double cellWidth = std::max(0.0, (width - (c - 1) * kBoardGap) / c);
            for (qsizetype i = 0; i < c; ++i) {
                cells[i].rect = QRectF(i * (cellWidth + kBoardGap), y, cellWidth, kMergedRowHeight);
                region.buttons.append(cells[i]);
            }
            y += kMergedRowHeight + kBoardGap;
        }
        // Takes off the gap added after the last row. There is at least one row here, so the
        // result is not negative.
        region.contentHeight = y - kBoardGap;
        if (!std::isfinite(box.height())) region.viewport.setHeight(region.contentHeight);
        out.regions.append(region);
    }

    void dynamicGrid(double width, double height) {
        const auto order = dynamicOrder(input);
        if (order.isEmpty()) {
            out.noButtons = true;
            return;
        }
        // The step counts sets that have labels, not set indexes. If only sets 0 and 2 have
        // labels, step 1 shows set 2, step 9 also ends at set 2, and step -1 shows set 0. The
        // early return above matters: with an empty order the upper bound would be -1, below the
        // lower one, which clamp does not allow.
        const auto step = std::clamp<qsizetype>(input.dynamicStep, 0, order.size() - 1);
        setColumn(order[step], QRectF(0, 0, width, height));
    }
};

}  // namespace

// Labels and full-width flags are filled in step, so index i means the same item in both. The caps
// are not applied here but in layoutBoardGrid.
BoardGridInput boardGridInputFrom(const models::Board& board, LayoutPreset preset, int dynamicStep, bool compact) {
    BoardGridInput input;
    input.preset = preset;
    input.dynamicStep = dynamicStep;
    input.compact = compact;
    input.sets.reserve(board.itemSets().size());
    for (const auto& set : board.itemSets()) {
        BoardSetInput in;
        in.size = set.size();
        in.labels.reserve(set.items().size());
        in.fullWidth.reserve(set.items().size());
        for (const auto& item : set.items()) {
            // Only the measured part of a label matters here; a huge label costs no more.
            in.labels.append(item.value().left(kMaxMeasuredLabelLength));
            in.fullWidth.append(item.isFullWidth());
        }
        input.sets.append(in);
    }
    return input;
}

// Earlier sets use up the shared budget first. Sizes 600, 500, 500, 300 and 400 keep 500, 500,
// 500, 300 and 200, as only 200 of the 2000 remain for the last. The result has one entry per
// given set, zeros included, so callers can index it by set.
QList<qsizetype> buttonsLaidOut(const QList<qsizetype>& setSizes) {
    QList<qsizetype> keep;
    keep.reserve(setSizes.size());
    qsizetype budget = kMaxBoardButtons;
    for (qsizetype i = 0; i < setSizes.size(); ++i) {
        const qsizetype n =
            i < kMaxBoardSets ? std::clamp<qsizetype>(std::min<qsizetype>(setSizes[i], kMaxSetButtons), 0, budget) : 0;
        keep.append(n);
        budget -= n;
    }
    return keep;
}

QList<int> dynamicOrder(const BoardGridInput& input) {
    QList<int> order;
    for (int i = 0; i < input.sets.size(); ++i)
        if (!input.sets[i].labels.isEmpty()) order.append(i);
    return order;
}

BoardGridGeometry layoutBoardGrid(const BoardGridInput& given, QSizeF available, SetMetricsSource& source) {
    int dropped = 0;
    const bool cap = needsCap(given);
    const BoardGridInput cut = cap ? capped(given, dropped) : BoardGridInput{};
    // Both choices are named constants, so this binds without a copy. `cut` has to stay alive as
    // long as the builder, which keeps the reference.
    const BoardGridInput& input = cap ? cut : given;
    Builder builder{input, source, {}};
    builder.out.droppedButtons = dropped;
    const double width = usableGridLength(available.width());
    // An unbounded height lets every column take its preferred count.
    const double height =
        std::isinf(available.height()) && available.height() > 0 ? kUnbounded : usableGridLength(available.height());
    if (input.sets.isEmpty()) {
        builder.out.noButtons = true;
    } else if (input.preset == LayoutPreset::dynamicFlow) {
        builder.dynamicGrid(width, height);
    } else if (input.preset != LayoutPreset::classic) {
        builder.arranged(width, height);
    } else {
        builder.classic(width, height);
    }
    return builder.out;
}

}  // namespace corvane::widgets
