/*
 * Checks the time rules behind the room card without any widget: how overdue time is worded, when
 * a timer counts as over, what share of it is left, and which timer a room shows. Durations are
 * passed in directly and moments are counted from sampleNow(), so the results do not depend on
 * when the test runs.
 */
#include "widgets/rooms/room_state_timer.h"
#include "support/samples/room_state_card_samples.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::widgets;
using namespace std::chrono_literals;
using corvane::testing::sampleNow;
using models::RoomStateEntry;

TEST(RoomStateTimer, OverWordsReadTheOverdueTime) {
    const struct {
        // Negative once the deadline has passed. Part units are dropped, not rounded: 4 min 12.9 s
        // over reads +4:12. From a full hour on the words change to hours and minutes and leave
        // out the seconds, so 26 h 5 min 59 s reads +26h 5m.
        std::chrono::microseconds remaining;
        const char* words;
    } cases[] = {
        {-42s, "+0:42 over"},
        {-(4min + 12s + 900ms), "+4:12 over"},
        {0us, "+0:00 over"},    // exactly at the deadline
        {500us, "+0:00 over"},  // under a millisecond left counts as over
        {-(59min + 59s + 999ms), "+59:59 over"},
        {-60min, "+1h 0m over"},
        {-90min, "+1h 30m over"},
        {-(26h + 5min + 59s), "+26h 5m over"},
    };
    for (const auto& c : cases) EXPECT_EQ(overWords(c.remaining), QString::fromUtf8(c.words)) << c.words;
    // The border is one whole millisecond: anything less counts as over, even though a little time
    // is left.
    EXPECT_TRUE(timerOver(999us));
    EXPECT_FALSE(timerOver(1ms));
    EXPECT_DOUBLE_EQ(runningFraction(6min, 10min), 0.6);
    // The share is held between 0 and 1. One second overdue would otherwise be negative, and 11 of
    // 10 minutes would be 1.1.
    EXPECT_DOUBLE_EQ(runningFraction(-1s, 10min), 0.0);
    EXPECT_DOUBLE_EQ(runningFraction(11min, 10min), 1.0);
}

TEST(RoomStateTimer, ChoosesTheRoomTimerThenTheEarliestPatientDeadline) {
    const auto states = corvane::testing::sampleStates();
    const auto patientStates = corvane::testing::samplePatientStates();
    const auto ago = [](int minutes) { return sampleNow().addSecs(-60LL * minutes); };
    const auto waiting5 = corvane::testing::samplePatient(1, {}, QStringLiteral("waiting"), 5);    // due in 15 min
    const auto seated3 = corvane::testing::samplePatient(2, {}, QStringLiteral("seated"), 3);      // due in 7 min
    const auto seated3b = corvane::testing::samplePatient(5, {}, QStringLiteral("seated"), 3);     // the same moment
    const auto untimed = corvane::testing::samplePatient(6, {}, QStringLiteral("withStaff"), 30);  // no countdown
    // Seated for 9 of 10 minutes, this patient would be due in one minute, ahead of the others, if
    // being gone did not rule them out.
    auto gone = corvane::testing::samplePatient(8, {}, QStringLiteral("seated"), 9).copyWith({.gone = true});

    struct Case {
        const char* what;
        std::optional<RoomStateEntry> entry;
        // The order counts: of two patients with the same deadline, the one listed first is
        // chosen.
        QList<models::Presence> people;
        std::optional<models::Timestamp> deadline;
        // No value means that the timer is the room's own, or that there is none.
        std::optional<int> personN;
        QString label;
        std::chrono::seconds length;
    };
    // Waiting runs for 20 minutes and seated for 10, so a patient waiting for 5 is due in 15 and
    // one seated for 3 is due in 7. The seated one wins although the waiting one is listed first.
    // The button countdown gets its 15 minutes from the state, as its entry carries no length.
    const Case cases[] = {
        {"own timer",
         RoomStateEntry(ago(4), QStringLiteral("inUse"), {}, 10min),
         {seated3},
         ago(4).addSecs(600),
         std::nullopt,
         QStringLiteral("Timer"),
         10min},
        {"button countdown",
         RoomStateEntry(ago(5), QStringLiteral("turning"), {}),
         {},
         ago(5).addSecs(900),
         std::nullopt,
         QString(),
         15min},
        {"untimed state falls to patients",
         RoomStateEntry(ago(5), QStringLiteral("inUse"), {}),
         {waiting5, seated3},
         sampleNow().addSecs(7 * 60),
         2,
         QStringLiteral("Seated"),
         10min},
        {"no entry, patients",
         std::nullopt,
         {waiting5},
         sampleNow().addSecs(15 * 60),
         1,
         QStringLiteral("Waiting"),
         20min},
        {"a tie goes to the first met",
         std::nullopt,
         {seated3b, seated3},
         sampleNow().addSecs(7 * 60),
         5,
         QStringLiteral("Seated"),
         10min},
        {"gone and untimed patients time nothing", std::nullopt, {gone, untimed}, std::nullopt, std::nullopt, {}, 0s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto timer = roomTimer(c.entry, states, c.people, patientStates);
        // Stops the test on a mismatch, because the lines below dereference both values.
        ASSERT_EQ(timer.has_value(), c.deadline.has_value());
        if (!timer) continue;
        EXPECT_EQ(timer->deadline, *c.deadline);
        EXPECT_EQ(timer->person ? std::optional<int>(timer->person->n()) : std::nullopt, c.personN);
        EXPECT_EQ(timer->label, c.label);
        EXPECT_EQ(timer->length, c.length);
    }
}
