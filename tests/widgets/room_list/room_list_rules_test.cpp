// The room list's texts and orders as tables: the row clock and the pane's
// person line (running, left, over, at lunch), the last group's people and
// title, the width rule, Where is and the new day's wording.

#include "widgets/room_list/room_list_rules.h"
#include "room_list_fixture.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::testing;
using namespace corvane::widgets::room_list;
using models::Presence;
using models::StaffDays;

namespace {

// Calls the functions that decide the room list's wording, order and widths directly, on data from
// the fixture and a moment from listNow(), without making a view. Most tests are tables or short
// runs of expectations that reuse one input object and change a single field between checks, so
// the order of those assignments matters. The results go from the clock texts through the last
// group's people and title to the width split and the full sentences.
TEST(RoomListRules, RowClockAndPersonLineReadTheCountdownTheStayAndTheStaffDay) {
    RoomListFixture f;
    auto in = f.data();
    const auto now = listNow();
    struct Row {
        const char* name;
        Presence person;
        bool staffDays;
        QString clock;
        QString line;
    };
    // All marks are set relative to the same now. Ana's, 3600 s old, gives 01:00:00; Bo's lunch
    // began 600 s ago and shows 20:00 left, so a lunch counts down from 30 minutes. Cy gets no
    // mark, which leaves the row clock empty.
    StaffDays days = StaffDays().markIn("Ana", now.addSecs(-3600)).lunch("Bo", now.addSecs(-600));
    // The number given to listPatient() and listStaff() is the age of the stay in seconds: 125
    // reads 00:02:05. The "wait" state counts down from five minutes, so 60 s leaves 4:00 and 342
    // s is 0:42 past 300. The row clock and the person line word the overrun differently, and only
    // the line adds the state. Staff days change a staff member's row clock, while their person
    // line keeps showing the stay.
    const QList<Row> rows = {
        {"a patient without a state runs since the move", listPatient(1, "Exam 1", 125), false, "00:02:05", "00:02:05"},
        {"a countdown with time left", listPatient(2, "Exam 1", 60, QStringLiteral("wait")), false, "4:00 left",
         "wait · 4:00 left"},
        {"a countdown run out", listPatient(3, "Exam 1", 342, QStringLiteral("wait")), false, "+0:42 over",
         "wait · over by 0:42"},
        {"a state without a countdown", listPatient(4, "Exam 1", 60, QStringLiteral("seen")), false, "00:01:00",
         "seen · 00:01:00"},
        {"staff without staff days", listStaff("Ana", "Exam 1", 30), false, "00:00:30", "00:00:30"},
        {"staff here since the first arrival", listStaff("Ana", "Exam 1", 30), true, "01:00:00", "00:00:30"},
        {"staff at lunch with time left", listStaff("Bo", std::nullopt, 30), true, "20:00 left", "00:00:30"},
        {"staff not in yet", listStaff("Cy", std::nullopt, 30), true, "", "00:00:30"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set anew for every row because the input object is shared; otherwise one row's staff
        // days would carry into the next.
        in.staffDays = row.staffDays ? std::optional(days) : std::nullopt;
        EXPECT_EQ(rowClock(row.person, in, now), row.clock);
        EXPECT_EQ(personLine(row.person, in, now), row.line);
    }
    // Lunch over: the time past its end.
    in.staffDays = StaffDays().lunch("Bo", now.addSecs(-40 * 60));
    // Forty minutes into a 30-minute lunch is 10:00 past its end.
    EXPECT_EQ(rowClock(listStaff("Bo", std::nullopt), in, now), "+10:00 over");
    // A staff member's pane line carries their state words.
    in.roomStates.insert("Ana", models::RoomStateEntry(now, "inUse", "In use"));
    // The state is stored under the plain name "Ana", not under the presence key "s:Ana", and the
    // line shows its words "In use" rather than its id "inUse". The clock behind it is still the
    // 30 s stay.
    EXPECT_EQ(personLine(listStaff("Ana", "Exam 1", 30), in, now), "In use · 00:00:30");
}

TEST(RoomListRules, TheLastGroupHoldsTheUnplacedInRankOrderUnderItsTitle) {
    RoomListFixture f;
    const auto now = listNow();
    auto in = f.data();
    // Zed is left out of the known names on purpose: his presence below must not bring him into
    // the group, with or without staff days.
    in.staffNames = {"Ana", "Bo", "Cy", "Di", "Ed"};
    in.people.clear();
    // Patient 5 stands in Exam 1, a room on the board, and so belongs to that room's group.
    // Patient 3's Hall is not on the board, which puts him in the last group along with the people
    // who have no room.
    for (const Presence& p :
         {listPatient(9, std::nullopt), listPatient(3, QStringLiteral("Hall")), listStaff("Cy", std::nullopt),
          listStaff("Ana", std::nullopt), listPatient(5, QStringLiteral("Exam 1")), listStaff("Zed", std::nullopt)})
        in.people.insert(p.key(), p);
    auto keys = [&](const QList<Presence>& people) {
        QStringList out;
        for (const Presence& p : people) out << p.key();
        return out;
    };
    // Off: patients by number (one in a room the board lacks), then known staff by name.
    EXPECT_EQ(keys(elsewherePeople(livePeople(in), in, now)), (QStringList{"p3", "p9", "s:Ana", "s:Cy"}));
    EXPECT_EQ(elsewhereTitle(in), "Checked in, not seated") << "no waiting area on the plan";

    // On: every staff name, ranked here, lunch, not in, out, away, then by name.
    in.staffDays = StaffDays()
                       .away("Ana", now, now.addSecs(86400 * 3), QStringLiteral("Sick"))
                       .out("Bo", now)
                       .lunch("Cy", now)
                       .markIn("Ed", now);
    // Each staff name here has a different rank: Ed is marked in, Cy is at lunch, Di has no mark,
    // Bo is out and Ana is away. Ed, Di and Bo appear without any presence, because with staff
    // days on the names come from staffNames. The patients still come first, by number.
    EXPECT_EQ(keys(elsewherePeople(livePeople(in), in, now)),
              (QStringList{"p3", "p9", "s:Ed", "s:Cy", "s:Di", "s:Bo", "s:Ana"}));

    using models::FloorElement;
    in.plan = models::FloorPlan({FloorElement("Waiting", models::FloorElementKind::room, 0, 0, 100, 100,
                                              models::FloorDoorSide::south, 0.5, {}, true)},
                                true);
    // The titles below depend on the plan having a waiting area, so the test stops here if this
    // one element does not provide it.
    ASSERT_TRUE(in.plan.waitingArea());
    EXPECT_EQ(elsewhereTitle(in), "Who's in today");
    in.staffDays.reset();
    // The plan keeps its waiting area and only the staff days go, so the title falls back from
    // today's staff to the plain one.
    EXPECT_EQ(elsewhereTitle(in), "Off the plan");
}

TEST(RoomListRules, TheWidthRule) {
    struct Row {
        int width;
        bool paneWanted;
        bool listShown, paneShown, paneFull, compact;
        int listWidth;
    };
    // The rows sit on both sides of each limit. Below 900 px the pane replaces the list when
    // wanted, leaving a list width of 0; from 900 px both show, wanted or not, and the pane takes
    // 328 px (900 - 328 = 572). Rows are compact when the list beside the pane is under 600 px, so
    // 920 gives 592 and compact, while 928 gives 600 and not. Without that split the window's own
    // width decides: 599 is compact, 899 is not, even with the list hidden.
    const QList<Row> rows = {
        {599, false, true, false, false, true, 599},  {599, true, false, true, true, true, 0},
        {600, false, true, false, false, false, 600}, {899, false, true, false, false, false, 899},
        {899, true, false, true, true, false, 0},     {900, false, true, true, false, true, 572},
        {920, true, true, true, false, true, 592},    {928, false, true, true, false, false, 600},
    };
    for (const Row& r : rows) {
        // The rows carry no names, so the two inputs identify a failing one.
        SCOPED_TRACE(QStringLiteral("%1 px, pane wanted %2").arg(r.width).arg(r.paneWanted).toStdString());
        const BodyLayout b = bodyLayout(r.width, r.paneWanted);
        EXPECT_EQ(b.listShown, r.listShown);
        EXPECT_EQ(b.paneShown, r.paneShown);
        EXPECT_EQ(b.paneFull, r.paneFull);
        EXPECT_EQ(b.compact, r.compact);
        EXPECT_EQ(b.listWidth, r.listWidth);
    }
}

TEST(RoomListRules, WhereIsAndTheNewDayWording) {
    EXPECT_EQ(whereIs(listPatient(4, QStringLiteral("Exam 2"), 0, QStringLiteral("wait")), "Patient"),
              "Patient #4 is in Exam 2, wait");
    // The second argument is the word used for a patient, so "Guest" replaces "Patient" here. A
    // staff member is called by name, and the word has no effect on the two staff results below.
    EXPECT_EQ(whereIs(listPatient(4, std::nullopt), "Guest"), "Guest #4 is checked in, not seated");
    EXPECT_EQ(whereIs(listStaff("Ana", std::nullopt), "Patient"), "Ana is off the plan");
    EXPECT_EQ(whereIs(listStaff("Ana", QStringLiteral("Lab")), "Patient"), "Ana is in Lab");

    // Only the middle sentence depends on the count; these two parts must stay the same for zero,
    // one and several people. The singular and plural words are passed capitalized and come out in
    // lower case inside the sentence.
    const QString head =
        "Every patient and their history is cleared on every device on this account, and the next "
        "number becomes 1. ";
    const QString tail = " Staff stay where they are. This cannot be undone.";
    EXPECT_EQ(newDayBody(0, "Patient", "Patients"), head + "Nobody is on the list right now." + tail);
    EXPECT_EQ(newDayBody(1, "Patient", "Patients"),
              head + "1 patient is still on the list and will be checked out." + tail);
    EXPECT_EQ(newDayBody(3, "Patient", "Patients"),
              head + "3 patients are still on the list and will be checked out." + tail);
}

}  // namespace
