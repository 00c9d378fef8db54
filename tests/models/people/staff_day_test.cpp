/*
 * Checks the day register of staff: who is in, at lunch, away or out, and how that register
 * survives being written to a layout and read again. A register is a value, so markIn, lunch, away
 * and out give back a new one and the tests chain or reassign the result. The moment of asking is
 * passed into each query, so statusOf and staffDayCaption can be tried at exact milliseconds
 * around midnight or the end of lunch. The layout tests send the same data through toSets and
 * fromLayout, first with well-formed tags and then with damaged ones.
 */
#include "models/people/staff_day.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

using namespace corvane::models;

namespace {

// Local times; the test program pins TZ to Europe/Berlin.
Timestamp local(int month, int day, int hour, int minute, int second = 0, int ms = 0) {
    // The year is fixed at 2026, so month and day are enough to pick a date. Day limits in these
    // tests are local midnights, which is why the time is built as Qt::LocalTime and not as UTC.
    return Timestamp::fromDateTime(QDateTime(QDate(2026, month, day), QTime(hour, minute, second, ms), Qt::LocalTime));
}

const QString kAnn = QStringLiteral("Ann");

// The stored words are matched letter for letter: a capital or a leading blank makes parse give no
// value. The stored word also differs from the toString text, so the two can't stand in for each
// other.
TEST(StaffDayStatus, WireWordsAreExact) {
    EXPECT_EQ(StaffDayStatusWire::wire(StaffDayStatus::notIn), QStringLiteral("notin"));
    EXPECT_EQ(StaffDayStatusWire::parse(QStringLiteral("away")), StaffDayStatus::away);
    EXPECT_FALSE(StaffDayStatusWire::parse(QStringLiteral("Here")));
    EXPECT_FALSE(StaffDayStatusWire::parse(QStringLiteral(" here")));
    EXPECT_EQ(toString(StaffDayStatus::lunch), QStringLiteral("StaffDayStatus.lunch"));
}

TEST(StaffDays, DefaultsAndCopyWith) {
    const StaffDays d;
    EXPECT_TRUE(d.enabled());
    EXPECT_TRUE(d.announce());
    EXPECT_EQ(d.lunchMinutes(), 30);
    EXPECT_EQ(d.reasons(), (QStringList{"Vacation", "Sick", "Appointment", "Training", "Other"}));
    EXPECT_TRUE(d.entries().isEmpty());
    // An empty set of changes must leave a register that still compares equal to the one it came
    // from.
    EXPECT_TRUE(d.copyWith({}).isSameAs(d));
    EXPECT_EQ(d.copyWith({.lunchMinutes = 45}).lunchMinutes(), 45);
}

// An arrival counts for its own local calendar day. It still holds at 23:59:59.999 and is gone one
// millisecond later, with no call in between to reset it, because statusOf compares the entry with
// the time it is given. The stale entry stays in the register until pruned drops it.
TEST(StaffDays, YesterdaysArrivalIsNotInTodayAndIsPruned) {
    const StaffDays d = StaffDays().markIn(kAnn, local(3, 2, 8, 5));
    EXPECT_EQ(d.statusOf(kAnn, local(3, 2, 23, 59, 59, 999)), StaffDayStatus::here);
    EXPECT_EQ(d.statusOf(kAnn, local(3, 3, 0, 0)), StaffDayStatus::notIn);
    EXPECT_EQ(staffDayCaption(d, kAnn, local(3, 3, 9, 0)), QStringLiteral("Not in yet"));
    EXPECT_TRUE(d.pruned(local(3, 3, 9, 0)).entries().isEmpty());
    EXPECT_EQ(d.pruned(local(3, 2, 9, 0)).entries().size(), 1);
}

// An away entry stores its last day as a date, not as an end time. The 15:30 passed in is cut to
// midnight at the start of 6 March, yet the person stays away through 23:59 that day and is free
// again at 0:00 on 7 March. Comparing the time directly with until would end the absence a day
// early.
TEST(StaffDays, AwayRunsThroughTheLastDay) {
    // Monday 2 March to Friday 6 March.
    const StaffDays d = StaffDays().away(kAnn, local(3, 2, 9, 0), local(3, 6, 15, 30), QStringLiteral("Sick"));
    const auto e = d.entryOf(kAnn, local(3, 2, 9, 0));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->until(), local(3, 6, 0, 0));  // local midnight of the last day
    EXPECT_EQ(d.statusOf(kAnn, local(3, 6, 23, 59)), StaffDayStatus::away);
    EXPECT_EQ(d.statusOf(kAnn, local(3, 7, 0, 0)), StaffDayStatus::notIn);
    EXPECT_EQ(staffDayCaption(d, kAnn, local(3, 4, 12, 0)), QStringLiteral("Sick until Mar 6"));
    // The reason holds only a separator and blanks, so nothing is left after cleaning and the
    // caption falls back to the word Away.
    const StaffDays noReason = StaffDays().away(kAnn, local(3, 2, 9, 0), local(3, 6, 0, 0), QStringLiteral(" ; "));
    EXPECT_EQ(staffDayCaption(noReason, kAnn, local(3, 2, 12, 0)), QStringLiteral("Away until Mar 6"));
}

// The day of the change has 23 hours. Midnight on 29 March plus 24 hours would be 1:00 on 30
// March, and the check at 0:01 would still find the person away, so the end has to come from the
// calendar date.
TEST(StaffDays, AwayAcrossTheSpringClockChange) {
    // Berlin moves its clocks on 29 March 2026; the last day is still a whole local day.
    const StaffDays d = StaffDays().away(kAnn, local(3, 27, 9, 0), local(3, 29, 10, 0), {});
    EXPECT_EQ(d.statusOf(kAnn, local(3, 29, 23, 30)), StaffDayStatus::away);
    EXPECT_EQ(d.statusOf(kAnn, local(3, 30, 0, 1)), StaffDayStatus::notIn);
}

// Coming back from lunch is a second markIn on the same day. The log grows to here 8:05, lunch
// 12:10, here 13:00, while first stays at 8:05, and the caption shows that first arrival and not
// the return at 13:00.
TEST(StaffDays, SecondArrivalKeepsTheFirstAndTheLog) {
    StaffDays d = StaffDays().markIn(kAnn, local(3, 2, 8, 5));
    d = d.lunch(kAnn, local(3, 2, 12, 10));
    d = d.markIn(kAnn, local(3, 2, 13, 0));
    const auto e = d.entryOf(kAnn, local(3, 2, 14, 0));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->first(), local(3, 2, 8, 5));
    ASSERT_EQ(e->log().size(), 3);
    EXPECT_EQ(e->log()[1].status, StaffDayStatus::lunch);
    EXPECT_EQ(staffDayCaption(d, kAnn, local(3, 2, 14, 0)), QStringLiteral("In 8:05"));

    // The next day starts a new log and a new first arrival.
    const StaffDays next = d.markIn(kAnn, local(3, 3, 9, 30));
    const auto n = next.entryOf(kAnn, local(3, 3, 10, 0));
    ASSERT_TRUE(n);
    EXPECT_EQ(n->first(), local(3, 3, 9, 30));
    EXPECT_EQ(n->log().size(), 1);
}

// The absence entered on 2 March is still valid on 4 March, but it was made on another day, so its
// log line isn't carried over. The arrival also wipes the end day and the reason, which would
// otherwise describe a person who is present.
TEST(StaffDays, AwayFromAnEarlierDayDoesNotContinueTheDay) {
    StaffDays d = StaffDays().away(kAnn, local(3, 2, 9, 0), local(3, 6, 0, 0), QStringLiteral("Training"));
    d = d.markIn(kAnn, local(3, 4, 10, 0));
    const auto e = d.entryOf(kAnn, local(3, 4, 10, 0));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->log().size(), 1);
    EXPECT_EQ(e->first(), local(3, 4, 10, 0));
    EXPECT_FALSE(e->until());
    EXPECT_EQ(e->reason(), QString());
}

// The end is the start plus the register's lunch minutes: 12:10 plus 30 gives 12:40. At exactly
// 12:40 lunch isn't over, one millisecond later it is. A person with no entry has no lunch that
// could be over.
TEST(StaffDays, LunchEndsStrictlyAfterUntil) {
    const StaffDays d = StaffDays().lunch(kAnn, local(3, 2, 12, 10));
    EXPECT_EQ(d.entryOf(kAnn, local(3, 2, 12, 10))->until(), local(3, 2, 12, 40));
    EXPECT_FALSE(d.lunchOver(kAnn, local(3, 2, 12, 40)));
    EXPECT_TRUE(d.lunchOver(kAnn, local(3, 2, 12, 40, 0, 1)));
    EXPECT_EQ(staffDayCaption(d, kAnn, local(3, 2, 12, 20)), QStringLiteral("Lunch, back 12:40"));
    EXPECT_FALSE(StaffDays().lunchOver(kAnn, local(3, 2, 13, 0)));
    // The entry is built directly, without an end, which the lunch method would have filled in.
    // Such a lunch doesn't run out, even at 18:00, and the caption leaves out the time of return.
    const StaffDays noEnd(true, true, 30, {}, {{kAnn, StaffDayEntry(kAnn, StaffDayStatus::lunch, local(3, 2, 12, 0))}});
    EXPECT_EQ(staffDayCaption(noEnd, kAnn, local(3, 2, 12, 5)), QStringLiteral("At lunch"));
    EXPECT_FALSE(noEnd.lunchOver(kAnn, local(3, 2, 18, 0)));
}

// Four people cover the four stored states. On the morning of 3 March only Ann's absence reaches
// into the new day; here, out and lunch belong to 2 March and go. The call leaves d as it was, so
// Cy can still be read from it at the end.
TEST(StaffDays, NewDayKeepsValidAwayAndClearDropsAnything) {
    StaffDays d = StaffDays().away(kAnn, local(3, 2, 9, 0), local(3, 6, 0, 0), QStringLiteral("Sick"));
    d = d.markIn(QStringLiteral("Bob"), local(3, 2, 8, 0));
    d = d.out(QStringLiteral("Cy"), local(3, 2, 17, 0));
    d = d.lunch(QStringLiteral("Di"), local(3, 2, 12, 0));
    const StaffDays fresh = d.newDay(local(3, 3, 7, 0));
    ASSERT_EQ(fresh.entries().size(), 1);
    EXPECT_EQ(fresh.entries().value(kAnn).reason(), QStringLiteral("Sick"));
    EXPECT_TRUE(d.clear(kAnn).entryOf(kAnn, local(3, 3, 7, 0)) == std::nullopt);
    // Clearing a name that has no entry changes nothing, and the result still compares equal.
    EXPECT_TRUE(d.clear(QStringLiteral("Nobody")).isSameAs(d));
    EXPECT_EQ(staffDayCaption(d, QStringLiteral("Cy"), local(3, 2, 18, 0)), QStringLiteral("Out today"));
}

TEST(StaffDayTexts, ReasonCleaningClockAndTellName) {
    // The characters ; = , and @ separate the parts of a stored tag, so a reason must not contain
    // them. Each becomes a blank and runs of blanks shrink to one, which turns "Dr; visit=2,
    // @home" into "Dr visit 2 home".
    EXPECT_EQ(cleanStaffReason(QStringLiteral("Dr; visit=2, @home")), QStringLiteral("Dr visit 2 home"));
    EXPECT_EQ(cleanStaffReason(QStringLiteral("  a\t\n b  ")), QStringLiteral("a b"));
    // Marks in and asks at the same moment, so the caption shows just the clock format: twelve
    // hours without a morning or afternoon mark, where hour 0 and hour 12 both read 12.
    const auto caption = [](int h, int m) {
        return staffDayCaption(StaffDays().markIn(kAnn, local(3, 2, h, m)), kAnn, local(3, 2, h, m));
    };
    EXPECT_EQ(caption(8, 5), QStringLiteral("In 8:05"));
    EXPECT_EQ(caption(0, 5), QStringLiteral("In 12:05"));
    EXPECT_EQ(caption(13, 40), QStringLiteral("In 1:40"));
    EXPECT_EQ(caption(12, 0), QStringLiteral("In 12:00"));
    const StaffDays d = StaffDays().markIn(kAnn, local(3, 2, 8, 5));
    // A formatter passed by the caller replaces the built-in clock text but not the word In.
    EXPECT_EQ(staffDayCaption(d, kAnn, local(3, 2, 9, 0), [](Timestamp) { return QStringLiteral("T"); }),
              QStringLiteral("In T"));

    EXPECT_EQ(tellName(QStringLiteral("Front Desk (Reception)")), QStringLiteral("Front Desk"));
    // The part in brackets is dropped only when a name remains in front of it. Here nothing would
    // remain, so the trimmed text is kept whole.
    EXPECT_EQ(tellName(QStringLiteral(" (Reception) ")), QStringLiteral("(Reception)"));
    EXPECT_EQ(tellName(QStringLiteral(" Ann ")), QStringLiteral("Ann"));
}

LayoutItem staffItem(const QString& name, const QString& tag) {
    return LayoutItem(name, 0, QStringLiteral("none"), tag);
}

Layout registerLayout(QList<LayoutItemSet> sets) {
    return Layout(QStringLiteral("id"), {}, kStaffDaysLayoutName, false, false, std::move(sets));
}

TEST(StaffDaysLayout, WritesSortedEntriesAndReadsThemBack) {
    StaffDays d =
        StaffDays().copyWith({.announce = false,
                              .lunchMinutes = 45,
                              .reasons = QStringList{QStringLiteral("Dr; visit=2, @home"), QStringLiteral("Sick")}});
    // The extra 456 microseconds are finer than the stored format. They make the cut to
    // milliseconds visible when the entry is read back.
    d = d.markIn(QStringLiteral("bob"), local(3, 2, 8, 5, 7, 123).addMicros(456));
    d = d.lunch(QStringLiteral("bob"), local(3, 2, 12, 10));
    d = d.away(QStringLiteral("Ann"), local(3, 2, 9, 0), local(3, 6, 0, 0), QStringLiteral("Sick"));
    d = d.out(QStringLiteral("Zed"), local(3, 2, 17, 0));
    const auto sets = d.toSets();
    ASSERT_EQ(sets.size(), 2);
    EXPECT_EQ(sets[0].name(), QStringLiteral("Staff"));
    EXPECT_EQ(sets[0].tag(), QStringLiteral("staffday;on=1;announce=0;lunch=45"));
    EXPECT_EQ(sets[0].size(), 3);
    QStringList names;
    for (const auto& i : sets[0].items()) names << i.value();
    EXPECT_EQ(names, (QStringList{"Ann", "Zed", "bob"}));  // capitals before small letters
    const LayoutItem& bob = sets[0].items()[2];
    EXPECT_EQ(bob.sortOrder(), 2);
    // The since value is the start of the current state, in milliseconds. For bob that is lunch at
    // 12:10; his arrival at 8:05 survives only in the log, and first is recovered from there.
    const QString at = QString::number(local(3, 2, 12, 10).msecs());
    EXPECT_TRUE(bob.tag().startsWith(QStringLiteral("day=lunch;since=") + at + QStringLiteral(";until=")));
    EXPECT_TRUE(bob.tag().contains(QStringLiteral(";log=here@")));
    EXPECT_FALSE(bob.tag().endsWith(u';'));
    EXPECT_EQ(sets[1].tag(), QStringLiteral("staffreasons"));
    EXPECT_EQ(sets[1].items()[0].value(), QStringLiteral("Dr visit 2 home"));

    const StaffDays back = StaffDays::fromLayout(registerLayout(sets));
    EXPECT_FALSE(back.announce());
    EXPECT_TRUE(back.enabled());
    EXPECT_EQ(back.lunchMinutes(), 45);
    EXPECT_EQ(back.reasons(), (QStringList{"Dr visit 2 home", "Sick"}));
    ASSERT_EQ(back.entries().size(), 3);
    const StaffDayEntry& b = back.entries().value(QStringLiteral("bob"));
    // Times come back cut to whole milliseconds.
    EXPECT_EQ(b.first(), local(3, 2, 8, 5, 7, 123));
    EXPECT_EQ(b.until(), local(3, 2, 12, 55));
    ASSERT_EQ(b.log().size(), 2);
    EXPECT_EQ(b.log()[1], (StaffDayLogEntry{StaffDayStatus::lunch, local(3, 2, 12, 10)}));
    EXPECT_EQ(back.entries().value(QStringLiteral("Ann")), d.entries().value(QStringLiteral("Ann")));
    // Writing the register that was read gives the same tag again, so repeated saves don't alter
    // an entry.
    EXPECT_EQ(back.toSets()[0].items()[0].tag(), sets[0].items()[0].tag());
}

TEST(StaffDaysLayout, LenientReading) {
    EXPECT_EQ(StaffDays::fromLayout(std::nullopt), StaffDays::defaults());
    const auto read = [](const QString& staffTag, QList<LayoutItem> items = {}) {
        return StaffDays::fromLayout(registerLayout({LayoutItemSet(QStringLiteral("Staff"), 1, QStringLiteral("white"),
                                                                   QStringLiteral("black"), staffTag, items)}));
    };
    EXPECT_FALSE(read(QStringLiteral("staffday;on=0")).enabled());
    // Only on=0 switches the register off; an unknown word such as no leaves it on. With no
    // reasons set in the layout the default reasons apply.
    for (const char* tag : {"staffday;on=no", "staffday;on=1", "StaffDay"}) {
        const StaffDays d = read(QString::fromUtf8(tag));
        EXPECT_TRUE(d.enabled()) << tag;
        EXPECT_EQ(d.reasons(), StaffDays::defaultReasons()) << tag;
    }
    EXPECT_EQ(read(QStringLiteral("staffday;lunch=abc")).lunchMinutes(), 30);

    const StaffDays entries =
        read(QStringLiteral("staffday"),
             {staffItem(QStringLiteral("  "), QStringLiteral("day=here;since=1000")),
              staffItem(QStringLiteral("Cap"), QStringLiteral("day=Here;since=1000")),
              staffItem(QStringLiteral("NoSince"), QStringLiteral("day=here")),
              staffItem(QStringLiteral("BadSince"), QStringLiteral("day=here;since=12x")),
              staffItem(QStringLiteral("Log"),
                        QStringLiteral("day=here;since=5000;log=here@x,in@5,out@4000,here@5000@1,lunch@4500")),
              staffItem(QStringLiteral("Dup "), QStringLiteral("day=out;since=1")),
              staffItem(QStringLiteral("Dup "), QStringLiteral("day=here;since=2"))});
    // Of seven items two names remain. The blank name, the capital in Here, the missing since and
    // the since of 12x each cost their item. Dup appears twice and the later one counts, with the
    // blank at the end of the name kept.
    ASSERT_EQ(entries.entries().size(), 2);
    const StaffDayEntry log = entries.entries().value(QStringLiteral("Log"));
    // A bad log part is skipped without losing the entry. here@x has no number, in is not a known
    // word and here@5000@1 has one @ too many, which leaves out@4000 and lunch@4500.
    EXPECT_EQ(log.log(), (QList<StaffDayLogEntry>{{StaffDayStatus::out, Timestamp::fromMSecs(4000)},
                                                  {StaffDayStatus::lunch, Timestamp::fromMSecs(4500)}}));
    EXPECT_EQ(entries.entries().value(QStringLiteral("Dup ")).status(), StaffDayStatus::here);

    // Several sets of one kind: the last counts; an empty reasons set gives no reasons.
    const StaffDays last = StaffDays::fromLayout(
        registerLayout({LayoutItemSet(QStringLiteral("Reasons"), 1, {}, {}, QStringLiteral("staffreasons"),
                                      {staffItem(QStringLiteral("B"), {}).copyWith(std::nullopt, 2),
                                       staffItem(QStringLiteral(" A "), {}).copyWith(std::nullopt, 1)}),
                        LayoutItemSet(QStringLiteral("Staff"), 1, {}, {}, QStringLiteral("staffday;lunch=20"), {}),
                        LayoutItemSet(QStringLiteral("Staff"), 1, {}, {}, QStringLiteral("staffday;lunch=25"), {})}));
    // Reasons follow the sort order and not the list order: B has 2 and A has 1. Blanks around
    // them are trimmed.
    EXPECT_EQ(last.reasons(), (QStringList{"A", "B"}));
    EXPECT_EQ(last.lunchMinutes(), 25);
    const StaffDays noReasons = StaffDays::fromLayout(
        registerLayout({LayoutItemSet(QStringLiteral("Reasons"), 0, {}, {}, QStringLiteral("staffreasons"), {})}));
    EXPECT_TRUE(noReasons.reasons().isEmpty());
}

}  // namespace
