// What a screen reader finds on the room list and the floor plan: every Tab
// stop has a name in words, every button, chip, row and header is a button
// with a press action, a chip says whether it is chosen, and a press through
// the screen reader does what a tap does.

#include "room_list/room_list_fixture.h"
#include "support/accessible_controls.h"
#include "support/wait_until.h"
#include "widgets/floor/plan/floor_pane_fixture.h"
#include "widgets/staff/choice_chip.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::testing;
using corvane::widgets::CorvButton;

namespace {

// `world` is in the plan's own units; f.at turns it into a point of the view before the press, and
// the release comes at the same point so that it counts as a tap.
void tapPlanAt(FloorViewFixture& f, QPointF world) {
    const QPoint at = f.at(world);
    f.press(at);
    f.release(at);
}

// Taps the top middle of the named element, clear of the tokens in it.
void tapPlanElement(FloorViewFixture& f, const QString& name) {
    // Unlike a direct selection, this goes through the view's own hit test. Whether the tap
    // selected the element isn't checked here; the callers see it in what the pane then shows.
    const auto e = f.view->data().plan.byName(name);
    ASSERT_TRUE(e);
    tapPlanAt(f, QPointF(e->x() + e->w() / 2, e->y() + 10));
}

// `then` runs once the view exists, so it may tap and select. The returned pointer belongs to the
// fixture, which has to outlive every use of it.
QWidget* planWith(FloorViewFixture& f, bool design, const std::function<void()>& then) {
    f.make(paneData(f, design), f.env());
    then();
    return f.view.get();
}

QWidget* listWith(RoomListFixture& f, const std::function<void()>& then) {
    auto in = f.data();
    in.staffDays = models::StaffDays();
    f.make(in);
    then();
    return f.view.get();
}

}  // namespace

TEST(PressAccessible, EveryTabStopOfTheListAndThePlanIsANamedControlAndEveryButtonPresses) {
    // `open` is handed both fixtures, so one list covers both screens; each entry builds the view
    // it needs and returns its root.
    struct Surface {
        const char* name;
        std::function<QWidget*(FloorViewFixture&, RoomListFixture&)> open;
    };
    const QList<Surface> surfaces = {
        {"room list with a room's state chips open",
         [](FloorViewFixture&, RoomListFixture& l) {
             return listWith(l, [&] { l.click(l.headerAction("Exam 1", "group-state")); });
         }},
        {"room list with call chips and a patient's pane",
         [](FloorViewFixture&, RoomListFixture& l) {
             return listWith(l, [&] {
                 // The call chips belong to Exam 2 and the pane to a patient of Exam 1, so both
                 // are on screen together and are checked in one pass.
                 l.click(l.headerAction("Exam 2", "group-call"));
                 l.tapRow(listPatient(1, QStringLiteral("Exam 1")).key());
             });
         }},
        {"room list with a person's state chips and Locate open",
         [](FloorViewFixture&, RoomListFixture& l) {
             // The row is tapped before its State action, and Locate is opened last, so the
             // person's pane, the chips and Locate are all asked for on one surface.
             return listWith(l, [&] {
                 const QString p1 = listPatient(1, QStringLiteral("Exam 1")).key();
                 l.tapRow(p1);
                 l.click(l.rowAction(p1, "row-state"));
                 l.click(l.button(QStringLiteral("Locate")));
             });
         }},
        {"plan toolbar and a room's pane",
         [](FloorViewFixture& p, RoomListFixture&) {
             return planWith(p, false, [&] { tapPlanElement(p, "Exam 1"); });
         }},
        {"plan with a patient's pane",
         [](FloorViewFixture& p, RoomListFixture&) {
             return planWith(p, false, [&] { p.view->selectPerson(QStringLiteral("p1")); });
         }},
        {"plan with Locate open",
         [](FloorViewFixture& p, RoomListFixture&) { return planWith(p, false, [&] { p.view->toggleLocating(); }); }},
        {"plan designed: a room's pane",
         [](FloorViewFixture& p, RoomListFixture&) { return planWith(p, true, [&] { tapPlanElement(p, "Exam 2"); }); }},
        {"plan designed: a hallway's pane",
         [](FloorViewFixture& p, RoomListFixture&) {
             return planWith(p, true, [&] { tapPlanElement(p, "Hallway"); });
         }},
        {"plan designed: the floor's pane",
         [](FloorViewFixture& p, RoomListFixture&) { return planWith(p, true, [] {}); }},
    };
    for (const Surface& s : surfaces) {
        // Made anew for every surface, so no selection or open chip row carries over; both live
        // until the checks on `root` are done.
        FloorViewFixture plan;
        RoomListFixture list;
        QWidget* root = s.open(plan, list);
        // Runs the events posted while the surface was opened, before its controls are read.
        QCoreApplication::processEvents();
        // Guards the next check: a surface that failed to open would have no controls and so no
        // faults, and would pass unnoticed.
        EXPECT_GT(tabStops(root).size(), 3) << s.name;
        // Compared with an empty text, so that a failure prints the faults themselves.
        EXPECT_EQ(accessibilityFaultText(root), "") << s.name;
    }
}

TEST(PressAccessible, APressFromTheScreenReaderDoesWhatATapDoesAndChipsSayWhichIsChosen) {
    // Both views stay up for the whole list of presses, which run in order and build on each
    // other: × closes the pane the who chip's step opened, and the Blocked chip is there because
    // State… was pressed just before.
    FloorViewFixture plan;
    RoomListFixture list;
    listWith(list, [] {});
    planWith(plan, false, [] {});
    QWidget* pane = plan.view->paneBody();
    // Each zoom step stores the value in its `control` and compares it in `done`, so `control` has
    // to run before the press.
    double zoom = 0;
    // `control` is called only when its turn comes, as many of these widgets appear through the
    // presses before it. `name` is worked out earlier, while the list is being built.
    struct Press {
        const char* what;
        std::function<QWidget*()> control;
        QString name;
        // nullopt is for a plain button with no choice to tell. The who chip starts as false and
        // becomes true by the press; the Blocked chip is true already, and pressing it must still
        // reach the host.
        std::optional<bool> checked;  // before the press
        std::function<bool()> done;
    };
    const QList<Press> presses = {
        {"the plan's + zooms in",
         [&] {
             zoom = plan.view->camera().zoom;
             return shown(plan.view.get(), "floor-zoom-in").value(0);
         },
         QStringLiteral("Zoom in"), std::nullopt, [&] { return plan.view->camera().zoom > zoom; }},
        {"the plan's − zooms out",
         [&] {
             zoom = plan.view->camera().zoom;
             return shown(plan.view.get(), "floor-zoom-out").value(0);
         },
         QStringLiteral("Zoom out"), std::nullopt, [&] { return plan.view->camera().zoom < zoom; }},
        {"a room pane's who chip is picked",
         [&] {
             tapPlanElement(plan, "Exam 1");
             return static_cast<QWidget*>(buttonLabelled(pane, QStringLiteral("Front desk")));
         },
         QStringLiteral("Front desk"), false,
         [&] {
             // Looked up again because the pane may have been rebuilt by the press. Comparing with
             // true also fails when the button tells no choice at all.
             CorvButton* chosen = buttonLabelled(pane, QStringLiteral("Front desk"));
             return plan.view->selection().composeWho == QStringLiteral("Front desk") && chosen &&
                    chosen->accessibleChecked() == true;
         }},
        {"the pane's × closes it", [&] { return shown(pane, "floor-pane-close").value(0); }, QStringLiteral("Close"),
         std::nullopt, [&] { return !plan.view->selection().selectedName; }},
        {"the list's header opens the room", [&] { return list.view->headerOf(QStringLiteral("Lab")); },
         QStringLiteral("Lab"), std::nullopt,
         [&] { return list.view->state().selectedRoom() == QStringLiteral("Lab"); }},
        {"State… opens the room's chips", [&] { return list.headerAction("Lab", "group-state"); },
         QStringLiteral("State… Lab"), std::nullopt,
         [&] { return list.view->state().stateChipsRoom == QStringLiteral("Lab"); }},
        {"the chosen state chip says so and sets the state",
         [&] { return list.chip("room-list-chips-state", QStringLiteral("Blocked")); }, QStringLiteral("Blocked"), true,
         [&] { return list.calls().contains(QStringLiteral("roomstate Lab blocked")); }},
        {"a row opens the person", [&] { return list.view->rowOf(listPatient(2, QStringLiteral("Exam 2")).key()); },
         list.view->rowOf(listPatient(2, QStringLiteral("Exam 2")).key())->accessibleName(), std::nullopt,
         [&] { return list.view->state().selectedPerson() == listPatient(2, QStringLiteral("Exam 2")).key(); }},
    };
    for (const Press& p : presses) {
        QWidget* control = p.control();
        ASSERT_TRUE(control) << p.what;
        EXPECT_EQ(accessibleOf(control)->role(), QAccessible::Button) << p.what;
        EXPECT_EQ(spokenName(control), p.name) << p.what;
        EXPECT_EQ(spokenChecked(control), p.checked) << p.what;
        pressAccessibly(control);
        // Waits for the effect instead of reading it at once, since the press may be carried out a
        // little later.
        EXPECT_TRUE(waitUntil(p.done)) << p.what;
    }
}

TEST(PressAccessible, ADisabledControlIsNotPressedAndQtButtonChipsSayTheirChoice) {
    int taps = 0;
    // No parent owns this button, so the test deletes it itself.
    auto* off = new CorvButton(QStringLiteral("Send"), {});
    off->setOnPressed([&taps] { ++taps; });
    off->setEnabled(false);
    pressAccessibly(off);
    EXPECT_EQ(taps, 0);
    EXPECT_TRUE(accessibleOf(off)->state().disabled);
    delete off;

    widgets::ChoiceChip chip(QStringLiteral("Lunch"), true);
    // Counts into the same `taps`, which the disabled button left at 0, so the 1 expected below
    // means exactly one click came from this chip.
    QObject::connect(&chip, &QAbstractButton::clicked, [&taps] { ++taps; });
    EXPECT_EQ(spokenName(&chip), QStringLiteral("Lunch"));
    EXPECT_EQ(spokenChecked(&chip), true);
    pressAccessibly(&chip);
    EXPECT_EQ(taps, 1);
    // Changed from code, not by a press: the spoken state must follow the chip's selection
    // whichever way it was set.
    chip.setSelected(false);
    EXPECT_EQ(spokenChecked(&chip), false);
}
