/*
 * Covers a room-state entry, the id it travels under, and the helpers for countdown text,
 * countdown input and new button ids. An entry's timer is carried inside its wire id as a "~t"
 * suffix in seconds, so the constructor splits it off and wireId() puts it back. Label, tone and
 * deadline are looked up at call time in a list of buttons, with the entry's own data as the
 * fallback where it has some. The tables concentrate on edges: malformed suffixes, rounding, and
 * values near the 64-bit limits.
 */
#include "models/rooms/room_state.h"

#include <gtest/gtest.h>

using namespace corvane::models;
using namespace std::chrono_literals;

namespace {

const Timestamp kAt = *Timestamp::parse(QStringLiteral("2026-03-02T10:00:00Z"));

// An empty timer means the id is expected to stay whole, suffix and all.
struct WireCase {
    const char* id;
    const char* stateId;
    std::optional<qint64> timer;
};

class RoomStateWireId : public ::testing::TestWithParam<WireCase> {};

TEST_P(RoomStateWireId, SplitsOnlyAPositiveTimerAfterTheLastMarker) {
    const auto& c = GetParam();
    const RoomStateEntry e(kAt, QString::fromUtf8(c.id), QStringLiteral("L"));
    EXPECT_EQ(e.stateId(), QString::fromUtf8(c.stateId));
    if (c.timer) {
        ASSERT_TRUE(e.timer());
        EXPECT_EQ(e.timer()->count(), *c.timer);
    } else {
        EXPECT_FALSE(e.timer());
    }
}

// "a~t1~t2" is cut at the last marker, giving the id "a~t1" and 2 seconds. "~t600" stays whole
// because cutting it would leave no id. Zero, negative, missing and non-numeric timers also leave
// the text untouched, so an id that merely looks like a timed one is not damaged.
INSTANTIATE_TEST_SUITE_P(Table, RoomStateWireId,
                         ::testing::Values(WireCase{"turning~t600", "turning", 600}, WireCase{"~t600", "~t600", {}},
                                           WireCase{"a~t0", "a~t0", {}}, WireCase{"a~t-5", "a~t-5", {}},
                                           WireCase{"a~tx", "a~tx", {}}, WireCase{"a~t1~t2", "a~t1", 2},
                                           WireCase{"ready", "ready", {}}, WireCase{"a~t", "a~t", {}}));

TEST(RoomStateEntry, WireIdRoundTripsAndSuffixReplacesTimerArgument) {
    const RoomStateEntry e(kAt, QStringLiteral("turning"), QStringLiteral("Needs cleaning"), 600s);
    EXPECT_EQ(e.wireId(), QStringLiteral("turning~t600"));
    const RoomStateEntry back(kAt, e.wireId(), e.label());
    EXPECT_EQ(back, e);
    // A suffix in the id wins over the timer argument: 5 seconds, not 99.
    const RoomStateEntry replaced(kAt, QStringLiteral("x~t5"), {}, 99s);
    EXPECT_EQ(replaced.timer(), 5s);
    EXPECT_EQ(RoomStateEntry(kAt, QStringLiteral("x"), {}).wireId(), QStringLiteral("x"));
}

TEST(RoomStateEntry, JsonWritesWireIdAndUtcTime) {
    const RoomStateEntry e(kAt, QStringLiteral("turning~t600"), QStringLiteral("Turning"));
    // The time is written in UTC with milliseconds, even though kAt was parsed from text without
    // them.
    EXPECT_EQ(e.toJson().dump(), R"({"state":"turning~t600","label":"Turning","at":"2026-03-02T10:00:00.000Z"})");
    const auto back = RoomStateEntry::fromJson(e.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, e);
}

// State and time are required and a failure gives an empty result; a missing label is just an
// empty one.
TEST(RoomStateEntry, FromJsonIsLenientButNeedsStateAndTime) {
    const auto read = [](const char* text) { return RoomStateEntry::fromJson(*parseJson(std::string_view(text))); };
    EXPECT_FALSE(read(R"({"state":"ready","at":"not a date"})"));
    EXPECT_FALSE(read(R"({"state":"","at":"2026-03-02T10:00:00Z"})"));
    EXPECT_FALSE(read(R"({"at":"2026-03-02T10:00:00Z"})"));
    EXPECT_FALSE(read(R"({"state":"ready"})"));
    EXPECT_FALSE(read(R"(["state"])"));
    EXPECT_FALSE(read(R"("ready")"));
    const auto noLabel = read(R"({"state":"ready","at":"2026-03-02T10:00:00Z"})");
    ASSERT_TRUE(noLabel);
    EXPECT_EQ(noLabel->label(), QString());
    // A numeric state is taken as its text, and the label loses its surrounding spaces.
    const auto numeric = read(R"({"state":42,"label":"  Ready ","at":"2026-03-02T10:00:00Z"})");
    ASSERT_TRUE(numeric);
    EXPECT_EQ(numeric->stateId(), QStringLiteral("42"));
    EXPECT_EQ(numeric->label(), QStringLiteral("Ready"));
}

TEST(RoomStateEntry, LabelToneAndDeadlineComeFromTheMatchingButton) {
    const QList<RoomStateButton> buttons{
        RoomStateButton({.id = QStringLiteral("ready"), .label = QStringLiteral("Ready"), .tone = 0}),
        RoomStateButton(
            {.id = QStringLiteral("turning"), .label = QStringLiteral("Turn"), .tone = 2, .countdown = 300s})};
    // The entry has no timer of its own and an outdated label, so label, tone and the 300-second
    // countdown all come from the button with the same id.
    const RoomStateEntry turning(kAt, QStringLiteral("turning"), QStringLiteral("Old"));
    EXPECT_EQ(turning.labelIn(buttons), QStringLiteral("Turn"));
    EXPECT_EQ(turning.toneIn(buttons), 2);
    EXPECT_EQ(turning.deadlineIn(buttons), kAt.addSecs(300));

    // The entry's own timer is enough for a deadline, although the "ready" button has no
    // countdown.
    const RoomStateEntry timed(kAt, QStringLiteral("ready~t60"), QStringLiteral("R"));
    EXPECT_EQ(timed.deadlineIn(buttons), kAt.addSecs(60));
    const RoomStateEntry ready(kAt, QStringLiteral("ready"), {});
    EXPECT_FALSE(ready.deadlineIn(buttons));

    // With no matching button the entry's stored label is used, then its id if that label is
    // empty. Tone and deadline have no such fallback and stay empty.
    const RoomStateEntry unknown(kAt, QStringLiteral("gone"), QStringLiteral("Gone away"));
    EXPECT_EQ(unknown.labelIn(buttons), QStringLiteral("Gone away"));
    EXPECT_FALSE(unknown.toneIn(buttons));
    EXPECT_FALSE(unknown.deadlineIn(buttons));
    EXPECT_EQ(RoomStateEntry(kAt, QStringLiteral("gone"), {}).labelIn(buttons), QStringLiteral("gone"));
}

// The timer is the largest signed 64-bit number of seconds, so adding it to the start time, or
// turning it into milliseconds, would overflow. The deadline must still lie after the start.
TEST(RoomStateEntry, HugeTimerDoesNotOverflowTheDeadline) {
    const RoomStateEntry e(kAt, QStringLiteral("a~t9223372036854775807"), {});
    ASSERT_TRUE(e.timer());
    const auto deadline = e.deadlineIn({});
    ASSERT_TRUE(deadline);
    EXPECT_GT(*deadline, kAt);
}

struct CountdownCase {
    qint64 micros;
    const char* text;
};

class CountdownTextTable : public ::testing::TestWithParam<CountdownCase> {};

TEST_P(CountdownTextTable, Formats) {
    EXPECT_EQ(countdownText(std::chrono::microseconds(GetParam().micros)), QString::fromUtf8(GetParam().text));
}

// Seconds are rounded up, towards later: 59.2 s left shows 1:00, and 59.8 s overdue shows +0:59.
// Anything below a millisecond is dropped first, so 1'000 microseconds give 0:01 but 500 give
// 0:00. Hours appear from 3600 seconds on.
INSTANTIATE_TEST_SUITE_P(Table, CountdownTextTable,
                         ::testing::Values(CountdownCase{59'200'000, "1:00"}, CountdownCase{-59'800'000, "+0:59"},
                                           CountdownCase{3'600'000'000, "1:00:00"}, CountdownCase{0, "0:00"},
                                           CountdownCase{245'000'000, "4:05"}, CountdownCase{3'729'000'000, "1:02:09"},
                                           CountdownCase{-42'000'000, "+0:42"}, CountdownCase{1'000, "0:01"},
                                           CountdownCase{500, "0:00"}, CountdownCase{-3'600'999'000, "+1:00:00"}));

// The smallest signed 64-bit value has no positive counterpart, so simply negating it to format
// the overdue part would overflow.
TEST(CountdownText, MostNegativeDurationStaysOverdue) {
    EXPECT_TRUE(countdownText(std::chrono::microseconds(std::numeric_limits<qint64>::min())).startsWith(u'+'));
}

TEST(CountdownFromSeconds, AcceptsOneSecondToTwelveHours) {
    EXPECT_EQ(countdownFromSeconds(QStringLiteral(" 600 ")), 600s);
    EXPECT_EQ(countdownFromSeconds(QStringLiteral("43200")), 43200s);
    EXPECT_EQ(countdownFromSeconds(QStringLiteral("1")), 1s);
    // Each of these gives no countdown: values outside 1 to 43200 are refused, not clamped, and a
    // fraction is not rounded.
    for (const char* bad : {"43201", "0", "-5", "abc", "", "1.5"})
        EXPECT_FALSE(countdownFromSeconds(QString::fromUtf8(bad))) << bad;
    EXPECT_FALSE(countdownFromSeconds(std::nullopt));
}

TEST(NewRoomStateId, CountsUpFromTheNumberOfButtonsPastTakenIds) {
    const QList<RoomStateButton> two{
        RoomStateButton({.id = QStringLiteral("s0"), .label = QStringLiteral("A"), .tone = 0}),
        RoomStateButton({.id = QStringLiteral("s2"), .label = QStringLiteral("B"), .tone = 1})};
    // Counting starts at the list size, 2. "s2" is taken, so the answer is "s3"; the free "s1" is
    // not reused.
    EXPECT_EQ(newRoomStateId(two, QString()), QStringLiteral("s3"));
    EXPECT_EQ(newRoomStateId({}, QStringLiteral("l1")), QStringLiteral("l1s0"));
    // The prefix is part of the id being compared, so "l0s2" doesn't clash with the existing "s2".
    EXPECT_EQ(newRoomStateId(two, QStringLiteral("l0")), QStringLiteral("l0s2"));
}

}  // namespace
