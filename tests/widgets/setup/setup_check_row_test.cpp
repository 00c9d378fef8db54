// The shared checkbox row as the setup tabs show it: inside a tab's list, whose
// palette is clear so the screen's background shows through, its box must be
// drawn in every theme pack, ticked or not; and the whole row is the control.

#include "models/core/role.h"
#include "models/layout/packs.h"
#include "screens/setup/shell/setup_frame.h"
#include "screens/setup/shell/setup_tab.h"
#include "support/wait_until.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/setup/setup_cards.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace corvane::testing {

namespace {

using screens::setup::SetupTab;
using widgets::SetupCheckRow;

// A row in a card in the Buttons tab's list, under the pack's theme.
struct ThemedRow {
    QWidget root;
    widgets::SetupCheckRow* row = nullptr;
    QList<bool> reported;

    ThemedRow(models::ThemePack pack, bool value) {
        new ui::AppThemeScope(&root, ui::themeFor(pack), {});
        root.resize(640, 400);
        auto* column = new QVBoxLayout(&root);
        auto* frame = new screens::setup::SetupFrame(&root);
        column->addWidget(frame);
        auto* content = new QWidget;
        auto* inner = new QVBoxLayout(content);
        row =
            new widgets::SetupCheckRow([this](bool on) { reported << on; }, QStringLiteral("What it does, in a line."),
                                       QStringLiteral("Bring Corvane to the front when a signal arrives"), value);
        inner->addWidget(new widgets::StatusCard(row));
        inner->addStretch(1);
        frame->setTabContent(SetupTab::buttons, content);
        frame->apply(screens::setup::setupFrameParts(models::Role::owner, false, SetupTab::buttons));
        root.show();
        EXPECT_TRUE(settle());
    }
};

int colourDistance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// Pixels of the box that stand out from the card just beside it.
int boxPixelsApartFromTheCard(ThemedRow& shown) {
    const QImage image = shown.root.grab().toImage();
    QWidget* box = shown.row->box();
    const QRect area(box->mapTo(&shown.root, QPoint(0, 0)), box->size());
    const QRgb card = image.pixel(area.left() - 3, area.center().y());
    int apart = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (colourDistance(image.pixel(x, y), card) > 60) ++apart;
    return apart;
}

}  // namespace

TEST(SetupCheckRowTest, TheBoxShowsInEveryThemePackTickedOrNot) {
    for (const models::ThemePack pack : {models::ThemePack::classicDim, models::ThemePack::classicDaylight,
                                         models::ThemePack::spaDim, models::ThemePack::spaDaylight}) {
        for (const bool value : {false, true}) {
            ThemedRow shown(pack, value);
            EXPECT_GE(boxPixelsApartFromTheCard(shown), 20)
                << models::themePackName(pack).toStdString() << (value ? " ticked" : " not ticked");
        }
    }
}

TEST(SetupCheckRowTest, AClickOnTheTitleOrSubtitleTogglesTheBox) {
    ThemedRow shown(models::ThemePack::classicDim, false);
    QLabel* title = nullptr;
    QLabel* subtitle = shown.row->subtitleLabel();
    for (QLabel* label : shown.row->findChildren<QLabel*>())
        if (label != subtitle) title = label;
    ASSERT_TRUE(title);
    QTest::mouseClick(title, Qt::LeftButton);
    EXPECT_TRUE(shown.row->value());
    QTest::mouseClick(subtitle, Qt::LeftButton);
    EXPECT_FALSE(shown.row->value());
    EXPECT_EQ(shown.reported, (QList<bool>{true, false}));
    shown.row->setEnabled(false);
    QTest::mouseClick(title, Qt::LeftButton);
    EXPECT_FALSE(shown.row->value()) << "a disabled row stays as it is";
}

}  // namespace corvane::testing
