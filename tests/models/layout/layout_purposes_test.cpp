/*
 * Checks how each button on a board gets a purpose from its column and tag. LayoutPurposes::of
 * finds the room column by configured title or by name, while infer is given its index and works
 * out the who column and every button's purpose. The lookups then search those purposes by column
 * and position, with -1 standing for no column.
 */
#include "models/layout/layout_purposes.h"

#include <gtest/gtest.h>

using namespace corvane::models;

namespace {

// Sort numbers follow the position in the list, and the set's own tag is empty, so only titles and
// button tags steer the result.
LayoutItemSet purposeSet(const QString& title, const QList<QPair<QString, QString>>& buttons) {
    QList<LayoutItem> items;
    for (const auto& [label, tag] : buttons) items.append(LayoutItem(label, items.size(), "none", tag));
    return LayoutItemSet(title, 1, "white", "black", "", items);
}

using P = ButtonPurpose;

TEST(LayoutPurposesTest, InferByColumnAndTag) {
    // An "is=" tag beats the column: "Hot" sits among the what buttons but becomes a detail.
    const auto board = LayoutPurposes::infer(
        {purposeSet("Who", {{"Anna", ""}}), purposeSet("What", {{"Tea", ""}, {"Hot", "is=detail;"}}),
         purposeSet("Where", {{"Room 1", ""}})},
        2);
    EXPECT_EQ(board.whoColumn(), 0);
    EXPECT_EQ(board.roomColumn(), 2);
    EXPECT_EQ(board.purposes(), (QList<QList<P>>{{P::who}, {P::what, P::detail}, {P::where}}));
    EXPECT_EQ(board.at(1, 1), P::detail);
}

TEST(LayoutPurposesTest, WhoColumnIsNeverTheRoomColumn) {
    // With no column called Who the first one is taken, unless it is the room column.
    EXPECT_EQ(LayoutPurposes::infer({purposeSet("Tasks", {}), purposeSet("Where", {})}, 1).whoColumn(), 0);
    const auto single = LayoutPurposes::infer({purposeSet("Where", {{"R", ""}})}, 0);
    EXPECT_EQ(single.whoColumn(), -1);
    EXPECT_EQ(single.at(0, 0), P::where);
    // A who column that is also the room column is dropped.
    EXPECT_EQ(LayoutPurposes::infer({purposeSet("Front", {}), purposeSet("Back", {})}, 0).whoColumn(), -1);
}

TEST(LayoutPurposesTest, OfWithAndWithoutLastColumnFallback) {
    const QList<LayoutItemSet> sets{purposeSet("Staff", {}), purposeSet("Tasks", {})};
    EXPECT_EQ(LayoutPurposes::of(sets, std::nullopt, false).roomColumn(), -1);
    // By default the last column serves as the room column when no title fits; passing false turns
    // that off. Titles are compared trimmed and without case.
    EXPECT_EQ(LayoutPurposes::of(sets, std::nullopt).roomColumn(), 1);
    EXPECT_EQ(LayoutPurposes::of(sets, QString(" tasks "), false).roomColumn(), 1);
    EXPECT_EQ(LayoutPurposes::of({}, std::nullopt).roomColumn(), -1);
    EXPECT_EQ(LayoutPurposes::of({purposeSet("Who", {}), purposeSet(" WHERE ", {})}, std::nullopt, false).roomColumn(),
              1);
}

TEST(LayoutPurposesTest, ItemsAndValuesOf) {
    const auto board = LayoutPurposes::infer({purposeSet("Who", {{" Anna ", ""}, {"", ""}, {"Ben", ""}}),
                                              purposeSet("What", {{"Anna", "is=who;"}, {"Tea", ""}})},
                                             -1);
    const auto who = board.itemsOf(P::who);
    // itemsOf goes column by column and keeps the blank button and the tagged Anna from the second
    // column. valuesOf trims, then drops blanks and repeats.
    ASSERT_EQ(who.size(), 4);
    EXPECT_EQ(who[3].set, 1);
    EXPECT_EQ(who[3].item, 0);
    EXPECT_EQ(who[3].it.value(), "Anna");
    EXPECT_EQ(board.valuesOf(P::who), (QStringList{"Anna", "Ben"}));
}

TEST(LayoutPurposesTest, MainColumnOf) {
    // The explicit tag makes the buttons count as where even outside the room column.
    auto where = [](int n) {
        QList<QPair<QString, QString>> b;
        for (int i = 0; i < n; ++i) b.append({QString::number(i), "is=where;"});
        return b;
    };
    // Room column 0 holds 2, column 1 holds 3: the other column.
    EXPECT_EQ(
        LayoutPurposes::infer({purposeSet("Where", where(2)), purposeSet("Other", where(3))}, 0).mainColumnOf(P::where),
        1);
    // On a tie the room column is kept.
    EXPECT_EQ(
        LayoutPurposes::infer({purposeSet("Where", where(3)), purposeSet("Other", where(3))}, 0).mainColumnOf(P::where),
        0);
    // With no where buttons at all the room column still answers, whereas a purpose without
    // buttons, such as detail below, gives -1.
    EXPECT_EQ(LayoutPurposes::infer({purposeSet("A", {}), purposeSet("Where", {})}, 1).mainColumnOf(P::where), 1);
    EXPECT_EQ(LayoutPurposes::infer({purposeSet("A", {}), purposeSet("B", {})}, -1).mainColumnOf(P::detail), -1);
    EXPECT_EQ(LayoutPurposes::infer({purposeSet("A", {{"x", ""}}), purposeSet("B", {{"y", ""}, {"z", ""}})}, -1)
                  .mainColumnOf(P::what),
              1);
}

TEST(LayoutPurposesTest, NamedOrConfigured) {
    EXPECT_TRUE(LayoutPurposes::isNamedOrConfigured(" Where ", std::nullopt));
    EXPECT_TRUE(LayoutPurposes::isNamedOrConfigured("Rooms", QString(" rooms")));
    // A blank configured title counts as none, so it matches nothing.
    EXPECT_FALSE(LayoutPurposes::isNamedOrConfigured("Rooms", QString("  ")));
    EXPECT_FALSE(LayoutPurposes::isNamedOrConfigured("Rooms", std::nullopt));
}

}  // namespace
