// The floor plan's pointer state machine without a widget: presses, moves,
// releases and cancels in, the view's actions out, as a table of sequences.

#include "widgets/floor/plan/floor_pointer_machine.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::widgets::floor;
using Kind = FloorPointerAction::Kind;

namespace {

// Feeds scripted pointer events to a FloorPointerMachine and compares the actions it returns with
// a line of text. A PointerStep is one event, MachineOffice supplies the plan and people that a
// FloorPointerScene points to, and describeAction turns an action into a word. The table test
// joins those words for a whole sequence, so the order of actions counts as much as their
// presence. The scene stays fixed during a sequence: a returned select or commit is not applied to
// it. Two further tests call the machine directly, for the pinch's numbers and for an element that
// disappears mid-drag.
enum class Step { down, move, up, cancel };

struct PointerStep {
    Step step = Step::down;
    // In view coordinates. The scene sets no camera, so these are also plan units: (150, 120) lies
    // in room A.
    QPointF at;
    int pointer = 0;
    // This and the next two fields are read for a down step only; move, up and cancel do not pass
    // them on.
    bool mouse = true;
    bool primaryOnly = true;
    Qt::KeyboardModifiers mods = {};
};

// Pointer 0 is the mouse and any other number is a finger, so a test picks the device by the id
// alone.
PointerStep pointerDown(QPointF at, int pointer = 0) { return {Step::down, at, pointer, pointer == 0, true, {}}; }
PointerStep pointerMove(QPointF at, int pointer = 0) { return {Step::move, at, pointer}; }
PointerStep pointerUp(QPointF at, int pointer = 0) { return {Step::up, at, pointer}; }

QString kindName(Kind kind) {
    // There is no default case, so a compiler that checks enum switches can report a kind added
    // later. A kind without a name would come out as an empty word and break the comparison.
    switch (kind) {
        case Kind::changed: return QStringLiteral("changed");
        case Kind::repaint: return QStringLiteral("repaint");
        case Kind::camera: return QStringLiteral("camera");
        case Kind::gestureStep: return QStringLiteral("gestureStep");
        case Kind::gestureRest: return QStringLiteral("gestureRest");
        case Kind::tap: return QStringLiteral("tap");
        case Kind::select: return QStringLiteral("select");
        case Kind::disarmDoor: return QStringLiteral("disarmDoor");
        case Kind::commit: return QStringLiteral("commit");
        case Kind::movePerson: return QStringLiteral("movePerson");
        case Kind::refuse: return QStringLiteral("refuse");
    }
    return {};
}

// An action as one word, with what it is about.
QString describeAction(const FloorPointerAction& a) {
    QString text = kindName(a.kind);
    if (a.kind == Kind::select || a.kind == Kind::refuse) text += QStringLiteral(":") + a.name;
    if (a.kind == Kind::commit && a.element) text += QStringLiteral(":") + a.element->name();
    // No room means the person was taken off the floor, which reads "movePerson:off".
    if (a.kind == Kind::movePerson) text += QStringLiteral(":") + a.room.value_or(QStringLiteral("off"));
    // The name comes from the drag that the tap ended. A tap on room A reads "tap:A", while one on
    // the bare floor has no name and reads "tap".
    if (a.kind == Kind::tap && a.drag && a.drag->name) text += QStringLiteral(":") + *a.drag->name;
    return text;
}

// Room A at (0, 0) 300 × 200, room B at (400, 0) 300 × 200; patient p1 in A,
// drawn with its token's top at (100, 40).
struct MachineOffice {
    models::FloorPlan plan{{models::FloorElement("A", models::FloorElementKind::room, 0, 0, 300, 200),
                            models::FloorElement("B", models::FloorElementKind::room, 400, 0, 300, 200)},
                           false};
    QMap<QString, models::Presence> people;
    QMap<QString, models::RoomStateEntry> roomStates;

    MachineOffice() {
        const models::Timestamp at = models::Timestamp::fromMSecs(1772445600000);
        people.insert("p1", models::Presence({.kind = models::PresenceKind::patient,
                                              .n = 1,
                                              .room = QStringLiteral("A"),
                                              .since = at,
                                              .movedAt = at}));
    }

    // The scene holds pointers into this office, not copies, so the office must outlive it and
    // stay where it is.
    FloorPointerScene scene(bool design, std::optional<QString> selected, std::optional<QString> armed) const {
        FloorPointerScene s;
        s.plan = &plan;
        s.people = &people;
        s.roomStates = &roomStates;
        s.viewHeight = 600;
        s.design = design;
        s.selectedName = std::move(selected);
        s.selectedDoorOf = std::move(armed);
        // The token's place is constant and does not follow the person's room or a drag. A press
        // at (100, 60) is 20 below its top and picks up the person, not room A behind.
        s.tokens = [] { return QList<FloorTokenSpot>{{QStringLiteral("p1"), QPointF(100, 40), false}}; };
        // Nobody waits in the strip, so p1's token is the only person a press can find.
        s.stripPeople = [] { return QList<models::Presence>{}; };
        return s;
    }
};

TEST(FloorPointerMachine, SequencesGiveTheirActions) {
    struct Case {
        const char* what;
        bool design = false;
        std::optional<QString> selected;
        // The room whose door is armed. A press elsewhere gives disarmDoor on the down step,
        // before the tap is known.
        std::optional<QString> armed;
        // Blocks room B, so the same drop at (500, 100) gives refuse:B where it would otherwise
        // give movePerson:B.
        bool blockB = false;
        // A step without actions still keeps its place in the text: " /  / changed" means that the
        // down and the move gave nothing and the up gave "changed". In the pinch row the second
        // finger ends the room drag with "changed" and no commit, so the room is not saved.
        QList<PointerStep> steps;
        // Each step's actions, steps apart by " / ".
        QString actions;
    } cases[] = {
        {"a tap on a room in use mode selects it",
         false,
         {},
         {},
         false,
         {pointerDown({150, 120}), pointerUp({150, 120})},
         " / tap:A"},
        {"a drag on a room in use mode moves nothing",
         false,
         {},
         {},
         false,
         {pointerDown({150, 120}), pointerMove({200, 120}), pointerUp({200, 120})},
         " /  / changed"},
        {"a drag on the empty floor pans",
         false,
         {},
         {},
         false,
         {pointerDown({350, 400}), pointerMove({380, 400}), pointerUp({380, 400})},
         " / camera gestureStep repaint / gestureRest changed"},
        {"a press moved less than the threshold is a tap",
         false,
         {},
         {},
         false,
         {pointerDown({350, 400}), pointerMove({352, 401}), pointerUp({352, 401})},
         " /  / gestureRest tap"},
        {"a room dragged in design is saved where it was let go",
         true,
         {},
         {},
         false,
         {pointerDown({150, 120}), pointerMove({214, 120}), pointerUp({214, 120})},
         " / repaint / commit:A changed"},
        {"a Shift-press in design selects the room and resizes it",
         true,
         {},
         {},
         false,
         {{Step::down, {150, 190}, 0, true, true, Qt::ShiftModifier}, pointerMove({150, 254}), pointerUp({150, 254})},
         "select:A / repaint / commit:A changed"},
        {"a second finger ends the drag and pinches",
         true,
         {},
         {},
         false,
         {pointerDown({150, 120}, 1), pointerDown({250, 120}, 2), pointerMove({350, 120}, 2), pointerUp({350, 120}, 2),
          pointerUp({150, 120}, 1)},
         " / changed / camera gestureStep changed / gestureRest / "},
        {"a press with another mouse button does nothing",
         false,
         {},
         {},
         false,
         {{Step::down, {350, 400}, 0, true, false, {}}, pointerMove({380, 400}), pointerUp({380, 400})},
         " /  / "},
        {"a press away from the armed door lets it go",
         true,
         {},
         QStringLiteral("A"),
         false,
         {pointerDown({350, 400}), pointerUp({350, 400})},
         "disarmDoor / gestureRest tap"},
        {"a person dropped in another room moves there",
         false,
         {},
         {},
         false,
         {pointerDown({100, 60}), pointerMove({500, 100}), pointerUp({500, 100})},
         " / repaint / movePerson:B changed"},
        {"a person dropped in a blocked room is refused",
         false,
         {},
         {},
         true,
         {pointerDown({100, 60}), pointerMove({500, 100}), pointerUp({500, 100})},
         " / repaint / refuse:B changed"},
        {"a person dropped back in their room stays",
         false,
         {},
         {},
         false,
         {pointerDown({100, 60}), pointerMove({200, 100}), pointerUp({200, 100})},
         " / repaint / changed"},
        {"a pan cancelled rests and drops the drag",
         false,
         {},
         {},
         false,
         {pointerDown({350, 400}), pointerMove({380, 400}), {Step::cancel, {}, 0}, pointerUp({380, 400})},
         " / camera gestureStep repaint / gestureRest changed / "},
    };
    for (const Case& c : cases) {
        // A fresh office and machine for each row keep a blocked room or a half-finished gesture
        // from leaking into the next.
        MachineOffice office;
        if (c.blockB)
            office.roomStates.insert(
                "B", models::RoomStateEntry(models::Timestamp::fromMSecs(1772445600000), "blocked", "Blocked"));
        const FloorPointerScene scene = office.scene(c.design, c.selected, c.armed);
        FloorPointerMachine machine;
        QStringList steps;
        for (const PointerStep& s : c.steps) {
            FloorPointerActions out;
            switch (s.step) {
                case Step::down: out = machine.down(scene, s.pointer, s.at, s.mouse, s.primaryOnly, s.mods); break;
                case Step::move: out = machine.move(scene, s.pointer, s.at); break;
                case Step::up: out = machine.up(scene, s.pointer, s.at); break;
                case Step::cancel: out = machine.cancel(s.pointer); break;
            }
            QStringList words;
            for (const FloorPointerAction& a : out) words << describeAction(a);
            // Added even when there are no words; skipping an empty step would shift the later
            // ones and hide which event gave what.
            steps << words.join(u' ');
        }
        // Compared as std::string because gtest prints that as readable text when a row fails.
        EXPECT_EQ(steps.join(QStringLiteral(" / ")).toStdString(), c.actions.toStdString()) << c.what;
        // A row therefore has to lift or cancel each pointer it puts down. After a cancel the late
        // up must give nothing.
        EXPECT_FALSE(machine.gesture().drag) << c.what << ": every sequence ends with all pointers up";
        EXPECT_TRUE(machine.gesture().pointers.isEmpty()) << c.what;
    }
}

TEST(FloorPointerMachine, APinchZoomsAboutTheFingersMidpoint) {
    MachineOffice office;
    const FloorPointerScene scene = office.scene(false, {}, {});
    FloorPointerMachine machine;
    // Two fingers, with mouse false. The first stays at x 100 while the second goes from 300 to
    // 500, so their distance grows from 200 to 400 and their midpoint moves half as far as the
    // finger, from 200 to 300.
    machine.down(scene, 1, {100, 300}, false, true, {});
    machine.down(scene, 2, {300, 300}, false, true, {});
    // The fingers twice as far apart: zoom 2, the midpoint (200, 300) stays put.
    const FloorPointerActions out = machine.move(scene, 2, {500, 300});
    // front() on an empty list is undefined, so the test has to stop here if the move gave no
    // action.
    ASSERT_FALSE(out.empty());
    // The camera action comes first, ahead of the gestureStep that follows it in the table's pinch
    // row.
    ASSERT_EQ(out.front().kind, Kind::camera);
    const FloorTransform t = out.front().camera;
    EXPECT_DOUBLE_EQ(t.zoom, 2.0);
    // The world point under the first midpoint (200, 300) is now under the new one (300, 300).
    EXPECT_EQ(toView(t, QPointF(200, 300)), QPointF(300, 300));
}

TEST(FloorPointerMachine, ADragWhoseElementLeftThePlanEndsUnsaved) {
    MachineOffice office;
    const FloorPointerScene scene = office.scene(true, {}, {});
    FloorPointerMachine machine;
    machine.down(scene, 0, {150, 120}, true, true, {});
    machine.move(scene, 0, {214, 120});
    // Makes sure that the move really started a drag with a live element; otherwise the checks
    // below would pass without testing anything.
    ASSERT_TRUE(machine.gesture().liveElement);
    // The new plan keeps element 1, room B, and leaves out A, which is the room being dragged.
    machine.forgetGone(models::FloorPlan({office.plan.elements().at(1)}, false));
    EXPECT_FALSE(machine.gesture().drag);
    EXPECT_FALSE(machine.gesture().liveElement);
    // The scene still points to the old plan, where A exists. The empty result therefore comes
    // from the machine having dropped its drag, not from a failed look-up in the plan.
    EXPECT_TRUE(machine.up(scene, 0, {214, 120}).empty()) << "nothing is saved when the pointer lets go";
}

}  // namespace
