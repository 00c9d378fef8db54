// The side panes' text sizes: every pane line takes a whole-pixel style, so a
// pane reads as it always has (an in-between size would draw a fraction smaller).

#include "widgets/floor/plan/floor_pane_parts.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <memory>

using corvane::ui::TextStyle;
using corvane::widgets::floor::PaneKit;

namespace {

// One style and weight asked of the kit, with the pixel size the label's font must then report.
struct PaneTextCase {
    TextStyle style;
    int weight;
    int pixels;
};

}  // namespace

TEST(FloorPaneParts, TextTakesTheStylesWholePixels) {
    const PaneKit kit;
    // The weight is passed separately from the style, so each case checks that both reach the
    // font: caption at 400 gives 11 pixels, message at 800 gives 18.
    const PaneTextCase cases[] = {
        {TextStyle::caption, 400, 11}, {TextStyle::small, 700, 12},   {TextStyle::meta, 600, 13},
        {TextStyle::body, 800, 14},    {TextStyle::message, 800, 18},
    };
    for (const PaneTextCase& c : cases) {
        // The kit returns a label without a parent here, so the test has to own and delete it.
        const std::unique_ptr<QLabel> label(kit.text(QStringLiteral("x"), c.style, c.weight, Qt::white));
        EXPECT_EQ(label->font().pixelSize(), c.pixels) << int(c.style);
        EXPECT_EQ(label->font().weight(), QFont::Weight(c.weight)) << int(c.style);
    }
}

TEST(FloorPaneParts, TitleAndSectionHeadingKeepTheirSizes) {
    const PaneKit kit;
    const std::unique_ptr<QWidget> title(kit.title(QStringLiteral("Room 1"), QStringLiteral("Free")));
    const auto* heading = title->findChild<QLabel*>(QStringLiteral("floor-pane-title-text"));
    const auto* subtitle = title->findChild<QLabel*>(QStringLiteral("floor-pane-subtitle"));
    ASSERT_TRUE(heading && subtitle);
    EXPECT_EQ(heading->font().pixelSize(), 18);
    EXPECT_EQ(heading->font().weight(), QFont::ExtraBold);
    EXPECT_EQ(subtitle->font().pixelSize(), 13);
    // The heading must sit directly in the title widget, not in a nested container; findChild
    // alone would accept either.
    EXPECT_EQ(heading->parentWidget(), title.get());

    const std::unique_ptr<QWidget> section(kit.section(QStringLiteral("STAFF"), nullptr));
    // Searched without a name, so this takes the first label found; a label added ahead of the
    // heading would be measured instead.
    const auto* head = section->findChild<QLabel*>();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->font().pixelSize(), 12);
    // Unlike the pane title, which is extra bold at 18 pixels, a section heading is bold at 12
    // with its letters spaced out.
    EXPECT_EQ(head->font().weight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(head->font().letterSpacing(), 0.5);
}
