// The statistics reader and the figures' text forms.

#include "services/activity/activity_data.h"
#include "services/activity/activity_formatters.h"

#include <gtest/gtest.h>

using corvane::services::ActivityData;
using corvane::services::ActivityDay;
using corvane::services::ActivityHour;

namespace {

// Gives no value when the text is refused as a whole; single bad fields inside an accepted answer
// are handled one by one.
std::optional<ActivityData> parse(const char* text) { return ActivityData::tryParse(QString::fromUtf8(text)); }

// Mixes good, missing and wrongly typed fields in one answer, to show that a bad field falls back
// or is dropped without losing the rest. For example, 7.4 days become 7.
TEST(ActivityDataTest, ReadsEveryFieldWithItsDefaults) {
    const auto d = parse(R"({"period":{"days":7.4},"firstDay":"2024-01-02",
        "tiles":{"pages":"12","pagesBefore":3,"medianAnswerSec":41.5,"unackedShare":0.25,"typedShare":1},
        "perDay":[{"day":"2024-03-04","n":2},{"n":4},{"day":"2024-03-05"}],
        "perHour":[{"h":9,"med":30,"p90":80},{"h":"10"}],
        "rooms":[{"label":"Room 1","n":3,"med":12},{"label":""},{"label":7,"n":1}],
        "slowestHour":{"h":9,"med":30,"p90":99},
        "summary":{"text":"  Quiet week.  "},"summaryDue":"true"})");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->days, 7);
    EXPECT_EQ(d->firstDay, QStringLiteral("2024-01-02"));
    EXPECT_EQ(d->pages, 0);  // text is no number
    EXPECT_EQ(d->pagesBefore, 3);
    EXPECT_EQ(d->medianAnswerSec, 42);  // halves away from zero
    EXPECT_FALSE(d->medianAnswerSecBefore);
    EXPECT_EQ(d->unackedShare, 0.25);
    EXPECT_EQ(d->typedShare, 1.0);
    // Of three entries, the one without a day is dropped, while the one without a count is kept
    // with 0.
    ASSERT_EQ(d->perDay.size(), 2);
    EXPECT_EQ(d->perDay[1], (ActivityDay{"2024-03-05", 0}));
    EXPECT_EQ(d->perDay[0].weekday(), 1);  // a Monday
    // The hour given as the text "10" is not accepted as a number, so only hour 9 remains.
    ASSERT_EQ(d->perHour.size(), 1);
    EXPECT_EQ(d->perHour[0], (ActivityHour{9, 30, 80}));
    // The empty label is dropped, but the numeric label 7 is kept as text.
    ASSERT_EQ(d->rooms.size(), 2);
    EXPECT_EQ(d->rooms[1].label, QStringLiteral("7"));
    // The p90 of 99 in the input is ignored for the slowest hour, so the field stays empty.
    EXPECT_EQ(d->slowestHour, (ActivityHour{9, 30, std::nullopt}));
    EXPECT_EQ(d->summary->text, QStringLiteral("Quiet week."));
    EXPECT_FALSE(d->summaryDue);
    EXPECT_TRUE(d->people.isEmpty());

    const auto withSummary = d->withSummary({QStringLiteral("New.")});
    EXPECT_EQ(withSummary.summary->text, QStringLiteral("New."));
    EXPECT_FALSE(withSummary.summaryDue);
    EXPECT_EQ(withSummary.perDay, d->perDay);
}

// Both period and tiles must be present and be objects; an array for tiles is refused. Empty
// objects are enough, and then the period counts as 30 days and a summary of blanks counts as
// none.
TEST(ActivityDataTest, RefusesAnswersWithoutTilesOrPeriod) {
    for (const char* text :
         {"", "not json", "[]", R"({"tiles":{}})", R"({"period":{}})", R"({"period":{},"tiles":[]})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse(text));
    }
    const auto minimal = parse(R"({"period":{},"tiles":{},"summary":{"text":"   "}})");
    ASSERT_TRUE(minimal);
    EXPECT_EQ(minimal->days, 30);
    EXPECT_FALSE(minimal->summary);
}

// Out-of-range values would break a screen that uses them as positions or shares. A bad key or
// count removes the whole entry, while a bad optional figure only empties that figure.
TEST(ActivityDataTest, DropsWhatAScreenCouldNotIndex) {
    const auto d = parse(R"({"period":{"days":-5},"tiles":{"pages":-3,"medianAnswerSec":-1,"unackedShare":1.5},
        "perDay":[{"day":"2024-13-01","n":1},{"day":"2024-02-30","n":1},{"day":"24-1-1","n":1},
                  {"day":"2024-02-29","n":-2},{"day":"2024-02-29","n":5}],
        "perHour":[{"h":24,"med":1},{"h":-1},{"h":23.6},{"h":23,"med":-4,"p90":-1},{"h":0,"med":5}],
        "people":[{"label":"Ann","n":-1},{"label":"Bo","n":2,"med":-3}],
        "slowestHour":{"h":99,"med":1}})");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->days, 30);
    EXPECT_EQ(d->pages, 0);
    EXPECT_FALSE(d->medianAnswerSec);
    EXPECT_FALSE(d->unackedShare);
    // Month 13, 30 February and the short date are no valid days. 2024 is a leap year, so 29
    // February stands, and the entry with 5 survives over the one with -2.
    ASSERT_EQ(d->perDay.size(), 1);
    EXPECT_EQ(d->perDay[0], (ActivityDay{"2024-02-29", 5}));
    // The value 23.6 is dropped, not cut down to 23. The two valid hours keep their input order,
    // 23 before 0.
    ASSERT_EQ(d->perHour.size(), 2);
    EXPECT_EQ(d->perHour[0], (ActivityHour{23, std::nullopt, std::nullopt}));
    EXPECT_EQ(d->perHour[1].h, 0);
    ASSERT_EQ(d->people.size(), 1);
    EXPECT_EQ(d->people[0].label, QStringLiteral("Bo"));
    EXPECT_FALSE(d->people[0].med);
    EXPECT_FALSE(d->slowestHour);
}

TEST(ActivityFormattersTest, Table) {
    using namespace corvane::services;
    EXPECT_EQ(dayLabel("2024-03-05"), "Mar 5");
    EXPECT_EQ(dayLabel("2024-12-31"), "Dec 31");
    EXPECT_EQ(dayLabel("garbage"), "garbage");
    const QList<QPair<int, QString>> hours = {{0, "12 am"}, {1, "1 am"}, {11, "11 am"}, {12, "12 pm"}, {23, "11 pm"}};
    for (const auto& [h, text] : hours) EXPECT_EQ(hourLabel(h), text);
    // When both ends share a half of the day it is named once; otherwise each end carries its own,
    // also across midnight.
    EXPECT_EQ(hourRange(9), "9 to 10 am");
    EXPECT_EQ(hourRange(11), "11 am to 12 pm");
    EXPECT_EQ(hourRange(23), "11 pm to 12 am");
    EXPECT_EQ(mmss(75), "1:15");
    EXPECT_EQ(mmss(5), "0:05");
    EXPECT_EQ(mmss(std::nullopt), "");
    // Below ten percent one decimal is kept, so 0.05 gives 5.0% while 0.1 gives 10%. Zero is
    // written plainly as 0%.
    EXPECT_EQ(pctText(0.042), "4.2%");
    EXPECT_EQ(pctText(0.37), "37%");
    EXPECT_EQ(pctText(0.05), "5.0%");
    EXPECT_EQ(pctText(0.1), "10%");
    EXPECT_EQ(pctText(0.0), "0%");
    EXPECT_EQ(pctText(std::nullopt), "");
    EXPECT_EQ(answerChange(30, 31), "about the same as before");
    EXPECT_EQ(answerChange(40, 30), "10 s slower than before");
    EXPECT_EQ(answerChange(30, 40), "10 s faster than before");
    EXPECT_EQ(answerChange(std::nullopt, 40), "");
    // The change is relative to the earlier figure: (112 - 100) / 100 is +12%. An earlier figure
    // of zero allows no percentage, so a text stands in, or nothing when both are zero.
    EXPECT_EQ(changeText(112, 100, 30), "+12% vs the 30 days before");
    EXPECT_EQ(changeText(90, 100, 7), "-10% vs the 7 days before");
    EXPECT_EQ(changeText(100, 100, 30), "0% vs the 30 days before");
    EXPECT_EQ(changeText(5, 0, 30), "nothing to compare yet");
    EXPECT_EQ(changeText(0, 0, 30), "");
    EXPECT_EQ(thousands(1234567), "1,234,567");
    EXPECT_EQ(thousands(999), "999");
    EXPECT_EQ(thousands(-1000), "-1,000");
}

}  // namespace
