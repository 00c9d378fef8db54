/*
 * Checks how the arrange columns are built from a board, changed by moves and removals, and turned
 * back into a stored arrangement. columnsOf builds them from column sets, and columnLabels
 * flattens one column to its labels for comparison. The tests act through button references read
 * from the current columns, so a reference has to be taken before the move or removal that uses
 * it. The last test checks the column width alone and needs no board.
 */
#include "screens/arrange/arrange_columns.h"
#include "support/board_button.h"

#include <gtest/gtest.h>

namespace corvane::testing {

using corvane::testing::boardColumn;
using screens::ArrangeButtonRef;
using screens::ArrangeColumns;

namespace {

// minColumns pads the result with empty columns. With no arrangement given, the columns follow the
// sets as passed.
ArrangeColumns columnsOf(const QList<models::LayoutItemSet>& sets, int minColumns = 0,
                         const std::optional<models::ButtonArrangement>& arrangement = std::nullopt) {
    return ArrangeColumns::fromBoard(sets, models::LayoutPurposes::of(sets, std::nullopt, false), arrangement,
                                     minColumns);
}

// at() requires an existing column index, so callers stay below cols.size().
QStringList columnLabels(const ArrangeColumns& cols, int column) {
    QStringList out;
    for (const ArrangeButtonRef& b : cols.columns().at(column).buttons) out << b->item.value();
    return out;
}

}  // namespace

// The drop index counts positions before the moved button is taken out. A dropped onto index 2 of
// [A, B, C] ends at index 1, directly before C, because C itself moves down one place when A
// leaves.
TEST(ArrangeColumns, MovesFollowTheIndexRules) {
    struct Case {
        const char* name;
        int button;               // index in column 0 of [A, B, C]
        int target;               // column
        std::optional<int> onto;  // the index of the button dropped onto; none: the column's free area
        QStringList first;
        QStringList second;
    };
    const Case cases[] = {
        {"A onto C lands before C", 0, 0, 2, {"B", "A", "C"}, {"X"}},
        {"C onto A lands before A", 2, 0, 0, {"C", "A", "B"}, {"X"}},
        {"A onto itself stays", 0, 0, 0, {"A", "B", "C"}, {"X"}},
        {"A onto the free area goes last", 0, 0, std::nullopt, {"B", "C", "A"}, {"X"}},
        {"B onto X of the other column", 1, 1, 0, {"A", "C"}, {"B", "X"}},
        {"C to the other column's end", 2, 1, std::nullopt, {"A", "B"}, {"X", "C"}},
        {"an index past the end is limited", 0, 1, 9, {"B", "C"}, {"X", "A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so no move starts from the result of an earlier one.
        ArrangeColumns cols = columnsOf({boardColumn("One", {"A", "B", "C"}), boardColumn("Two", {"X"})});
        const ArrangeButtonRef moved = cols.columns().at(0).buttons.at(c.button);
        cols.move(moved, c.target, c.onto);
        EXPECT_EQ(columnLabels(cols, 0), c.first);
        EXPECT_EQ(columnLabels(cols, 1), c.second);
    }
}

// Two buttons share the label Nurse, so a lookup by label would find the first and move or remove
// the wrong one.
TEST(ArrangeColumns, ButtonsAreFoundByIdentityNeverByLabel) {
    ArrangeColumns cols = columnsOf({boardColumn("One", {"Nurse", "Nurse", "Desk"}), boardColumn("Two", {})});
    const ArrangeButtonRef first = cols.columns().at(0).buttons.at(0);
    const ArrangeButtonRef second = cols.columns().at(0).buttons.at(1);
    cols.move(second, 1, std::nullopt);
    ASSERT_EQ(cols.columns().at(0).buttons.size(), 2);
    EXPECT_EQ(cols.columns().at(0).buttons.at(0), first);
    EXPECT_EQ(cols.columns().at(1).buttons.at(0), second);
    EXPECT_TRUE(cols.remove(first));
    // The second Nurse must still be in column 1 after its namesake has been removed from column
    // 0.
    EXPECT_EQ(cols.columnOf(second), 1);
    EXPECT_EQ(columnLabels(cols, 0), QStringList{"Desk"});
}

TEST(ArrangeColumns, PaddedToTheLeastColumnsAndEmptyColumnsAreNeverStored) {
    ArrangeColumns cols = columnsOf({boardColumn("Who", {"Lee"}), boardColumn("Where", {"Room 1", "Room 2"})}, 4);
    QStringList titles;
    for (const auto& column : cols.columns()) titles << column.title;
    EXPECT_EQ(titles, (QStringList{"Who", "Where", "Column 3", "Column 4"}));
    // Moving the last button out leaves the column on screen but not in the arrangement.
    cols.move(cols.columns().at(0).buttons.at(0), 3, std::nullopt);
    EXPECT_EQ(cols.size(), 4);
    const models::ButtonArrangement stored = cols.arrangement();
    ASSERT_EQ(stored.columns().size(), 2);
    EXPECT_EQ(stored.columns().at(0).title(), QStringLiteral("Where"));
    EXPECT_EQ(stored.columns().at(1).title(), QStringLiteral("Column 4"));
    // The key still carries "who", from the column the button started in, although it now sits in
    // Column 4.
    EXPECT_EQ(stored.columns().at(1).keys(), QStringList{QStringLiteral("p:who:Lee")});
    // Read back, the arrangement gives the same columns.
    const ArrangeColumns again =
        columnsOf({boardColumn("Who", {"Lee"}), boardColumn("Where", {"Room 1", "Room 2"})}, 0, stored);
    EXPECT_EQ(again.arrangement(), stored);
}

TEST(ArrangeColumns, OnlyAnEmptyColumnGoesAndNeverTheLast) {
    ArrangeColumns cols = columnsOf({boardColumn("Who", {"Lee"})}, 2);
    EXPECT_FALSE(cols.removeColumn(0));  // holds a button
    EXPECT_TRUE(cols.removeColumn(1));
    cols.move(cols.columns().at(0).buttons.at(0), 0, std::nullopt);
    // This column is empty, so the refusal can only come from it being the last one.
    ArrangeColumns single = columnsOf({boardColumn("Who", {})});
    EXPECT_FALSE(single.removeColumn(0));
}

// The width is (available - 16) divided by columns + 1, with the divisor held at 6, and the result
// is kept between 150 and 320. For 2000 and one column, 1984 / 2 = 992 comes down to 320.
TEST(ArrangeColumns, WidthsShareTheAreaWithAnAddPlace) {
    struct Case {
        double available;
        int columns;
        double width;
    };
    const Case cases[] = {
        {900, 7, 150},   // divisor stays 6: 147.3 raised to 150
        {1216, 3, 300},  // (1216 - 16) / 4
        {2000, 1, 320},  // capped
        {400, 0, 320},   // one place: (400 - 16) / 1 capped
        {1016, 4, 200},  // (1016 - 16) / 5
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(screens::arrangeColumnWidth(c.available, c.columns), c.width);
}

}  // namespace corvane::testing
