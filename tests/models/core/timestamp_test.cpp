/*
 * Checks a point in time kept as a signed count of microseconds since 1970 in UTC, and its
 * conversion from and to ISO text and QDateTime. Parsing gives an optional that is empty for text
 * that is no date or lies out of range, so the tests look at has_value before they use the result
 * where a failure is possible. Most expected values are offsets from kBase, which keeps the
 * sub-second part readable. The tests for text without a zone depend on the time zone of the
 * process.
 */
#include "models/core/timestamp.h"

#include <gtest/gtest.h>

#include <optional>

using corvane::models::Timestamp;

namespace {

// 2024-05-01T10:30:05Z
constexpr qint64 kBase = 1714559405LL * 1000000;

TEST(TimestampTest, ParsesZonedForms) {
    struct Case {
        const char* text;
        qint64 micros;
    };
    // An offset is subtracted to reach UTC: 12:30:05+02:00 and 08:30:05-02 both mean 10:30:05.
    // Missing seconds count as zero, which puts 10:30Z five seconds before kBase. Times before
    // 1970 are negative, so the last microsecond of 1969 is -1.
    const Case cases[] = {
        {"2024-05-01T10:30:05Z", kBase},
        {"2024-05-01T10:30:05.123Z", kBase + 123000},
        {"2024-05-01T10:30:05.123456Z", kBase + 123456},
        {"2024-05-01T10:30:05.1234567Z", kBase + 123456},  // beyond microseconds dropped
        {"2024-05-01T10:30:05,5z", kBase + 500000},
        {"2024-05-01T12:30:05+02:00", kBase},
        {"2024-05-01T12:30:05+0200", kBase},
        {"2024-05-01T08:30:05-02", kBase},
        {"2024-05-01 10:30:05 Z", kBase},
        {"20240501T103005Z", kBase},
        {"2024-05-01T10:30Z", kBase - 5 * 1000000},
        {"1970-01-01T00:00:00Z", 0},
        {"1969-12-31T23:59:59.999999Z", -1},
        {"2024-02-29T00:00:00Z", 1709164800LL * 1000000},
    };
    for (const auto& c : cases) {
        const auto t = Timestamp::parse(QString::fromLatin1(c.text));
        // Stops the test here on a failed parse, since the next line dereferences the optional.
        ASSERT_TRUE(t.has_value()) << c.text;
        EXPECT_EQ(t->micros(), c.micros) << c.text;
    }
}

TEST(TimestampTest, ZoneLessInputIsLocalTime) {
    // Tests run in Europe/Berlin: summer time is two hours ahead of UTC.
    EXPECT_EQ(Timestamp::parse("2024-05-01T12:30:05")->micros(), kBase);
    EXPECT_EQ(Timestamp::parse("2024-05-01T12:30:05.000250")->micros(), kBase + 250);
    // A date alone means local midnight. In January Berlin is one hour ahead of UTC, so the
    // instant falls on the previous day at 23:00.
    EXPECT_EQ(Timestamp::parse("2024-01-15")->toIsoUtc(), "2024-01-14T23:00:00.000Z");
}

TEST(TimestampTest, RejectsWhatIsNoDate) {
    // Out-of-range fields are refused and not carried over: 30 February does not become 1 March,
    // and 24:00 does not become the next day. A space before the Z is accepted elsewhere, but a
    // leading space is not.
    for (const char* text :
         {"", "now", "2024-13-01", "2024-02-30T00:00:00Z", "2023-02-29", "2024-05-01T24:00:00Z", "2024-05-01T10:60:00Z",
          "2024-05-01T10:30:05+02:99", "2024-05-01X10:30", "12345", "2024-05-01T10:30:05Zjunk", " 2024-05-01"}) {
        EXPECT_FALSE(Timestamp::parse(QString::fromLatin1(text)).has_value()) << text;
    }
}

TEST(TimestampTest, SixDigitYearsBeyondTheDateTimeRangeAreRefused) {
    // 100 million days either side of the epoch is the last date-time; further out the
    // microseconds would not fit in 64 bits and used to wrap round to some other time.
    constexpr qint64 kLastSecond = 8'640'000'000'000;
    struct Case {
        const char* text;
        // Empty where the text has to be refused.
        std::optional<qint64> micros;
    };
    // The limit is exact on both sides: 8.64e12 seconds are 8.64e18 microseconds, still below the
    // 9.22e18 that qint64 holds. One microsecond later, or one second earlier than the lower
    // limit, is already refused.
    const Case cases[] = {
        {"+275760-09-13T00:00:00Z", kLastSecond * 1000000},
        {"-271821-04-20T00:00:00Z", -kLastSecond * 1000000},
        {"+275760-09-13T00:00:00.000001Z", std::nullopt},
        {"-271821-04-19T23:59:59Z", std::nullopt},
        {"+300000-01-01T00:00:00Z", std::nullopt},
        {"-300000-01-01T00:00:00Z", std::nullopt},
        {"+999999-12-31T23:59:59.999999Z", std::nullopt},
        {"+300000-01-01T00:00:00", std::nullopt},  // local time goes the same way
        {"-999999-01-01", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto t = Timestamp::parse(QString::fromLatin1(c.text));
        // Compares only whether there is a value; the refused cases end here.
        ASSERT_EQ(t.has_value(), c.micros.has_value()) << c.text;
        if (t) {
            EXPECT_EQ(t->micros(), *c.micros) << c.text;
        }
    }
    // Years that do not fit in four digits are written with a sign and six digits, the same form
    // the parser reads above.
    EXPECT_EQ(Timestamp::fromMicros(kLastSecond * 1000000).toIsoUtc(), "+275760-09-13T00:00:00.000Z");
    EXPECT_EQ(Timestamp::fromMicros(-kLastSecond * 1000000).toIsoUtc(), "-271821-04-20T00:00:00.000Z");
}

TEST(TimestampTest, WritesMillisecondsAlwaysAndMicrosecondsWhenPresent) {
    struct Case {
        qint64 micros;
        const char* iso;
    };
    // Six digits appear only if something remains below the millisecond: 123000 gives .123, but 7
    // gives .000007. For -1 the second is rounded down, so the text shows 23:59:59 plus 999999
    // microseconds.
    const Case cases[] = {
        {kBase, "2024-05-01T10:30:05.000Z"},
        {kBase + 123000, "2024-05-01T10:30:05.123Z"},
        {kBase + 123456, "2024-05-01T10:30:05.123456Z"},
        {kBase + 7, "2024-05-01T10:30:05.000007Z"},
        {-1, "1969-12-31T23:59:59.999999Z"},
        {0, "1970-01-01T00:00:00.000Z"},
    };
    for (const auto& c : cases) EXPECT_EQ(Timestamp::fromMicros(c.micros).toIsoUtc(), c.iso);
}

TEST(TimestampTest, RoundTripsThroughItsOwnText) {
    // The last two values are the first second of year 1 and the last second of year 9999, the
    // ends of the four-digit years.
    for (qint64 us : {kBase, kBase + 1, kBase + 999999, -62135596800LL * 1000000, 253402300799LL * 1000000}) {
        const auto t = Timestamp::fromMicros(us);
        const auto back = Timestamp::parse(t.toIsoUtc());
        ASSERT_TRUE(back.has_value()) << t.toIsoUtc().toStdString();
        EXPECT_EQ(*back, t);
    }
    EXPECT_EQ(Timestamp::parse("0001-01-01T00:00:00Z")->toIsoUtc(), "0001-01-01T00:00:00.000Z");
}

TEST(TimestampTest, ConvertsToAndFromQDateTime) {
    const auto t = Timestamp::fromMicros(kBase + 123456);
    // QDateTime holds milliseconds, so 123 survive and the remaining 456 microseconds are lost.
    EXPECT_EQ(t.toDateTime(), QDateTime::fromMSecsSinceEpoch(kBase / 1000 + 123, Qt::UTC));
    EXPECT_EQ(t.toDateTime().timeSpec(), Qt::UTC);
    // The instant counts and not the zone, so going through local time changes nothing but the
    // lost microseconds.
    EXPECT_EQ(Timestamp::fromDateTime(t.toLocalTime()), Timestamp::fromMicros(kBase + 123000));
    EXPECT_EQ(Timestamp::fromDateTime(QDateTime()), Timestamp());
    // Milliseconds are rounded down, which keeps the remainder positive: -1 = -1 * 1000 + 999.
    // Plain integer division would give 0 and -1.
    EXPECT_EQ(Timestamp::fromMicros(-1).msecs(), -1);
    EXPECT_EQ(Timestamp::fromMicros(-1).subMsecMicros(), 999);
}

TEST(TimestampTest, OrdersAndMeasures) {
    const auto a = Timestamp::fromMicros(kBase);
    const auto b = a.addMicros(1);
    EXPECT_LT(a, b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.addSecs(2), a.addMSecs(2000));
    // Positive when the argument is the later time.
    EXPECT_EQ(a.microsTo(b), 1);
}

}  // namespace
