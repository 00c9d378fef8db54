// The person pane over a fake host: title, subtitle and sections per kind of
// person, the label field (eight characters, never half of one, trimmed on
// Enter), blocked rooms offered but inert, checking out closing the pane
// first, a staff member who was never placed, the countdown turning to "over
// by" at zero on the view's clock, and the history's order.

#include "floor_pane_fixture.h"
#include "widgets/floor/plan/floor_pane_parts.h"
#include "widgets/floor/plan/floor_pane_texts.h"
#include "widgets/floor/plan/floor_people_layer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>

using namespace corvane;
using namespace corvane::testing;
using corvane::widgets::floor::PaneStyle;

namespace {

// Taps the person's token on the plan.
void selectPerson(FloorViewFixture& f, const QString& key) {
    // The person must be in the view's data and stand in a room of the plan: the room is read
    // without a check, so someone off the plan cannot be picked this way. Use the view's own
    // selectPerson for them.
    const auto e = f.view->data().plan.byName(*f.view->data().people.value(key).room());
    ASSERT_TRUE(e);
    // The same slots that place the tokens give the spot to tap, so the helper follows the layout
    // when others share the room.
    for (const auto& slot : widgets::floor::slotsIn(f.view->data(), widgets::floor::allStaff(f.view->data()), *e)) {
        if (slot.person.key() != key) continue;
        // A slot's top is a point, and 14 units below it lands on the token; at() then turns plan
        // coordinates into viewport ones.
        const QPoint at = f.at(slot.top + QPointF(0, 14));
        f.press(at);
        f.release(at);
    }
    // Catches a tap that hit something else. It ends only this helper, so the caller's later
    // checks still run and may fail as well.
    ASSERT_EQ(f.view->selection().selectedPerson, key);
}

TEST(FloorPersonPane, TitleAndSectionsPerKindOfPerson) {
    // Patients and staff differ in their sections: staff have no LABEL and no VISIT. A patient
    // with a name shows it ahead of the number, as in "THJ  (#7)".
    struct Case {
        const char* key;
        models::Presence person;
        const char* title;
        const char* subtitle;
        QStringList sections;
    };
    const Case cases[] = {
        {"p12",
         floorPatient(12, "Exam 1"),
         "Patient #12",
         "Patient · In Exam 1",
         {"LABEL", "STATUS", "MOVE TO", "VISIT", "HISTORY"}},
        {"p7",
         floorPatient(7, "Exam 2").copyWith({.name = QStringLiteral("THJ")}),
         "THJ  (#7)",
         "Patient · In Exam 2",
         {"LABEL", "STATUS", "MOVE TO", "VISIT", "HISTORY"}},
        {"s:Ana", floorStaff("Ana", "Exam 2"), "Ana", "Staff · In Exam 2", {"STATUS", "MOVE TO", "HISTORY"}},
    };
    for (const Case& c : cases) {
        FloorViewFixture f;
        auto in = paneData(f, false);
        in.patientButtons = {models::RoomStateButton({.id = "wait", .label = "Waiting", .tone = 1})};
        // The fixture's own people are removed, so the tapped room holds nobody but the person of
        // this case.
        in.people.clear();
        in.people.insert(c.key, c.person);
        f.make(in, f.env());
        selectPerson(f, c.key);
        QWidget* pane = f.view->paneBody();
        EXPECT_EQ(textOf(pane, "floor-pane-title-text"), c.title);
        EXPECT_EQ(textOf(pane, "floor-pane-subtitle"), c.subtitle);
        QStringList sections;
        // Every visible widget is walked in child order and the sections are picked by name
        // prefix, so the comparison covers their order as well as their presence.
        for (QWidget* s : shown<QWidget>(pane))
            if (s->objectName().startsWith("floor-pane-section-"))
                sections << s->objectName().mid(QStringLiteral("floor-pane-section-").size());
        EXPECT_EQ(sections, c.sections) << c.key;
        // Use mode: the title closes the pane.
        EXPECT_EQ(shown(pane, "floor-pane-close").size(), 1);
    }
}

TEST(FloorPersonPane, AStaffMemberNeverPlacedOpensOffThePlan) {
    FloorViewFixture f;
    auto in = paneData(f, false);
    // "Front desk" is on the roster but has no entry in people, so the view has to make up a
    // presence for the pane.
    in.staffNames = {"Ana", "Front desk"};
    auto& view = f.make(in, f.env());
    // Picked from the strip: a listed name without any presence.
    view.selectPerson(QStringLiteral("s:Front desk"));
    QWidget* pane = view.paneBody();
    EXPECT_EQ(textOf(pane, "floor-pane-subtitle"), "Staff · Off the plan");
    EXPECT_EQ(buttonLabelled(pane, "Off the plan"), nullptr) << "no room to leave";
    const auto history = shown<QWidget>(pane, "floor-person-history-row");
    ASSERT_EQ(history.size(), 1);
    // The row's second label holds the times. The made-up presence begins at the view's current
    // time, so no time has passed yet.
    EXPECT_EQ(history.first()->findChildren<QLabel*>().value(1)->text(), "since 11:00 · 00:00:00");
}

TEST(FloorPersonPane, BlockedRoomsAreOfferedButInert) {
    FloorViewFixture f;
    auto in = paneData(f, false);
    // Only Exam 2 is blocked; Hallway stays open as the control that proves a tap on a move button
    // does work.
    in.roomStates.insert("Exam 2", models::RoomStateEntry(floorTestNow(), "blocked", "Blocked"));
    f.make(in, f.env());
    selectPerson(f, "p1");
    QWidget* pane = f.view->paneBody();
    EXPECT_EQ(labelsOf(shown(pane, "floor-move-to")), (QStringList{"Exam 2", "Hallway"})) << "not the own room";
    auto* blocked = buttonLabelled(pane, "Exam 2");
    // The blocked room is marked by its style, read back through the button's property.
    EXPECT_EQ(blocked->property("paneStyle").toInt(), int(PaneStyle::destructive));
    tapButton(blocked);
    // Tapping the blocked room must not reach the host, so the list is still empty before the next
    // two taps.
    EXPECT_TRUE(f.host->calls.isEmpty());
    tapButton(buttonLabelled(f.view->paneBody(), "Hallway"));
    tapButton(buttonLabelled(f.view->paneBody(), "Back to checked in"));
    // The fake host only notes the moves and p1 stays in Exam 1, so the second tap finds the same
    // choices as the first.
    EXPECT_EQ(f.host->calls, (QStringList{"move p1 Hallway", "move p1 none"}));
    EXPECT_EQ(f.view->selection().selectedPerson, "p1") << "moving leaves the person selected";
}

TEST(FloorPersonPane, CheckOutClosesThePaneBeforeTheHostIsCalled) {
    FloorViewFixture f;
    auto in = paneData(f, false);
    // Empty until the callback runs, so a checkout that never happened is told apart from one that
    // found the pane closed.
    std::optional<bool> paneOpenAtCall;
    // The callback has to exist before the view does, so it captures this pointer by reference and
    // reads it only when called, after make has filled it in.
    widgets::FloorPlanView* view = nullptr;
    in.onCheckout = [&](models::Presence) -> QCoro::Task<void> {
        // Reads the selection at the moment of the call; checking it after the tap would not show
        // which came first.
        paneOpenAtCall = view->selection().selectedPerson.has_value();
        co_return;
    };
    view = &f.make(in, f.env());
    selectPerson(f, "p1");
    tapButton(buttonLabelled(view->paneBody(), "Check out"));
    ASSERT_TRUE(paneOpenAtCall);
    // False means the selection was already gone when the host was asked.
    EXPECT_FALSE(*paneOpenAtCall);
}

TEST(FloorPersonPane, LabelKeepsEightCharactersAndSendsTrimmedOnEnter) {
    FloorViewFixture f;
    f.make(paneData(f, false), f.env());
    selectPerson(f, "p1");
    auto* field = shown<QLineEdit>(f.view->paneBody(), "floor-label-field").value(0);
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral(" AB "));
    QTest::keyClick(field, Qt::Key_Return);
    // The four typed characters include a blank at each end; only the two letters are sent.
    EXPECT_EQ(f.host->calls.value(0), "label p1 [AB]");
    field->clear();
    // Seven letters and a flag of two code points each: the flag fits whole as the eighth.
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA");
    QTest::keyClicks(field, QStringLiteral("ABCDEFG"));
    // keyClicks works through a string one QChar at a time and would take the flag apart, so the
    // flag is committed in one piece, as an input method does.
    QInputMethodEvent typed;
    typed.setCommitString(flag);
    QApplication::sendEvent(field, &typed);
    QTest::keyClicks(field, QStringLiteral("XY"));
    // The text is 7 + 4 = 11 UTF-16 units long but counts as eight characters, so X and Y are
    // refused. A limit counted in units would have cut the flag.
    EXPECT_EQ(field->text(), QStringLiteral("ABCDEFG") + flag);
    EXPECT_EQ(textOf(f.view->paneBody(), "floor-label-counter"), "8/8");
    // A rebuild with new data keeps what was typed for the same patient.
    f.view->setData(f.view->data());
    EXPECT_EQ(shown<QLineEdit>(f.view->paneBody(), "floor-label-field").value(0)->text(),
              QStringLiteral("ABCDEFG") + flag);
}

TEST(FloorPersonPane, CountdownTurnsToOverByAtZero) {
    FloorViewFixture f;
    auto in = paneData(f, false);
    // Five minutes to run; the patient's state was set two minutes ago, so 300 - 120 = 180 seconds
    // are left at first.
    in.patientButtons = {
        models::RoomStateButton({.id = "wait", .label = "Waiting", .tone = 1, .countdown = std::chrono::seconds(300)})};
    in.people.insert(
        "p1",
        floorPatient(1, "Exam 1").copyWith({.state = QStringLiteral("wait"), .stateLabel = QStringLiteral("Waiting")}));
    f.make(in, f.env());
    selectPerson(f, "p1");
    QWidget* pane = f.view->paneBody();
    // Looks the label up on each call, so the test still reads the right one if the pane replaces
    // it.
    const auto line = [&] { return shown<QLabel>(pane, "floor-countdown").value(0); };
    ASSERT_NE(line(), nullptr);
    EXPECT_EQ(line()->text(), "Waiting: 3:00 left") << "set two minutes ago, five to run";
    const QColor ink = line()->palette().color(QPalette::WindowText);
    *f.now = floorTestNow().addSecs(180);
    // The clock and the timers are separate: the line above sets the time, and advancing the
    // timers lets the view notice it. 120 + 180 = 300 seconds are used, so exactly zero counts as
    // over.
    f.timers->advance(1000);
    EXPECT_EQ(line()->text(), "Waiting: over by 0:00");
    EXPECT_NE(line()->palette().color(QPalette::WindowText), ink) << "the emergency colour";
    *f.now = floorTestNow().addSecs(305);
    f.timers->advance(1000);
    // 120 + 305 = 425 seconds used, 125 more than the 300 allowed, or 2:05.
    EXPECT_EQ(line()->text(), "Waiting: over by 2:05");
}

TEST(FloorPersonPane, HistoryPutsAMoveBeforeAMarkOfTheSameInstant) {
    const models::Timestamp t = floorTestNow();
    // Two moments with a move and a mark each: an hour ago off the plan and "Lunch", ten minutes
    // ago into Exam 1 and "In". The marks are listed newest first, so the history has to sort them
    // by time.
    const models::Presence p(
        {.kind = models::PresenceKind::staff,
         .name = "Ana",
         .room = QStringLiteral("Exam 1"),
         .since = t.addSecs(-3600),
         .movedAt = t.addSecs(-600),
         .trail = {models::PresenceStop(std::nullopt, t.addSecs(-3600), t.addSecs(-600))},
         .marks = {models::PresenceMark("In", t.addSecs(-600)), models::PresenceMark("Lunch", t.addSecs(-3600))}});
    QStringList titles;
    for (const auto& line : widgets::floor::personHistory(p, t)) titles << line.title;
    // Oldest first, and at each moment the place comes before the mark made there.
    EXPECT_EQ(titles, (QStringList{"Off the plan", "→ Lunch", "Exam 1", "→ In"}));
}

}  // namespace
