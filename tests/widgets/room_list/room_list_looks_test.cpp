// A row's and a header's look from the data alone, and their painting into an
// image: no widget, no view.

#include "models/people/staff_day.h"
#include "room_list_fixture.h"
#include "ui/theme/app_theme.h"
#include "widgets/room_list/group_header_look.h"
#include "widgets/room_list/person_row_look.h"
#include "widgets/room_list/room_list_rules.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::testing;
using namespace corvane::widgets::room_list;
using models::Presence;

namespace {

// Everything a look is computed from, held as plain fields that a case changes before asking for
// the facts. The inputs are filled from the fixture, so the fixture has to be declared before
// them.
struct LookBench {
    RoomListFixture fixture;
    widgets::FloorViewInputs in = fixture.data();
    RoomListState state;
    ListColors colors = ListColors::of(ui::classicDimTheme());
    QSet<QString> overdue;

    // Gathered anew at each call, so a change to a field shows in the next look. Overdue is handed
    // in as a set of keys; it is not worked out from the times here.
    LookFacts facts() const { return {in, state, colors, listNow(), overdue}; }
};

TEST(RoomListLooks, ARowShowsTheStateTheClockColoursAndTheActionsTheDataCallFor) {
    LookBench b;
    // A staff member's state sits in the same map as the rooms' states, under the plain name. It
    // is put into the shared inputs, which every case below copies.
    b.in.roomStates.insert("Ana", models::RoomStateEntry(listNow().addSecs(-60), "inUse", "In use"));
    struct Case {
        const char* name;
        Presence person;
        std::function<void(LookBench&)> setUp;
        std::function<void(const RowLook&, const ListColors&)> check;
    };
    const QList<Case> cases = {
        {"a waiting patient: the state in a pill of its tone, Check out",
         listPatient(1, QStringLiteral("Exam 1"), 60, QStringLiteral("wait")), [](LookBench&) {},
         [](const RowLook& r, const ListColors& c) {
             EXPECT_TRUE(r.pill);
             // Tone 3 belongs to the "wait" button among the patient buttons in data(), whose id
             // matches this patient's state.
             EXPECT_EQ(r.wordsColour, c.tones.toneAt(3));
             EXPECT_EQ(r.monogram, "#1");
             EXPECT_EQ(r.name, "Patient #1");
             EXPECT_EQ(r.nameColour, c.ink);
             EXPECT_TRUE(r.checkout);
             EXPECT_FALSE(r.today);
         }},
        {"an overdue patient turns to the emergency colours without a pill",
         listPatient(2, QStringLiteral("Exam 1"), 600, QStringLiteral("wait")),
         [](LookBench& b) { b.overdue.insert("p2"); },
         [](const RowLook& r, const ListColors& c) {
             EXPECT_TRUE(r.overdue);
             EXPECT_FALSE(r.pill);
             // Overdue wins over the state's own tone: the patient is still in "wait", yet tone 3
             // is gone from the words, and the token turns too.
             EXPECT_EQ(r.token, c.emergency);
             EXPECT_EQ(r.wordsColour, c.emergencyText);
             EXPECT_EQ(r.nameColour, c.emergencyText);
         }},
        {"staff show their own state, selected and located", listStaff("Ana", QStringLiteral("Exam 1")),
         [](LookBench& b) {
             // Selection and location go by the prefixed key, unlike the state above, which is
             // found under "Ana".
             b.state.selection = SelPerson{"s:Ana"};
             b.state.locatedKey = "s:Ana";
         },
         [](const RowLook& r, const ListColors& c) {
             EXPECT_EQ(r.words, "In use");
             EXPECT_TRUE(r.pill);
             EXPECT_EQ(r.wordsColour, c.tones.toneAt(1));
             EXPECT_TRUE(r.selected);
             EXPECT_TRUE(r.located);
             EXPECT_FALSE(r.checkout);
         }},
        {"with staff days: a plain name, the day's caption and Today…", listStaff("Bo", QStringLiteral("Lab")),
         [](LookBench& b) {
             // markIn returns the updated days, so the result has to be assigned. The incoming set
             // below takes the plain name, not the "s:" key.
             b.in.staffDays = models::StaffDays().markIn("Bo", listNow().addSecs(-3600));
             b.in.incomingStaff.insert("Bo");
         },
         [](const RowLook& r, const ListColors&) {
             EXPECT_EQ(r.name, "Bo");
             EXPECT_FALSE(r.nameBold);
             // Only the presence of a caption is checked, so its wording can change without
             // breaking this case.
             EXPECT_FALSE(r.caption.isEmpty());
             EXPECT_TRUE(r.today);
             EXPECT_TRUE(r.incoming);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LookBench bench;
        // Each case gets its own bench with a copy of the shared inputs, so a selection or overdue
        // mark from one case cannot reach the next.
        bench.in = b.in;
        c.setUp(bench);
        // Staff choose from the room buttons passed in. A patient gets an empty list and still
        // shows tone 3 for "wait", so those buttons must come from the inputs.
        const auto buttons = c.person.isStaff() ? listRoomButtons() : QList<models::RoomStateButton>{};
        c.check(personRowLook(c.person, buttons, QStringLiteral("Patient"), bench.facts()), bench.colors);
    }
}

TEST(RoomListLooks, AHeaderShowsItsRoomsStateTheTintAndTheCount) {
    struct Case {
        const char* name;
        std::optional<QString> room;
        std::function<void(LookBench&)> setUp;
        std::function<void(const HeaderLook&, const ListColors&)> check;
    };
    const QList<Case> cases = {
        {"a room with a state: its tone, a pill and the age", QStringLiteral("Lab"), [](LookBench&) {},
         [](const HeaderLook& h, const ListColors& c) {
             EXPECT_EQ(h.words, "Blocked");
             EXPECT_TRUE(h.pill);
             // Lab's entry has the id "blocked", whose button has tone 4; its 600 s give the "10m"
             // below.
             EXPECT_EQ(h.bar, c.tones.toneAt(4));
             EXPECT_EQ(h.age, "10m");
             EXPECT_TRUE(h.expanded);
             // An invalid colour stands for no tint at all, which is how a plain header differs
             // from a selected one.
             EXPECT_FALSE(h.background.isValid());
         }},
        {"a room without one: Not set in the faint colour", QStringLiteral("Exam 1"), [](LookBench&) {},
         [](const HeaderLook& h, const ListColors& c) {
             EXPECT_EQ(h.words, "Not set");
             EXPECT_FALSE(h.pill);
             EXPECT_EQ(h.bar, c.faint);
             EXPECT_TRUE(h.age.isEmpty());
         }},
        {"the incoming page's room is tinted before the selection", QStringLiteral("Exam 1"),
         [](LookBench& b) {
             // Both marks are set on the same room on purpose: the header has one background, and
             // the incoming page must win it.
             b.in.incomingRoom = "Exam 1";
             b.state.selection = SelRoom{"Exam 1"};
         },
         [](const HeaderLook& h, const ListColors& c) {
             // rgb() leaves the alpha out, so the hue is compared here and the strength of the
             // tint, 0.18, on its own below.
             EXPECT_EQ(h.background.rgb(), c.incomingTint.rgb());
             EXPECT_NEAR(h.background.alphaF(), 0.18, 0.01);
         }},
        {"a selected, collapsed room", QStringLiteral("Exam 1"),
         [](LookBench& b) {
             b.state.selection = SelRoom{"Exam 1"};
             b.state.collapsed.insert("Exam 1");
         },
         [](const HeaderLook& h, const ListColors& c) {
             EXPECT_EQ(h.background, c.selectedHeader);
             EXPECT_FALSE(h.expanded);
         }},
        {"the last group has no state", std::nullopt, [](LookBench&) {},
         [](const HeaderLook& h, const ListColors&) {
             EXPECT_FALSE(h.room);
             EXPECT_TRUE(h.words.isEmpty());
             EXPECT_FALSE(h.bar.isValid());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LookBench b;
        c.setUp(b);
        // The group for people in no listed room has no room name, so it needs its own key and
        // title, and the empty room is passed on to say that no state applies.
        const QString key = c.room.value_or(elsewhereKey());
        const HeaderLook look =
            groupHeaderLook(key, c.room.value_or(QStringLiteral("Elsewhere")), c.room, 3, listRoomButtons(), b.facts());
        // The count is the caller's: 3 is passed in and must come back, although data() puts at
        // most two people in a room.
        EXPECT_EQ(look.count, 3);
        c.check(look, b.colors);
    }
}

// Starts from a transparent image, so a pixel the painting missed cannot pass for a row or header
// fill.
QImage painted(const std::function<void(QPainter&)>& paint, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paint(p);
    return image;
}

TEST(RoomListLooks, APaintedRowFillsWithTheEmergencyColourWhenOverdueAndTheHeaderWithItsTint) {
    LookBench b;
    const QSize rowSize(600, 52);
    // The frame carries what the look does not: the size, the box for the clock and its text, here
    // 600 s written as "00:10:00".
    const RowFrame frame{rowSize, QRect(480, kRowPad, 80, kRowMainLine), QStringLiteral("00:10:00")};
    const Presence person = listPatient(1, QStringLiteral("Exam 1"), 600, QStringLiteral("wait"));
    // The patient moved 600 s ago, past the 300 s countdown, yet this look stays calm because the
    // overdue set is still empty. Adding "p1" is the one change before the second look, so the two
    // fills differ for that reason alone.
    RowLook calm = personRowLook(person, {}, QStringLiteral("Patient"), b.facts());
    b.overdue.insert("p1");
    RowLook late = personRowLook(person, {}, QStringLiteral("Patient"), b.facts());
    const QFont base;
    // Below the main line and away from the border: the row's fill.
    const QPoint fill(200, 48);
    EXPECT_EQ(painted([&](QPainter& p) { paintPersonRow(p, calm, b.colors, base, frame); }, rowSize).pixelColor(fill),
              b.colors.row);
    EXPECT_EQ(painted([&](QPainter& p) { paintPersonRow(p, late, b.colors, base, frame); }, rowSize).pixelColor(fill),
              b.colors.emergency);

    // Only the header is affected: both row looks were computed before this selection.
    b.state.selection = SelRoom{"Exam 1"};
    const HeaderLook header = groupHeaderLook("Exam 1", "Exam 1", QStringLiteral("Exam 1"), 0, {}, b.facts());
    const QSize headerSize(600, 48);
    const QImage image = painted(
        [&](QPainter& p) {
            paintGroupHeader(p, header, b.colors, base, HeaderFrame{headerSize, 400, 560});
        },
        headerSize);
    // The image is 48 pixels high, so y runs from 0 to 47: 44 is still inside the fill and 47 is
    // the last line, where the border goes.
    EXPECT_EQ(image.pixelColor(300, 44), b.colors.selectedHeader);
    EXPECT_EQ(image.pixelColor(300, 47), b.colors.border) << "the line under the header";
}

}  // namespace
