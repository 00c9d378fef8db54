/*
 * Checks that BoardMemo builds a board once per set of inputs and hands the same result out again
 * while they stay the same. The builds() counter makes this visible: it has to rise by one after a
 * changed input and stand still on a repeated call. The second test looks at the contents of the
 * built board instead.
 */
#include "models/board/board_memo.h"

#include <gtest/gtest.h>

using namespace corvane::models;

namespace {

// Each button's index is its position, since items.size() is read before the append. A column
// beyond the end of `titles` gets an empty title.
Layout memoLayoutOf(const QList<QStringList>& columns, const QStringList& titles) {
    QList<LayoutItemSet> sets;
    for (int c = 0; c < columns.size(); ++c) {
        QList<LayoutItem> items;
        for (const auto& label : columns[c]) items.append(LayoutItem(label, items.size()));
        sets.append(LayoutItemSet(titles.value(c), 1, {}, {}, {}, items));
    }
    return Layout(QStringLiteral("L1"), QStringLiteral("A1"), QStringLiteral("Main"), false, false, sets);
}

}  // namespace

TEST(BoardMemo, RebuildsOnlyWhenAnInputChanges) {
    BoardMemo memo;
    const Layout layout = memoLayoutOf({{"Anna", "Ben"}, {"Exam"}, {"Room 1", "Room 2"}}, {"Who", "What", "Where"});
    const std::optional<QString> none;

    EXPECT_EQ(memo.boardFor(layout, std::nullopt, none, false).itemSets().size(), 3);
    EXPECT_EQ(memo.builds(), 1);
    const Layout copy = layout;  // the same record
    memo.boardFor(copy, std::nullopt, none, false);
    EXPECT_EQ(memo.builds(), 1);

    struct Change {
        const char* name;
        std::optional<Layout> layout;
        std::optional<ButtonArrangement> arrangement;
        std::optional<QString> title;
        bool dynamic;
    };
    // Each row has to differ from the one before it, not just from the first call, as the memo is
    // compared with its latest inputs. The first row shows that equal contents aren't enough: a
    // layout built anew counts as a change.
    const Change changes[] = {
        {"another record with equal contents",
         memoLayoutOf({{"Anna", "Ben"}, {"Exam"}, {"Room 1", "Room 2"}}, {"Who", "What", "Where"}), std::nullopt, none,
         false},
        {"an arrangement", layout, ButtonArrangement({ArrangedColumn("Staff", {"p:who:Anna"})}), none, false},
        {"a room column title", layout, std::nullopt, QStringLiteral("What"), false},
        {"the dynamic flow", layout, std::nullopt, none, true},
        {"no layout", std::nullopt, std::nullopt, none, true},
    };
    int builds = memo.builds();
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        memo.boardFor(c.layout, c.arrangement, c.title, c.dynamic);
        EXPECT_EQ(memo.builds(), ++builds);
        memo.boardFor(c.layout, c.arrangement, c.title, c.dynamic);
        EXPECT_EQ(memo.builds(), builds) << "the same inputs again";
    }
    EXPECT_TRUE(memo.boardFor(std::nullopt, std::nullopt, none, false).itemSets().isEmpty());
}

TEST(BoardMemo, HidesHiddenButtonsAndGivesPurposes) {
    BoardMemo memo;
    QList<LayoutItem> items{LayoutItem("Anna", 0), LayoutItem("Gone", 1).withHidden(true)};
    const Layout layout(
        "L", "A", "Main", false, false,
        {LayoutItemSet("Who", 1, {}, {}, {}, items), LayoutItemSet("Where", 1, {}, {}, {}, {LayoutItem("Room 1", 0)})});
    const auto& board = memo.boardFor(layout, std::nullopt, std::nullopt, false);
    ASSERT_EQ(board.itemSets().size(), 2);
    // "Gone" is hidden and leaves no gap: the column has one button and, in step with it, one
    // purpose.
    EXPECT_EQ(board.itemSets()[0].items().size(), 1);
    EXPECT_EQ(board.purposes()[0], QList<ButtonPurpose>{ButtonPurpose::who});
    EXPECT_EQ(board.purposes()[1], QList<ButtonPurpose>{ButtonPurpose::where});
}
