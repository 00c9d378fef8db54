#pragma once

// The board of the shown layout, made again only when one of its inputs
// changes: the layout record, the device's arrangement, the room column title
// and whether the board is walked step by step.

#include "models/board/board.h"
#include "models/board/button_arrangement.h"
#include "models/layout/layout.h"

#include <QString>

#include <optional>

namespace corvane::models {

class BoardMemo {
public:
    // An absent layout counts as one without sets.
    const Board& boardFor(const std::optional<Layout>& layout, const std::optional<ButtonArrangement>& arrangement,
                          const std::optional<QString>& roomColumnTitle, bool dynamicFlow);

    // How many boards were made, for tests.
    int builds() const { return _builds; }

private:
    struct Key {
        std::optional<Layout> layout;
        std::optional<ButtonArrangement> arrangement;
        std::optional<QString> roomColumnTitle;
        bool dynamicFlow = false;
    };
    bool _sameKey(const std::optional<Layout>& layout, const std::optional<ButtonArrangement>& arrangement,
                  const std::optional<QString>& roomColumnTitle, bool dynamicFlow) const;

    std::optional<Key> _boardKey;
    Board _boardMemo;
    int _builds = 0;
};

}  // namespace corvane::models
