#include "ui/theme/text_styles.h"

#include <gtest/gtest.h>

#include <QLabel>

using corvane::ui::TextStyle;

// A style changes only the size and the weight: the family, slant and spacing
// of the font it starts from stay, or a monospaced or spaced-out text would lose its look.
TEST(TextStyles, KeepTheRestOfTheBaseFont) {
    QFont base(QStringLiteral("Monospace"));
    base.setItalic(true);
    base.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    for (const TextStyle style : {TextStyle::caption, TextStyle::footnote, TextStyle::heading}) {
        const QFont f = corvane::ui::textFont(style, base, QFont::Medium);
        EXPECT_EQ(f.family(), base.family());
        EXPECT_TRUE(f.italic());
        EXPECT_DOUBLE_EQ(f.letterSpacing(), 1.5);
        EXPECT_EQ(f.weight(), QFont::Medium);
    }
}

// Qt takes only whole pixel sizes: an in-between size goes through points at 96 per inch,
// and code that computes from a style gets its rounded pixels.
TEST(TextStyles, InBetweenSizesGoThroughPoints) {
    const QFont base;
    const QFont whole = corvane::ui::textFont(TextStyle::small, base);
    EXPECT_EQ(whole.pixelSize(), 12);
    const QFont between = corvane::ui::textFont(TextStyle::label, base);
    EXPECT_DOUBLE_EQ(between.pointSizeF(), 12.5 * 72.0 / 96.0);
    EXPECT_EQ(corvane::ui::textPixels(TextStyle::label), 13);
}

TEST(TextStyles, SetOnAWidgetKeepsItsFamily) {
    QLabel label;
    QFont mono(QStringLiteral("Monospace"));
    label.setFont(mono);
    corvane::ui::setTextStyle(&label, TextStyle::title);
    EXPECT_EQ(label.font().family(), mono.family());
    EXPECT_EQ(label.font().pixelSize(), 20);
    EXPECT_EQ(label.font().weight(), QFont::DemiBold);
}
