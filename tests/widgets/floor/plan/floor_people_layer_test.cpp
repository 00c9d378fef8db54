// Who stands where on the plan: the strip's members and order, its title, the
// count line and a patient's countdown, as tables.

#include "widgets/floor/plan/floor_people_layer.h"
#include "models/people/presence.h"
#include "models/people/staff_day.h"

#include <gtest/gtest.h>

using namespace corvane::widgets;
using namespace corvane::widgets::floor;
using namespace corvane::models;

namespace {

// 2026-03-02 10:00 UTC.
const Timestamp kLayerNow = Timestamp::fromMSecs(1772445600000);

// A patient who arrived and last moved ten minutes before kLayerNow. The key comes from the
// number, so patient 2 is "p2"; no room means not placed yet.
Presence patient(int n, std::optional<QString> room, bool gone = false) {
    return Presence({.kind = PresenceKind::patient,
                     .n = n,
                     .room = std::move(room),
                     .since = kLayerNow.addSecs(-600),
                     .movedAt = kLayerNow.addSecs(-600),
                     .gone = gone});
}

// The staff counterpart, known by name: "Ana" has the key "s:Ana". Times match those of patient,
// so neither kind is older than the other.
Presence staff(const QString& name, std::optional<QString> room, bool gone = false) {
    return Presence({.kind = PresenceKind::staff,
                     .name = name,
                     .room = std::move(room),
                     .since = kLayerNow.addSecs(-600),
                     .movedAt = kLayerNow.addSecs(-600),
                     .gone = gone});
}

// Two rooms side by side, each 300 by 200, and five staff names. Only the Lobby can be the waiting
// area, and staffDays is left unset, so a test that needs a register has to set one.
FloorViewInputs office(bool waitingArea) {
    FloorViewInputs data;
    data.plan = FloorPlan(
        {FloorElement("Lobby", FloorElementKind::room, 0, 0, 300, 200, FloorDoorSide::south, 1.0, {}, waitingArea),
         FloorElement("Exam 1", FloorElementKind::room, 300, 0, 300, 200)});
    data.staffNames = {"Ana", "Ben", "Cleo", "Dan", "Eve"};
    return data;
}

// Keys in list order, so one comparison checks both who is in the list and how it is sorted.
QStringList keysOf(const QList<Presence>& people) {
    QStringList keys;
    for (const Presence& p : people) keys << p.key();
    return keys;
}

TEST(FloorPeopleLayer, TheStripHoldsUnplacedAndListedStaffNotInARoomOfThePlan) {
    FloorViewInputs data = office(true);
    // Eve is dropped from the roster, or she would join the strip as one more listed name without
    // a presence.
    data.staffNames = {"Ana", "Ben", "Cleo", "Dan"};
    // Patient 2 comes before patient 1 on purpose, to show the sorting. An empty room name counts
    // as no room, so p1 is in the strip. A patient in a room the plan lacks (p4) stays out of it,
    // while a listed staff member in such a room (Cleo) is in. Ana stands in Exam 1 and Stranger
    // is not on the roster, so both stay out.
    for (const Presence& p :
         {patient(2, std::nullopt), patient(1, QStringLiteral("")), patient(3, QStringLiteral("Exam 1")),
          patient(4, QStringLiteral("Gone room")), staff("Ana", QStringLiteral("Exam 1")),
          staff("Ben", std::nullopt, true), staff("Cleo", QStringLiteral("Old room")), staff("Stranger", std::nullopt)})
        data.people.insert(p.key(), p);
    const QList<Presence> strip = stripPeople(data, allStaff(data), kLayerNow);
    // Patients by number; Ben is gone, Cleo's room is not on the plan, Dan has no presence: all fresh.
    EXPECT_EQ(keysOf(strip), (QStringList{"p1", "p2", "s:Ben", "s:Cleo", "s:Dan"}));
    // Index 3 is Cleo: her stored "Old room" must not survive into the strip's entry.
    EXPECT_FALSE(strip.at(3).room().has_value()) << "a synthetic presence stands in no room";
    EXPECT_TRUE(stripVisible(data.plan, strip));
    EXPECT_FALSE(stripVisible(data.plan, {})) << "with a waiting area and nobody outside the rooms";
    EXPECT_TRUE(stripVisible(office(false).plan, {})) << "without a waiting area it always shows";
}

TEST(FloorPeopleLayer, WithStaffDaysTheStripRanksPatientsThenHereLunchNotInOutAway) {
    FloorViewInputs data = office(true);
    // The roster is deliberately not in the expected order, so the ranks have to come from the
    // staff days; Cleo gets no entry and therefore ranks as not in.
    data.staffNames = {"Eve", "Dan", "Cleo", "Ben", "Ana", "Fay"};
    data.staffDays = StaffDays()
                         .away("Eve", kLayerNow.addSecs(-60), kLayerNow.addSecs(2 * 86400), "Holiday")
                         .out("Dan", kLayerNow.addSecs(-60))
                         .lunch("Ben", kLayerNow.addSecs(-60))
                         .markIn("Ana", kLayerNow.addSecs(-60))
                         .markIn("Fay", kLayerNow.addSecs(-60));
    // Patients lead the strip whatever the staff are doing, so p5 comes before those who are here.
    data.people.insert("p5", patient(5, std::nullopt));
    const QList<Presence> strip = stripPeople(data, allStaff(data), kLayerNow);
    // Ana and Fay are both here: they keep the roster's order.
    EXPECT_EQ(keysOf(strip), (QStringList{"p5", "s:Ana", "s:Fay", "s:Ben", "s:Cleo", "s:Dan", "s:Eve"}));
}

TEST(FloorPeopleLayer, CountLineAndTitles) {
    // Each case changes a fresh office with a waiting area. A register with nobody marked and no
    // register at all are different cases: the first counts everyone as not in, the second shows
    // the drag hint.
    struct Case {
        const char* what;
        std::function<void(FloorViewInputs&)> setUp;
        const char* title;
        const char* subtitle;
    } cases[] = {
        {"nobody marked", [](FloorViewInputs& d) { d.staffDays = StaffDays(); }, "Who's in today", "0 here · 5 not in"},
        {"mixed",
         [](FloorViewInputs& d) {
             // Ana is marked in and Eve stands in a room, which makes 2 here; Ben makes 1 at
             // lunch; Cleo is out and Dan away, and both count as out, which makes 2. Nobody is
             // left over, so the "not in" part is dropped rather than shown as zero.
             d.staffDays = StaffDays()
                               .markIn("Ana", kLayerNow.addSecs(-60))
                               .lunch("Ben", kLayerNow.addSecs(-60))
                               .out("Cleo", kLayerNow.addSecs(-60))
                               .away("Dan", kLayerNow.addSecs(-60), kLayerNow.addSecs(86400), "Course");
             // Eve walked into a room without marking in.
             d.people.insert("s:Eve", staff("Eve", QStringLiteral("Exam 1")));
         },
         "Who's in today", "2 here · 1 at lunch · 2 out"},
        {"all here",
         [](FloorViewInputs& d) {
             StaffDays days;
             // markIn returns the changed register, so the result has to be assigned back on each
             // pass or the marks would be lost.
             for (const QString& n : d.staffNames) days = days.markIn(n, kLayerNow.addSecs(-60));
             d.staffDays = days;
         },
         "Who's in today", "5 here"},
        {"no register", [](FloorViewInputs&) {}, "Off the plan", "Drag a person into a room"},
    };
    for (const Case& c : cases) {
        FloorViewInputs data = office(true);
        c.setUp(data);
        const StripTitle t = stripTitle(data, allStaff(data), kLayerNow);
        EXPECT_EQ(t.title, QString::fromUtf8(c.title)) << c.what;
        EXPECT_EQ(t.subtitle, QString::fromUtf8(c.subtitle)) << c.what;
    }
    // Without a waiting area and without a register the strip is the check-in place, and its title
    // and hint change to match.
    const StripTitle noWaiting = stripTitle(office(false), {}, kLayerNow);
    EXPECT_EQ(noWaiting.title, "Checked in");
    EXPECT_EQ(noWaiting.subtitle, "Take a number, no names needed");
}

TEST(FloorPeopleLayer, CountdownUsesTheFirstMatchingButtonOnly) {
    FloorViewInputs data;
    // Two buttons share the id "seen" and only the later one has a countdown, which shows whether
    // the search stops at the first match.
    data.patientButtons = {
        RoomStateButton({.id = "wait", .label = "Waiting", .tone = 1, .countdown = std::chrono::seconds(300)}),
        RoomStateButton({.id = "seen", .label = "Seen", .tone = 2}),
        RoomStateButton({.id = "seen", .label = "Seen", .tone = 2, .countdown = std::chrono::seconds(60)})};
    // The countdown runs from movedAt, so the seconds passed here are the time already used up.
    auto inState = [](const QString& state, qint64 agoSeconds) {
        return patient(1, QStringLiteral("Exam 1"))
            .copyWith({.movedAt = kLayerNow.addSecs(-agoSeconds), .state = state});
    };
    // 300 seconds to run minus 100 used leaves 200.
    EXPECT_EQ(patientRemaining(data, inState("wait", 100), kLayerNow), std::chrono::seconds(200));
    EXPECT_FALSE(patientRemaining(data, inState("seen", 100), kLayerNow)) << "the first match has no countdown";
    // Staff have no patient state, so there is no countdown for them at all.
    EXPECT_FALSE(patientRemaining(data, staff("Ana", QStringLiteral("Exam 1")), kLayerNow));
    // Exactly zero left is overdue.
    EXPECT_TRUE(isOverdue(patientRemaining(data, inState("wait", 300), kLayerNow)));
    // 299 of 300 seconds used leaves one second, which is still in time.
    EXPECT_FALSE(isOverdue(patientRemaining(data, inState("wait", 299), kLayerNow)));
}

}  // namespace
