// The room list view: wide with each pane, 920 px with stacked rows, narrow
// with the pane in front, an overdue row, the located halo, each chip row and
// the Locate chooser.

#include "models/people/presence.h"
#include "models/people/staff_day.h"
#include "shot_clock.h"
#include "shot_list.h"
#include "widgets/corv_button.h"
#include "widgets/room_list/group_header.h"
#include "widgets/room_list/person_row.h"
#include "widgets/room_list/room_list_view.h"

#include <QHBoxLayout>

namespace corvane::shots {
namespace {

using models::Presence;
using models::PresenceKind;
using models::RoomStateButton;
using models::RoomStateEntry;
using models::Timestamp;

// Shows the room list view over one sample office, with its panes, chip rows, widths and chooser
// opened by simulated presses. A shot gets its inputs from office(), hands them to place(), which
// puts a view on the stage and settles it, and then in most cases presses headers, rows or buttons
// and settles again. The helpers find their targets by object name, label, room name or person
// key, so the strings in the shots must match the sample data and the view's object names. A
// target that is not found is skipped without an error, and the shot is then taken without that
// step.
QList<RoomStateButton> roomButtons() {
    return {RoomStateButton({.id = "ready", .label = "Ready", .tone = 0}),
            RoomStateButton({.id = "inUse", .label = "In use", .tone = 1}),
            RoomStateButton({.id = "turning", .label = "Turning", .tone = 2, .countdown = std::chrono::seconds(600)}),
            RoomStateButton({.id = "waiting", .label = "Waiting", .tone = 3}),
            RoomStateButton({.id = "blocked", .label = "Blocked", .tone = 4})};
}

// minutesAgo is the time since the last move; the patient's since lies another 900 seconds, or 15
// minutes, before that. With 4 minutes, the patient has been there for 19.
Presence patient(int n, const QString& room, qint64 minutesAgo, std::optional<QString> state = std::nullopt,
                 QString name = {}) {
    const Timestamp at = shotNow().addSecs(-minutesAgo * 60);
    QList<models::PresenceStop> trail;
    // The stop covers the 15 minutes before the last move. The test is strict, so exactly 20
    // minutes gives no trail.
    if (minutesAgo > 20) trail << models::PresenceStop(std::nullopt, at.addSecs(-900), at);
    return Presence({.kind = PresenceKind::patient,
                     .n = n,
                     .name = std::move(name),
                     .room = room.isEmpty() ? std::nullopt : std::optional(room),
                     .since = at.addSecs(-900),
                     .movedAt = at,
                     .state = state,
                     .stateLabel = state.value_or(QString()) == "wait" ? "Waiting" : QString(),
                     .trail = trail});
}

// Unlike a patient, a staff member has the same time for since and movedAt, and carries no state
// or trail.
Presence staff(const QString& name, const QString& room, qint64 minutesAgo) {
    const Timestamp at = shotNow().addSecs(-minutesAgo * 60);
    return Presence({.kind = PresenceKind::staff,
                     .name = name,
                     .room = room.isEmpty() ? std::nullopt : std::optional(room),
                     .since = at,
                     .movedAt = at});
}

widgets::FloorViewInputs office() {
    widgets::FloorViewInputs in;
    in.roomNames = {"Lobby", "Exam 1", "Exam 2", "Lab", "Exam 3"};
    in.staffNames = {"Ana Lopez", "Ben Ode", "Cleo Park", "Dev Rao"};
    in.stateButtonsFor = [](const QString&) { return roomButtons(); };
    // These are the patients' own states, apart from the rooms' buttons. "wait" runs for 600
    // seconds, which the sample patients are timed against.
    in.patientButtons = {
        RoomStateButton({.id = "wait", .label = "Waiting", .tone = 3, .countdown = std::chrono::seconds(600)}),
        RoomStateButton({.id = "seen", .label = "Seen", .tone = 0})};
    // Staff share this map with the rooms, keyed by name, as the entry for Ana Lopez shows. Lobby
    // and Lab are left without an entry. The ages are 5 minutes, 30 minutes, 2 hours 5 minutes and
    // 10 minutes.
    in.roomStates.insert("Exam 1", RoomStateEntry(shotNow().addSecs(-300), "inUse", "In use"));
    in.roomStates.insert("Exam 2", RoomStateEntry(shotNow().addSecs(-1800), "blocked", "Blocked"));
    in.roomStates.insert("Exam 3", RoomStateEntry(shotNow().addSecs(-7500), "ready", "Ready"));
    in.roomStates.insert("Ana Lopez", RoomStateEntry(shotNow().addSecs(-600), "inUse", "In use"));
    // Ages are chosen around the ten-minute wait: patient 4 is at nine minutes, still inside it,
    // and patient 6 at twelve, past it. Patient 3 has no state, and patient 5 is "seen". Shots
    // look people up by the key used here, such as "p4" or "s:Ana Lopez".
    for (const Presence& p :
         {patient(3, "Lobby", 4), patient(4, "Lobby", 9, QStringLiteral("wait"), QStringLiteral("THJ")),
          patient(5, "Exam 1", 16, QStringLiteral("seen")), patient(6, "Exam 3", 12, QStringLiteral("wait")),
          patient(7, "", 1), staff("Ana Lopez", "Exam 1", 20), staff("Ben Ode", "Lab", 70)})
        in.people.insert(p.key(), p);
    // Covers different kinds of day: two people marked in, Cleo Park with only a lunch, and Dev
    // Rao with nothing recorded.
    in.staffDays = models::StaffDays()
                       .markIn("Ana Lopez", shotNow().addSecs(-7200))
                       .markIn("Ben Ode", shotNow().addSecs(-9000))
                       .lunch("Cleo Park", shotNow().addSecs(-3000));
    // The call-chips shot presses "Dr. Lee" and "Please come" by these exact labels, so a changed
    // text here must be changed there as well.
    in.composeOptionsFor = [](const QString&) {
        return widgets::FloorComposeOptions{{"Please come", "Help", "Exam"},
                                            {{"Dr. Lee", std::nullopt}, {"Ana Lopez", "In use"}, {"Nurse", {}}}};
    };
    // A coroutine that finishes at once, so starting a new day has no effect in a shot.
    auto none = []() -> QCoro::Task<void> { co_return; };
    in.onNewDay = none;
    return in;
}

// A width of 0 or less lets the view fill the stage. A positive width pins the view to the left of
// a holder, with the rest of the stage left empty. The view is returned so that the shot can go on
// pressing things in it.
widgets::RoomListView* place(ShotStage& stage, widgets::FloorViewInputs in, int width = 0) {
    widgets::RoomListViewEnv env;
    // Ages and countdowns are to be measured from the shot clock, the same one the sample times
    // are counted back from.
    env.now = [] { return shotNow(); };
    auto* view = new widgets::RoomListView(std::move(in), std::move(env));
    if (width <= 0) {
        stage.fill(view);
    } else {
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(view);
        // Capped at the stage, so asking for 920 on a stage 800 wide gives 800.
        view->setFixedWidth(std::min(width, stage.width()));
        row->addStretch(1);
        stage.fill(holder);
    }
    // Lets the layout finish before the helpers take positions from the widgets' rectangles.
    stage.settle();
    return view;
}

// Presses the first button with this object name that is not hidden within the view. Several rows
// or headers can hold a button of the same name, so under narrows the search to one of them. A
// null under searches the whole view, and that includes a null from a header or row lookup that
// found nothing.
void tap(widgets::RoomListView* view, const QString& name, QWidget* under = nullptr) {
    for (auto* b : (under ? under : view)->findChildren<widgets::CorvButton*>(name))
        if (b->isVisibleTo(view)) {
            // Returns straight after the press, because handling it may replace the buttons that
            // the rest of the list points to.
            pressAt(b, b->rect().center(), true);
            return;
        }
}

// Searches the whole view by shown text, and the first visible match wins. It suits labels that
// appear once among the open chips; a text such as "Waiting" can belong to both a room button and
// a patient button.
void tapLabel(widgets::RoomListView* view, const QString& label) {
    for (auto* b : view->findChildren<widgets::CorvButton*>())
        if (b->label() == label && b->isVisibleTo(view)) {
            pressAt(b, b->rect().center(), true);
            return;
        }
}

// Presses a fixed point in the header's own coordinates rather than its centre. An unknown room
// does nothing.
void tapHeader(widgets::RoomListView* view, const QString& room) {
    if (auto* h = view->headerOf(room)) pressAt(h, QPoint(24, 20), true);
}

void tapRow(widgets::RoomListView* view, const QString& key) {
    if (auto* r = view->rowOf(key)) pressAt(r, QPoint(50, 20), true);
}

void settled(ShotStage& s) { s.settle(); }

}  // namespace

// The list is built on the first call and then reused. A shot calls office() and place() for
// itself, so nothing pressed in one carries over to the next.
const std::vector<ShotState>& roomListShots() {
    static const std::vector<ShotState> shots{
        {"room-list-nothing", [](ShotStage& s) { place(s, office()); }},
        {"room-list-room-pane",
         [](ShotStage& s) {
             auto* view = place(s, office());
             // The header is looked up again for the second press, so that press still lands if
             // the first one rebuilt the list.
             tapHeader(view, "Exam 1");
             tapHeader(view, "Exam 1");
             settled(s);
         }},
        {"room-list-person-pane",
         [](ShotStage& s) {
             auto* view = place(s, office());
             tapRow(view, "p4");
             settled(s);
         }},
        {"room-list-quick-replies",
         [](ShotStage& s) {
             auto in = office();
             // Set before place(), because the view is constructed from these inputs and later
             // changes to the local copy would not reach it.
             in.quickReplyLabels = {"On my way", "Two minutes", "Can't come"};
             in.incomingRoom = QStringLiteral("Exam 2");
             in.incomingStaff = {QStringLiteral("Ben Ode")};
             place(s, in);
         }},
        {"room-list-compact-920",
         [](ShotStage& s) {
             auto* view = place(s, office(), 920);
             tapRow(view, "s:Ana Lopez");
             settled(s);
         }},
        {"room-list-narrow-pane",
         [](ShotStage& s) {
             auto* view = place(s, office(), 800);
             tapHeader(view, "Exam 3");
             settled(s);
         }},
        {"room-list-overdue",
         [](ShotStage& s) {
             // Patient 6 in Exam 3 is twelve minutes into a ten-minute wait.
             auto* view = place(s, office());
             tapRow(view, "p6");
             settled(s);
         }},
        {"room-list-located",
         [](ShotStage& s) {
             auto* view = place(s, office());
             // Order matters: the button for patient 5 is looked for only after the chooser has
             // been opened by the first press.
             tap(view, "room-list-locate");
             tap(view, "room-list-locate-p5");
             settled(s);
             // Sets the halo to a given value after the view has settled, so the picture does not
             // depend on the moment in the animation at which it is taken. The second settle lets
             // that value be painted.
             view->setGlowValueForFrame(0.5);
             settled(s);
         }},
        {"room-list-locate",
         [](ShotStage& s) {
             auto* view = place(s, office());
             tap(view, "room-list-locate");
             settled(s);
         }},
        {"room-list-room-state-chips",
         [](ShotStage& s) {
             auto* view = place(s, office());
             // Limited to the Exam 1 header, since other rooms' headers can have a button of the
             // same name.
             tap(view, "group-state", view->headerOf("Exam 1"));
             settled(s);
         }},
        {"room-list-call-chips",
         [](ShotStage& s) {
             auto* view = place(s, office());
             tap(view, "group-call", view->headerOf("Lobby"));
             // The call chips must be open before their labels can be found; then comes the
             // recipient and after it the message.
             tapLabel(view, "Dr. Lee");
             tapLabel(view, "Please come");
             settled(s);
         }},
        {"room-list-person-state-chips",
         [](ShotStage& s) {
             auto* view = place(s, office());
             // Patient 3 is the one in a room without a state, so no state is set when the chips
             // open.
             tap(view, "row-state", view->rowOf("p3"));
             settled(s);
         }},
        {"room-list-move-chips",
         [](ShotStage& s) {
             auto* view = place(s, office());
             tap(view, "row-move", view->rowOf("p3"));
             settled(s);
         }},
        {"room-list-day-chips",
         [](ShotStage& s) {
             auto* view = place(s, office());
             // Ana Lopez was marked in two hours before the shot time, so her chips open on a day
             // already begun.
             tap(view, "row-today", view->rowOf("s:Ana Lopez"));
             settled(s);
         }},
        {"room-list-collapsed",
         [](ShotStage& s) {
             auto* view = place(s, office());
             tap(view, "room-list-collapse");
             settled(s);
         }},
    };
    return shots;
}

}  // namespace corvane::shots
