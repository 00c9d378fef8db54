// The small controls of the views: the mini chip, the header's pane button,
// the views' emergency button and the cards view's column.

#include "screens/main/views/history_pane.h"
#include "screens/main/views/mini_button.h"
#include "screens/main/views/view_emergency_button.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QToolButton>

using namespace corvane::screens;

// The first argument of setState says whether the window is already small, the second whether it
// is narrow. The word names the result of a tap, not the present state: "Mini" while large, "Full"
// while small.
TEST(ViewControls, MiniChipSaysWhatATapDoes) {
    MiniButton chip;
    chip.setState(false, false);
    EXPECT_TRUE(chip.text().endsWith("Mini"));
    EXPECT_EQ(chip.accessibleName(), "Shrink to a small window");
    chip.setState(true, false);
    EXPECT_TRUE(chip.text().endsWith("Full"));
    EXPECT_EQ(chip.accessibleName(), "Leave the small window");
    chip.setState(true, true);
    EXPECT_FALSE(chip.text().contains("Full")) << "no word in a narrow window";
    EXPECT_EQ(chip.font().pixelSize(), 16);
}

// The first argument is the pane's state and sets the checked look, the second allows the words.
// Without words the tooltip still names the action, and the button keeps at least 44 by 30.
TEST(ViewControls, PaneButtonShowsWordsOnlyOnVeryWideWindows) {
    HistoryPaneButton button;
    EXPECT_EQ(button.objectName(), "history-pane-toggle");
    button.setState(true, true);
    EXPECT_TRUE(button.text().endsWith("Hide history"));
    EXPECT_TRUE(button.isChecked());
    button.setState(false, false);
    EXPECT_FALSE(button.text().contains("history"));
    EXPECT_EQ(button.toolTip(), "Show history");
    EXPECT_GE(button.minimumWidth(), 44);
    EXPECT_GE(button.minimumHeight(), 30);
}

TEST(ViewControls, EmergencyButtonOpensAndCardsHoldItAtTheTop) {
    int opened = 0;
    QWidget* button = makeViewEmergencyButton([&] { ++opened; });
    EXPECT_EQ(button->minimumWidth(), 72);
    static_cast<QToolButton*>(button)->click();
    EXPECT_EQ(opened, 1);
    auto* band = new QLabel("band");
    // Both widgets were made without a parent and end up inside the cards widget, so this one
    // pointer frees all three.
    std::unique_ptr<QWidget> cards(makeCardsMain(button, band));
    // In the cards view's top row, which hides with it.
    EXPECT_TRUE(cards->isAncestorOf(button));
    EXPECT_EQ(band->parentWidget(), cards.get());
    // A null button is allowed and leaves the column without any tool button.
    std::unique_ptr<QWidget> bare(makeCardsMain(nullptr, new QLabel("band")));
    EXPECT_FALSE(bare->findChild<QToolButton*>());
}
