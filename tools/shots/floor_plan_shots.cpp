// The floor plan view: use and design mode, a blocked room refusing a dragged
// person while another glows, a token dragged over the strip, the empty plan,
// and zoom 0.3 and 2.

#include "models/people/presence.h"
#include "models/people/staff_day.h"
#include "platform/unawaited_task.h"
#include "shot_clock.h"
#include "shot_list.h"
#include "widgets/corv_button.h"
#include "widgets/floor/photo/photo_plan_preview.h"
#include "widgets/floor/plan/floor_fit.h"
#include "widgets/floor/plan/floor_plan_designer.h"
#include "widgets/floor/plan/floor_plan_view.h"
#include "widgets/floor/plan/floor_viewport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMouseEvent>

namespace corvane::shots {
namespace {

using models::FloorElement;
using models::FloorElementKind;
using models::Presence;
using models::PresenceKind;
using models::RoomStateButton;
using models::RoomStateEntry;
using models::Timestamp;

// Shows the floor plan view and its panes, dialogs and photo preview over one sample office.
// office() builds the data with ages counted back from the shot clock, working() adds callbacks
// that do nothing, and place() puts the view on the stage and lets it settle. The shots then call
// the view directly or send mouse events at plan coordinates, which viewAt turns into pixels
// through the current camera; this is why settling has to come first. Those coordinates depend on
// the rooms in officePlan, so moving a room means checking the shots too.
QList<RoomStateButton> roomButtons() {
    return {RoomStateButton({.id = "ready", .label = "Ready", .tone = 0}),
            RoomStateButton({.id = "inUse", .label = "In use", .tone = 1}),
            RoomStateButton({.id = "turning", .label = "Turning", .tone = 2}),
            RoomStateButton({.id = "waiting", .label = "Waiting", .tone = 3}),
            RoomStateButton({.id = "blocked", .label = "Blocked", .tone = 4})};
}

// After the kind come x, y, width and height. The top row is three rooms of 288, together 864, the
// width of the hallway that runs from y 192 to 288 beneath it. The lower row ends at 576 + 160 =
// 736, which leaves 128 units free to the right of Storage.
models::FloorPlan officePlan(bool locked) {
    return models::FloorPlan(
        {FloorElement("Lobby", FloorElementKind::room, 0, 0, 288, 192, models::FloorDoorSide::south, 0.7, {}, true),
         FloorElement("Exam 1", FloorElementKind::room, 288, 0, 288, 192),
         FloorElement("Exam 2", FloorElementKind::room, 576, 0, 288, 192),
         FloorElement("Hallway", FloorElementKind::hall, 0, 192, 864, 96),
         FloorElement("Lab", FloorElementKind::room, 0, 288, 288, 192, models::FloorDoorSide::north, 0.5),
         FloorElement("Exam 3", FloorElementKind::room, 288, 288, 288, 192, models::FloorDoorSide::north, 0.5),
         FloorElement("Storage", FloorElementKind::room, 576, 288, 160, 192, models::FloorDoorSide::north, 0.5)},
        locked);
}

// An empty room name becomes no room at all, which is how patient 7 is present without being
// placed. Minutes turn into negative seconds: 4 gives shotNow() minus 240 s, used for both arrival
// and last move.
Presence patient(int n, const QString& room, qint64 minutesAgo, std::optional<QString> state = std::nullopt) {
    const Timestamp at = shotNow().addSecs(-minutesAgo * 60);
    return Presence({.kind = PresenceKind::patient,
                     .n = n,
                     .room = room.isEmpty() ? std::nullopt : std::optional(room),
                     .since = at,
                     .movedAt = at,
                     .state = state});
}

// Works like patient(), but the person is identified by name instead of number, and no state is
// set.
Presence staff(const QString& name, const QString& room, qint64 minutesAgo) {
    const Timestamp at = shotNow().addSecs(-minutesAgo * 60);
    return Presence({.kind = PresenceKind::staff,
                     .name = name,
                     .room = room.isEmpty() ? std::nullopt : std::optional(room),
                     .since = at,
                     .movedAt = at});
}

widgets::FloorViewInputs office(bool design) {
    widgets::FloorViewInputs in;
    // The plan's flag means locked, hence the negation: use mode locks the plan, design mode
    // leaves it open. canDesign stays true in both, so the right to design does not differ between
    // the shots.
    in.plan = officePlan(!design);
    in.canDesign = true;
    // Storage is drawn on the plan but is not in this list, so the sample also has a room without
    // a known name.
    in.roomNames = {"Lobby", "Exam 1", "Exam 2", "Lab", "Exam 3"};
    in.staffNames = {"Ana Lopez", "Ben Ode", "Cleo Park"};
    in.stateButtonsFor = [](const QString&) { return roomButtons(); };
    // The "wait" button counts down 600 s. Patient 6 carries that state and arrived 12 minutes, or
    // 720 s, before the shot clock, so the sample includes a wait longer than its countdown.
    in.patientButtons = {
        RoomStateButton({.id = "wait", .label = "Waiting", .tone = 3, .countdown = std::chrono::seconds(600)}),
        RoomStateButton({.id = "seen", .label = "Seen", .tone = 0})};
    // The three states are 5, 30 and 125 minutes old, which gives short, middling and over-an-hour
    // ages. Ids and labels repeat those in roomButtons().
    in.roomStates.insert("Exam 1", RoomStateEntry(shotNow().addSecs(-300), "inUse", "In use"));
    in.roomStates.insert("Exam 2", RoomStateEntry(shotNow().addSecs(-1800), "blocked", "Blocked"));
    in.roomStates.insert("Exam 3", RoomStateEntry(shotNow().addSecs(-7500), "ready", "Ready"));
    for (const Presence& p :
         {patient(3, "Lobby", 4), patient(4, "Lobby", 9), patient(5, "Exam 1", 16, QStringLiteral("seen")),
          patient(6, "Exam 3", 12, QStringLiteral("wait")), patient(7, "", 1), staff("Ana Lopez", "Exam 1", 20),
          staff("Ben Ode", "Lab", 70)})
        in.people.insert(p.key(), p);
    // Each call returns the changed value for the next one to build on. Cleo Park is at lunch here
    // but is not among the people above, so one staff member is known without being on the plan.
    in.staffDays = models::StaffDays()
                       .markIn("Ana Lopez", shotNow().addSecs(-7200))
                       .markIn("Ben Ode", shotNow().addSecs(-9000))
                       .lunch("Cleo Park", shotNow().addSecs(-3000));
    return in;
}

widgets::FloorPlanViewEnv fixedClock() {
    widgets::FloorPlanViewEnv env;
    // Replaces the view's clock, so the ages and countdowns it works out from now agree with the
    // sample data and stay the same on each run.
    env.now = [] { return shotNow(); };
    return env;
}

widgets::FloorPlanView* place(ShotStage& stage, widgets::FloorViewInputs in) {
    auto* view = new widgets::FloorPlanView(std::move(in), fixedClock());
    stage.fill(view);
    // Lets layout finish, so that callers can convert plan points with the returned view's camera
    // straight away.
    stage.settle();
    return view;
}

// Reads zoom and pan at the moment of the call. A point converted before a resize or zoom no
// longer matches the plan afterwards.
QPoint viewAt(widgets::FloorPlanView* view, QPointF world) {
    return widgets::floor::toView({view->camera().zoom, view->camera().pan}, world).toPoint();
}

void mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::LeftButton, buttons, Qt::NoModifier);
    // sendEvent delivers before it returns, so the event can live on the stack and the next call
    // finds this one already handled.
    QCoreApplication::sendEvent(w, &e);
}

// Presses at `from` and moves to `to` without letting go.
void holdDrag(widgets::FloorPlanView* view, QPointF from, QPointF to) {
    QWidget* vp = view->viewport();
    // Both ends are converted before the press, so they belong to the same camera position.
    const QPoint a = viewAt(view, from);
    const QPoint b = viewAt(view, to);
    mouse(vp, QEvent::MouseButtonPress, a, Qt::LeftButton);
    // Moves in quarters, as a real pointer would, so the view can see a drag begin and then follow
    // it; the last step lands exactly on the target. No release is sent, which keeps the token in
    // the air for the shot.
    for (int i = 1; i <= 4; ++i) mouse(vp, QEvent::MouseMove, a + (b - a) * i / 4, Qt::LeftButton);
}

// The target is given in viewport pixels instead of plan coordinates, because the strip stays at
// the edge of the view and does not move with the plan.
void holdDragTo(widgets::FloorPlanView* view, QPointF from, QPoint toView) {
    QWidget* vp = view->viewport();
    const QPoint a = viewAt(view, from);
    mouse(vp, QEvent::MouseButtonPress, a, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i) mouse(vp, QEvent::MouseMove, a + (toView - a) * i / 4, Qt::LeftButton);
}

// The office with every callback of the panes given, doing nothing.
widgets::FloorViewInputs working(bool design) {
    widgets::FloorViewInputs in = office(design);
    // Gives the same choices for whichever room is asked about: four messages and three
    // recipients, of which only Ana Lopez carries a note.
    in.composeOptionsFor = [](const QString&) {
        return widgets::FloorComposeOptions{{"Coffee", "Exam", "Help", "Lab work"},
                                            {{"Ana Lopez", "In use"}, {"Ben Ode", std::nullopt}, {"Front desk", {}}}};
    };
    // A coroutine that finishes at once. Like the three below it captures nothing, so nothing can
    // go out of scope while a task is running.
    in.onSendFromPlan = [](QString, QString, QString) -> QCoro::Task<void> { co_return; };
    in.onNewDay = []() -> QCoro::Task<void> { co_return; };
    in.onStaffDay = [](QString, widgets::StaffDayAction, bool) -> QCoro::Task<void> { co_return; };
    in.onStaffAway = [](QString, QDate, QString) -> QCoro::Task<void> { co_return; };
    return in;
}

// The open dialog of that name, drawn in place over the view: a separate window would not be in the shot.
void dialogInPlace(QWidget* view, const QString& name) {
    // Finds the dialog by object name at whatever depth and stops after the first match. Without a
    // match nothing happens, and the shot is taken with no dialog in it.
    for (auto* dialog : view->findChildren<QDialog*>(name)) {
        // Changing a widget's parent also hides it in Qt, which is why show() has to follow.
        dialog->setParent(view, Qt::Widget);
        dialog->setAutoFillBackground(true);
        dialog->adjustSize();
        // Uses the size that adjustSize() has just set: a dialog 300 wide in a view 800 wide goes
        // to x 250.
        dialog->move((view->width() - dialog->width()) / 2, (view->height() - dialog->height()) / 2);
        dialog->show();
        dialog->raise();
        return;
    }
}

// The review of a drafted plan in one mode, drawn in place.
void photoPreview(ShotStage& stage, models::PhotoRooms mode) {
    models::PlanDraft draft;
    // The top row is 4 + 3 + 3 = 10 wide, the same as the hall below it at y 3. X-ray and Restroom
    // reach only to 6 on the row from y 4.
    draft.rooms = {{"Reception", "Reception", false, 0, 0, 4, 3, std::nullopt, false},
                   {"Exam 1", "Exam 1", false, 4, 0, 3, 3, std::nullopt, true},
                   {"Exam 2", "Exam 2", false, 7, 0, 3, 3, std::nullopt, true},
                   {"Hall", "Hall", true, 0, 3, 10, 1, std::nullopt, false},
                   {"X-ray", "X-ray", false, 0, 4, 4, 3, std::nullopt, false},
                   {"Restroom", "Restroom", false, 4, 4, 2, 3, std::nullopt, false}};
    // Exam 1 and Exam 2 occur both in the draft and in the known names, while Reception occurs
    // only in the draft and Lobby only in the names. Each mode therefore has matching and
    // unmatched rooms to deal with.
    auto* preview = new widgets::floor::PhotoPlanPreview(draft, officePlan(true), {"Lobby", "Exam 1", "Exam 2", "Lab"},
                                                         true, &stage);
    preview->setMode(mode);
    preview->setParent(&stage, Qt::Widget);
    preview->setAutoFillBackground(true);
    // At most 760 high, otherwise 20 less than the stage. With the top at 10, a stage 600 high
    // gives a preview of 580 and a margin of 10 at both ends.
    preview->resize(640, std::min(760, stage.height() - 20));
    // The lower bound of 0 keeps the left edge visible on a stage narrower than the preview.
    preview->move(std::max(0, (stage.width() - preview->width()) / 2), 10);
    preview->show();
    stage.settle();
}

void zoomTo(ShotStage& stage, double zoom) {
    auto* view = place(stage, office(false));
    // zoomCenter takes a factor, not a target, so the current zoom is divided out: from 0.75, a
    // target of 0.3 needs 0.4.
    view->zoomCenter(zoom / view->camera().zoom);
    stage.settle();
}

}  // namespace

const std::vector<ShotState>& floorPlanShots() {
    static const std::vector<ShotState> shots{
        {"floor-plan-use", [](ShotStage& s) { place(s, office(false)); }},
        {"floor-plan-design",
         [](ShotStage& s) {
             auto* view = place(s, office(true));
             // Exam 3 selected: its handles show.
             pressAt(view->viewport(), viewAt(view, {430, 330}), true);
             s.settle();
         }},
        {"floor-plan-blocked-glow",
         [](ShotStage& s) {
             auto in = office(false);
             in.incomingRoom = QStringLiteral("Lab");
             auto* view = place(s, in);
             // Holds the glow at a set point, so the picture does not depend on when in the
             // animation it is taken.
             view->setGlowValueForFrame(0.5);
             // Patient 3 held over the blocked Exam 2.
             holdDrag(view, {44 + 0, 104 + 20}, {720, 100});
             s.settle();
         }},
        {"floor-plan-drag-to-strip",
         [](ShotStage& s) {
             auto* view = place(s, office(false));
             // The grab point is 44 across and 124 down inside Exam 1, the same offset at which
             // patient 3 is picked up in the Lobby. The target lies 40 px above the viewport's
             // lower edge.
             holdDragTo(view, {332, 124}, QPoint(560, view->viewport()->height() - 40));
             s.settle();
         }},
        {"floor-plan-empty",
         [](ShotStage& s) {
             auto in = office(false);
             in.plan = models::FloorPlan({}, true);
             in.people.clear();
             // Staff days and names are cleared along with the people, so no staff are left to
             // list on the empty plan.
             in.staffDays.reset();
             in.staffNames.clear();
             place(s, in);
         }},
        {"floor-plan-empty-design",
         [](ShotStage& s) {
             auto in = office(true);
             // A default-made plan, in contrast to the one above, which is explicitly built as
             // locked.
             in.plan = models::FloorPlan();
             in.people.clear();
             place(s, in);
         }},
        {"floor-pane-room",
         [](ShotStage& s) {
             auto* view = place(s, working(false));
             // Exam 3 spans x 288 to 576 and y 288 to 480, so this point selects it and opens its
             // pane.
             pressAt(view->viewport(), viewAt(view, {430, 330}), true);
             s.settle();
             // The chips are searched for only after settling, once the selection has filled the
             // pane. The labels have to match the recipient and message offered by working().
             for (auto* chip : view->paneBody()->findChildren<widgets::CorvButton*>())
                 if (chip->label() == "Ben Ode" || chip->label() == "Exam") pressAt(chip, chip->rect().center(), true);
             s.settle();
         }},
        {"floor-pane-patient",
         [](ShotStage& s) {
             auto* view = place(s, working(false));
             // People are stored under their keys: "p" with the number for a patient, "s:" with
             // the name for staff.
             view->selectPerson(QStringLiteral("p6"));
             s.settle();
         }},
        {"floor-pane-staff",
         [](ShotStage& s) {
             auto* view = place(s, working(false));
             view->selectPerson(QStringLiteral("s:Ana Lopez"));
             s.settle();
         }},
        {"floor-pane-replies",
         [](ShotStage& s) {
             auto in = working(false);
             in.quickReplyLabels = {"On my way", "2 minutes", "Can't come"};
             place(s, in);
         }},
        {"floor-pane-locate",
         [](ShotStage& s) {
             auto* view = place(s, working(false));
             view->locate(QStringLiteral("s:Ben Ode"));
             view->toggleLocating();
             s.settle();
         }},
        {"floor-new-day-dialog",
         [](ShotStage& s) {
             auto* view = place(s, working(false));
             // The task is started without waiting for it, because it stays open until the dialog
             // is answered and no answer comes during the shot.
             platform::startUnawaited(view->confirmNewDay(), QStringLiteral("shots: new day"));
             s.settle();
             // Needs the settle above, since the dialog has to exist before it can be found by
             // name.
             dialogInPlace(view, QStringLiteral("floor-new-day-dialog"));
             s.settle();
         }},
        {"floor-pane-design-floor",
         [](ShotStage& s) {
             auto in = working(true);
             // Neither name has an element in officePlan, so the design pane has rooms that are
             // known but not yet placed.
             in.roomNames << "Exam 4"
                          << "X-ray";
             place(s, in);
         }},
        {"floor-pane-design-room",
         [](ShotStage& s) {
             auto in = working(true);
             in.onRenameRoom = [](QString, QString) -> QCoro::Task<void> { co_return; };
             // The plan and its elements are changed by returning new values, so the result has to
             // be assigned back. Exam 3 already has a north door, and this gives it a second. The
             // name must be on the plan, because the lookup's result is used without a check.
             in.plan = in.plan.withElement(in.plan.byName("Exam 3")->withAddedDoor());
             auto* view = place(s, in);
             pressAt(view->viewport(), viewAt(view, {430, 400}), true);
             s.settle();
         }},
        {"floor-pane-design-hall",
         [](ShotStage& s) {
             auto* view = place(s, working(true));
             // The hallway covers y 192 to 288, so 240 is the middle of its height.
             pressAt(view->viewport(), viewAt(view, {430, 240}), true);
             s.settle();
         }},
        {"floor-reset-dialog",
         [](ShotStage& s) {
             auto* view = place(s, working(true));
             platform::startUnawaited(view->designer().confirmReset(), QStringLiteral("shots: reset"));
             s.settle();
             dialogInPlace(view, QStringLiteral("floor-reset-dialog"));
             s.settle();
         }},
        {"photo-plan-preview-match", [](ShotStage& s) { photoPreview(s, models::PhotoRooms::match); }},
        {"photo-plan-preview-add", [](ShotStage& s) { photoPreview(s, models::PhotoRooms::add); }},
        {"photo-plan-preview-replace", [](ShotStage& s) { photoPreview(s, models::PhotoRooms::replace); }},
        {"floor-plan-zoom-0.3", [](ShotStage& s) { zoomTo(s, 0.3); }},
        {"floor-plan-zoom-2", [](ShotStage& s) { zoomTo(s, 2.0); }},
    };
    return shots;
}

}  // namespace corvane::shots
