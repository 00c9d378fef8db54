// The room list's small text pieces keep their sizes when they take text styles.

#include "widgets/room_list/room_list_style.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <memory>

using corvane::ui::TextStyle;
using namespace corvane::widgets::room_list;

// Builds labels through smallCapsLabel() and textLabel() and reads back the text and font they end
// up with, so a changed text style that shifts their size, weight or spacing fails here.
TEST(RoomListStyle, LabelsKeepTheirSizeAndWeight) {
    // The labels get no parent, so the unique_ptr has to delete them. The capitals are in the text
    // itself, which is why text() returns them.
    const std::unique_ptr<QLabel> caps(smallCapsLabel(QStringLiteral("State of Room 1"), Qt::gray));
    EXPECT_EQ(caps->text(), QStringLiteral("STATE OF ROOM 1"));
    EXPECT_EQ(caps->font().pixelSize(), 11);
    EXPECT_EQ(caps->font().weight(), QFont::Bold);
    // Letter spacing is a floating-point value, so it is compared with a small tolerance.
    EXPECT_NEAR(caps->font().letterSpacing(), 0.6, 0.01);

    const std::unique_ptr<QLabel> plain(textLabel(QStringLiteral("Nobody here"), Qt::gray, TextStyle::meta));
    EXPECT_EQ(plain->font().pixelSize(), 13);
    EXPECT_EQ(plain->font().weight(), QFont::Normal) << "a label takes the weight it is given, not the style's";

    const std::unique_ptr<QLabel> title(textLabel(QStringLiteral("Room 1"), Qt::white, TextStyle::title, QFont::Bold));
    EXPECT_EQ(title->font().pixelSize(), 20);
    EXPECT_EQ(title->font().weight(), QFont::Bold);
}
