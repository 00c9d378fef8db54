/*
 * Shows the grid of quick replies and checks its layout, its scrolling and what a tap sends.
 * Labels become buttons in the given order, the width decides the number of columns, and a tap
 * emits the label through one signal. The text on a button may be a shortened form, while the
 * signal carries the original.
 */
#include "widgets/alerts/quick_reply_grid.h"
#include "ui/themed_button.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

using namespace corvane::widgets;

namespace {

void showGridAt(QWidget& w, int width, int height) {
    w.resize(width, height);
    w.show();
    QCoreApplication::processEvents();
}

}  // namespace

TEST(QuickReplyGrid, LaysOutTheLabelsInOrderAndTapsSendTheLabel) {
    QuickReplyGrid grid;
    const QStringList labels = {"On My Way", "2 Minutes", "5 Minutes", "Can't Come", "Call Me"};
    grid.setLabels(labels);
    showGridAt(grid, 700, 400);
    EXPECT_EQ(grid.header()->text(), QStringLiteral("Quick reply"));
    EXPECT_EQ(grid.header()->font().pixelSize(), 12);
    EXPECT_NEAR(grid.header()->font().letterSpacing(), 0.8, 0.01);
    ASSERT_EQ(grid.buttons().size(), 5);
    const QuickReplyGridGeometry g = grid.geometryNow();
    EXPECT_EQ(g.columns, 2);
    // Two columns with a gap of 8 in 700 pixels give (700 − 8) / 2 = 346 each, so columns step by
    // 354 and rows by 64 + 8 = 72. Button 3 therefore sits at 354, 72.
    for (int i = 0; i < 5; ++i) {
        const QRect r = grid.buttons()[i]->geometry();
        EXPECT_EQ(grid.buttons()[i]->text(), labels[i]);
        EXPECT_EQ(r.height(), 64);
        EXPECT_EQ(r.width(), 346);
        EXPECT_EQ(r.x(), (i % 2) * 354);
        EXPECT_EQ(r.y(), (i / 2) * 72);
        EXPECT_EQ(grid.buttons()[i]->labelWeight(), QFont::DemiBold);
    }
    QSignalSpy taps(&grid, &QuickReplyGrid::replyTapped);
    grid.buttons()[3]->click();
    ASSERT_EQ(taps.count(), 1);
    EXPECT_EQ(taps.at(0).at(0).toString(), QStringLiteral("Can't Come"));

    // The weight changes on buttons that already exist; the labels are not set again.
    grid.setCompactWindow(true);
    EXPECT_EQ(grid.buttons()[0]->labelWeight(), QFont::Normal);
}

TEST(QuickReplyGrid, ScrollsWhenTallerThanItsSpaceAndFollowsTheWidth) {
    QuickReplyGrid grid;
    QStringList labels;
    for (int i = 0; i < 12; ++i) labels << QStringLiteral("Reply %1").arg(i);
    grid.setLabels(labels);
    showGridAt(grid, 1000, 150);
    EXPECT_EQ(grid.geometryNow().columns, 4);
    // Twelve replies in four columns make three rows, 3 × 64 + 2 × 8 = 208 high, which exceeds the
    // 150 available.
    EXPECT_GT(grid.scrollArea()->verticalScrollBar()->maximum(), 0);
    showGridAt(grid, 100, 150);
    EXPECT_EQ(grid.geometryNow().columns, 1);
    EXPECT_EQ(grid.buttons()[1]->y(), 72);
}

TEST(QuickReplyGrid, HostileLabelsAreShownCleanedButSentAsGiven) {
    QuickReplyGrid grid;
    const QString hostile = QStringLiteral("\u202EYes") + QString(5000, QLatin1Char('!'));
    grid.setLabels({hostile});
    showGridAt(grid, 400, 200);
    ASSERT_EQ(grid.buttons().size(), 1);
    // The label has 5004 code units, so this fails unless the button text is shortened.
    EXPECT_LE(grid.buttons()[0]->text().size(), 201);
    EXPECT_FALSE(grid.buttons()[0]->text().contains(QChar(0x202E)));
    QSignalSpy taps(&grid, &QuickReplyGrid::replyTapped);
    grid.buttons()[0]->click();
    EXPECT_EQ(taps.at(0).at(0).toString(), hostile);
}
