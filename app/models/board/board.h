#pragma once

// A board to show: item sets with each button's purpose, built from the
// account's sets and, when the device has one, its own button arrangement.
// Boards are for showing only and never written back.

#include "models/board/button_arrangement.h"
#include "models/board/button_purpose.h"
#include "models/layout/layout_item_set.h"
#include "models/layout/layout_purposes.h"

#include <QList>

#include <optional>

namespace corvane::models {

class Board {
public:
    Board() = default;
    Board(QList<LayoutItemSet> itemSets, QList<QList<ButtonPurpose>> purposes)
        : _itemSets(std::move(itemSets)), _purposes(std::move(purposes)) {}

    const QList<LayoutItemSet>& itemSets() const { return _itemSets; }
    // One list per set, one purpose per button.
    const QList<QList<ButtonPurpose>>& purposes() const { return _purposes; }

private:
    QList<LayoutItemSet> _itemSets;
    QList<QList<ButtonPurpose>> _purposes;
};

// The sets laid out by the arrangement: buttons placed by key (id first, then
// label), the rest beside buttons of the same purpose. `purposes` must be built
// from the same sets.
Board boardFrom(const QList<LayoutItemSet>& itemSets, const LayoutPurposes& purposes,
                const std::optional<ButtonArrangement>& arrangement);

// The step-by-step board: who, then what per set, details per set, then where.
Board dynamicSteps(const Board& board);

}  // namespace corvane::models
