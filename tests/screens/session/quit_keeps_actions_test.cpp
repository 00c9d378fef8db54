// A user's action is kept from its click, not from its first post: every screen's
// account write (the staff register's "Out today", "Away" and new day, the plan's edits and the
// room buttons it sets, on the main screen and on the rooms surface; a room added,
// renamed, given its status words or a state there; the account's local-network switch;
// a channel's sound and a new channel; setup's room states, quick replies, account
// switches and staff register) is started, its read or its write held by the
// backend, and the app quits or the screen goes Back. Each action reaches the backend,
// or the log names it once, with the true reason. One computer of the test office on
// the application's own start-up.

#include "models/board/quick_reply_layout.h"
#include "models/floor/floor_plan.h"
#include "models/layout/starter_set.h"
#include "models/rooms/room_state.h"
#include "platform/unawaited_task.h"
#include "screens/account/account_screen.h"
#include "screens/channels/channel_rules.h"
#include "screens/channels/channels_screen.h"
#include "screens/main/main_screen.h"
#include "screens/main/main_views_mount.h"
#include "screens/main/rooms/main_rooms.h"
#include "screens/main/rooms/room_state_actions.h"
#include "screens/main/views/floor/plan_hosting.h"
#include "screens/rooms/rooms_screen.h"
#include "screens/session/quit_actions_fixture.h"
#include "screens/session/startup_fixture.h"
#include "screens/setup/buttons/buttons_tab.h"
#include "screens/setup/buttons/emergency_editor.h"
#include "screens/setup/rooms/account_sections.h"
#include "screens/setup/rooms/room_states_section.h"
#include "screens/setup/rooms/rooms_tab.h"
#include "screens/setup/rooms/whos_in_section.h"
#include "screens/setup/setup_screen.h"
#include "screens/setup/shell/account_settings_queue.h"
#include "screens/setup/shell/setup_context.h"
#include "screens/setup/shell/setup_dialogs.h"
#include "screens/setup/start/start_apply.h"
#include "screens/setup/start/start_tab.h"
#include "services/activity/category_lines.h"
#include "services/page/command_service.h"
#include "services/page/page_layouts.h"
#include "services/page/page_service.h"
#include "services/page/settings_layouts.h"
#include "services/rooms/room_state_recorder.h"
#include "support/test_pass.h"
#include "support/wait_until.h"
#include "widgets/corv_button.h"
#include "widgets/floor/floor_view_inputs.h"
#include "widgets/floor/plan/floor_plan_view.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <ostream>

using namespace corvane;
namespace ct = corvane::testing;
using backend::RouteRule;
using backend::testing::TestOffice;
using screens::MainScreen;
using screens::RoomsScreen;

namespace {

using ct::ActionsTest;
using ct::kLayout;
using ct::kPlan;
using ct::LeaveBy;
using ct::On;
using ct::roomsColumn;

// One action: how it starts once its read is held, which screens it can leave,
// how the log names it, and whether its write reached the backend.
struct ActionCase {
    const char* name;
    LeaveBy leave;
    // The route its first read (or first post) goes by.
    const char* held;
    On on;
    std::function<void(ActionsTest&)> start;
    QString named;
    std::function<bool(ActionsTest&)> landed;
};

void PrintTo(const ActionCase& c, std::ostream* out) { *out << c.name; }

const models::RoomStateButton kBusy({.id = QStringLiteral("busy"), .label = QStringLiteral("Busy"), .tone = 3});

void staffOut(ActionsTest& t) {
    screens::PlanHosting& hosting = t.main->views()->hosting();
    platform::startUnawaited(
        hosting.planInputs().onStaffDay(QStringLiteral("Dr. Lee"), widgets::StaffDayAction::out, true),
        QStringLiteral("test"));
}

void staffState(ActionsTest& t) {
    ASSERT_TRUE(
        ct::waitUntil([&] { return t.main->roomStateRecorder().staffNames().contains(QStringLiteral("Dr. Lee")); }));
    platform::startUnawaited(t.main->rooms()->actions().setRoomState(QStringLiteral("Dr. Lee"), kBusy),
                             QStringLiteral("test"));
}

void addRoomOnRooms(ActionsTest& t) {
    ASSERT_TRUE(t.planControls().onCreateRoom) << "the owner may add rooms";
    platform::startUnawaited(t.planControls().onCreateRoom(QStringLiteral("Op 9"), ct::newRoomAt("Op 9")),
                             QStringLiteral("test"));
}

void renameRoom(ActionsTest& t) {
    ASSERT_TRUE(t.planControls().onRenameRoom) << "the owner may rename rooms";
    platform::startUnawaited(t.planControls().onRenameRoom(QStringLiteral("Op 1"), QStringLiteral("Surgery")),
                             QStringLiteral("test"));
}

void assignList(ActionsTest& t) {
    ASSERT_TRUE(t.planControls().onAssignStaffList);
    platform::startUnawaited(t.planControls().onAssignStaffList(QStringLiteral("Dr. Lee"), QStringLiteral("list-77")),
                             QStringLiteral("test"));
}

void staffAway(ActionsTest& t) {
    screens::PlanHosting& hosting = t.main->views()->hosting();
    platform::startUnawaited(hosting.planInputs().onStaffAway(
                                 QStringLiteral("Dr. Lee"), QDate::currentDate().addDays(3), QStringLiteral("Course")),
                             QStringLiteral("test"));
}

void staffNewDay(ActionsTest& t) {
    const widgets::FloorViewInputs in = t.main->views()->hosting().planInputs();
    ASSERT_TRUE(in.onNewDay) << "the owner may start a new day";
    platform::startUnawaited(in.onNewDay(), QStringLiteral("test"));
}

// The register's own set goes in the write, whatever it holds after the new day.
bool registerWritten(ActionsTest& t) { return t.layoutWritten(QStringLiteral("staffday")); }

// The plan with one more room, Op 7.
models::FloorPlan planWithOp7() {
    QList<models::FloorElement> elements = kPlan.elements();
    elements << models::FloorElement("Op 7", models::FloorElementKind::room, 600, 0, 288, 192);
    return models::FloorPlan(elements);
}

void editPlanOnMain(ActionsTest& t) {
    screens::PlanHosting& hosting = t.main->views()->hosting();
    platform::startUnawaited(hosting.savePlanFromMain(planWithOp7()), QStringLiteral("test"));
}

void editPlanOnRooms(ActionsTest& t) {
    ASSERT_TRUE(t.planControls().onSavePlan);
    platform::startUnawaited(t.planControls().onSavePlan(planWithOp7()), QStringLiteral("test"));
}

// The Where buttons and the plan from a photo: the plan with Op 7, and its button.
void photoPlanFromMain(ActionsTest& t) {
    screens::PlanHosting& hosting = t.main->views()->hosting();
    ASSERT_TRUE(hosting.planInputs().onPlanFromPhoto) << "the owner may set the board's room buttons";
    platform::startUnawaited(hosting.planInputs().onPlanFromPhoto({QStringLiteral("Op 7")}, false, planWithOp7()),
                             QStringLiteral("test"));
}

void photoPlanFromRooms(ActionsTest& t) {
    ASSERT_TRUE(t.planControls().onPlanFromPhoto) << "the owner may set the board's room buttons";
    platform::startUnawaited(t.planControls().onPlanFromPhoto({QStringLiteral("Op 7")}, false, planWithOp7()),
                             QStringLiteral("test"));
}

const QString kPhotoPlan = QStringLiteral("Where buttons and floor plan from a photo: Op 7");

// The button and the plan both: one action.
bool photoPlanLanded(ActionsTest& t) { return t.layoutWritten(QStringLiteral("Op 7")) && t.planHas("Op 7"); }

void roomStateOnRooms(ActionsTest& t) {
    platform::startUnawaited(t.rooms->setState(QStringLiteral("Op 2"), kBusy), QStringLiteral("test"));
}

void lanSwitch(ActionsTest& t) {
    auto* account = static_cast<screens::AccountScreen*>(t.opened.data());
    platform::startUnawaited(account->setLanAccount(true), QStringLiteral("test"));
}

void channelSound(ActionsTest& t) {
    auto* channels = static_cast<screens::ChannelsScreen*>(t.opened.data());
    // A sound past the channel's own five is the account's: read, then written.
    platform::startUnawaited(channels->setSound(channels->channels().first(), 7), QStringLiteral("test"));
}

void newChannel(ActionsTest& t) {
    auto* channels = static_cast<screens::ChannelsScreen*>(t.opened.data());
    platform::startUnawaited(channels->create(QStringLiteral("Front desk 2")), QStringLiteral("test"));
}

void relabelFirstState(ActionsTest& t, const QString& label) {
    screens::setup::RoomStatesSection& states = t.setup().rooms().states();
    QList<models::RoomStateButton> edited = states.roomStates();
    edited[0] = edited[0].with([&](models::RoomStateButtonData& d) { d.label = label; });
    states.setEditingStates(edited);
}

void setupRoomStates(ActionsTest& t) { relabelFirstState(t, QStringLiteral("Held over")); }

void addQuickReply(ActionsTest& t, const QString& reply) {
    QStringList replies = t.setup().buttons().quickReplies();
    replies << reply;
    t.setup().buttons().setQuickReplies(replies);
}

void setupQuickReply(ActionsTest& t) { addQuickReply(t, QStringLiteral("Back in five")); }

void setupAccountSwitch(ActionsTest& t) { t.setup().rooms().account().saveMultipleRooms(true); }

void setupStaffReason(ActionsTest& t) {
    t.setup().rooms().whosIn().saveStaffDaySettings(
        [](const models::StaffDays& d) {
            QStringList reasons = d.reasons();
            reasons << QStringLiteral("Course 42");
            return d.copyWith({.reasons = reasons});
        },
        QStringLiteral("Away reason added: Course 42"));
}

// Setup's edits made again while the first one's write is held: the second is the
// one a pass under way as setup goes has not taken.
void addStatusList(ActionsTest& t, const QString& id, const QString& name) {
    QList<models::StatusList> lists = t.setup().context().statusLists();
    lists << models::StatusList(id, name, {kBusy});
    t.setup().rooms().states().setStatusLists(lists);
}

void setupStatusList(ActionsTest& t) { addStatusList(t, QStringLiteral("list-81"), QStringLiteral("Break reasons")); }

void setupStatusListAgain(ActionsTest& t) {
    addStatusList(t, QStringLiteral("list-82"), QStringLiteral("Lunch reasons"));
}

void setupRoomStatesAgain(ActionsTest& t) { relabelFirstState(t, QStringLiteral("Held twice")); }

void setupQuickReplyAgain(ActionsTest& t) { addQuickReply(t, QStringLiteral("Back in ten")); }

void setupEmergency(ActionsTest& t) { t.setup().buttons().emergency().add(QStringLiteral("Evacuate")); }

void setupEmergencyAgain(ActionsTest& t) { t.setup().buttons().emergency().add(QStringLiteral("Shelter in place")); }

void addToBoard(ActionsTest& t, const QString& label) {
    screens::setup::ButtonsTab& buttons = t.setup().buttons();
    QList<models::LayoutItem>& who = buttons.mainSets()[0].items;
    who << models::LayoutItem(label, int(who.size()));
    buttons.scheduleMainPersist();
}

void setupBoard(ActionsTest& t) { addToBoard(t, QStringLiteral("Dr. Kim")); }

void setupBoardAgain(ActionsTest& t) { addToBoard(t, QStringLiteral("Dr. Ray")); }

// A starter that replaces the board, applied from setup's Get started and confirmed: its
// board, then its room states and the rest of its settings.
void setupStarter(ActionsTest& t) {
    auto* start = t.setup().findChild<screens::setup::StartTab*>();
    ASSERT_NE(start, nullptr);
    start->setStarterMode(models::StarterMode::replace);
    platform::startUnawaited(start->starterApply().apply(models::StarterKind::dentalOffice), QStringLiteral("test"));
    screens::setup::ConfirmDialog* dialog = nullptr;
    ASSERT_TRUE(ct::waitUntil([&] {
        dialog = t.c.app->findChild<screens::setup::ConfirmDialog*>();
        return dialog && dialog->isVisible();
    }));
    auto* ok = dialog->findChild<widgets::CorvButton*>(QStringLiteral("setup-confirm-ok"));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
}

// The starter's buttons and the last of what goes beside them: a plan of its rooms.
bool starterWritten(ActionsTest& t) {
    const models::StarterSet dental = models::starterSetFor(models::StarterKind::dentalOffice);
    bool planned = false;
    for (const backend::Layout& layout : t.office().layouts)
        if (layout.id != kLayout && QString::fromStdString(layout.itemSets.dump()).contains(dental.where().last()))
            planned = true;
    return t.layoutWritten(dental.who().value(0)) && planned;
}

// The first edit, then the second once the first one's write is held.
std::function<void(ActionsTest&)> whileHeld(void (*first)(ActionsTest&), void (*second)(ActionsTest&)) {
    return [first, second](ActionsTest& t) {
        first(t);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ASSERT_TRUE(ct::waitUntil([&] { return t.backend->heldRequests() > 0; }));
        second(t);
    };
}

void setupBoardTwice(ActionsTest& t) { addToBoard(t, QStringLiteral("Dr. Kim")); }

// The first button is written; the second, its duplicate, is refused here, saying why.
bool duplicateRefused(ActionsTest& t) {
    const QStringList named = t.givenUpLines(QStringLiteral("Buttons of Front Desk"));
    return t.layoutWritten(QStringLiteral("Dr. Kim")) && named.size() == 1 &&
           named.first().contains(services::SignalRPageService::kDeclinedNote +
                                  QStringLiteral("Buttons of Front Desk: \"Dr. Kim\" in \"Who\" is a duplicate"));
}

// The pass reads the channels again, so setup can go before it forks the shared board.
void setupBoardBeforeItsFork(ActionsTest& t) {
    t.main->pageService().layouts().invalidateChannelCache();
    whileHeld(setupBoard, setupBoardAgain)(t);
}

ActionCase setupCase(const char* name, LeaveBy leave, const char* held, std::function<void(ActionsTest&)> start,
                     const char* named, const char* written, On on = On::setup) {
    const QString text = QString::fromLatin1(written);
    return {name, leave, held, on, std::move(start), QString::fromLatin1(named), [text](ActionsTest& t) {
                return t.layoutWritten(text);
            }};
}

// A room made in the plan's designer is on the buttons and on the plan, whatever went.
bool addedOnPlan(ActionsTest& t) { return t.layoutWritten(QStringLiteral("Op 9")) && t.planHas("Op 9"); }

bool renamedTogether(ActionsTest& t) {
    return t.layoutWritten(QStringLiteral("Surgery")) && t.whereButtons().contains(QStringLiteral("Surgery")) &&
           t.planHas("Surgery");
}

const ActionCase kActions[] = {
    {"StaffOutTodayQuit", LeaveBy::quit, "/query", On::main, staffOut,
     QStringLiteral("Who's in today: Dr. Lee Out today"),
     [](ActionsTest& t) { return t.layoutWritten(QStringLiteral("Dr. Lee")); }},
    {"StaffMarkAfterRoomStateQuit", LeaveBy::quit, "/command#BroadcastSignal", On::main, staffState,
     QStringLiteral("Staff mark: Dr. Lee Busy"),
     [](ActionsTest& t) {
         return t.commandHolds({QStringLiteral("BroadcastSignal")}, QStringLiteral("Dr. Lee")) &&
                t.notDelivered(QStringLiteral("Staff mark: Dr. Lee Busy"));
     }},
    {"AddRoomQuit", LeaveBy::quit, "/query", On::rooms, addRoomOnRooms, QStringLiteral("New room Op 9"), addedOnPlan},
    {"AddRoomBack", LeaveBy::back, "/query", On::rooms, addRoomOnRooms, QStringLiteral("New room Op 9"), addedOnPlan},
    {"RenameRoomQuit", LeaveBy::quit, "/query", On::rooms, renameRoom, QStringLiteral("Rename room Op 1 to Surgery"),
     renamedTogether},
    {"RenameRoomBack", LeaveBy::back, "/query", On::rooms, renameRoom, QStringLiteral("Rename room Op 1 to Surgery"),
     renamedTogether},
    {"StatusWordsQuit", LeaveBy::quit, "/query", On::rooms, assignList, QStringLiteral("Status words for Dr. Lee"),
     [](ActionsTest& t) { return t.layoutWritten(QStringLiteral("list-77")); }},
    {"StatusWordsBack", LeaveBy::back, "/query", On::rooms, assignList, QStringLiteral("Status words for Dr. Lee"),
     [](ActionsTest& t) { return t.layoutWritten(QStringLiteral("list-77")); }},
    {"StaffAwayQuit", LeaveBy::quit, "/query", On::main, staffAway, QStringLiteral("Who's in today: Dr. Lee Away"),
     [](ActionsTest& t) { return t.layoutWritten(QStringLiteral("Dr. Lee")); }},
    {"StaffNewDayQuit", LeaveBy::quit, "/query", On::main, staffNewDay, QStringLiteral("Who's in today: new day"),
     registerWritten},
    {"PlanEditOnMainQuit", LeaveBy::quit, "/query", On::main, editPlanOnMain, QStringLiteral("Floor plan change"),
     [](ActionsTest& t) { return t.planHas("Op 7"); }},
    {"PlanEditOnRoomsQuit", LeaveBy::quit, "/query", On::rooms, editPlanOnRooms, QStringLiteral("Floor plan change"),
     [](ActionsTest& t) { return t.planHas("Op 7"); }},
    {"PlanEditOnRoomsBack", LeaveBy::back, "/query", On::rooms, editPlanOnRooms, QStringLiteral("Floor plan change"),
     [](ActionsTest& t) { return t.planHas("Op 7"); }},
    {"PhotoPlanFromMainQuit", LeaveBy::quit, "/query", On::main, photoPlanFromMain, kPhotoPlan, photoPlanLanded},
    {"PhotoPlanFromRoomsQuit", LeaveBy::quit, "/query", On::rooms, photoPlanFromRooms, kPhotoPlan, photoPlanLanded},
    {"PhotoPlanFromRoomsBack", LeaveBy::back, "/query", On::rooms, photoPlanFromRooms, kPhotoPlan, photoPlanLanded},
    {"RoomStateOnRoomsQuit", LeaveBy::quit, "/command#BroadcastSignal", On::rooms, roomStateOnRooms,
     QStringLiteral("Room state: Op 2 Busy"),
     [](ActionsTest& t) { return t.commandHolds({QStringLiteral("BroadcastSignal")}, QStringLiteral("Op 2")); }},
    {"RoomStateOnRoomsBack", LeaveBy::back, "/command#BroadcastSignal", On::rooms, roomStateOnRooms,
     QStringLiteral("Room state: Op 2 Busy"),
     [](ActionsTest& t) { return t.commandHolds({QStringLiteral("BroadcastSignal")}, QStringLiteral("Op 2")); }},
    {"LanSwitchQuit", LeaveBy::quit, "/query", On::account, lanSwitch,
     QStringLiteral("Local network for the account: on"),
     [](ActionsTest& t) { return t.layoutWritten(QStringLiteral("Local network delivery")); }},
    {"LanSwitchBack", LeaveBy::back, "/query", On::account, lanSwitch,
     QStringLiteral("Local network for the account: on"),
     [](ActionsTest& t) { return t.layoutWritten(QStringLiteral("Local network delivery")); }},
    {"ChannelSoundQuit", LeaveBy::quit, "/query", On::channels, channelSound, QStringLiteral("Sound 7 for channel"),
     [](ActionsTest& t) { return t.layoutWritten(QStringLiteral("Channel sound")); }},
    {"ChannelSoundBack", LeaveBy::back, "/query", On::channels, channelSound, QStringLiteral("Sound 7 for channel"),
     [](ActionsTest& t) { return t.layoutWritten(QStringLiteral("Channel sound")); }},
    // A new channel reads the channel list the screen already holds: what it waits on is its post.
    {"NewChannelQuit", LeaveBy::quit, "/command#CreateChannel", On::channels, newChannel,
     QStringLiteral("New channel Front desk 2"),
     [](ActionsTest& t) { return t.commandHolds({QStringLiteral("CreateChannel")}, QStringLiteral("Front desk 2")); }},
    // The same actions with their write held, once their read was answered.
    {"AddRoomWriteHeldQuit", LeaveBy::quit, "/command#ReplaceLayoutItemSets", On::rooms, addRoomOnRooms,
     QStringLiteral("New room Op 9"), addedOnPlan},
    {"AddRoomWriteHeldBack", LeaveBy::back, "/command#ReplaceLayoutItemSets", On::rooms, addRoomOnRooms,
     QStringLiteral("New room Op 9"), addedOnPlan},
    {"RenameRoomWriteHeldQuit", LeaveBy::quit, "/command#ReplaceLayoutItemSets", On::rooms, renameRoom,
     QStringLiteral("Rename room Op 1 to Surgery"), renamedTogether},
    {"RenameRoomWriteHeldBack", LeaveBy::back, "/command#ReplaceLayoutItemSets", On::rooms, renameRoom,
     QStringLiteral("Rename room Op 1 to Surgery"), renamedTogether},
    {"PlanEditWriteHeldQuit", LeaveBy::quit, "/command#ReplaceLayoutItemSets", On::main, editPlanOnMain,
     QStringLiteral("Floor plan change"), [](ActionsTest& t) { return t.planHas("Op 7"); }},
    {"StaffOutTodayWriteHeldQuit", LeaveBy::quit, "/command#ReplaceLayoutItemSets", On::main, staffOut,
     QStringLiteral("Who's in today: Dr. Lee Out today"),
     [](ActionsTest& t) { return t.layoutWritten(QStringLiteral("Dr. Lee")); }},
    {"StaffNewDayWriteHeldQuit", LeaveBy::quit, "/command#ReplaceLayoutItemSets", On::main, staffNewDay,
     QStringLiteral("Who's in today: new day"), registerWritten},
    {"LanSwitchWriteHeldBack", LeaveBy::back, "/command#ReplaceLayoutItemSets", On::account, lanSwitch,
     QStringLiteral("Local network for the account: on"),
     [](ActionsTest& t) { return t.layoutWritten(QStringLiteral("Local network delivery")); }},
    {"NewChannelWriteHeldBack", LeaveBy::back, "/command#CreateChannel", On::channels, newChannel,
     QStringLiteral("New channel Front desk 2"),
     [](ActionsTest& t) { return t.commandHolds({QStringLiteral("CreateChannel")}, QStringLiteral("Front desk 2")); }},
    // Setup's writes: each tab's, its read and then its write held.
    setupCase("SetupRoomStatesQuit", LeaveBy::quit, "/query", setupRoomStates, "Room states", "Held over"),
    setupCase("SetupRoomStatesBack", LeaveBy::back, "/query", setupRoomStates, "Room states", "Held over"),
    setupCase("SetupRoomStatesWriteHeldQuit", LeaveBy::quit, "/command#ReplaceLayoutItemSets", setupRoomStates,
              "Room states", "Held over"),
    setupCase("SetupRoomStatesWriteHeldBack", LeaveBy::back, "/command#ReplaceLayoutItemSets", setupRoomStates,
              "Room states", "Held over"),
    setupCase("SetupQuickReplyQuit", LeaveBy::quit, "/query", setupQuickReply, "Quick replies", "Back in five"),
    setupCase("SetupQuickReplyBack", LeaveBy::back, "/query", setupQuickReply, "Quick replies", "Back in five"),
    setupCase("SetupQuickReplyWriteHeldQuit", LeaveBy::quit, "/command#ReplaceLayoutItemSets", setupQuickReply,
              "Quick replies", "Back in five"),
    setupCase("SetupAccountSwitchQuit", LeaveBy::quit, "/query", setupAccountSwitch, "Several rooms: on",
              "More than one room in a signal"),
    setupCase("SetupAccountSwitchBack", LeaveBy::back, "/query", setupAccountSwitch, "Several rooms: on",
              "More than one room in a signal"),
    setupCase("SetupAccountSwitchWriteHeldQuit", LeaveBy::quit, "/command#ReplaceLayoutItemSets", setupAccountSwitch,
              "Several rooms: on", "More than one room in a signal"),
    setupCase("SetupStaffReasonQuit", LeaveBy::quit, "/query", setupStaffReason, "Away reason added: Course 42",
              "Course 42"),
    setupCase("SetupStaffReasonBack", LeaveBy::back, "/query", setupStaffReason, "Away reason added: Course 42",
              "Course 42"),
    setupCase("SetupStaffReasonWriteHeldQuit", LeaveBy::quit, "/command#ReplaceLayoutItemSets", setupStaffReason,
              "Away reason added: Course 42", "Course 42"),
    // An edit made while its loop's pass writes: setup goes before the next pass.
    setupCase("SetupRoomStatesEditedDuringWriteQuit", LeaveBy::quit, "/command#ReplaceLayoutItemSets",
              whileHeld(setupRoomStates, setupRoomStatesAgain), "Room states", "Held twice"),
    setupCase("SetupRoomStatesEditedDuringWriteBack", LeaveBy::back, "/command#ReplaceLayoutItemSets",
              whileHeld(setupRoomStates, setupRoomStatesAgain), "Room states", "Held twice"),
    setupCase("SetupStatusListEditedDuringWriteQuit", LeaveBy::quit, "/command#ReplaceLayoutItemSets",
              whileHeld(setupStatusList, setupStatusListAgain), "Status lists", "Lunch reasons"),
    setupCase("SetupQuickReplyEditedDuringWriteQuit", LeaveBy::quit, "/command#ReplaceLayoutItemSets",
              whileHeld(setupQuickReply, setupQuickReplyAgain), "Quick replies", "Back in ten"),
    setupCase("SetupQuickReplyEditedDuringWriteBack", LeaveBy::back, "/command#ReplaceLayoutItemSets",
              whileHeld(setupQuickReply, setupQuickReplyAgain), "Quick replies", "Back in ten"),
    setupCase("SetupEmergencyEditedDuringWriteQuit", LeaveBy::quit, "/command#ReplaceLayoutItemSets",
              whileHeld(setupEmergency, setupEmergencyAgain), "Emergency buttons", "Shelter in place",
              On::setupOwnBoards),
    setupCase("SetupEmergencyEditedDuringWriteBack", LeaveBy::back, "/command#ReplaceLayoutItemSets",
              whileHeld(setupEmergency, setupEmergencyAgain), "Emergency buttons", "Shelter in place",
              On::setupOwnBoards),
    setupCase("SetupBoardEditedDuringWriteQuit", LeaveBy::quit, "/command#ReplaceLayoutItemSets",
              whileHeld(setupBoard, setupBoardAgain), "Buttons of Front Desk", "Dr. Ray", On::setupOwnBoards),
    setupCase("SetupBoardEditedDuringWriteBack", LeaveBy::back, "/command#ReplaceLayoutItemSets",
              whileHeld(setupBoard, setupBoardAgain), "Buttons of Front Desk", "Dr. Ray", On::setupOwnBoards),
    // The office's board is shared: the pass forks it, and the edit lands on the fork.
    setupCase("SetupSharedBoardEditedDuringForkQuit", LeaveBy::quit, "/command#CreateLayout",
              whileHeld(setupBoard, setupBoardAgain), "Buttons of Front Desk", "Dr. Ray"),
    setupCase("SetupSharedBoardEditedDuringForkBack", LeaveBy::back, "/command#CreateLayout",
              whileHeld(setupBoard, setupBoardAgain), "Buttons of Front Desk", "Dr. Ray"),
    // A duplicate made while the board is written: the rule refuses it after setup went too.
    {"SetupBoardDuplicateDuringWriteQuit", LeaveBy::quit, "/command#ReplaceLayoutItemSets", On::setupOwnBoards,
     whileHeld(setupBoard, setupBoardTwice), QStringLiteral("Buttons of Front Desk"), duplicateRefused},
    {"SetupBoardDuplicateDuringWriteBack", LeaveBy::back, "/command#ReplaceLayoutItemSets", On::setupOwnBoards,
     whileHeld(setupBoard, setupBoardTwice), QStringLiteral("Buttons of Front Desk"), duplicateRefused},
    // The starter's settings beside its buttons are written after setup went.
    {"SetupStarterWriteHeldBack", LeaveBy::back, "/command#ReplaceLayoutItemSets", On::setupOwnBoards, setupStarter,
     QStringLiteral("Starter set Dental office"), starterWritten},
    {"SetupStarterWriteHeldQuit", LeaveBy::quit, "/command#ReplaceLayoutItemSets", On::setupOwnBoards, setupStarter,
     QStringLiteral("Starter set Dental office"), starterWritten},
    // Setup goes while the pass reads the channels: the copy forks the board.
    setupCase("SetupSharedBoardEditedBeforeForkQuit", LeaveBy::quit, "/query", setupBoardBeforeItsFork,
              "Buttons of Front Desk", "Dr. Ray"),
};

class ActionKeptFromItsClick : public ActionsTest, public ::testing::WithParamInterface<ActionCase> {};

// The backend answers within the bound: the action reaches it, whatever went.
TEST_P(ActionKeptFromItsClick, ItReachesTheBackendWhenItsReadIsAnswered) {
    const ActionCase& a = GetParam();
    backend->clearRequests();
    startWithItsReadHeld(a);
    ASSERT_FALSE(HasFatalFailure());
    if (a.leave == LeaveBy::quit) {
        EXPECT_TRUE(quitAnsweringWhenWaited());
    } else {
        goBack(a.on);
        ASSERT_FALSE(HasFatalFailure());
        release();
    }
    EXPECT_TRUE(ct::waitUntil([&] { return a.landed(*this); })) << lines.lines().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(ReadFirst, ActionKeptFromItsClick, ::testing::ValuesIn(kActions),
                         [](const ::testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.name); });

// The backend never answers: the quit still ends within its bound and names the action.
class ActionNamedWhenGivenUp : public ActionsTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(ActionNamedWhenGivenUp, AQuitNamesAnActionWhoseReadIsNeverAnswered) {
    const ActionCase& a = GetParam();
    startWithItsReadHeld(a);
    ASSERT_FALSE(HasFatalFailure());
    c.quit();
    // A settings layout made by the write before the one held holds the change already.
    EXPECT_TRUE(notDelivered(a.named) || delivered(a.named)) << lines.lines().join(u'\n').toStdString();
    EXPECT_EQ(givenUpLines(a.named).size(), 1) << "named once: " << givenUpLines(a.named).join(u'\n').toStdString();
    EXPECT_TRUE(requestsNamedAsActions().isEmpty()) << requestsNamedAsActions().join(u'\n').toStdString();
}

// Every action that a quit can meet, with its read or its write never answered.
std::vector<ActionCase> quitCases() {
    std::vector<ActionCase> cases;
    for (const ActionCase& a : kActions)
        if (a.leave == LeaveBy::quit) cases.push_back(a);
    return cases;
}
const std::vector<ActionCase> kNeverAnswered = quitCases();

INSTANTIATE_TEST_SUITE_P(ReadNeverAnswered, ActionNamedWhenGivenUp, ::testing::ValuesIn(kNeverAnswered),
                         [](const ::testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.name); });

// What a line says of an action cut at a quit is what the account holds: the action's first
// write (or its first step) went through and the rest was held until the session closed.
struct HeldAtQuit {
    const char* name;
    On on;
    const char* held;
    std::function<void(ActionsTest&)> start;
    // The action, its line whole, and what the backend must hold (or not) with it.
    std::function<QString(ActionsTest&)> named;
    std::function<QString(ActionsTest&)> line;
    std::function<bool(ActionsTest&)> accountHolds;
};

void PrintTo(const HeldAtQuit& c, std::ostream* out) { *out << c.name; }

// The office's quick replies as the backend keeps them now.
QString storedReplies(ActionsTest& t) {
    for (const backend::Layout& layout : t.office().layouts)
        if (layout.name == models::kQuickRepliesLayoutName) return QString::fromStdString(layout.itemSets.dump());
    return {};
}

models::ChannelItem firstChannel(ActionsTest& t) {
    return static_cast<screens::ChannelsScreen*>(t.opened.data())->channels().first();
}

int storedSignalSound(ActionsTest& t) {
    const backend::Channel* channel = t.office().channel(t.channelId);
    return channel ? channel->signalSound : -1;
}

// A sound of the channel's own: the channel's preference is written, then this account's
// own sound for it is read and cleared.
void channelOwnSound(ActionsTest& t) {
    auto* channels = static_cast<screens::ChannelsScreen*>(t.opened.data());
    t.channelId = channels->channels().first().channelId();
    platform::startUnawaited(channels->setSound(channels->channels().first(), 3), QStringLiteral("test"));
}

QString soundAction(ActionsTest& t) {
    return QStringLiteral("Sound 3 for channel ") + screens::channelLabel(firstChannel(t));
}

QString quickReplies(ActionsTest&) { return QStringLiteral("Quick replies"); }

const HeldAtQuit kHeldAtQuit[] = {
    // The account's first quick reply makes its layout with the reply, then writes it again.
    {"FirstQuickReplyConfirmingWriteCut", On::setup, "/command#ReplaceLayoutItemSets", setupQuickReply, quickReplies,
     [](ActionsTest&) { return services::SignalRPageService::kDeliveredNote + QStringLiteral("Quick replies"); },
     [](ActionsTest& t) { return storedReplies(t).contains(QStringLiteral("Back in five")); }},
    {"FirstQuickReplyLayoutCut", On::setup, "/command#CreateLayout", setupQuickReply, quickReplies,
     [](ActionsTest&) { return services::SignalRPageService::kNotDeliveredNote + QStringLiteral("Quick replies"); },
     [](ActionsTest& t) { return !storedReplies(t).contains(QStringLiteral("Back in five")); }},
    {"ChannelSoundClearingReadCut", On::channels, "/query", channelOwnSound, soundAction,
     [](ActionsTest& t) {
         return services::SignalRPageService::kPartlyNote + soundAction(t) +
                QStringLiteral(" (the channel's sound set); the rest not delivered before the session closed");
     },
     [](ActionsTest& t) { return storedSignalSound(t) == 3; }},
    {"ChannelSoundPreferenceCut", On::channels, "/command#SetChannelPreferences", channelOwnSound, soundAction,
     [](ActionsTest& t) { return services::SignalRPageService::kNotDeliveredNote + soundAction(t); },
     [](ActionsTest& t) { return storedSignalSound(t) != 3; }},
};

class LineTellsWhatTheAccountHolds : public ActionsTest, public ::testing::WithParamInterface<HeldAtQuit> {};

TEST_P(LineTellsWhatTheAccountHolds, WhenTheQuitCutsTheRest) {
    const HeldAtQuit& row = GetParam();
    // The office has no quick replies yet: the first one makes their layout.
    ASSERT_TRUE(storedReplies(*this).isEmpty());
    startHeld(row.on, row.held, row.start);
    ASSERT_FALSE(HasFatalFailure());
    // Named while the screen is there to say the channel's name.
    const QString named = row.named(*this);
    const QString line = row.line(*this);
    c.quit();
    EXPECT_TRUE(row.accountHolds(*this)) << "the backend holds what the line says";
    EXPECT_EQ(lines.lines().filter(line).size(), 1) << line.toStdString() << "\n"
                                                    << lines.lines().join(u'\n').toStdString();
    EXPECT_EQ(givenUpLines(named).size(), 1) << "named once";
    EXPECT_TRUE(requestsNamedAsActions().isEmpty()) << requestsNamedAsActions().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, LineTellsWhatTheAccountHolds, ::testing::ValuesIn(kHeldAtQuit),
                         [](const ::testing::TestParamInfo<HeldAtQuit>& info) { return std::string(info.param.name); });

// A write the backend holds past the command client's bound is named as not answered in
// time, never as not taken: the account refused nothing, and holds nothing of it.
TEST_F(ActionsTest, AWriteUnansweredPastItsBoundIsNamedAsNotAnswered) {
    backend->clearRequests();
    hold("/command#ReplaceLayoutItemSets");
    editPlanOnMain(*this);
    ASSERT_TRUE(ct::waitUntil([&] { return backend->heldRequests() > 0; }));
    const QString named = QStringLiteral("Floor plan change");
    // The client's own bound (ten seconds) passes first; twice it is room for any machine.
    EXPECT_TRUE(ct::waitUntil([&] { return !givenUpLines(named).isEmpty(); },
                              2 * services::CommandService::kTimeout + ct::kWaitBound))
        << lines.lines().join(u'\n').toStdString();
    EXPECT_EQ(lines.lines().filter(services::SignalRPageService::kUnansweredNote + named).size(), 1)
        << lines.lines().join(u'\n').toStdString();
    EXPECT_TRUE(lines.lines().filter(services::SignalRPageService::kRefusedNote + named).isEmpty());
    EXPECT_FALSE(planHas("Op 7")) << "the account holds none of it";
    c.quit();
    EXPECT_EQ(givenUpLines(named).size(), 1) << "named once";
}

// The plan is not taken: the buttons wait for it and are never written, so the
// account's plan and buttons agree, and the log says why.
TEST_F(ActionsTest, ARenameWhosePlanIsNotSavedLeavesTheButtonsAsTheyWere) {
    ASSERT_NE(openRooms(), nullptr);
    // The plan's save looks its layout up first: that read fails; the layout read falls
    // back to the one the screen holds.
    backend->setRouteRule(QStringLiteral("/query"), RouteRule::forceStatus(500));
    backend->clearRequests();
    ct::awaitTask(rooms->renameRoom(QStringLiteral("Op 1"), QStringLiteral("Surgery")));
    backend->clearRouteRules();
    EXPECT_FALSE(layoutWritten(QStringLiteral("Surgery"))) << "the buttons wait for the plan";
    EXPECT_EQ(whereButtons(), (QStringList{"Op 1", "Op 2"}));
    EXPECT_TRUE(planHas("Op 1"));
    EXPECT_FALSE(planHas("Surgery"));
    const QStringList named = givenUpLines(QStringLiteral("Rename room Op 1 to Surgery"));
    ASSERT_EQ(named.size(), 1) << lines.lines().join(u'\n').toStdString();
    EXPECT_TRUE(named.first().contains(services::SignalRPageService::kRefusedNote)) << named.first().toStdString();
}

// The plan's write is still unanswered when the quit's grace ends: the buttons were not
// written, and the log names the rename once with how far it got.
TEST_F(ActionsTest, ARenameWhosePlanWriteIsUnansweredAtTheQuitWritesNoButtonsAndSaysSo) {
    ASSERT_NE(openRooms(), nullptr);
    backend->clearRequests();
    hold("/command#ReplaceLayoutItemSets");
    renameRoom(*this);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(ct::waitUntil([&] { return backend->heldRequests() > 0; }));
    c.quit();
    const QStringList named = givenUpLines(QStringLiteral("Rename room Op 1 to Surgery"));
    ASSERT_EQ(named.size(), 1) << lines.lines().join(u'\n').toStdString();
    EXPECT_TRUE(named.first().contains(services::SignalRPageService::kNotDeliveredNote +
                                       QStringLiteral("Rename room Op 1 to Surgery: the floor plan unconfirmed, the "
                                                      "buttons not written")))
        << named.first().toStdString();
    EXPECT_EQ(whereButtons(), (QStringList{"Op 1", "Op 2"})) << "the buttons keep the old name";
}

// A Back whose write the backend refuses while the session is open: the action is named
// once, as refused, never as cut short by a closing session.
TEST_F(ActionsTest, ABackWhoseWriteIsRefusedIsNamedAsRefused) {
    ASSERT_NE(openRooms(), nullptr);
    hold("/query");
    addRoomOnRooms(*this);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(ct::waitUntil([&] { return backend->heldRequests() > 0; }));
    ASSERT_TRUE(c.nav()->pop());
    ASSERT_TRUE(ct::waitUntil([&] { return opened.isNull(); }));
    backend->clearRouteRules();
    backend->setRouteRule(QStringLiteral("/command#ReplaceLayoutItemSets"), RouteRule::forceStatus(400));
    backend->releaseHeldRequests();
    const QString named = QStringLiteral("New room Op 9");
    EXPECT_TRUE(ct::waitUntil([&] { return !givenUpLines(named).isEmpty(); }))
        << lines.lines().join(u'\n').toStdString();
    EXPECT_EQ(givenUpLines(named).size(), 1);
    EXPECT_EQ(lines.lines().filter(services::SignalRPageService::kRefusedNote + named).size(), 1);
    EXPECT_FALSE(notDelivered(named));
}

// An action a check here refuses sends nothing: it is named once, as refused here
// with why, never as not taken by the account nor as cut short by the quit after it,
// whether the screen showed why or went during its read.
struct LocalRefusal {
    const char* name;
    On on;
    // The route its read goes by, held until the screen went or stayed; none when
    // the check comes before any read.
    const char* held;
    // What the office holds before the screen opens.
    std::function<void(ActionsTest&)> prepare;
    // What another computer changes once the screen shows the office, then the action.
    std::function<void(ActionsTest&)> start;
    QString named;
    QString why;
    bool back;
};

void PrintTo(const LocalRefusal& c, std::ostream* out) { *out << c.name; }

class RefusedHere : public ActionsTest, public ::testing::WithParamInterface<LocalRefusal> {};

TEST_P(RefusedHere, IsNamedOnceAsRefusedHere) {
    const LocalRefusal& row = GetParam();
    if (row.prepare) row.prepare(*this);
    ASSERT_FALSE(HasFatalFailure());
    openOn(row.on);
    ASSERT_FALSE(HasFatalFailure());
    backend->clearRequests();
    if (row.held) hold(row.held);
    row.start(*this);
    ASSERT_FALSE(HasFatalFailure());
    if (row.held) {
        ASSERT_TRUE(ct::waitUntil([&] { return backend->heldRequests() > 0; }));
    }
    if (row.back) goBack(row.on);
    ASSERT_FALSE(HasFatalFailure());
    release();
    ASSERT_TRUE(ct::waitUntil([&] { return !givenUpLines(row.named).isEmpty(); }))
        << lines.lines().join(u'\n').toStdString() << " commands sent: " << commands().size();
    const auto namedOnce = [&] {
        const QStringList named = givenUpLines(row.named);
        ASSERT_EQ(named.size(), 1) << named.join(u'\n').toStdString();
        EXPECT_TRUE(named.first().contains(services::SignalRPageService::kDeclinedNote + row.named +
                                           QStringLiteral(": ") + row.why))
            << named.first().toStdString();
        EXPECT_TRUE(commands().isEmpty()) << "nothing was sent";
    };
    namedOnce();
    // Refused while the session was open: the quit after it names it no more.
    c.quit();
    namedOnce();
    EXPECT_FALSE(notDelivered(row.named));
}

void planWith(ActionsTest& t, const models::FloorPlan& plan) {
    ASSERT_TRUE(
        ct::awaitTask(t.main->pageService().settingsLayouts().saveFloorPlan(corvane::testing::testPass(), plan)));
}

void planWithHallA(ActionsTest& t) {
    QList<models::FloorElement> elements = kPlan.elements();
    elements << models::FloorElement("Hall A", models::FloorElementKind::hall, 0, 200, 480, 72);
    planWith(t, models::FloorPlan(elements));
}

void planHasOp7(ActionsTest& t) { planWith(t, planWithOp7()); }

void renameTo(ActionsTest& t, const char* from, const char* to) {
    ASSERT_TRUE(t.planControls().onRenameRoom) << "the owner may rename rooms";
    platform::startUnawaited(t.planControls().onRenameRoom(QString::fromLatin1(from), QString::fromLatin1(to)),
                             QStringLiteral("test"));
}

void createNamed(ActionsTest& t, const char* name) {
    ASSERT_TRUE(t.planControls().onCreateRoom) << "the owner may add rooms";
    platform::startUnawaited(t.planControls().onCreateRoom(QString::fromLatin1(name), ct::newRoomAt(name)),
                             QStringLiteral("test"));
}

// Another computer writes the office's board with these columns.
void boardWrittenElsewhere(ActionsTest& t, const QList<models::LayoutItemSet>& columns) {
    models::Json sets = models::Json::array();
    for (const models::LayoutItemSet& set : columns) sets.push_back(set.toJson());
    backend::Layout* board = t.office().layout(kLayout);
    ASSERT_NE(board, nullptr);
    board->itemSets = sets;
    board->measure();
}

// Another computer took the rooms' column off the board.
void boardWithoutRooms(ActionsTest& t) {
    boardWrittenElsewhere(t, {roomsColumn("Who", {"Dr. Lee"}), roomsColumn("What", {"Come please"})});
}

// Another computer gives Front Desk a board of its own.
void frontDeskGivenAnotherBoard(ActionsTest& t) {
    backend::Layout other;
    other.id = QStringLiteral("10000000-0000-4000-8000-0000000000e1");
    other.name = QStringLiteral("Other Board");
    other.itemSets = models::Json::array({roomsColumn("Who", {"Dr. Ray"}).toJson()});
    other.measure();
    t.office().layouts << other;
    t.office().channel(QString::fromLatin1(TestOffice::masterA))->layoutId = other.id;
    t.main->pageService().layouts().invalidateChannelCache();
}

void renameOp1ToOp2(ActionsTest& t) { renameTo(t, "Op 1", "Op 2"); }

void renameOp1ToHallA(ActionsTest& t) { renameTo(t, "Op 1", "Hall A"); }

// The screen does not show the button another computer just added.
void op5AddedElsewhereThenMadeHere(ActionsTest& t) {
    boardWrittenElsewhere(t, {roomsColumn("Who", {"Dr. Lee"}), roomsColumn("What", {"Come please"}),
                              roomsColumn("Where", {"Op 1", "Op 2", "Op 5"})});
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    createNamed(t, "Op 5");
}

const LocalRefusal kLocalRefusals[] = {
    {"shownOnTheScreen", On::rooms, "/query", nullptr, renameOp1ToOp2, QStringLiteral("Rename room Op 1 to Op 2"),
     QStringLiteral("There is already a button called Op 2."), false},
    {"afterABack", On::rooms, "/query", nullptr, renameOp1ToOp2, QStringLiteral("Rename room Op 1 to Op 2"),
     QStringLiteral("There is already a button called Op 2."), true},
    {"renameToAHallway", On::rooms, "/query", planWithHallA, renameOp1ToHallA,
     QStringLiteral("Rename room Op 1 to Hall A"),
     QStringLiteral("There is already a hallway called Hall A on the floor plan."), false},
    {"renameToAHallwayAfterABack", On::rooms, "/query", planWithHallA, renameOp1ToHallA,
     QStringLiteral("Rename room Op 1 to Hall A"),
     QStringLiteral("There is already a hallway called Hall A on the floor plan."), true},
    // The plan shows a room whose button is gone; its pane still renames it.
    {"renameOfARoomWithoutAButton", On::rooms, "/query", planHasOp7,
     [](ActionsTest& t) { renameTo(t, "Op 7", "Op 8"); }, QStringLiteral("Rename room Op 7 to Op 8"),
     QStringLiteral("There is no button called Op 7 among the rooms."), false},
    {"newRoomNamedLikeAButton", On::rooms, "/query", nullptr, op5AddedElsewhereThenMadeHere,
     QStringLiteral("New room Op 5"), QStringLiteral("There is already a button called Op 5."), false},
    {"newRoomNamedLikeAButtonAfterABack", On::rooms, "/query", nullptr, op5AddedElsewhereThenMadeHere,
     QStringLiteral("New room Op 5"), QStringLiteral("There is already a button called Op 5."), true},
    {"newRoomNamedLikeAHallway", On::rooms, "/query", planWithHallA, [](ActionsTest& t) { createNamed(t, "Hall A"); },
     QStringLiteral("New room Hall A"), QStringLiteral("There is already a hallway called Hall A on the floor plan."),
     false},
    {"newRoomOnABoardWithoutARoomColumn", On::rooms, "/query", nullptr,
     [](ActionsTest& t) {
         boardWithoutRooms(t);
         createNamed(t, "Op 9");
     },
     QStringLiteral("New room Op 9"), QStringLiteral("The buttons have no column for rooms."), false},
    // Any column takes the plan's rooms when none is named for them: an empty board has none.
    {"photoPlanFromMainOnABoardWithoutColumns", On::main, "/query", nullptr,
     [](ActionsTest& t) {
         boardWrittenElsewhere(t, {});
         photoPlanFromMain(t);
     },
     kPhotoPlan, QStringLiteral("The buttons have no column for rooms."), false},
    {"photoPlanFromRoomsOnABoardWithoutColumns", On::rooms, "/query", nullptr,
     [](ActionsTest& t) {
         boardWrittenElsewhere(t, {});
         photoPlanFromRooms(t);
     },
     kPhotoPlan, QStringLiteral("The buttons have no column for rooms."), true},
    // Another computer took the person's button off the board.
    {"statusWordsForAPersonWithoutAButton", On::rooms, "/query", nullptr,
     [](ActionsTest& t) {
         boardWrittenElsewhere(t, {roomsColumn("Who", {"Dr. Kim"}), roomsColumn("What", {"Come please"}),
                                   roomsColumn("Where", {"Op 1", "Op 2"})});
         assignList(t);
     },
     QStringLiteral("Status words for Dr. Lee"), QStringLiteral("There is no button called Dr. Lee among the staff."),
     false},
    // Setup's own rule: a board keeps no two buttons alike in a column.
    {"setupDuplicateButton", On::setupOwnBoards, nullptr, nullptr,
     [](ActionsTest& t) { addToBoard(t, QStringLiteral("Dr. Lee")); }, QStringLiteral("Buttons of Front Desk"),
     QStringLiteral("\"Dr. Lee\" in \"Who\" is a duplicate"), false},
    // Edits made on a board the channel no longer shows are not written over another.
    {"setupBoardTheChannelNoLongerShows", On::setup, "/query", nullptr,
     [](ActionsTest& t) {
         frontDeskGivenAnotherBoard(t);
         addToBoard(t, QStringLiteral("Dr. Kim"));
     },
     QStringLiteral("Buttons of Front Desk"), QStringLiteral("the channel shows another board now"), false},
};

INSTANTIATE_TEST_SUITE_P(Table, RefusedHere, ::testing::ValuesIn(kLocalRefusals),
                         [](const ::testing::TestParamInfo<LocalRefusal>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
