/*
 * Checks how a stored arrangement of buttons turns a layout's sets into a board, and how a board
 * breaks into steps. An arrangement is read from JSON as columns of button keys; boardFrom looks
 * those keys up among the buttons of the sets, then finds a column for the buttons left over.
 * Purposes are worked out from the sets before boardFrom runs, and dynamicSteps takes the finished
 * board.
 */
#include "models/board/board.h"

#include <gtest/gtest.h>

using namespace corvane::models;

namespace {

Json boardJson(const char* text) { return Json::parse(text); }

using P = ButtonPurpose;

// Sort orders come out as 0, 1, 2 in list order, because items.size() is read before the append.
// The size, colours and tag are fixed; red, blue and t differ from the white, black and empty tag
// expected of an arranged column, so a value copied from a source set shows up.
LayoutItemSet boardSet(const QString& title, const QList<QPair<QString, QString>>& buttons) {
    QList<LayoutItem> items;
    for (const auto& [label, tag] : buttons) items.append(LayoutItem(label, items.size(), "none", tag));
    return LayoutItemSet(title, 3, "red", "blue", "t", items);
}

QStringList labels(const LayoutItemSet& s) {
    QStringList out;
    for (const auto& item : s.items()) out << item.value();
    return out;
}

TEST(ButtonArrangementTest, FromJsonShapes) {
    // No column can be read from these, and the result is then no arrangement at all, not one with
    // zero columns.
    for (const char* text : {R"({"c": []})", R"({})", R"([])", R"("x")", R"({"c": [1, "a"]})", R"({"c": {}})"})
        EXPECT_FALSE(ButtonArrangement::fromJson(boardJson(text)).has_value()) << text;
    const auto one = ButtonArrangement::fromJson(boardJson(R"({"c": [3, {"t": "Staff"}]})"));
    ASSERT_TRUE(one.has_value());
    // The stray 3 is skipped without losing the object after it.
    ASSERT_EQ(one->columns().size(), 1);
    EXPECT_EQ(one->columns()[0].title(), "Staff");
    EXPECT_TRUE(one->columns()[0].keys().isEmpty());
    const auto keys =
        ButtonArrangement::fromJson(boardJson(R"({"c": [{"t": "A", "k": ["", 4, "p:who:X", "b:1|p:who:Y"]}]})"));
    EXPECT_EQ(keys->columns()[0].keys(), (QStringList{"p:who:X", "b:1|p:who:Y"}));
}

TEST(ButtonArrangementTest, RoundTripsAndWritesShortKeys) {
    const ButtonArrangement a({ArrangedColumn("Staff", {"p:who:Anna"}), ArrangedColumn("", {})});
    EXPECT_EQ(a.toJson().dump(), R"({"c":[{"t":"Staff","k":["p:who:Anna"]},{"t":"","k":[]}]})");
    EXPECT_EQ(ButtonArrangement::fromJson(a.toJson()), a);
}

TEST(ButtonArrangementTest, KeysAndSplitting) {
    const LayoutItem withId("Ready", 0, "none", "bid=abc12345;");
    EXPECT_EQ(arrangementKey(withId, P::what), "b:abc12345|p:what:Ready");
    // Without a bid in the tag the key is purpose and trimmed label alone.
    EXPECT_EQ(arrangementKey(LayoutItem(" Front desk ", 0), P::who), "p:who:Front desk");
    struct Case {
        const char* key;
        std::optional<QString> id;
        std::optional<QString> label;
    };
    // A key is cut at the first bar after its id, so b:xyz|p:who:A|B gives id xyz and label part
    // p:who:A|B, second bar intact. A key without the b: prefix is all label.
    const Case cases[] = {{"p:who:A", std::nullopt, QString("p:who:A")},
                          {"b:xyz", QString("xyz"), std::nullopt},
                          {"b:xyz|p:who:A|B", QString("xyz"), QString("p:who:A|B")}};
    for (const auto& c : cases) {
        const auto [id, label] = splitArrangementKey(c.key);
        EXPECT_EQ(id, c.id) << c.key;
        EXPECT_EQ(label, c.label) << c.key;
    }
}

TEST(BoardFromTest, WithoutArrangementTheBoardIsTheSets) {
    const QList<LayoutItemSet> sets{boardSet("Who", {{"Anna", ""}})};
    const auto purposes = LayoutPurposes::infer(sets, -1);
    const auto board = boardFrom(sets, purposes, std::nullopt);
    ASSERT_EQ(board.itemSets().size(), 1);
    EXPECT_TRUE(board.itemSets()[0].isSameAs(sets[0]));
    EXPECT_EQ(board.purposes(), purposes.purposes());
    // An arrangement without columns must act like none, or the board would lose its sets.
    EXPECT_TRUE(boardFrom(sets, purposes, ButtonArrangement()).itemSets()[0].isSameAs(sets[0]));
}

TEST(BoardFromTest, PlacesByIdThenLabelThenByPurpose) {
    // Who: Anna (id a1, renamed since), Ben; What: Tea; Where: Room 1.
    const QList<LayoutItemSet> sets{boardSet("Who", {{"Anna B.", "bid=a1;"}, {"Ben", ""}}),
                                    boardSet("What", {{"Tea", ""}}), boardSet("Where", {{"Room 1", ""}})};
    const auto purposes = LayoutPurposes::of(sets, std::nullopt);
    // b:a1 finds Anna B. by id although the label half still says Anna. Tea has no id and is found
    // by label. p:who:Gone matches no button and leaves no gap.
    const ButtonArrangement arrangement(
        {ArrangedColumn("Mine", {"b:a1|p:who:Anna", "p:what:Tea", "p:who:Gone"}), ArrangedColumn("Other", {})});
    const auto board = boardFrom(sets, purposes, arrangement);
    ASSERT_EQ(board.itemSets().size(), 2);
    // Ben joins the column holding who buttons; Room 1 has no like column: its own set index (2) is
    // past the buckets, so the last one.
    EXPECT_EQ(labels(board.itemSets()[0]), (QStringList{"Anna B.", "Tea", "Ben"}));
    EXPECT_EQ(labels(board.itemSets()[1]), (QStringList{"Room 1"}));
    // Purposes run parallel to the placed items, so a change to the placing order must move both
    // together.
    EXPECT_EQ(board.purposes()[0], (QList<P>{P::who, P::what, P::who}));
    EXPECT_EQ(board.itemSets()[0].name(), "Mine");
    EXPECT_EQ(board.itemSets()[0].size(), 3);
    EXPECT_EQ(board.itemSets()[0].foregroundColor(), "white");
    EXPECT_EQ(board.itemSets()[0].backgroundColor(), "black");
    EXPECT_EQ(board.itemSets()[0].tag(), "");
    // Sort orders are kept, not renumbered.
    EXPECT_EQ(board.itemSets()[0].items()[2].sortOrder(), 1);
}

TEST(BoardFromTest, UnnamedButtonGoesToItsOwnSetIndexAndEmptyColumnsStay) {
    const QList<LayoutItemSet> sets{boardSet("Who", {{"Anna", ""}}), boardSet("Where", {{"Room", ""}})};
    const auto purposes = LayoutPurposes::of(sets, std::nullopt);
    const ButtonArrangement arrangement(
        {ArrangedColumn("A", {"p:who:Anna"}), ArrangedColumn("B", {}), ArrangedColumn("C", {"p:what:None"})});
    const auto board = boardFrom(sets, purposes, arrangement);
    // Room comes from set 1 and no column holds a button of its purpose, so it falls to column 1.
    EXPECT_EQ(labels(board.itemSets()[1]), (QStringList{"Room"}));
    EXPECT_TRUE(board.itemSets()[2].items().isEmpty());
    // A column with no buttons still has size 1, not 0.
    EXPECT_EQ(board.itemSets()[2].size(), 1);
    // A renamed button without an id is no longer matched by its key.
    const QList<LayoutItemSet> renamed{boardSet("Who", {{"Anna", ""}}), boardSet("Tasks", {{"Tea now", ""}})};
    const auto board2 = boardFrom(renamed, LayoutPurposes::of(renamed, std::nullopt),
                                  ButtonArrangement({ArrangedColumn("X", {"p:what:Tea"}), ArrangedColumn("Y", {})}));
    // p:what:Tea misses "Tea now", so neither button is placed by key and both go to the column at
    // their set index, 0 and 1.
    EXPECT_EQ(labels(board2.itemSets()[0]), (QStringList{"Anna"}));
    EXPECT_EQ(labels(board2.itemSets()[1]), (QStringList{"Tea now"}));
}

TEST(DynamicStepsTest, StepsByPurpose) {
    const QList<LayoutItemSet> sets{boardSet("Staff", {{"Anna", "is=who;"}}),
                                    boardSet("Tasks", {{"Tea", "is=what;"}, {"Hot", "is=detail;"}}),
                                    boardSet("Rooms", {{"R1", "is=where;"}})};
    const auto board = boardFrom(sets, LayoutPurposes::infer(sets, 2), std::nullopt);
    const auto steps = dynamicSteps(board);
    QStringList titles;
    for (const auto& s : steps.itemSets()) titles << s.name();
    // Tasks mixes two purposes, so it becomes two steps under the same name: three sets, four
    // steps.
    EXPECT_EQ(titles, (QStringList{"Staff", "Tasks", "Tasks", "Rooms"}));
    EXPECT_EQ(steps.purposes(), (QList<QList<P>>{{P::who}, {P::what}, {P::detail}, {P::where}}));
    // The step's size is 1, not the 3 that boardSet gave Tasks.
    EXPECT_EQ(steps.itemSets()[1].size(), 1);

    const QList<LayoutItemSet> noWho{boardSet("Tasks", {{"Tea", "is=what;"}}),
                                     boardSet("Rooms", {{"R1", "is=where;"}})};
    const auto steps2 = dynamicSteps(boardFrom(noWho, LayoutPurposes::infer(noWho, 1), std::nullopt));
    // Without a who button there is no empty who step in front.
    EXPECT_EQ(steps2.purposes().first(), QList<P>{P::what});
}

}  // namespace
