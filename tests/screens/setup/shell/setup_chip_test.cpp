// A setup chip as a screen reader finds it: a button named by its label that
// says whether it is chosen, pressed as a tap presses it; its pencil is named.

#include "screens/setup/shell/setup_chip.h"
#include "screens/setup/shell/setup_icons.h"
#include "support/accessible_controls.h"
#include "support/wait_until.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::testing;
using corvane::screens::setup::statusListChip;

TEST(SetupChip, AScreenReaderHearsItsLabelAndChoiceAndPressesItAsATap) {
    struct Case {
        const char* what;
        bool selected;
        bool tappable;
        bool editable;
        int taps;
    };
    const QList<Case> cases = {
        {"chosen", true, true, false, 1},
        {"not chosen, with a pencil", false, true, true, 1},
        {"inert", false, false, false, 0},
    };
    for (const Case& c : cases) {
        QWidget host;
        int taps = 0;
        int edits = 0;
        std::function<void()> onTap;
        if (c.tappable) onTap = [&taps] { ++taps; };
        std::function<void()> onEdit;
        if (c.editable) onEdit = [&edits] { ++edits; };
        auto* chip = statusListChip(QStringLiteral("People"), onTap, c.selected, onEdit, &host);
        host.show();
        EXPECT_EQ(accessibilityFaultText(&host), "") << c.what;
        EXPECT_EQ(accessibleOf(chip)->role(), QAccessible::Button) << c.what;
        EXPECT_EQ(spokenName(chip), QStringLiteral("People")) << c.what;
        EXPECT_EQ(spokenChecked(chip), c.selected) << c.what;
        pressAccessibly(chip);
        EXPECT_EQ(taps, c.taps) << c.what;
        if (!c.editable) continue;
        EXPECT_EQ(spokenName(chip->editControl()), QStringLiteral("Rename or delete")) << c.what;
        // Qt presses its own buttons a moment later, as a click it shows.
        pressAccessibly(chip->editControl());
        EXPECT_TRUE(waitUntil([&edits] { return edits == 1; })) << c.what;
    }
}
