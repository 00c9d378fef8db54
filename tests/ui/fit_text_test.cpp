#include "ui/fit_text.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/themed_button.h"

#include <gtest/gtest.h>

#include <QApplication>

using corvane::ui::fitPixelSize;
using corvane::ui::textFits;

TEST(FitText, ShrinksInStepsUntilTheTextFitsAndStopsAtTheFloor) {
    const QFont font = QApplication::font();
    const QString name = QStringLiteral("Smile Dental Downtown (Owner)");
    // Room to spare: the largest size.
    EXPECT_EQ(fitPixelSize(name, font, 22, 12, {2000, 60}), 22);
    // Narrower: a smaller size that fits, and one step up would not.
    const int fitted = fitPixelSize(name, font, 22, 12, {300, 30});
    EXPECT_LT(fitted, 22);
    EXPECT_GT(fitted, 12);
    QFont at = font;
    at.setPixelSize(fitted);
    EXPECT_TRUE(textFits(name, at, {300, 30}, 1));
    at.setPixelSize(fitted + 1);
    EXPECT_FALSE(textFits(name, at, {300, 30}, 1));
    // Two lines allowed: it stays larger.
    EXPECT_GT(fitPixelSize(name, font, 22, 12, {300, 60}, 2), fitted);
    // Nothing fits: the floor.
    EXPECT_EQ(fitPixelSize(name, font, 22, 12, {20, 10}), 12);
    // Degenerate boxes and bounds never loop or crash.
    EXPECT_EQ(fitPixelSize(name, font, 22, 12, {0, 0}), 12);
    EXPECT_EQ(fitPixelSize(name, font, 5, 12, {2000, 60}), 12);
    EXPECT_EQ(fitPixelSize(QString(), font, 22, 12, {100, 40}), 22);
}

TEST(ThemedButton, FollowsThePacksStyleAndFitsItsLabel) {
    using namespace corvane;
    QWidget root;
    ui::AppThemeScope scope(&root, ui::themeFor(models::ThemePack::classicDim), {});
    auto* button =
        new ui::ThemedButton(QStringLiteral("A rather long account name (Admin)"), ui::accentStyle, 22, 12, &root);
    button->resize(320, 56);
    EXPECT_EQ(button->style().top, ui::themeFor(models::ThemePack::classicDim).buttons().accent.top);
    EXPECT_LE(button->labelPixelSize(), 22);
    EXPECT_GE(button->labelPixelSize(), 12);
    const int wide = button->labelPixelSize();
    button->resize(120, 56);
    EXPECT_LT(button->labelPixelSize(), wide) << "a narrower button shrinks its label";

    scope.rebuild(ui::themeFor(models::ThemePack::spaDaylight), {});
    EXPECT_EQ(button->style().top, ui::themeFor(models::ThemePack::spaDaylight).buttons().accent.top);
    // It paints without trouble in either state.
    QImage image(button->size(), QImage::Format_ARGB32);
    button->setDown(true);
    button->render(&image);
}
