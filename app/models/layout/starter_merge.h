#pragma once

// Merging a starter set into the account's main board, and recognising the board
// a new account starts with.

#include "models/layout/layout.h"
#include "models/layout/layout_item_set.h"
#include "models/layout/starter_set.h"

#include <QList>
#include <QStringList>

#include <array>
#include <optional>

namespace corvane::models {

// Add keeps the current buttons and appends the missing labels; replace makes
// each target column exactly the starter's labels.
enum class StarterMode { add, replace };

enum class StarterMergeRefusal { nothingToAdd, tooFull, wrongShape };

struct StarterMerge {
    // The board's complete new list of item sets; empty when refused.
    QList<LayoutItemSet> itemSets;
    int added = 0;
    // Replace only: the labels of the current buttons the merge deletes.
    QStringList removed;
    std::optional<StarterMergeRefusal> refusal;
};

// The three columns of the board a new account starts with: who, what, where.
const std::array<QStringList, 3>& defaultBoardColumns();

// The indices of the who, what and where sets: 0, 1, 2 for a board of exactly
// three sets, else the one set named each (trimmed, any case); none otherwise.
std::optional<std::array<qsizetype, 3>> starterTargetIndices(const Layout& board);

// Never changes the board partly: a refusal carries no item sets.
StarterMerge mergeStarter(StarterMode mode, const StarterSet& starter, const Layout& board);

// Three sets whose trimmed labels, sorted, are the default board's columns.
bool isUntouchedDefaultBoard(const Layout& board);

}  // namespace corvane::models
