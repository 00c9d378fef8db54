// A user's action is kept from its click, not from its first post: every screen's
// account write (the staff register's "Out today" and "Away", the plan's edits and the
// room buttons it sets, on the main screen and on the rooms surface; a room added,
// renamed, given its status words or a state there; the account's local-network switch;
// a channel's sound and a new channel; setup's room states, quick replies, account
// switches and staff register) is started, its read or its write held by the
// backend, and the app quits or the screen goes Back. Each action reaches the backend,
// or the log names it once, with the true reason. One computer of the test office on
// the application's own start-up.

#include "models/floor/floor_plan.h"
#include "models/rooms/room_state.h"
#include "platform/unawaited_task.h"
#include "screens/account/account_screen.h"
#include "screens/channels/channels_screen.h"
#include "screens/main/main_screen.h"
#include "screens/main/main_views_mount.h"
#include "screens/main/rooms/main_rooms.h"
#include "screens/main/rooms/room_state_actions.h"
#include "screens/main/views/floor/plan_hosting.h"
#include "screens/rooms/rooms_screen.h"
#include "screens/session/startup_fixture.h"
#include "screens/setup/buttons/buttons_tab.h"
#include "screens/setup/rooms/account_sections.h"
#include "screens/setup/rooms/room_states_section.h"
#include "screens/setup/rooms/rooms_tab.h"
#include "screens/setup/rooms/whos_in_section.h"
#include "screens/setup/setup_screen.h"
#include "screens/setup/shell/account_settings_queue.h"
#include "screens/setup/shell/setup_context.h"
#include "services/activity/category_lines.h"
#include "services/page/page_layouts.h"
#include "services/page/page_service.h"
#include "services/page/settings_layouts.h"
#include "services/rooms/room_state_recorder.h"
#include "support/wait_until.h"
#include "widgets/floor/floor_view_inputs.h"
#include "widgets/floor/plan/floor_plan_view.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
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

const QString kLayout = QString::fromLatin1(TestOffice::layoutA);

enum class LeaveBy { quit, back };
// Where the action starts: the main screen, or a screen opened over it.
enum class On { main, rooms, account, channels, setup };

models::LayoutItemSet roomsColumn(const char* name, const QStringList& values) {
    QList<models::LayoutItem> items;
    for (int i = 0; i < values.size(); ++i) items << models::LayoutItem(values.at(i), i);
    return models::LayoutItemSet(QString::fromLatin1(name), items.size(), QStringLiteral("white"),
                                 QStringLiteral("blue"), QString(), items);
}

const models::FloorPlan kPlan({models::FloorElement("Op 1", models::FloorElementKind::room, 0, 0, 288, 192),
                               models::FloorElement("Op 2", models::FloorElementKind::room, 300, 0, 288, 192)});

struct ActionsTest;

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

struct ActionsTest : ::testing::Test {
    std::unique_ptr<backend::LocalBackend> backend = backend::testing::startBackend();
    ct::StartupComputer c;
    MainScreen* main = nullptr;
    QPointer<RoomsScreen> rooms;
    // The screen opened over the main screen, which a Back takes away.
    QPointer<QWidget> opened;
    ct::CategoryLines lines{QByteArrayLiteral("SignalRPageService")};

    void SetUp() override {
        backend->setRecordBodies(true);
        // The office's board, before the app starts: its staff and rooms.
        models::Json sets = models::Json::array();
        for (const models::LayoutItemSet& set : {roomsColumn("Who", {"Dr. Lee"}), roomsColumn("What", {"Come please"}),
                                                 roomsColumn("Where", {"Op 1", "Op 2"})})
            sets.push_back(set.toJson());
        backend::Layout* board = office().layout(kLayout);
        ASSERT_NE(board, nullptr);
        board->itemSets = sets;
        c.setUp(backend->baseUrl());
        ASSERT_TRUE(c.storeSignedIn(backend->baseUrl(), QString::fromLatin1(TestOffice::ownerA)));
        c.open();
        main = c.waitForScreen<MainScreen>();
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(ct::awaitTask(main->pageService().settingsLayouts().saveFloorPlan(kPlan)));
    }
    backend::Account& office() { return *backend->state().account(QString::fromLatin1(TestOffice::accountA)); }
    void TearDown() override {
        backend->clearRouteRules();
        backend->releaseHeldRequests();
        // Quit as the app does, so the actions it still counts finish or are named.
        if (c.app) c.quit();
        ct::settle();
    }

    // The rooms surface over the main screen, on its plan, with the session's services.
    RoomsScreen* openRooms() {
        auto* screen = new RoomsScreen(main->pageService(), main->signalStore(), main->prefs(),
                                       main->state().deviceOptions(), main->deps().account);
        QSignalSpy loaded(screen, &RoomsScreen::loaded);
        c.nav()->push(screen);
        if (!ct::waitForCount(loaded, 1)) return nullptr;
        if (!screen->planView()) platform::startUnawaited(screen->togglePlanView(), QStringLiteral("test"));
        if (!ct::waitUntil([&] { return screen->planViewWidget() && screen->plan().byName("Op 1"); })) return nullptr;
        rooms = screen;
        opened = screen;
        return screen;
    }
    // A screen over the main screen, once it has loaded.
    template <typename Screen>
    Screen* openOver(Screen* screen, void (Screen::*loadedSignal)()) {
        QSignalSpy loaded(screen, loadedSignal);
        c.nav()->push(screen);
        if (!ct::waitForCount(loaded, 1)) return nullptr;
        opened = screen;
        return screen;
    }
    screens::AccountScreen* openAccount() {
        screens::AccountScreenDeps deps;
        deps.prefs = &main->prefs();
        deps.account = main->deps().account;
        return openOver(new screens::AccountScreen(main->pageService(), deps), &screens::AccountScreen::lanLoaded);
    }
    screens::ChannelsScreen* openChannels() {
        screens::ChannelsScreenDeps deps;
        deps.prefs = &main->prefs();
        deps.account = main->deps().account;
        screens::ChannelsScreen* screen =
            openOver(new screens::ChannelsScreen(main->pageService(), deps), &screens::ChannelsScreen::listLoaded);
        return screen && !screen->channels().isEmpty() ? screen : nullptr;
    }
    // Setup over the main screen once its tabs have read the account. Its Back does not
    // wait for the writes: they go on from the hidden screen.
    screens::SetupScreen* openSetup() {
        screens::SetupScreenDeps deps;
        deps.prefs = &main->prefs();
        deps.deviceOptions = &main->state().deviceOptions();
        deps.account = main->deps().account;
        deps.lastWork = &c.lastWork;
        deps.closeBound = std::chrono::milliseconds(0);
        auto* screen = new screens::SetupScreen(main->pageService(), std::move(deps));
        c.nav()->push(screen);
        using screens::setup::SectionState;
        const bool loaded = ct::waitUntil([&] {
            screens::setup::RoomsTab& tab = screen->rooms();
            return tab.states().roomStatesSection() == SectionState::ready && !tab.states().roomStates().isEmpty() &&
                   tab.account().roomTimersSection() == SectionState::ready &&
                   tab.whosIn().staffDaysSection() == SectionState::ready &&
                   screen->buttons().quickRepliesSection() == SectionState::ready &&
                   screen->context().accountSettings().state() == SectionState::ready &&
                   !screen->buttons().mainLoading() && !screen->buttons().emergencyLoading();
        });
        if (!loaded) return nullptr;
        opened = screen;
        return screen;
    }
    screens::SetupScreen& setup() { return *static_cast<screens::SetupScreen*>(opened.data()); }
    // Leaves the screen the action started on as its Back does.
    void goBack(On on) {
        if (on == On::setup) {
            platform::startUnawaited(setup().close(), QStringLiteral("test"));
            ASSERT_TRUE(ct::waitUntil([&] { return opened.isNull() || !c.nav()->contains(opened); }));
            return;
        }
        ASSERT_TRUE(c.nav()->pop());
        ASSERT_TRUE(ct::waitUntil([&] { return opened.isNull(); }));
    }
    // What the plan's own controls call.
    widgets::FloorViewInputs planControls() { return rooms->planViewWidget()->data(); }

    QList<backend::RecordedRequest> commands() const { return backend->requestsTo(QStringLiteral("/command")); }
    bool commandHolds(const QStringList& messageNames, const QString& text) const {
        for (const backend::RecordedRequest& r : commands())
            if (messageNames.contains(r.messageName()) && QString::fromUtf8(r.body).contains(text)) return true;
        return false;
    }
    bool layoutWritten(const QString& text) const {
        return commandHolds({QStringLiteral("ReplaceLayoutItemSets"), QStringLiteral("CreateLayout")}, text);
    }
    bool notDelivered(const QString& named) const {
        return !lines.lines().filter(services::SignalRPageService::kNotDeliveredNote + named).isEmpty();
    }
    // The lines that name an action as given up, for whatever reason.
    QStringList givenUpLines(const QString& named) const {
        QStringList found;
        for (const QString& line : lines.lines())
            for (const QString& note :
                 {services::SignalRPageService::kNotDeliveredNote, services::SignalRPageService::kScreenWentNote,
                  services::SignalRPageService::kRefusedNote, services::SignalRPageService::kDeclinedNote})
                if (line.contains(note + named)) found << line;
        return found;
    }
    // Given-up lines that name a request an action made rather than the action: each
    // action is named once, by its own name.
    QStringList requestsNamedAsActions() const {
        QStringList found;
        for (const QString& line : lines.lines())
            for (const QString& note :
                 {services::SignalRPageService::kNotDeliveredNote, services::SignalRPageService::kScreenWentNote,
                  services::SignalRPageService::kRefusedNote})
                for (const char* request :
                     {"BroadcastSignal", "ReplaceLayoutItemSets", "CreateLayout", "AssignLayoutToChannel",
                      "CreateChannel", "RenameChannel", "DeleteChannel", "SetChannelPreferences"})
                    if (line.contains(note + QLatin1String(request))) found << line;
        return found;
    }
    // The account's buttons and plan as the backend holds them now, read by another client.
    QStringList whereButtons() {
        QStringList values;
        for (const backend::Layout& layout : office().layouts) {
            if (layout.id != kLayout) continue;
            const QString sets = QString::fromStdString(layout.itemSets.dump());
            for (const char* room : {"Op 1", "Op 2", "Surgery"})
                if (sets.contains(QString::fromLatin1(room))) values << QString::fromLatin1(room);
        }
        return values;
    }
    bool planHas(const char* room) {
        for (const backend::Layout& layout : office().layouts)
            if (layout.id != kLayout && QString::fromStdString(layout.itemSets.dump()).contains(QLatin1String(room)) &&
                QString::fromStdString(layout.itemSets.dump()).contains(QLatin1String("Op 2")))
                return true;
        return false;
    }

    void hold(const char* route) { backend->setRouteRule(QString::fromLatin1(route), RouteRule::holdRequest()); }
    void release() {
        backend->clearRouteRules();
        backend->releaseHeldRequests();
    }
    // Starts the action with the backend holding its first read.
    void startWithItsReadHeld(const ActionCase& a) {
        switch (a.on) {
            case On::main: break;
            case On::rooms: ASSERT_NE(openRooms(), nullptr); break;
            case On::account: ASSERT_NE(openAccount(), nullptr); break;
            case On::channels: ASSERT_NE(openChannels(), nullptr); break;
            case On::setup: ASSERT_NE(openSetup(), nullptr); break;
        }
        hold(a.held);
        a.start(*this);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(ct::waitUntil([&] { return backend->heldRequests() > 0; }));
    }
    // Quits with the backend answering once the closing session waits for what is on its way.
    bool quitAnsweringWhenWaited() {
        QTimer answer;
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (lines.lines().filter(QStringLiteral("Finishing before the session closes")).isEmpty()) return;
            answer.stop();
            release();
        });
        answer.start();
        // Bounds no slow machine reaches: the verdict is what the quit keeps, not its speed.
        constexpr std::chrono::milliseconds kRoomyBound{60000};
        main->pageService().waits().commandsGrace = kRoomyBound;
        return c.quit(kRoomyBound);
    }
};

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
    platform::startUnawaited(t.planControls().onCreateRoom(QStringLiteral("Op 9")), QStringLiteral("test"));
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

void roomButtonsFromMain(ActionsTest& t) {
    screens::PlanHosting& hosting = t.main->views()->hosting();
    ASSERT_TRUE(hosting.planInputs().setRoomButtons) << "the owner may set the board's room buttons";
    platform::startUnawaited(hosting.planInputs().setRoomButtons({QStringLiteral("Op 7")}, false),
                             QStringLiteral("test"));
}

void roomButtonsFromRooms(ActionsTest& t) {
    ASSERT_TRUE(t.planControls().setRoomButtons) << "the owner may set the board's room buttons";
    platform::startUnawaited(t.planControls().setRoomButtons({QStringLiteral("Op 7")}, false), QStringLiteral("test"));
}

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

void setupRoomStates(ActionsTest& t) {
    screens::setup::RoomStatesSection& states = t.setup().rooms().states();
    QList<models::RoomStateButton> edited = states.roomStates();
    edited[0] = edited[0].with([](models::RoomStateButtonData& d) { d.label = QStringLiteral("Held over"); });
    states.setEditingStates(edited);
}

void setupQuickReply(ActionsTest& t) {
    QStringList replies = t.setup().buttons().quickReplies();
    replies << QStringLiteral("Back in five");
    t.setup().buttons().setQuickReplies(replies);
}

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

ActionCase setupCase(const char* name, LeaveBy leave, const char* held, void (*start)(ActionsTest&), const char* named,
                     const char* written) {
    const QString text = QString::fromLatin1(written);
    return {name, leave, held, On::setup, start, QString::fromLatin1(named), [text](ActionsTest& t) {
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
    {"PlanEditOnMainQuit", LeaveBy::quit, "/query", On::main, editPlanOnMain, QStringLiteral("Floor plan change"),
     [](ActionsTest& t) { return t.planHas("Op 7"); }},
    {"PlanEditOnRoomsQuit", LeaveBy::quit, "/query", On::rooms, editPlanOnRooms, QStringLiteral("Floor plan change"),
     [](ActionsTest& t) { return t.planHas("Op 7"); }},
    {"PlanEditOnRoomsBack", LeaveBy::back, "/query", On::rooms, editPlanOnRooms, QStringLiteral("Floor plan change"),
     [](ActionsTest& t) { return t.planHas("Op 7"); }},
    {"RoomButtonsFromMainQuit", LeaveBy::quit, "/query", On::main, roomButtonsFromMain,
     QStringLiteral("Room buttons from the plan: Op 7"),
     [](ActionsTest& t) { return t.layoutWritten(QStringLiteral("Op 7")); }},
    {"RoomButtonsFromRoomsQuit", LeaveBy::quit, "/query", On::rooms, roomButtonsFromRooms,
     QStringLiteral("Room buttons from the plan: Op 7"),
     [](ActionsTest& t) { return t.layoutWritten(QStringLiteral("Op 7")); }},
    {"RoomButtonsFromRoomsBack", LeaveBy::back, "/query", On::rooms, roomButtonsFromRooms,
     QStringLiteral("Room buttons from the plan: Op 7"),
     [](ActionsTest& t) { return t.layoutWritten(QStringLiteral("Op 7")); }},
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
    EXPECT_TRUE(notDelivered(a.named)) << lines.lines().join(u'\n').toStdString();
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

// A rename a check here refuses (the new name is a button already) sends nothing: it
// is named once, as refused here, never as not taken by the account, whether the
// screen showed why or went during its read.
struct LocalRefusal {
    const char* name;
    bool back;
};

class RefusedHere : public ActionsTest, public ::testing::WithParamInterface<LocalRefusal> {};

TEST_P(RefusedHere, ARenameToAButtonsNameIsNamedAsRefusedHere) {
    ASSERT_NE(openRooms(), nullptr);
    hold("/query");
    backend->clearRequests();
    platform::startUnawaited(planControls().onRenameRoom(QStringLiteral("Op 1"), QStringLiteral("Op 2")),
                             QStringLiteral("test"));
    ASSERT_TRUE(ct::waitUntil([&] { return backend->heldRequests() > 0; }));
    if (GetParam().back) {
        ASSERT_TRUE(c.nav()->pop());
        ASSERT_TRUE(ct::waitUntil([&] { return opened.isNull(); }));
    }
    release();
    const QString name = QStringLiteral("Rename room Op 1 to Op 2");
    ASSERT_TRUE(ct::waitUntil([&] { return !givenUpLines(name).isEmpty(); }))
        << lines.lines().join(u'\n').toStdString();
    const QStringList named = givenUpLines(name);
    ASSERT_EQ(named.size(), 1) << named.join(u'\n').toStdString();
    EXPECT_TRUE(named.first().contains(services::SignalRPageService::kDeclinedNote + name +
                                       QStringLiteral(": There is already a button called Op 2.")))
        << named.first().toStdString();
    EXPECT_TRUE(commands().isEmpty()) << "nothing was sent";
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedHere,
                         ::testing::Values(LocalRefusal{"shownOnTheScreen", false}, LocalRefusal{"afterABack", true}),
                         [](const ::testing::TestParamInfo<LocalRefusal>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
