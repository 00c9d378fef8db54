// The design panes over a fake host: each control hands the host exactly the
// plan it should (sizes snapped and raised, doors added and removed, hallway
// names free or refused, rooms placed and taken off), and the floor pane's
// lists, swatches and reset question.

#include "floor_pane_fixture.h"
#include "support/accessible_controls.h"
#include "support/wait_until.h"
#include "ui/colour_names.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/floor/plan/floor_swatch.h"
#include "widgets/floor/token_palette.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

using namespace corvane;
using namespace corvane::testing;
using models::FloorDoorSide;
using models::FloorElement;
using models::FloorElementKind;

namespace {

// Clicks the element's centre: the plan point is turned into a view point by the fixture, then
// pressed and released with no move between, so it counts as a click and not a drag. A failed
// ASSERT here leaves only this helper, and the calling test runs on.
void selectElement(FloorViewFixture& f, const QString& name) {
    const auto e = f.view->data().plan.byName(name);
    ASSERT_TRUE(e);
    const QPoint at = f.at(QPointF(e->x() + e->w() / 2, e->y() + e->h() / 2));
    f.press(at);
    f.release(at);
    ASSERT_EQ(f.view->selection().selectedName, name);
}

// Selecting the old text first makes the typed keys replace it, and Return commits the field. An
// empty text types no keys, so the old content would stay; the blank cases therefore type spaces
// or set the field directly.
void enter(QLineEdit* field, const QString& text) {
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// Searches the pane anew on each call, so no pointer is kept across a save that may rebuild the
// controls. The result is null when no shown field has that name, which enter() checks for.
QLineEdit* field(FloorViewFixture& f, const QString& name) {
    return shown<QLineEdit>(f.view->paneBody(), name).value(0);
}

TEST(FloorDesignPanes, TypedSizesSnapToTheGridAndStayAtLeast96) {
    struct Case {
        QString width;
        QString height;
        std::optional<QSizeF> saved;
    };
    // The saved sizes fit a grid of 8: 100 is 12.5 steps and goes up to 104, 190 goes to 192, and
    // 50 would snap to 48 but is raised to the least size, 96.
    const Case cases[] = {
        {"100", "200", QSizeF(104, 200)},
        {"50", "190", QSizeF(96, 192)},
        {"288", "192", std::nullopt},  // the size it has
        {"", "200", std::nullopt},
    };
    for (const Case& c : cases) {
        FloorViewFixture f;
        auto in = paneData(f, true);
        in.plan = models::FloorPlan({FloorElement("Exam 1", FloorElementKind::room, 0, 0, 288, 192)}, false);
        f.make(in, f.env());
        selectElement(f, "Exam 1");
        field(f, "floor-width")->setText(c.width);
        // setText() does not emit textEdited, so the signal is sent by hand to make the pane take
        // the width as typed by a user. Nothing is committed until Return in the height field, so
        // both sizes land in one save.
        field(f, "floor-width")->textEdited(c.width);
        enter(field(f, "floor-height"), c.height);
        // No save at all is expected when the size is the one the room has, and also when the
        // width is blank, even though the height of 200 in that case would be a real change.
        if (!c.saved) {
            EXPECT_TRUE(f.host->saved.isEmpty()) << c.width.toStdString();
            continue;
        }
        ASSERT_EQ(f.host->saved.size(), 1);
        const auto room = f.host->saved.first().byName("Exam 1");
        EXPECT_EQ(QSizeF(room->w(), room->h()), *c.saved);
        EXPECT_EQ(QPointF(room->x(), room->y()), QPointF(0, 0)) << "x and y kept";
        // The field must show the size that was saved, not the one typed: after "100" it reads
        // 104.
        EXPECT_EQ(field(f, "floor-width")->text(), QString::number(c.saved->width()));
    }
}

TEST(FloorDesignPanes, DoorsAreAddedOnTheFirstFreeWallAndTheMainDoorCanGo) {
    FloorViewFixture f;
    auto in = paneData(f, true);
    // Each of the four walls has a door already: the main one on the south wall at 1.0, and the
    // three in the list on the others. No wall is free, so adding one has to fall back.
    in.plan = models::FloorPlan(
        {FloorElement("Exam 1", FloorElementKind::room, 0, 0, 288, 192, FloorDoorSide::south, 1.0,
                      {{FloorDoorSide::north, 0.3}, {FloorDoorSide::east, 0.5}, {FloorDoorSide::west, 0.5}})},
        false);
    f.make(in, f.env());
    selectElement(f, "Exam 1");
    tapButton(buttonLabelled(f.view->paneBody(), "+ Door"));
    ASSERT_EQ(f.host->saved.size(), 1);
    const auto doors = f.host->saved.first().byName("Exam 1")->doors();
    // doors() counts the main door with the extra ones: 1 + 3 + the new one makes 5, with the new
    // one last. It shares the south wall with the main door but sits at 0.5, clear of that door's
    // 1.0.
    ASSERT_EQ(doors.size(), 5);
    EXPECT_EQ(doors.last(), (models::FloorDoorSpot{FloorDoorSide::south, 0.5})) << "every wall had one";
    // The main door's ×: the next door becomes the main door.
    tapButton(shown(f.view->paneBody(), "floor-door-remove").value(0));
    ASSERT_EQ(f.host->saved.size(), 2);
    const auto left = f.host->saved.last().byName("Exam 1");
    EXPECT_EQ(left->door(), FloorDoorSide::north);
    // The first saved plan was never handed back with setData(), so this removal starts from the
    // four original doors, not from five: 4 - 1 leaves 3.
    EXPECT_EQ(left->doors().size(), 3);
}

TEST(FloorDesignPanes, ASingleDoorOffersNoRemoveAndSideButtonsMoveIt) {
    FloorViewFixture f;
    f.make(paneData(f, true), f.env());
    selectElement(f, "Exam 2");
    // A room's last door can't be removed, so its × is not shown at all. With one door there is
    // also just one "Left" button, which is why the label is enough to find it below.
    EXPECT_TRUE(shown(f.view->paneBody(), "floor-door-remove").isEmpty());
    tapButton(buttonLabelled(f.view->paneBody(), "Left"));
    ASSERT_EQ(f.host->saved.size(), 1);
    EXPECT_EQ(f.host->saved.first().byName("Exam 2")->door(), FloorDoorSide::west);
}

// By keyboard, a door's controls are found again by the door they stand for, not by
// its number: the × of door 1 leaves the focus off the new door 1's ×, and door 2's
// side chip keeps the focus on door 2's chip, drawn and reported chosen.
TEST(FloorDesignPanes, ADoorsControlsAreFoundAgainByTheirDoorNotByTheirNumber) {
    FloorViewFixture f;
    auto in = paneData(f, true);
    in.plan = models::FloorPlan({FloorElement("Exam 1", FloorElementKind::room, 0, 0, 288, 192, FloorDoorSide::south,
                                              1.0, {{FloorDoorSide::north, 0.3}, {FloorDoorSide::east, 0.5}})},
                                false);
    f.make(in, f.env());
    // Qt reports a focus widget only in the active window, so without this the focus checks and
    // the key helper below would find nothing.
    QApplication::setActiveWindow(f.view->window());
    selectElement(f, "Exam 1");
    // A key to the focused control; the host's saved plan comes back, as the update does.
    const auto key = [&](Qt::Key k) {
        // The key goes to whatever holds the focus now, not to a control the test picked. A focus
        // that slipped to the wrong control would thus act on it, which the last two keys of this
        // test rely on.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus) << "nothing has the focus";
        QTest::keyClick(focus, k);
        ASSERT_TRUE(settle());
        // Before the first save there is no plan to hand back. After it, the newest saved plan
        // goes in through setData(), which is the update the focus has to survive.
        if (f.host->saved.isEmpty()) return;
        auto now = f.view->data();
        now.plan = f.host->saved.last();
        f.view->setData(now);
        ASSERT_TRUE(settle());
    };
    // Finds a side chip by its spoken name, such as "Door 2 Left", because the chips of all doors
    // share one object name. Returns null if no such chip is shown; call it again after an update
    // instead of keeping the pointer.
    const auto chip = [&](const QString& name) -> widgets::CorvButton* {
        for (auto* b : shown(f.view->paneBody(), "floor-door-side"))
            if (b->accessibleName() == name) return b;
        return nullptr;
    };

    widgets::CorvButton* left = chip(QStringLiteral("Door 2 Left"));
    ASSERT_TRUE(left);
    left->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return left->hasFocus(); }));
    key(Qt::Key_Space);
    ASSERT_EQ(f.host->saved.size(), 1);
    // Spoken door numbers start at 1 and the list at 0, so Door 2 is entry 1, the first extra
    // door. It moves here from the north wall to the west.
    EXPECT_EQ(f.host->saved.last().byName("Exam 1")->doors().value(1).side, FloorDoorSide::west);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus->accessibleName(), QStringLiteral("Door 2 Left")) << "not door 1's Left";
    EXPECT_EQ(spokenChecked(focus), std::optional<bool>(true));
    // Door 1 is still on the south wall, so its Bottom chip stays chosen and its Left chip does
    // not: the change to door 2 must not show on the other door's chips.
    EXPECT_EQ(spokenChecked(chip(QStringLiteral("Door 1 Bottom"))), std::optional<bool>(true));
    EXPECT_EQ(spokenChecked(chip(QStringLiteral("Door 1 Left"))), std::optional<bool>(false));

    auto* removeFirst = shown(f.view->paneBody(), "floor-door-remove").value(0);
    ASSERT_TRUE(removeFirst);
    removeFirst->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return removeFirst->hasFocus(); }));
    key(Qt::Key_Space);
    ASSERT_EQ(f.host->saved.size(), 2);
    // Unlike in the test of added doors, the earlier save was handed back, so this × works on the
    // updated plan: 3 doors less 1 leaves 2.
    EXPECT_EQ(f.host->saved.last().byName("Exam 1")->doors().size(), 2);
    focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    // Every × has this object name, so the check rules out the focus landing on any door's ×, not
    // just on the one that moved up to first place.
    EXPECT_NE(focus->objectName(), QStringLiteral("floor-door-remove")) << "not the next door's ×";
    key(Qt::Key_Space);
    key(Qt::Key_Return);
    EXPECT_EQ(f.host->saved.size(), 2) << "the next keys remove no other door";
}

// A hallway refuses what a new room refuses: an element's name, a board room not
// yet placed (it could never be placed then, and its people would stand in the
// hallway) and a staff name.
TEST(FloorDesignPanes, HallwayRenameTakesOnlyAFreeName) {
    struct Case {
        QString typed;
        std::optional<QString> saved;
    };
    // Each case gets a fresh fixture, so the saves counted belong to that name alone. The last one
    // shows that outer spaces are trimmed before saving: " Corridor " is stored as "Corridor".
    for (const Case& c :
         {Case{"Exam 1", std::nullopt}, Case{"  ", std::nullopt}, Case{"Hallway", std::nullopt},
          Case{"Lab", std::nullopt}, Case{"Ana", std::nullopt}, Case{" Corridor ", QStringLiteral("Corridor")}}) {
        FloorViewFixture f;
        auto in = paneData(f, true);
        in.roomNames << QStringLiteral("Lab");
        f.make(in, f.env());
        selectElement(f, "Hallway");
        enter(field(f, "floor-rename"), c.typed);
        if (!c.saved) {
            EXPECT_TRUE(f.host->saved.isEmpty()) << c.typed.toStdString();
            continue;
        }
        ASSERT_EQ(f.host->saved.size(), 1);
        EXPECT_TRUE(f.host->saved.first().byName(*c.saved));
        // The selection is held by name, so it has to follow the rename; with the old name kept,
        // it would point at an element the plan no longer has.
        EXPECT_EQ(f.view->selection().selectedName, *c.saved);
    }
}

// A room takes only a name a new room could take: not a hallway's, another room's
// or a staff name (the board's button and the plan would part), nor an empty or
// unchanged one. A refused name stays in the field and the room stays selected.
TEST(FloorDesignPanes, RoomRenameRefusesWhatCreationRefuses) {
    struct Case {
        QString typed;
        std::optional<QString> renamed;
    };
    for (const Case& c :
         {Case{"Hallway", std::nullopt}, Case{"Exam 2", std::nullopt}, Case{"Ana", std::nullopt},
          Case{"  ", std::nullopt}, Case{"Exam 1", std::nullopt}, Case{" Surgery ", QStringLiteral("Surgery")}}) {
        FloorViewFixture f;
        auto in = paneData(f, true);
        QStringList renames;
        // A room's rename goes through this callback and not through a saved plan, so the test
        // records the calls. The names are taken by value, which keeps them in the coroutine's own
        // frame.
        in.onRenameRoom = [&renames](QString from, QString to) -> QCoro::Task<void> {
            renames << from + " > " + to;
            co_return;
        };
        f.make(in, f.env());
        selectElement(f, "Exam 1");
        enter(field(f, "floor-rename"), c.typed);
        // Lets pending work run before looking, so that an accepted rename has arrived and a
        // wrongly accepted one would be caught too.
        ASSERT_TRUE(corvane::testing::settle());
        if (!c.renamed) {
            EXPECT_TRUE(renames.isEmpty()) << c.typed.toStdString();
            EXPECT_EQ(f.view->selection().selectedName, QStringLiteral("Exam 1")) << c.typed.toStdString();
            continue;
        }
        EXPECT_EQ(renames, QStringList{"Exam 1 > " + *c.renamed});
        EXPECT_EQ(f.view->selection().selectedName, *c.renamed);
    }
}

TEST(FloorDesignPanes, AddedHallwaysTakeTheFirstFreeName) {
    struct Case {
        QStringList halls;
        QStringList boardRooms;
        QString name;
    };
    // Counting goes from "Hallway" straight to "Hallway 2". Names on the plan and names of board
    // rooms both count as taken: in the third case no hallway is called "Hallway", but a board
    // room is, so the new one becomes "Hallway 2".
    const Case cases[] = {
        {{"Hallway"}, {"Exam 1", "Exam 2"}, "Hallway 2"},
        {{"Hallway", "Hallway 2"}, {"Exam 1"}, "Hallway 3"},
        {{"Corridor"}, {"Hallway"}, "Hallway 2"},
    };
    for (const Case& c : cases) {
        FloorViewFixture f;
        auto in = paneData(f, true);
        QList<FloorElement> elements;
        // The halls are 72 high and start 100 apart, so they don't overlap.
        for (int i = 0; i < c.halls.size(); ++i)
            elements << FloorElement(c.halls[i], FloorElementKind::hall, 0, 100.0 * i, 480, 72);
        in.plan = models::FloorPlan(elements, false);
        in.roomNames = c.boardRooms;
        f.make(in, f.env());
        tapButton(buttonLabelled(f.view->paneBody(), "+ Hallway"));
        ASSERT_EQ(f.host->saved.size(), 1);
        const auto hall = f.host->saved.first().byName(c.name);
        ASSERT_TRUE(hall) << c.name.toStdString();
        EXPECT_TRUE(hall->isHall());
        EXPECT_EQ(QSizeF(hall->w(), hall->h()), QSizeF(480, 72));
    }
}

TEST(FloorDesignPanes, UnplacedRoomsArePlacedAndTakenOffAgain) {
    FloorViewFixture f;
    auto in = paneData(f, true);
    in.roomNames = {"Exam 1", "Exam 2", "Lab"};
    auto& view = f.make(in, f.env());
    // Only board rooms missing from the plan get a button: Exam 1 and Exam 2 are placed already,
    // which leaves Lab.
    EXPECT_EQ(labelsOf(shown(view.paneBody(), "floor-place-room")), QStringList{"+ Lab"});
    EXPECT_TRUE(shown<QLabel>(view.paneBody(), "floor-pane-hint").value(0)->text() != "Every room is on the plan.");
    tapButton(buttonLabelled(view.paneBody(), "+ Lab"));
    ASSERT_EQ(f.host->saved.size(), 1);
    const auto lab = f.host->saved.first().byName("Lab");
    ASSERT_TRUE(lab);
    EXPECT_EQ(QSizeF(lab->w(), lab->h()), QSizeF(288, 192));
    // A room just placed is selected at once, so "Take off plan" further down acts on Lab without
    // another click.
    EXPECT_EQ(view.selection().selectedName, "Lab");
    // The host adopts it: the list empties and says so.
    in.plan = f.host->saved.first();
    view.setData(in);
    tapButton(buttonLabelled(view.paneBody(), "Take off plan"));
    ASSERT_EQ(f.host->saved.size(), 2);
    EXPECT_FALSE(f.host->saved.last().byName("Lab"));
    // Once its element is off the plan, the selection must go as well, or it would name something
    // that is not there.
    EXPECT_FALSE(view.selection().selectedName);
}

TEST(FloorDesignPanes, SwatchesNameThemselvesAndSaveTheColour) {
    FloorViewFixture f;
    f.make(paneData(f, true), f.env());
    QStringList names;
    QStringList descriptions;
    int chosen = 0;
    for (auto* s : shown<widgets::floor::FloorSwatch>(f.view->paneBody())) {
        names << s->accessibleName();
        descriptions << s->accessibleDescription();
        chosen += s->isChecked();
    }
    // Two rows of the same ten palette colours, patient icons first and staff icons after, so
    // entry 10 starts the staff row. The spoken names repeat between the rows, and only the
    // descriptions tell them apart.
    ASSERT_EQ(names.size(), 20);
    // Each heard by its colour, not by a number; what it colours comes after.
    const QList<QColor> palette = widgets::tokenPalette(ui::AppThemeLookup::of(f.view->paneBody()));
    EXPECT_EQ(names.mid(0, 10), ui::colourNames(palette));
    EXPECT_EQ(names.mid(10), ui::colourNames(palette));
    EXPECT_EQ(descriptions.first(), "Patient icons color");
    EXPECT_EQ(descriptions[10], "Staff icons color");
    EXPECT_EQ(chosen, 2);
    // Swatch 12 is the third of the staff row: 12 - 10 gives the palette index 2 that is saved.
    shown<widgets::floor::FloorSwatch>(f.view->paneBody())[12]->click();
    ASSERT_EQ(f.host->saved.size(), 1);
    EXPECT_EQ(f.host->saved.first().staffColor(), 2);
}

TEST(FloorDesignPanes, ResetAsksThenLaysOutTheRoomsWithDefaults) {
    for (const bool yes : {false, true}) {
        FloorViewFixture f;
        auto in = paneData(f, true);
        // Starts from a staff list and colours that differ from the defaults checked below (6 for
        // patients, 5 for staff), so a reset that kept any of them would fail.
        in.plan = twoRoomPlan(false).copyWith({.staff = QStringList{"Ana"}, .patientColor = 1, .staffColor = 2});
        f.make(in, f.env());
        tapButton(buttonLabelled(f.view->paneBody(), "Reset design"));
        QDialog* dialog = f.view->findChild<QDialog*>("floor-reset-dialog");
        ASSERT_NE(dialog, nullptr);
        if (yes)
            dialog->findChild<QPushButton*>("floor-reset-dialog-confirm")->click();
        else
            dialog->reject();
        if (yes) {
            // The save follows the answer only after the event loop has run, so it is waited for.
            // A refusal has no event to wait for, so there the pending work is run out and nothing
            // may have been saved.
            ASSERT_TRUE(waitUntil([&] { return !f.host->saved.isEmpty(); }));
            const auto& plan = f.host->saved.first();
            EXPECT_TRUE(plan.staff().isEmpty());
            EXPECT_EQ(plan.patientColor(), 6);
            EXPECT_EQ(plan.staffColor(), 5);
            EXPECT_FALSE(plan.locked());
            EXPECT_TRUE(plan.byName("Exam 1") && plan.byName("Exam 2"));
        } else {
            corvane::testing::settle();
            EXPECT_TRUE(f.host->saved.isEmpty());
        }
    }
}

TEST(FloorDesignPanes, TheLockSavesTheFlippedPlanAndClearsTheSelection) {
    FloorViewFixture f;
    f.make(paneData(f, true), f.env());
    selectElement(f, "Exam 1");
    // The lock sits in the toolbar and not in the pane body, so it is looked up in the toolbar's
    // slot.
    tapButton(shown(f.view->toolbarSlot(), "floor-lock").value(0));
    EXPECT_FALSE(f.view->selection().selectedName);
    ASSERT_EQ(f.host->saved.size(), 1);
    EXPECT_TRUE(f.host->saved.first().locked());
}

}  // namespace

namespace {

// The flow's plan is saved by the view, unless the host saved it with its Where buttons.
TEST(FloorDesignPanes, FromAPhotoSavesTheFlowsPlanUnlessTheHostSavedItAndRefitsOrNothing) {
    // gives says whether the flow returns a plan, savedByHost whether that plan is marked as saved
    // already, and viewSaves how many saves the view itself must make.
    struct Case {
        const char* name;
        bool gives;
        bool savedByHost;
        int viewSaves;
    };
    for (const Case& c : {Case{"nothing read", false, false, 0}, Case{"a plan", true, false, 1},
                          Case{"a plan saved with its rooms", true, true, 0}}) {
        SCOPED_TRACE(c.name);
        FloorViewFixture f;
        auto env = f.env();
        const models::FloorPlan read({FloorElement("Front", FloorElementKind::room, 32, 32, 288, 192)}, false);
        bool asked = false;
        // Stands in for the photo flow and answers with the case's result. It sets asked before
        // returning, so the test can tell a flow that gave nothing from one that never started.
        env.fromPhoto = [c, read, &asked](QWidget*, models::FloorPlan, corvane::widgets::FloorPhotoRoomsAndPlan,
                                          QStringList) -> QCoro::Task<std::optional<corvane::widgets::FloorPhotoPlan>> {
            asked = true;
            if (!c.gives) co_return std::nullopt;
            co_return corvane::widgets::FloorPhotoPlan{read, c.savedByHost};
        };
        f.make(paneData(f, true), env);
        tapButton(buttonLabelled(f.view->paneBody(), "From a photo"));
        ASSERT_TRUE(waitUntil([&] { return asked; }));
        // An expected save is waited for. Where none is expected, pending work is run out first,
        // so a second save of a plan the host already stored would show up in the count.
        if (c.viewSaves) {
            ASSERT_TRUE(waitUntil([&] { return !f.host->saved.isEmpty(); }));
        } else {
            corvane::testing::settle();
        }
        EXPECT_EQ(f.host->saved.size(), c.viewSaves);
        if (c.viewSaves) {
            EXPECT_TRUE(f.host->saved.first().sameContentAs(read));
        }
    }
}

}  // namespace
