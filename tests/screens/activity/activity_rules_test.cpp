// The activity screen's arithmetic: rooms titles, tile rows by width and the
// charts' geometry.

#include "screens/activity/activity_rules.h"
#include "screens/activity/activity_charts.h"
#include "widgets/activity/activity_tiles.h"

#include <gtest/gtest.h>

#include <QDate>

using namespace corvane;
using namespace corvane::screens;
using services::ActivityCount;
using services::ActivityData;
using services::ActivityDay;
using services::ActivityHour;

TEST(ActivityRules, RoomsTitlePhrasesAndHighlights) {
    struct Case {
        QList<ActivityCount> rooms;
        qint64 pages;
        const char* title;
        int highlight;
    };
    // The two rooms hold 30 + 20 = 50 pages, and the cases vary the total. 50 of 100 is half, 50
    // of 150 just reaches a third, 50 of 160 is about 31% and still almost a third, and 50 of 200
    // is a quarter, where the title falls back to the first room alone.
    const QList<ActivityCount> ab{{QStringLiteral("A"), 30, {}}, {QStringLiteral("B"), 20, {}}};
    const Case cases[] = {
        {ab, 100, "A and B get half of pages", 2},
        {ab, 150, "A and B get over a third of pages", 2},
        {ab, 160, "A and B get almost a third of pages", 2},
        {ab, 200, "A is paged most", 1},
        {{{QStringLiteral("Solo"), 3, {}}}, 10, "Solo is paged most", 1},
        {{}, 10, "Busiest rooms", 0},
        {ab, 0, "Busiest rooms", 2},
    };
    for (const Case& c : cases) {
        ActivityData d;
        d.rooms = c.rooms;
        d.pages = c.pages;
        EXPECT_EQ(roomsTitle(d), QString::fromUtf8(c.title)) << c.pages;
        // The highlight does not simply follow the title: with a total of 0 pages the title is the
        // neutral one, yet both rooms stay highlighted.
        EXPECT_EQ(roomsHighlight(d), c.highlight) << c.title;
    }
    EXPECT_FALSE(panelsSideBySide(639));
    EXPECT_TRUE(panelsSideBySide(640));
}

TEST(ActivityRules, TileRowsByWidth) {
    EXPECT_EQ(widgets::tilesPerRow(619), 2);
    EXPECT_EQ(widgets::tilesPerRow(620), 4);
    // With gaps of 10, four tiles share 620 - 30 = 590, or 147.5 each, so widths are rounded. The
    // last tile must still end at the edge: QRect::right() is left + width - 1, hence 619.
    const auto four = widgets::tileRects(620, 4, 80);
    EXPECT_EQ(four[0], QRect(0, 0, 148, 80));
    EXPECT_EQ(four[3].right(), 619);
    EXPECT_EQ(four[3].top(), 0);
    // Two in a row: (410 - 10) / 2 = 200 wide, so the second starts at 210, and the next row
    // starts at 80 + 10 = 90.
    const auto two = widgets::tileRects(410, 4, 80);
    EXPECT_EQ(two[1], QRect(210, 0, 200, 80));
    EXPECT_EQ(two[2], QRect(0, 90, 200, 80));
}

TEST(ActivityRules, TileTexts) {
    ActivityData d;
    d.pages = 1234;
    d.pagesBefore = 1000;
    d.unackedShare = 0.05;
    d.slowestHour = ActivityHour{11, 95, {}};
    const auto tiles = widgets::activityTileTexts(d);
    EXPECT_EQ(tiles[0].value, QStringLiteral("1,234"));
    EXPECT_TRUE(tiles[1].value.isEmpty());  // shows "none yet"
    EXPECT_TRUE(tiles[2].note.isEmpty());   // no share before
    EXPECT_EQ(tiles[3].note, QStringLiteral("median 1:35"));
}

TEST(ActivityCharts, CountBarWidths) {
    EXPECT_DOUBLE_EQ(countBarWidth(5, 5, 200), 200);
    // A bar never gets narrower than 2, so a count of zero remains visible. The case below has a
    // largest count of zero as well and must not divide by it.
    EXPECT_DOUBLE_EQ(countBarWidth(0, 5, 200), 2);
    EXPECT_DOUBLE_EQ(countBarWidth(0, 0, 200), 2);
}

TEST(ActivityCharts, HoursStepsAndGridLines) {
    // Values and steps are in seconds and labels in minutes and seconds. Each pair of neighbouring
    // tops sits on a limit: 240 still fits four lines of 60, while 241 moves to steps of 120 and
    // rounds up to 6:00; 600 and 601 do the same between 120 and 300.
    struct Case {
        qint64 top;
        qint64 step;
        QStringList labels;
    };
    const Case cases[] = {
        {59, 60, {"1:00"}},
        {240, 60, {"1:00", "2:00", "3:00", "4:00"}},
        {241, 120, {"2:00", "4:00", "6:00"}},
        {600, 120, {"2:00", "4:00", "6:00", "8:00", "10:00"}},
        {601, 300, {"5:00", "10:00", "15:00"}},
        {3600,
         300,
         {"5:00", "10:00", "15:00", "20:00", "25:00", "30:00", "35:00", "40:00", "45:00", "50:00", "55:00", "60:00"}},
    };
    for (const Case& c : cases) {
        // The third value sets the scale here, not the 30 before it; a scale that ignored it would
        // cut off the upper marks.
        const QList<ActivityHour> hours{{9, 30, c.top}};
        EXPECT_EQ(hoursScale(hours).step, c.step) << c.top;
        QStringList labels;
        for (const auto& l : hoursGeometry(hours, {}, QSizeF(400, 190)).gridLabels) labels << l.text;
        EXPECT_EQ(labels, c.labels) << c.top;
    }
    // A statistic far out of range still gives at most 12 lines.
    const QList<ActivityHour> huge{{9, 30, 1'000'000'000}};
    EXPECT_LE(hoursGeometry(huge, {}, QSizeF(400, 190)).gridY.size(), 12);
    // Capping the number of lines must not lower the top of the scale, so the step has to grow
    // with the value.
    EXPECT_GE(hoursScale(huge).scale(), 1'000'000'000);
}

TEST(ActivityCharts, HourLabelsSlotsAndSlowHours) {
    QList<ActivityHour> wide;
    // Hours 6 to 20 make 15 slots and get a label every third hour; the 10 slots from 8 to 17
    // below get one every second hour.
    for (int h = 6; h <= 20; ++h) wide.append({h, 60, {}});
    QStringList labels;
    for (const auto& l : hoursGeometry(wide, {}, QSizeF(400, 190)).hourLabels) labels << l.text;
    EXPECT_EQ(labels, (QStringList{"6 am", "9 am", "12 pm", "3 pm", "6 pm"}));
    QList<ActivityHour> narrow;
    for (int h = 8; h <= 17; ++h) narrow.append({h, 60, {}});
    labels.clear();
    for (const auto& l : hoursGeometry(narrow, {}, QSizeF(400, 190)).hourLabels) labels << l.text;
    EXPECT_EQ(labels, (QStringList{"8 am", "10 am", "12 pm", "2 pm", "4 pm"}));
    const auto single = hoursGeometry({{14, 60, {}}}, {}, QSizeF(440, 190));
    ASSERT_EQ(single.dots.size(), 1);
    // A lone hour sits in the middle of its slot: 240 is the centre of a plot running from 40 to
    // 440.
    EXPECT_DOUBLE_EQ(single.dots[0].x, 240);
    EXPECT_EQ(single.hourLabels.size(), 1);
    // An hour counts as slow a little before it reaches 100, which is both the second argument and
    // the highest median here: 96 is slow and 94 is not.
    const auto slow = hoursGeometry({{9, 96, {}}, {10, 94, {}}, {11, 100, 200}}, 100, QSizeF(400, 190));
    EXPECT_TRUE(slow.dots[0].slow);
    EXPECT_FALSE(slow.dots[1].slow);
    EXPECT_TRUE(slow.dots[2].p90Y.has_value());
}

TEST(ActivityCharts, DayLabelsAt31And32Days) {
    const auto days = [](int count) {
        QList<ActivityDay> list;
        const QDate start(2024, 3, 1);  // a Friday
        for (int i = 0; i < count; ++i)
            list.append(ActivityDay{start.addDays(i).toString(Qt::ISODate), i == 5 ? 9 : 1});
        return list;
    };
    // The first label is the highest count, 9 on Mar 6, and date labels follow. Up to 31 days
    // these mark the Mondays; from 32 days on they mark the first of each month, and day 32 is Apr
    // 1, so "Apr" just makes it in.
    QStringList labels;
    for (const auto& l : daysGeometry(days(31), QSizeF(620, 150)).labels) labels << l.text;
    EXPECT_EQ(labels, (QStringList{"9", "Mar 4", "Mar 11", "Mar 18", "Mar 25"}));
    labels.clear();
    for (const auto& l : daysGeometry(days(32), QSizeF(640, 150)).labels) labels << l.text;
    EXPECT_EQ(labels, (QStringList{"9", "Mar", "Apr"}));
    // A period without a Monday or a first of the month has no date label.
    labels.clear();
    // A Tuesday and a Wednesday with equal counts: the peak is labelled once, and the accessible
    // name gives the earlier day.
    const QList<ActivityDay> midweek{{QStringLiteral("2024-03-05"), 2}, {QStringLiteral("2024-03-06"), 2}};
    for (const auto& l : daysGeometry(midweek, QSizeF(200, 150)).labels) labels << l.text;
    EXPECT_EQ(labels, (QStringList{"2"}));
    EXPECT_EQ(daysAccessibleName(midweek), QStringLiteral("Pages per day, highest 2 on Mar 5"));
    // Bars: slot 20, width 14.4, weekends marked.
    const auto g = daysGeometry(days(31), QSizeF(620, 150));
    // 620 / 31 days gives the slot of 20. Bar 1 is Saturday, Mar 2, and bar 5 is the peak, which
    // fills the full plot height of 128 - 18 = 110.
    EXPECT_DOUBLE_EQ(g.bars[0].rect.width(), 0.72 * 20);
    EXPECT_TRUE(g.bars[1].weekend);
    EXPECT_FALSE(g.bars[0].weekend);
    EXPECT_DOUBLE_EQ(g.bars[5].rect.height(), 128 - 18);
}

TEST(ActivityCharts, DaysOutsideTheCalendarGetNoLabel) {
    // Feb 30 has the right form but is no real date, so it must get no label and must not disturb
    // that of Monday, Mar 4.
    const QList<ActivityDay> odd{{QStringLiteral("2024-02-30"), 1}, {QStringLiteral("2024-03-04"), 1}};
    QStringList labels;
    for (const auto& l : daysGeometry(odd, QSizeF(200, 150)).labels) labels << l.text;
    EXPECT_EQ(labels, (QStringList{"1", "Mar 4"}));
}
