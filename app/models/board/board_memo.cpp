/*
 * Keeps the last board together with the four inputs it was made from, and returns it again while
 * they match. Otherwise the visible sets get their purposes, are arranged, and are regrouped into
 * steps when the flow is dynamic.
 */
#include "models/board/board_memo.h"

#include "models/layout/layout_purposes.h"

namespace corvane::models {

bool BoardMemo::_sameKey(const std::optional<Layout>& layout, const std::optional<ButtonArrangement>& arrangement,
                         const std::optional<QString>& roomColumnTitle, bool dynamicFlow) const {
    if (!_boardKey) return false;
    const auto& key = *_boardKey;
    // The layout is compared as a record: the same shared record, not equal contents.
    const bool sameLayout = key.layout.has_value() == layout.has_value() && (!layout || key.layout->isSameAs(*layout));
    return sameLayout && key.arrangement == arrangement && key.roomColumnTitle == roomColumnTitle &&
           key.dynamicFlow == dynamicFlow;
}

// The reference points at the one stored board, so a later call with other inputs changes what it
// shows.
const Board& BoardMemo::boardFor(const std::optional<Layout>& layout,
                                 const std::optional<ButtonArrangement>& arrangement,
                                 const std::optional<QString>& roomColumnTitle, bool dynamicFlow) {
    if (_sameKey(layout, arrangement, roomColumnTitle, dynamicFlow)) return _boardMemo;
    const auto sets = layout ? visibleItemSets(layout->itemSets()) : QList<LayoutItemSet>{};
    // Purposes are taken from the filtered sets, since boardFrom looks them up by position in the
    // same list.
    const auto purposes = LayoutPurposes::of(sets, roomColumnTitle, false);
    Board board = boardFrom(sets, purposes, arrangement);
    _boardMemo = dynamicFlow ? dynamicSteps(board) : board;
    _boardKey = Key{layout, arrangement, roomColumnTitle, dynamicFlow};
    ++_builds;
    return _boardMemo;
}

}  // namespace corvane::models
