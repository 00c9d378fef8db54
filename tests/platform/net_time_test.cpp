#include "platform/net_time.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace std::chrono;
using corvane::platform::NetTime;
using corvane::platform::parseHttpDate;

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

NetTime::TimePoint at(const QDateTime& t) { return NetTime::TimePoint(milliseconds(t.toMSecsSinceEpoch())); }

TEST(HttpDateTest, ReadsTheThreeForms) {
    const QDateTime expected = utc(1994, 11, 6, 8, 49, 37);
    EXPECT_EQ(parseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), expected);
    EXPECT_EQ(parseHttpDate("Sunday, 06-Nov-94 08:49:37 GMT"), expected);
    EXPECT_EQ(parseHttpDate("Sun Nov  6 08:49:37 1994"), expected);
    EXPECT_EQ(parseHttpDate("Sun Nov 16 08:49:37 1994"), utc(1994, 11, 16, 8, 49, 37));
}

TEST(HttpDateTest, RefusesWhatIsNoHttpDate) {
    for (const char* text : {"", "yesterday", "Sun, 06 Nov 1994 08:49:37 CET", "Sun, 31 Feb 1994 08:49:37 GMT",
                             "Sun, 06 Nov 1994 25:49:37 GMT", "2024-01-01T00:00:00Z", "Sun, 06 Foo 1994 08:49:37 GMT",
                             "Sun, 6 Nov 1994 08:49:37 GMT"}) {
        EXPECT_FALSE(parseHttpDate(text).has_value()) << text;
    }
}

struct ObserveCase {
    const char* name;
    std::optional<QByteArray> age;
    std::optional<QByteArray> date;
    milliseconds roundTrip;
    bool taken;
};

class NetTimeObserveTest : public ::testing::TestWithParam<ObserveCase> {};

TEST_P(NetTimeObserveTest, TakesTheOffsetOnlyUnderItsConditions) {
    const auto& c = GetParam();
    NetTime time;
    const auto sent = at(utc(2026, 3, 1, 12, 0, 0));
    time.observe(c.age, c.date, sent + c.roundTrip, sent);
    EXPECT_EQ(time.observed(), c.taken) << c.name;
    if (c.taken) {
        // Server says 12:00:10, local midpoint is sent + half the round trip.
        EXPECT_EQ(time.offset(), duration_cast<microseconds>(seconds(10) - c.roundTrip / 2)) << c.name;
    } else {
        EXPECT_EQ(time.offset(), microseconds(0)) << c.name;
    }
}

const QByteArray kDate = "Sun, 01 Mar 2026 12:00:10 GMT";

INSTANTIATE_TEST_SUITE_P(
    Cases, NetTimeObserveTest,
    ::testing::Values(ObserveCase{"plain", std::nullopt, kDate, milliseconds(200), true},
                      ObserveCase{"age zero", QByteArray("0"), kDate, milliseconds(200), true},
                      ObserveCase{"age blank", QByteArray(" 0 "), kDate, milliseconds(200), true},
                      ObserveCase{"age one", QByteArray("1"), kDate, milliseconds(200), false},
                      ObserveCase{"age five", QByteArray("5"), kDate, milliseconds(200), false},
                      ObserveCase{"age not a number", QByteArray("soon"), kDate, milliseconds(200), true},
                      ObserveCase{"no date", std::nullopt, std::nullopt, milliseconds(200), false},
                      ObserveCase{"empty date", std::nullopt, QByteArray(""), milliseconds(200), false},
                      ObserveCase{"bad date", std::nullopt, QByteArray("tomorrow"), milliseconds(200), false},
                      ObserveCase{"round trip 10 s", std::nullopt, kDate, milliseconds(10000), true},
                      ObserveCase{"round trip over 10 s", std::nullopt, kDate, milliseconds(10001), false},
                      ObserveCase{"negative round trip", std::nullopt, kDate, milliseconds(-1), false}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(NetTimeTest, NowAddsTheOffsetAndLaterAnswersCorrectIt) {
    NetTime::TimePoint local = at(utc(2026, 3, 1, 12, 0, 0));
    NetTime time([&local] { return local; });
    EXPECT_EQ(time.now(), local);  // no answer yet: the local clock

    time.observe(std::nullopt, QByteArray("Sun, 01 Mar 2026 12:00:30 GMT"), local, local);
    EXPECT_EQ(time.offset(), seconds(30));
    EXPECT_EQ(time.now(), local + seconds(30));

    // Stamped within 11:59:55's second: the nearest offset that says so.
    time.observe(std::nullopt, QByteArray("Sun, 01 Mar 2026 11:59:55 GMT"), local, local);
    EXPECT_EQ(time.offset(), seconds(-4));
    EXPECT_EQ(time.nowDateTime().toMSecsSinceEpoch(), utc(2026, 3, 1, 11, 59, 56).toMSecsSinceEpoch());
}

// A server whose clock is the local one, stamping at every fraction of its second, with
// round trips long and short: after the first answer the clock never steps back by more
// than that answer's half round trip, and it ends within the answers' bounds.
TEST(NetTimeTest, WholeSecondDatesDoNotMoveTheClockBackAndForth) {
    // The first answer is stamped on a second's edge as it comes: its midpoint is ahead.
    NetTime::TimePoint local = at(utc(2026, 3, 1, 12, 0, 0)) - milliseconds(400);
    NetTime time([&local] { return local; });
    const milliseconds firstRoundTrip(400);
    microseconds backMost{0};
    NetTime::TimePoint lastStamp{};
    for (int i = 0; i < 200; ++i) {
        const milliseconds roundTrip = i == 0 ? firstRoundTrip : milliseconds(5 + (i * 37) % 300);
        const NetTime::TimePoint sent = local;
        const NetTime::TimePoint stamped = sent + roundTrip * ((i * 7 + 9) % 10) / 9;  // somewhere in the trip
        local = sent + roundTrip;
        const QDateTime date = QDateTime::fromMSecsSinceEpoch(
            duration_cast<milliseconds>(stamped.time_since_epoch()).count() / 1000 * 1000, QTimeZone::utc());
        time.observe(std::nullopt, date.toString(u"ddd, dd MMM yyyy hh:mm:ss 'GMT'").toLatin1(), local, sent);
        const NetTime::TimePoint stamp = time.now();
        if (i > 0 && stamp < lastStamp) backMost = std::max(backMost, duration_cast<microseconds>(lastStamp - stamp));
        lastStamp = stamp;
        local += milliseconds(13 + (i * 53) % 170);  // the next page a moment later
    }
    EXPECT_LE(backMost, duration_cast<microseconds>(firstRoundTrip / 2));
    EXPECT_LE(time.offset(), microseconds(0) + duration_cast<microseconds>(firstRoundTrip / 2));
    EXPECT_GE(time.offset(), -duration_cast<microseconds>(milliseconds(300)));
}

// Dates have whole seconds: an answer that agrees with the offset within its second keeps
// it, so the clock does not step back by the fraction of a second the date leaves out.
TEST(NetTimeTest, AnAnswerWithinTheDatesSecondKeepsTheOffsetAndOneOutsideMovesIt) {
    NetTime::TimePoint local = at(utc(2026, 3, 1, 12, 0, 0));
    NetTime time([&local] { return local; });
    time.observe(std::nullopt, QByteArray("Sun, 01 Mar 2026 12:00:10 GMT"), local, local);
    ASSERT_EQ(time.offset(), seconds(10));

    local += milliseconds(600);
    const auto before = time.now();
    time.observe(std::nullopt, QByteArray("Sun, 01 Mar 2026 12:00:10 GMT"), local, local - milliseconds(100));
    EXPECT_EQ(time.offset(), seconds(10));
    EXPECT_GE(time.now(), before);

    // The server's clock moved: the answer cannot be read with the old offset.
    local += milliseconds(100);
    time.observe(std::nullopt, QByteArray("Sun, 01 Mar 2026 12:00:12 GMT"), local, local);
    EXPECT_EQ(time.offset(), milliseconds(11300));
}

}  // namespace
