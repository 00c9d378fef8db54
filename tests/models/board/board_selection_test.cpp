/*
 * Drives BoardSelection with taps and long presses and checks the picks, the text composed from
 * them and the sounds. A table covers the ordinary board, where each row plays its acts on a new
 * selection. The other tests cover the free composing functions, the dynamic flow that walks
 * through the columns one step at a time, and what becomes of picks when the board is replaced
 * under them.
 */
#include "models/board/board_selection.h"

#include <gtest/gtest.h>

using namespace corvane::models;

namespace {

using P = ButtonPurpose;

LayoutItemSet column(const QString& title, const QStringList& labels, const QString& sound) {
    QList<LayoutItem> items;
    for (const auto& label : labels) items.append(LayoutItem(label, items.size(), sound));
    return LayoutItemSet(title, 1, {}, {}, {}, items);
}

// Who | What (with a blank and a detail) | Where | Where (with a detail).
Board sampleBoard() {
    // The second list gives a purpose for each button, column by column, and must keep the shape
    // of the first. Purposes go by button and not by title: "Wing B" holds a room and a detail,
    // "What" ends with a detail.
    return Board(
        {column("Who", {"Anna", "Ben"}, "1"), column("What", {"Exam", "X-ray", "  ", "Urgent"}, "2"),
         column("Where", {"Room 1", "Room 2"}, "3"), column("Wing B", {"Room 7", "Quietly"}, "4")},
        {{P::who, P::who}, {P::what, P::what, P::what, P::detail}, {P::where, P::where}, {P::where, P::detail}});
}

struct Act {
    bool longPress;
    int column;
    int index;
};
Act tap(int c, int i) { return {false, c, i}; }
Act hold(int c, int i) { return {true, c, i}; }

// `expected` has one list per column, each in the order of picking, while `sounds` follows the
// order of the composed text. That is why the two can differ within a row.
struct SelectCase {
    const char* name;
    QList<Act> acts;
    bool multipleRooms;
    Selections expected;
    QString text;
    QStringList sounds;
};

}  // namespace

TEST(BoardSelection, PickingRulesAndComposedValuesAsATable) {
    // Picking order and text order are separate. After taps on Exam, Urgent and X-ray, X-ray has
    // replaced Exam, as both are "what", and stands behind Urgent in the picks; the text is still
    // "X-ray Urgent", because "what" comes before "detail". Picks of one purpose in one column are
    // joined with a comma and give a single sound.
    const SelectCase cases[] = {
        {"a tap picks", {tap(1, 0)}, false, {{}, {{"Exam", 0}}, {}, {}}, "Exam", {"2"}},
        {"a second tap unpicks", {tap(1, 0), tap(1, 0)}, false, {{}, {}, {}, {}}, "", {}},
        {"another of the same purpose replaces",
         {tap(1, 0), tap(1, 1)},
         false,
         {{}, {{"X-ray", 1}}, {}, {}},
         "X-ray",
         {"2"}},
        {"other purposes in the column stay",
         {tap(1, 0), tap(1, 3), tap(1, 1)},
         false,
         {{}, {{"Urgent", 3}, {"X-ray", 1}}, {}, {}},
         "X-ray Urgent",
         {"2", "2"}},
        {"a tap replaces a multiple pick",
         {hold(1, 0), hold(1, 1), tap(1, 0)},
         false,
         {{}, {{"Exam", 0}}, {}, {}},
         "Exam",
         {"2"}},
        {"two what picks compose one value",
         {tap(0, 1), hold(1, 1), hold(1, 0), tap(2, 1)},
         false,
         {{{"Ben", 1}}, {{"X-ray", 1}, {"Exam", 0}}, {{"Room 2", 1}}, {}},
         "Ben X-ray, Exam Room 2",
         {"1", "2", "3"}},
        {"a long press toggles",
         {hold(1, 0), hold(1, 1), hold(1, 0)},
         false,
         {{}, {{"X-ray", 1}}, {}, {}},
         "X-ray",
         {"2"}},
        {"one room across the board", {tap(2, 0), tap(3, 0)}, false, {{}, {}, {}, {{"Room 7", 0}}}, "Room 7", {"4"}},
        {"details in a room column stay when another room is picked",
         {tap(3, 1), tap(2, 0)},
         false,
         {{}, {}, {{"Room 1", 0}}, {{"Quietly", 1}}},
         "Quietly Room 1",
         {"4", "3"}},
        {"no multiple rooms without the setting",
         {tap(2, 0), hold(2, 1)},
         false,
         {{}, {}, {{"Room 1", 0}}, {}},
         "Room 1",
         {"3"}},
        {"two rooms: only the first carries the sound",
         {tap(2, 0), hold(2, 1)},
         true,
         {{}, {}, {{"Room 1", 0}, {"Room 2", 1}}, {}},
         "Room 1 Room 2",
         {"3", "none"}},
        {"blank picks are left out", {tap(1, 2)}, false, {{}, {{"  ", 2}}, {}, {}}, "", {}},
        {"taps outside the board do nothing", {tap(9, 0), tap(-1, 0), hold(4, 0)}, false, {{}, {}, {}, {}}, "", {}},
        {"a long press past the column's buttons has no purpose", {hold(1, 40)}, false, {{}, {}, {}, {}}, "", {}},
        {"who before what before detail before where",
         {tap(3, 1), tap(2, 0), tap(1, 3), tap(1, 0), tap(0, 0)},
         false,
         {{{"Anna", 0}}, {{"Urgent", 3}, {"Exam", 0}}, {{"Room 1", 0}}, {{"Quietly", 1}}},
         "Anna Exam Urgent Quietly Room 1",
         {"1", "2", "2", "4", "3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BoardSelection selection;
        selection.setMultipleRooms(c.multipleRooms);
        selection.setBoard(sampleBoard());
        const auto board = selection.board();
        for (const auto& act : c.acts) {
            // Rows that point outside the board, such as column 9 or index 40, get "?" as label,
            // so the lookup itself stays within the lists and the selection alone has to deal with
            // the position. Only the upper end of the index is checked, so a row must not use a
            // negative one.
            const QString label = act.column >= 0 && act.column < board.itemSets().size() &&
                                          act.index < board.itemSets()[act.column].items().size()
                                      ? board.itemSets()[act.column].items()[act.index].value()
                                      : QStringLiteral("?");
            if (act.longPress)
                selection.addSelect(act.column, label, act.index);
            else
                EXPECT_EQ(selection.select(act.column, label, act.index), BoardSelection::After::nothing);
        }
        EXPECT_EQ(selection.selections(), c.expected);
        EXPECT_EQ(selection.composeText(), c.text);
        EXPECT_EQ(selectedSoundsOf(board, selection.selections()), c.sounds);
        // There is a message exactly when there is text: the blank pick is in the selections, yet
        // gives neither.
        EXPECT_EQ(selection.composedMessage().has_value(), !c.text.isEmpty());
    }
}

TEST(BoardSelection, SoundsComeFromTheFirstPicksButton) {
    const Board board({column("What", {"A", "B"}, "1")}, {{P::what, P::what}});
    // A pick outside its column has no purpose and composes nothing.
    const Selections picks{{{"Gone", 7}}};
    // Index 7 lies beyond the two buttons, so the pick is skipped even though its label is there.
    EXPECT_EQ(composedColumnsOf(board, picks), QList<ComposedColumn>{});
    const Selections both{{{"B", 1}, {"A", 0}}};
    // Values keep the order of picking, so B, picked first, leads although A stands before it in
    // the column.
    EXPECT_EQ(composedColumnsOf(board, both), (QList<ComposedColumn>{{{{"1", "B, A"}}}}));
    // Values are used as picked, not trimmed.
    const Selections padded{{{" A ", 0}}};
    EXPECT_EQ(composedMessageOf(board, padded), QStringLiteral(" A "));
}

// dynamicStep() counts steps and dynamicCurrentSet() names the column of that step. With column 1
// empty the order is 0, 2, 3, so step 1 is column 2. A tap moves on by itself; after long presses
// dynamicAdvance() has to do it.
TEST(BoardSelection, DynamicFlowStepsAndSendsAtTheLastStep) {
    BoardSelection selection;
    selection.setPreset(LayoutPreset::dynamicFlow);
    Board board = sampleBoard();
    // An empty column is not a step.
    Board withEmpty({board.itemSets()[0], column("Empty", {}, "0"), board.itemSets()[1], board.itemSets()[2]},
                    {board.purposes()[0], {}, board.purposes()[1], board.purposes()[2]});
    selection.setBoard(withEmpty);
    EXPECT_EQ(dynamicOrder(withEmpty), (QList<int>{0, 2, 3}));
    EXPECT_EQ(selection.dynamicCurrentSet(), 0);
    EXPECT_EQ(selection.select(0, "Anna", 0), BoardSelection::After::nothing);
    EXPECT_EQ(selection.dynamicStep(), 1);
    EXPECT_EQ(selection.dynamicCurrentSet(), 2);
    // Two picks on a step: "Next" until the last step.
    selection.addSelect(2, "Exam", 0);
    selection.addSelect(2, "X-ray", 1);
    EXPECT_TRUE(selection.dynamicShowsNext());
    EXPECT_EQ(selection.sendLabel(), QStringLiteral("Next"));
    EXPECT_EQ(selection.dynamicStep(), 1) << "a long press stays on the step";
    // The move from step 1 to step 2, the last, is reported as `nothing`; `send` comes only from
    // acting on the last step, as the tap below shows.
    EXPECT_EQ(selection.dynamicAdvance(selection.dynamicCurrentSet()), BoardSelection::After::nothing);
    EXPECT_EQ(selection.dynamicCurrentSet(), 3);
    EXPECT_EQ(selection.sendLabel(), QStringLiteral("Send"));
    // A tap on the last step sends at once.
    EXPECT_EQ(selection.select(3, "Room 2", 1), BoardSelection::After::send);
    EXPECT_EQ(selection.composeText(), QStringLiteral("Anna Exam, X-ray Room 2"));
    // In the flow a tap on a picked button keeps it.
    EXPECT_EQ(selection.select(3, "Room 2", 1), BoardSelection::After::send);
    EXPECT_EQ(selection.selections()[3], (QList<Selected>{{"Room 2", 1}}));
    selection.resetCompose();
    EXPECT_EQ(selection.dynamicStep(), 0);
    EXPECT_TRUE(selection.composeText().isEmpty());
    EXPECT_FALSE(selection.dynamicShowsSend());
    // Typed text is enough to offer sending, even on the first step with nothing picked.
    selection.setComposeText(QStringLiteral("  typed "));
    EXPECT_TRUE(selection.dynamicShowsSend());
    // Column 1 is the empty one and isn't in the order.
    EXPECT_EQ(selection.dynamicAdvance(1), BoardSelection::After::nothing) << "not a step";
}

TEST(BoardSelection, PicksFollowTheirLabelsAcrossBoards) {
    // A pick stays where its label still stands at its index, as B does at 1. C is not at 0, so it
    // moves to the first C, at 2, and not to the second. Z is gone and is dropped.
    EXPECT_EQ(reconcilePicks({{"B", 1}, {"C", 0}, {"Z", 2}}, {"A", "B", "C", "C"}),
              (QList<Selected>{{"B", 1}, {"C", 2}}));
    // An index outside the list isn't an error; the label is looked up and found at 0.
    EXPECT_EQ(reconcilePicks({{"A", -4}}, {"A"}), (QList<Selected>{{"A", 0}}));

    BoardSelection selection;
    selection.setBoard(sampleBoard());
    selection.select(1, "X-ray", 1);
    selection.select(2, "Room 2", 1);
    // The new board moved X-ray and dropped Room 2.
    selection.setBoard(
        Board({column("Who", {"Anna"}, "1"), column("What", {"X-ray"}, "2"), column("Where", {"Room 1"}, "3")},
              {{P::who}, {P::what}, {P::where}}));
    // X-ray went from index 1 to 0 and its pick went along. The lost room leaves an empty list, so
    // there is still one list per column of the new board.
    EXPECT_EQ(selection.selections(), (Selections{{}, {{"X-ray", 0}}, {}}));
    EXPECT_EQ(selection.composeText(), QStringLiteral("X-ray"));
    // All picks gone: the text is cleared; typed text without picks is left alone.
    selection.setBoard(Board({column("Who", {"Anna"}, "1")}, {{P::who}}));
    EXPECT_TRUE(selection.composeText().isEmpty());
    selection.setComposeText(QStringLiteral("typed"));
    selection.setBoard(sampleBoard());
    EXPECT_EQ(selection.composeText(), QStringLiteral("typed"));
    // Going from one column to four adds the missing lists, empty.
    EXPECT_EQ(selection.selections().size(), 4);
}
