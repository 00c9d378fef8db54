/*
 * Checks how a BoardGridView keeps its buttons in step with the board it is given. The factory
 * that View passes in makes plain push buttons and counts its calls, so a test can tell a kept
 * button from a new one. View::show sets a board and activates the grid layout at once, after
 * which geometry, visibility and the fitter's counter can be read.
 */
#include "widgets/board/board_grid_view.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

using namespace corvane::widgets;
using corvane::models::Board;
using corvane::models::LayoutItem;
using corvane::models::LayoutItemSet;
using corvane::models::LayoutPreset;

namespace {

// An item's second argument is its place in the list, read before the append: 0 for the first
// label, 1 for the next.
LayoutItemSet labelledSet(const QStringList& labels) {
    QList<LayoutItem> items;
    for (const auto& label : labels) items.append(LayoutItem(label, items.size()));
    return LayoutItemSet(QStringLiteral("Set"), 1, {}, {}, {}, items);
}

// The factory captures this, so a View must stay where it was built. made and window come before
// view because its construction refers to them.
struct View {
    int made = 0;
    QWidget window;
    BoardGridView* view = new BoardGridView(
        [this](int set, int item, const LayoutItem& button, QWidget* parent) {
            ++made;
            auto* widget = new QPushButton(button.value(), parent);
            widget->setObjectName(QStringLiteral("board-button-%1-%2").arg(set).arg(item));
            return widget;
        },
        &window);

    View() {
        window.resize(900, 600);
        view->resize(900, 600);
        window.show();
    }
    void show(const Board& board, LayoutPreset preset = LayoutPreset::classic, int step = 0) {
        view->setBoard(board, preset, step, false);
        view->gridLayout()->activate();
    }
};

}  // namespace

TEST(BoardGridView, MakesButtonsOnceAndKeepsThemWhileTheirItemStays) {
    View v;
    const Board board({labelledSet({"Anna", "Ben"}), labelledSet({"Exam", "X-ray", "Room"})}, {});
    v.show(board);
    EXPECT_EQ(v.made, 5);
    EXPECT_FALSE(v.view->showsNoButtons());
    QWidget* ben = v.view->button(0, 1);
    ASSERT_NE(ben, nullptr);
    EXPECT_TRUE(ben->isVisible());
    EXPECT_GT(ben->width(), 0);

    v.show(board);
    EXPECT_EQ(v.made, 5) << "the same board makes no buttons";
    EXPECT_EQ(v.view->button(0, 1), ben);

    // One label changed, one button gone.
    v.show(Board({labelledSet({"Anna", "Bea"}), labelledSet({"Exam", "X-ray"})}, {}));
    // Only Bea is new, hence 5 + 1; the third slot of set 1 is gone and answers null. From here on
    // ben is compared as an address and must not be dereferenced.
    EXPECT_EQ(v.made, 6);
    EXPECT_NE(v.view->button(0, 1), ben);
    EXPECT_EQ(v.view->button(1, 2), nullptr);
    EXPECT_EQ(static_cast<QPushButton*>(v.view->button(0, 1))->text(), QStringLiteral("Bea"));
}

TEST(BoardGridView, ShowsTheNoButtonsCardWhenNothingLaysOut) {
    View v;
    v.show(Board());
    EXPECT_TRUE(v.view->showsNoButtons());
    auto* card = v.view->findChild<QLabel*>(QStringLiteral("board-no-buttons"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->text(), BoardGridView::kNoButtonsText);
    EXPECT_EQ(card->geometry(), v.view->rect());

    // A dynamic flow whose sets have no labels.
    v.show(Board({labelledSet({}), labelledSet({})}, {}), LayoutPreset::dynamicFlow);
    EXPECT_TRUE(v.view->showsNoButtons());

    v.show(Board({labelledSet({"Anna"})}, {}), LayoutPreset::dynamicFlow);
    EXPECT_FALSE(v.view->showsNoButtons());
    EXPECT_TRUE(v.view->button(0, 0)->isVisible());
}

TEST(BoardGridView, FollowsTheTextScaler) {
    View v;
    v.show(Board({labelledSet({"Anna", "Ben"})}, {}));
    const int measured = v.view->fitter().measurements();
    // The change must reach the fitter by the next layout pass. Its counter only has to grow: how
    // many measurements a pass takes is left open.
    v.view->setTextScaler(1.5);
    v.view->gridLayout()->activate();
    EXPECT_GT(v.view->fitter().measurements(), measured);
    EXPECT_EQ(v.view->fitter().scaler(), 1.5);
    // A new font: measured again.
    const int before = v.view->fitter().measurements();
    QFont bigger = v.view->font();
    bigger.setPixelSize(30);
    v.view->setFont(bigger);
    v.view->gridLayout()->activate();
    EXPECT_GT(v.view->fitter().measurements(), before);
}

TEST(BoardGridView, AHostileBoardMakesNoMoreButtonsThanItLaysOut) {
    View v;
    QList<LayoutItemSet> sets;
    QStringList labels;
    for (int i = 0; i < 1500; ++i) labels.append(QString::number(i));
    // Sets 0, 10 and so on up to 70 have 1500 labels, the other 72 have one: 12072 in all. Set 1
    // follows a long set and must still get its button.
    for (int s = 0; s < 80; ++s) sets.append(labelledSet(s % 10 ? QStringList{"x"} : labels));
    v.show(Board(sets, {}));
    EXPECT_LE(v.made, kMaxBoardButtons);
    EXPECT_EQ(v.view->button(0, kMaxSetButtons), nullptr);
    EXPECT_EQ(v.view->button(kMaxBoardSets, 0), nullptr);
    ASSERT_NE(v.view->button(1, 0), nullptr);
    EXPECT_TRUE(v.view->button(1, 0)->isVisible());
}
