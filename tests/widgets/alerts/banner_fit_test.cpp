/*
 * Tests the choice of font size and line count for a banner text. Short text keeps the base size
 * of its size class, longer text gets the largest size that fits the width and height, and 12 is
 * the floor even if the text still does not fit. Blank text or a zero width skips the search.
 */
#include "widgets/alerts/banner_fit.h"
#include "ui/fit_text.h"

#include <gtest/gtest.h>

#include <QApplication>

using namespace corvane::widgets;

TEST(BannerFit, ShortTextKeepsTheBaseSizeAndLines) {
    const QFont font = QApplication::font();
    struct Row {
        QSizeF window;
        bool classic;
        BannerFit fit;
    };
    // At size 44 a line takes 44 * 1.2 = 52.8 pixels. The classic banner has 128 for text, enough
    // for two lines, while the lower one has room for one.
    const Row rows[] = {
        {{1000, 450}, true, {24, 1}},  {{550, 800}, true, {30, 2}},   {{1200, 800}, true, {44, 2}},
        {{1200, 800}, false, {44, 1}}, {{1000, 450}, false, {24, 1}}, {{550, 800}, false, {30, 2}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(bannerFit(QStringLiteral("Room 3"), ScreenClass::of(r.window), r.classic, 500, font), r.fit)
            << r.window.width() << "x" << r.window.height() << " " << r.classic;
    }
}

TEST(BannerFit, EmptyTextOrNoWidthGivesTheBaseSizeAndItsLineLimit) {
    const QFont font = QApplication::font();
    const ScreenClass wide = ScreenClass::of({1200, 800});
    // The result has two lines, although the same banner gives one for real text: without a search
    // the height does not reduce the limit.
    EXPECT_EQ(bannerFit(QStringLiteral("   "), wide, false, 500, font), (BannerFit{44, 2}));
    EXPECT_EQ(bannerFit(QStringLiteral("Room 3"), wide, false, 0, font), (BannerFit{44, 2}));
    EXPECT_EQ(bannerFit(QString(), ScreenClass::of({1000, 450}), true, 500, font), (BannerFit{24, 1}));
}

TEST(BannerFit, LongTextShrinksToTheLargestFittingSizeNeverBelow12) {
    const QFont font = QApplication::font();
    const ScreenClass wide = ScreenClass::of({1200, 800});
    const QString medium = QStringLiteral("Please come to room 3, the patient is waiting for you");
    const BannerFit fit = bannerFit(medium, wide, true, 600, font);
    EXPECT_LT(fit.fontSize, 44);
    EXPECT_GT(fit.fontSize, 12);
    // The next size up does not fit: the search found the largest.
    const double available = 128;
    QFont f = font;
    f.setWeight(QFont::ExtraBold);
    f.setPixelSize(fit.fontSize + 1);
    // Repeats the line rule for the next size: at 31 a line takes 37.2, so 128 holds three. At
    // least one line is always tried.
    const int nextLines = std::max(1, int(available / ((fit.fontSize + 1) * 1.2)));
    EXPECT_FALSE(corvane::ui::textFits(medium, f, QSizeF(600, available + 0.5), nextLines, 1.2));
    EXPECT_EQ(fit.lines, int(available / (fit.fontSize * 1.2)));

    const QString huge = QStringLiteral("word ").repeated(2000);
    // At the floor a line takes 14.4 pixels, so 128 holds eight.
    EXPECT_EQ(bannerFit(huge, wide, true, 600, font), (BannerFit{12, 8}));
    EXPECT_EQ(bannerFit(QString(100000, QLatin1Char('x')), wide, false, 600, font), (BannerFit{12, 4}))
        << "a huge paste is not measured";
    // Text scaling makes the text larger, so it shrinks sooner.
    EXPECT_LE(bannerFit(medium, wide, true, 600, font, 1.5).fontSize, fit.fontSize);
}
