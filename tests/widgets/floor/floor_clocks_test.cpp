// The four clock texts of the floor views, as tables of times and their texts.

#include "widgets/floor/floor_clocks.h"

#include <gtest/gtest.h>

using corvane::models::Timestamp;
using namespace corvane::widgets;
using namespace std::chrono;

namespace {

// 2026-03-02 10:00 UTC.
const Timestamp kNow = Timestamp::fromMSecs(1772445600000);

// The hours are not folded into days and may grow past two digits, as 100:00:00 shows. Part
// seconds are dropped: 59999 ms reads 59 seconds, not a minute. A negative age means a start in
// the future and reads as zero.
TEST(FloorClocks, ElapsedClockCountsWholeSecondsAndNeverGoesBelowZero) {
    struct Case {
        qint64 agoMs;
        const char* text;
    } cases[] = {
        {462000, "00:07:42"},
        {(3 * 3600 + 5 * 60 + 9) * 1000LL, "03:05:09"},
        {100 * 3600 * 1000LL, "100:00:00"},
        {999, "00:00:00"},
        {-60000, "00:00:00"},
        {59999, "00:00:59"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(elapsedClock(kNow.addMSecs(-c.agoMs), kNow), QString::fromUtf8(c.text)) << c.agoMs;
}

// The hour has no leading zero, and 23:07 UTC wraps to 0:07 of the next day. The expected texts
// are Berlin's, so another local zone would not match them.
TEST(FloorClocks, ClockTimeIsLocalHourAndTwoDigitMinutes) {
    // Berlin is an hour ahead of UTC in March.
    struct Case {
        const char* utc;
        const char* text;
    } cases[] = {{"2026-03-02T08:05:00Z", "9:05"}, {"2026-03-02T13:30:59Z", "14:30"}, {"2026-03-02T23:07:00Z", "0:07"}};
    for (const Case& c : cases)
        EXPECT_EQ(clockTime(*Timestamp::parse(QString::fromUtf8(c.utc))), QString::fromUtf8(c.text)) << c.utc;
}

// Each unit is cut, not rounded: 45 minutes 59 seconds is 45m, and one second under a day is 23h
// 59m. From a day on, the rest is dropped, so 3 days and 2 hours read 3d.
TEST(FloorClocks, RelativeAgeSteps) {
    struct Case {
        qint64 agoSeconds;
        const char* text;
    } cases[] = {
        {0, "just now"},       {59, "just now"},         {-3600, "just now"},          {60, "1m"},
        {45 * 60 + 59, "45m"}, {3600, "1h 0m"},          {2 * 3600 + 5 * 60, "2h 5m"}, {24 * 3600 - 1, "23h 59m"},
        {24 * 3600, "1d"},     {3 * 86400 + 7200, "3d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(relativeAge(kNow.addSecs(-c.agoSeconds), kNow), QString::fromUtf8(c.text)) << c.agoSeconds;
}

// Unlike the relative age, hours run on past a day, so 25 hours stay 25h 0m. Under a minute,
// negative spans included, it reads <1m.
TEST(FloorClocks, ShortSpanHasNoDayUnit) {
    struct Case {
        seconds span;
        const char* text;
    } cases[] = {
        {seconds(0), "<1m"},  {seconds(59), "<1m"},   {seconds(-600), "<1m"}, {seconds(60), "1m"},
        {minutes(45), "45m"}, {minutes(65), "1h 5m"}, {hours(25), "25h 0m"},  {hours(26), "26h 0m"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shortSpan(duration_cast<microseconds>(c.span)), QString::fromUtf8(c.text)) << c.span.count();
}

}  // namespace
