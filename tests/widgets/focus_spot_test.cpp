// The keyboard focus across the views' rebuilds, by real keys on the focused
// control with data updates arriving: a key that removes its own control leaves
// the focus where one more Space sends nothing; a field being edited keeps its
// text, cursor and selection, so what is saved is what was typed; Tab follows
// the screen; and an update moves the focus at most once, not at all when the
// focused control survives it.

#include "support/wait_until.h"
#include "widgets/floor/plan/floor_pane_fixture.h"
#include "widgets/room_list/room_list_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>

#include <functional>
#include <memory>

using namespace corvane;
using namespace corvane::testing;

namespace {

// One of the two views over its fake host.
struct FocusStage {
    // Exactly one of the two pointers is set: planStage fills this one, listStage the other.
    // calls() and update() test only this one and take the list for granted when it is null, so a
    // stage with neither set would crash.
    std::unique_ptr<FloorViewFixture> plan;
    std::unique_ptr<RoomListFixture> list;

    // Every page, reply, state and edit that reached the host.
    QStringList calls() const {
        if (plan) return plan->host->calls;
        return list->calls();
    }
    // The host hands the view its data again, as every update does.
    void update() const {
        // The view's own current data goes back in, so a focus move seen afterwards comes from the
        // view taking its data again, not from different content.
        if (plan)
            plan->view->setData(plan->view->data());
        else
            list->view->setInputs(list->view->inputs());
    }
};

// `change` runs after the quick replies are set and before the view is made, so it may override
// them, and the first build already shows its edits.
FocusStage planStage(bool design, const std::function<void(widgets::FloorViewInputs&)>& change = {}) {
    FocusStage stage;
    stage.plan = std::make_unique<FloorViewFixture>();
    // The fixture lives on the heap, so this reference and the widget pointers taken later stay
    // good when the stage is moved out to the caller.
    FloorViewFixture& f = *stage.plan;
    widgets::FloorViewInputs in = paneData(f, design);
    in.quickReplyLabels = {"Running late", "On my way"};
    if (change) change(in);
    f.make(in, f.env());
    // Qt gives the keyboard focus only inside the active window; without this, focusOn would wait
    // for a focus that never comes.
    QApplication::setActiveWindow(f.view->window());
    return stage;
}

FocusStage listStage(const std::function<void(widgets::FloorViewInputs&)>& change = {}) {
    FocusStage stage;
    stage.list = std::make_unique<RoomListFixture>();
    widgets::FloorViewInputs in = stage.list->data();
    // This reply is the button the last test looks up by its label, so changing the words here
    // breaks that case.
    in.quickReplyLabels = {"On my way"};
    if (change) change(in);
    stage.list->make(in);
    QApplication::setActiveWindow(stage.list->view->window());
    return stage;
}

// A tap on the named element of the plan: its middle in design, its top in use (clear
// of the people drawn in it).
void tapElement(FloorViewFixture& f, const QString& name) {
    const auto e = f.view->data().plan.byName(name);
    // An ASSERT in a helper leaves the helper only, and the calling test runs on; the callers' own
    // null checks on the control they look up next then stop the case.
    ASSERT_TRUE(e);
    // The point is worked out in plan units and f.at turns it into a point of the view. Exam 1 is
    // 300 wide, so the tap lands 150 in from its left edge, and in use 20 below its top.
    const QPoint at = f.at(QPointF(e->x() + e->w() / 2, f.view->design() ? e->y() + e->h() / 2 : e->y() + 20));
    f.press(at);
    f.release(at);
    // The panes looked into next depend on this selection, so a tap that missed is reported here
    // and not as a missing button later.
    ASSERT_EQ(f.view->selection().selectedName, name);
}

void focusOn(QWidget* control) {
    ASSERT_TRUE(control);
    // The focus may arrive only after some events have run, so the wait below is needed before any
    // key is sent; a key sent too early would go to another widget or find none.
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return control->hasFocus(); }));
}

// A key as the window system delivers it: to the focused control.
void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
    // Looked up again for every key, so after a rebuild the key goes wherever the focus really is.
    // If the focus has slipped to a control that acts, that control gets the key and the host's
    // record shows it.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus) << "nothing has the focus";
    QTest::keyClick(focus, k, modifiers);
    ASSERT_TRUE(corvane::testing::settle());
}

// Serves the failure messages, and in the last test also decides whether two widgets count as the
// same control: a rebuilt control with the same object name and accessible name gives the same
// text, though its pointer differs.
QString describe(const QWidget* w) {
    if (!w) return QStringLiteral("nothing");
    return w->objectName() + QStringLiteral(" '") + w->accessibleName() + QLatin1Char('\'');
}

QLineEdit* shownField(QWidget* root, const QString& name) {
    // Several fields may share the name, hidden ones among them. isVisibleTo asks whether the
    // field would show if `root` did, so the state of the windows above `root` plays no part. The
    // caller gets null when no field qualifies.
    for (auto* field : root->findChildren<QLineEdit*>(name))
        if (field->isVisibleTo(root)) return field;
    return nullptr;
}

// Space on a control whose action removes it, then updates and more Spaces: only
// the chosen action reaches the host, and the focus rests where it sends nothing.
TEST(FocusSpot, AKeyThatRemovesItsControlLeavesTheFocusWhereSpaceSendsNothing) {
    // The widgets are named by functions of the stage because they exist only once it is built.
    // `rest` is called after the action, when a pointer taken earlier could point to a deleted
    // control.
    struct Case {
        const char* what;
        std::function<FocusStage()> stage;
        // Opens what the control is in and names the control.
        std::function<QWidget*(FocusStage&)> control;
        // Empty where the action adds nothing to the host's calls, as with × and Remove; the later
        // Spaces must then leave the record empty too.
        QStringList calls;
        // Where the focus should rest.
        std::function<QWidget*(FocusStage&)> rest;
        // The update that follows the action (the host's data again by default).
        std::function<void(FocusStage&)> after = {};
    };
    const QString p1 = listPatient(1, QStringLiteral("Exam 1")).key();
    const Case cases[] = {
        {"the plan room pane's Send",
         [] { return planStage(false); },
         [](FocusStage& s) -> QWidget* {
             // The order builds up the call: the room opens the pane, then who, then what. Send is
             // looked up last, so the pointer is the button as it stands after both choices. The
             // expected "send Exam 1 / Front desk / Coffee" holds the three in that order.
             tapElement(*s.plan, "Exam 1");
             tapButton(buttonLabelled(s.plan->view->paneBody(), "Front desk"));
             tapButton(buttonLabelled(s.plan->view->paneBody(), "Coffee"));
             return shown(s.plan->view->paneBody(), "floor-send").value(0);
         },
         {"send Exam 1 / Front desk / Coffee"},
         [](FocusStage& s) -> QWidget* { return s.plan->viewport(); }},
        {"the plan room pane's ×",
         [] { return planStage(false); },
         [](FocusStage& s) -> QWidget* {
             tapElement(*s.plan, "Exam 1");
             return shown(s.plan->view->paneBody(), "floor-pane-close").value(0);
         },
         {},
         [](FocusStage& s) -> QWidget* { return s.plan->viewport(); }},
        {"the plan hallway's Remove",
         [] { return planStage(true); },
         [](FocusStage& s) -> QWidget* {
             // Removing the hallway takes away the element the pane was open for, so the focus has
             // no counterpart of this button to return to and is expected on the plan itself.
             tapElement(*s.plan, "Hallway");
             return buttonLabelled(s.plan->view->paneBody(), "Remove");
         },
         {},
         [](FocusStage& s) -> QWidget* { return s.plan->viewport(); }},
        {"a room list room state chip",
         [] { return listStage(); },
         [](FocusStage& s) -> QWidget* {
             // The chips are there only after the header's action is clicked. Choosing one closes
             // them again, and the focus is expected back on the action that opened them.
             RoomListFixture::click(s.list->headerAction("Exam 1", "group-state"));
             return s.list->chip("room-list-chips-state", "In use");
         },
         {"roomstate Exam 1 inUse"},
         [](FocusStage& s) -> QWidget* { return s.list->headerAction("Exam 1", "group-state"); }},
        {"a room list call's Send",
         [] { return listStage(); },
         [](FocusStage& s) -> QWidget* {
             // The who and what chips come before Send, as in the plan's pane. Here the focus
             // should go back to the header's call action, which opens the chips but sends nothing
             // by itself.
             RoomListFixture::click(s.list->headerAction("Exam 1", "group-call"));
             RoomListFixture::click(s.list->chip("room-list-chips-who", "Dr. Bo"));
             RoomListFixture::click(s.list->chip("room-list-chips-what", "Help"));
             return s.list->named("room-list-send");
         },
         {"send Exam 1 / Dr. Bo / Help"},
         [](FocusStage& s) -> QWidget* { return s.list->headerAction("Exam 1", "group-call"); }},
        {"a room list person state chip",
         [] { return listStage(); },
         [p1](FocusStage& s) -> QWidget* {
             RoomListFixture::click(s.list->rowAction(p1, "row-state"));
             return s.list->chip("room-list-chips-person-state", "Seen");
         },
         {"personstate " + p1 + " seen"},
         [p1](FocusStage& s) -> QWidget* { return s.list->rowAction(p1, "row-state"); }},
        {"a room list row's Check out, the person gone with the update",
         [] { return listStage(); },
         [p1](FocusStage& s) -> QWidget* { return s.list->rowAction(p1, "row-checkout"); },
         {"checkout " + p1},
         [](FocusStage& s) -> QWidget* { return s.list->view->listArea(); },
         [p1](FocusStage& s) {
             // The person is taken out of a copy of the inputs, which is then set whole. The
             // updates in the loop further down hand back these same inputs, so the row stays
             // gone, and with no row action left to return to, the list area should hold the
             // focus.
             widgets::FloorViewInputs in = s.list->view->inputs();
             in.people.remove(p1);
             s.list->view->setInputs(in);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own stage, so the host's record starts empty and no focus or
        // selection carries over from the case before.
        FocusStage stage = c.stage();
        QWidget* control = c.control(stage);
        ASSERT_TRUE(control);
        // A hidden or disabled control takes no focus and ignores Space, so the case would
        // otherwise fail later with a less telling message.
        ASSERT_TRUE(control->isVisible() && control->isEnabled());
        focusOn(control);
        // From here on `control` may be deleted, so it isn't used again; the checks below ask for
        // the focus widget and for `rest` instead.
        key(Qt::Key_Space);
        if (c.after)
            c.after(stage);
        else
            stage.update();
        ASSERT_TRUE(corvane::testing::settle());
        // Comparing the joined text checks the order and the count as well: an action sent twice
        // would read "send …|send …" and not match.
        EXPECT_EQ(stage.calls().join(QLatin1Char('|')), c.calls.join(QLatin1Char('|'))) << "the chosen action, once";
        EXPECT_EQ(QApplication::focusWidget(), c.rest(stage))
            << "the focus rests on " << describe(QApplication::focusWidget()).toStdString();
        // Space and Return are each sent twice, with an update between them. A resting place such
        // as the header's action may open or close its chips on these keys; what counts is that
        // the host's record doesn't grow.
        for (int i = 0; i < 2; ++i) {
            key(Qt::Key_Space);
            stage.update();
            key(Qt::Key_Return);
        }
        EXPECT_EQ(stage.calls().join(QLatin1Char('|')), c.calls.join(QLatin1Char('|'))) << "nothing more was sent";
    }
}

// Ctrl+A in a field, an update, typed text, Enter: the typed text is saved, as it is
// without the update.
TEST(FocusSpot, AFieldKeepsItsSelectionAcrossAnUpdateAndSavesWhatWasTyped) {
    struct Case {
        const char* what;
        std::function<FocusStage()> stage;
        // Opens the pane and names the field.
        std::function<QLineEdit*(FocusStage&)> field;
        QString typed;
        // What the host was handed.
        std::function<QString(FocusStage&)> saved;
        QString expected;
    };
    // Puts patient 1 back under the key "p1" with the label "ABC", keeping the room and the times.
    // The label matters: in an empty field the selected text equals the whole text even with
    // nothing selected, and the selection check would prove nothing.
    const auto labelled = [](widgets::FloorViewInputs& in) {
        const models::Presence p = floorPatient(1, QStringLiteral("Exam 1"));
        in.people.insert("p1", models::Presence({.kind = models::PresenceKind::patient,
                                                 .n = 1,
                                                 .name = QStringLiteral("ABC"),
                                                 .room = p.room(),
                                                 .since = p.since(),
                                                 .movedAt = p.movedAt()}));
    };
    // Writes the last saved plan as names with widths, such as "Exam 1 300, Exam 2 300, Corridor
    // 700". Listing every element also shows that the edit left the others alone. "nothing" means
    // no save came at all.
    const auto savedPlan = [](FocusStage& s) -> QString {
        if (s.plan->host->saved.isEmpty()) return QStringLiteral("nothing");
        QStringList out;
        for (const models::FloorElement& e : s.plan->host->saved.last().elements())
            out << e.name() + QStringLiteral(" ") + QString::number(e.w());
        return out.join(QStringLiteral(", "));
    };
    const Case cases[] = {
        {"a hallway's name", [] { return planStage(true); },
         [](FocusStage& s) {
             tapElement(*s.plan, "Hallway");
             return shownField(s.plan->view->paneBody(), "floor-rename");
         },
         "Corridor", savedPlan, "Exam 1 300, Exam 2 300, Corridor 700"},
        {"a room's width", [] { return planStage(true); },
         [](FocusStage& s) {
             // Only the first number of the expected text changes, from 300 to 304; the name and
             // the other two elements stay as they were.
             tapElement(*s.plan, "Exam 1");
             return shownField(s.plan->view->paneBody(), "floor-width");
         },
         "304", savedPlan, "Exam 1 304, Exam 2 300, Hallway 700"},
        {"a patient's label on the plan", [labelled] { return planStage(false, labelled); },
         [](FocusStage& s) {
             // The person is selected directly, not by a tap, and "p1" must match the key
             // `labelled` inserted under.
             s.plan->view->selectPerson("p1");
             return shownField(s.plan->view->paneBody(), "floor-label-field");
         },
         "THJ", [](FocusStage& s) { return s.calls().join(QLatin1Char('|')); }, "label p1 [THJ]"},
        {"a patient's label in the room list",
         [] {
             return listStage([](widgets::FloorViewInputs& in) {
                 const models::Presence p = listPatient(1, QStringLiteral("Exam 1"));
                 // The same labelled patient as for the plan, but stored under its own key, since
                 // the row is tapped and the expected call written with that key.
                 in.people.insert(p.key(), models::Presence({.kind = models::PresenceKind::patient,
                                                             .n = 1,
                                                             .name = QStringLiteral("ABC"),
                                                             .room = p.room(),
                                                             .since = p.since(),
                                                             .movedAt = p.movedAt()}));
             });
         },
         [](FocusStage& s) {
             s.list->tapRow(listPatient(1, QStringLiteral("Exam 1")).key());
             return shownField(s.list->view->pane(), "room-list-label-field");
         },
         "THJ", [](FocusStage& s) { return s.calls().join(QLatin1Char('|')); },
         "label " + listPatient(1, QStringLiteral("Exam 1")).key() + " THJ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FocusStage stage = c.stage();
        QLineEdit* field = c.field(stage);
        ASSERT_TRUE(field);
        focusOn(field);
        // With everything selected, the first typed letter replaces the old text. If the update
        // lost the selection and left the cursor at the end, "ABC" would become "ABCTHJ" and the
        // saved value would show it.
        key(Qt::Key_A, Qt::ControlModifier);
        stage.update();
        ASSERT_TRUE(corvane::testing::settle());
        // The field may have been rebuilt, so the test goes on with whatever holds the focus and
        // not with `field`. The cast gives null when that is no line edit or when nothing has the
        // focus.
        auto* now = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(now) << "the focus went to " << describe(QApplication::focusWidget()).toStdString();
        EXPECT_EQ(now->selectedText(), now->text()) << "the selection outlived the update";
        QTest::keyClicks(now, c.typed);
        // Return is what saves the text; the host's record is read only after it.
        key(Qt::Key_Return);
        EXPECT_EQ(c.saved(stage), c.expected);
    }
}

// In the room list, Tab goes from a header to its actions, the chips they opened,
// then the header's rows; on the plan, from a chip of a rebuilt pane to the next one.
TEST(FocusSpot, TabFollowsTheScreen) {
    {
        SCOPED_TRACE("the room list");
        FocusStage stage = listStage();
        RoomListFixture& f = *stage.list;
        // Taken before the click that opens the chips and compared by pointer afterwards, so the
        // check also needs this button to survive their opening.
        widgets::CorvButton* state = f.headerAction("Exam 1", "group-state");
        RoomListFixture::click(state);
        ASSERT_TRUE(f.chipRowOpen("room-list-chips-state"));
        focusOn(f.view->headerOf("Exam 1"));
        QList<QWidget*> reached;
        // Six steps from the header: its two actions, the three state chips, then one row.
        for (int i = 0; i < 6; ++i) {
            key(Qt::Key_Tab);
            reached << QApplication::focusWidget();
        }
        const QList<QWidget*> expected{
            state, f.headerAction("Exam 1", "group-call"), f.chip("room-list-chips-state", "Ready"),
            f.chip("room-list-chips-state", "In use"), f.chip("room-list-chips-state", "Blocked")};
        EXPECT_EQ(reached.mid(0, 5), expected);
        const QString p1 = listPatient(1, QStringLiteral("Exam 1")).key();
        const QString ana = listStaff(QStringLiteral("Ana"), QStringLiteral("Exam 1")).key();
        // Two people are in Exam 1, and this test doesn't fix which of them comes first, so either
        // row will do.
        EXPECT_TRUE(reached.value(5) == f.view->rowOf(p1) || reached.value(5) == f.view->rowOf(ana))
            << "then a row of Exam 1, not " << describe(reached.value(5)).toStdString();
    }
    {
        SCOPED_TRACE("the plan's room pane, rebuilt");
        FocusStage stage = planStage(false);
        FloorViewFixture& f = *stage.plan;
        tapElement(f, "Exam 1");
        focusOn(shown(f.view->paneBody(), "floor-compose-who").value(0));
        // The label is copied as text because the update may delete the chip it came from.
        const QString first = qobject_cast<widgets::CorvButton*>(QApplication::focusWidget())->label();
        stage.update();
        key(Qt::Key_Tab);
        auto* next = qobject_cast<widgets::CorvButton*>(QApplication::focusWidget());
        ASSERT_TRUE(next) << describe(QApplication::focusWidget()).toStdString();
        // Same object name but another label: Tab moved on within the who chips, and neither left
        // them nor stayed on the first one.
        EXPECT_EQ(next->objectName(), "floor-compose-who");
        EXPECT_NE(next->label(), first);
    }
}

// Ten updates while the focus rests on a control: no move when the control
// survives them, one at most per update when its pane is rebuilt.
TEST(FocusSpot, AnUpdateMovesTheFocusAtMostOnce) {
    struct Case {
        const char* what;
        std::function<FocusStage()> stage;
        std::function<QWidget*(FocusStage&)> control;
        // The limit for all ten updates together: 0 for a control that must survive them, 10 for
        // one move per update. A focus that drops to nothing and then comes back signals twice, so
        // ten such updates would count 20 and fail.
        int most;
    };
    const Case cases[] = {
        {"a room list header's action", [] { return listStage(); },
         [](FocusStage& s) -> QWidget* { return s.list->headerAction("Exam 1", "group-state"); }, 0},
        {"a room list row", [] { return listStage(); },
         [](FocusStage& s) -> QWidget* { return s.list->view->rowOf(listPatient(1, QStringLiteral("Exam 1")).key()); },
         0},
        {"the plan toolbar's Locate", [] { return planStage(false); },
         [](FocusStage& s) -> QWidget* { return shown(s.plan->view->toolbarSlot(), "floor-locate").value(0); }, 0},
        {"a chip of the plan's room pane", [] { return planStage(false); },
         [](FocusStage& s) -> QWidget* {
             tapElement(*s.plan, "Exam 1");
             return buttonLabelled(s.plan->view->paneBody(), "In use");
         },
         10},
        {"the room list pane's quick reply", [] { return listStage(); },
         [](FocusStage& s) -> QWidget* { return s.list->button("On my way", s.list->view->pane()); }, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FocusStage stage = c.stage();
        QWidget* control = c.control(stage);
        focusOn(control);
        // Kept as text, since the control itself may be gone after the first update.
        const QString spot = describe(control);
        int moves = 0;
        // Connected after focusOn, so the move onto the control isn't counted. The lambda writes
        // to the local `moves`, and closing the stage can move the focus again, which is why the
        // connection is cut before the case ends.
        const QMetaObject::Connection counting =
            QObject::connect(qApp, &QApplication::focusChanged, [&moves] { ++moves; });
        for (int i = 0; i < 10; ++i) {
            stage.update();
            ASSERT_TRUE(corvane::testing::settle());
        }
        QObject::disconnect(counting);
        EXPECT_LE(moves, c.most);
        // Compared by description, so a rebuilt control in the old one's place passes; the count
        // above is what catches extra moves on the way.
        EXPECT_EQ(describe(QApplication::focusWidget()), spot) << "the focus is on the same control";
    }
}

}  // namespace
