// A user's action is kept from its click, not from its first post: an action whose
// first step is a read (the staff register's "Out today", a room added, renamed or
// given its status words on the rooms surface, the staff mark after a room state) is
// started, its read held by the backend, and the app quits or the screen goes Back.
// Each action reaches the backend, or the log names it as not delivered. One computer
// of the test office on the application's own start-up.

#include "models/floor/floor_plan.h"
#include "models/rooms/room_state.h"
#include "platform/unawaited_task.h"
#include "screens/main/main_screen.h"
#include "screens/main/main_views_mount.h"
#include "screens/main/rooms/main_rooms.h"
#include "screens/main/rooms/room_state_actions.h"
#include "screens/main/views/floor/plan_hosting.h"
#include "screens/rooms/rooms_screen.h"
#include "screens/session/startup_fixture.h"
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

enum class Leave { quit, back };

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
    Leave leave;
    // The route its first read (or first post) goes by.
    const char* held;
    // Started on the rooms surface, opened over the main screen first.
    bool onRooms;
    std::function<void(ActionsTest&)> start;
    QString named;
    std::function<bool(ActionsTest&)> landed;
};

void PrintTo(const ActionCase& c, std::ostream* out) { *out << c.name; }

struct ActionsTest : ::testing::TestWithParam<ActionCase> {
    std::unique_ptr<backend::LocalBackend> backend = backend::testing::startBackend();
    ct::StartupComputer c;
    MainScreen* main = nullptr;
    QPointer<RoomsScreen> rooms;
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
        return screen;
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
        if (a.onRooms) {
            ASSERT_NE(openRooms(), nullptr);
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

void addRoom(ActionsTest& t) {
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

bool renamedTogether(ActionsTest& t) {
    return t.layoutWritten(QStringLiteral("Surgery")) && t.whereButtons().contains(QStringLiteral("Surgery")) &&
           t.planHas("Surgery");
}

const ActionCase kActions[] = {
    {"StaffOutTodayQuit", Leave::quit, "/query", false, staffOut, QStringLiteral("Who's in today: Dr. Lee Out today"),
     [](ActionsTest& t) { return t.layoutWritten(QStringLiteral("Dr. Lee")); }},
    {"StaffMarkAfterRoomStateQuit", Leave::quit, "/command#BroadcastSignal", false, staffState,
     QStringLiteral("Staff mark: Dr. Lee Busy"),
     [](ActionsTest& t) {
         return t.commandHolds({QStringLiteral("BroadcastSignal")}, QStringLiteral("Dr. Lee")) &&
                t.notDelivered(QStringLiteral("Staff mark: Dr. Lee Busy"));
     }},
    {"AddRoomQuit", Leave::quit, "/query", true, addRoom, QStringLiteral("New room Op 9"),
     [](ActionsTest& t) { return t.layoutWritten(QStringLiteral("Op 9")); }},
    {"AddRoomBack", Leave::back, "/query", true, addRoom, QStringLiteral("New room Op 9"),
     [](ActionsTest& t) { return t.layoutWritten(QStringLiteral("Op 9")); }},
    {"RenameRoomQuit", Leave::quit, "/query", true, renameRoom, QStringLiteral("Rename room Op 1 to Surgery"),
     renamedTogether},
    {"RenameRoomBack", Leave::back, "/query", true, renameRoom, QStringLiteral("Rename room Op 1 to Surgery"),
     renamedTogether},
    {"StatusWordsQuit", Leave::quit, "/query", true, assignList, QStringLiteral("Status words for Dr. Lee"),
     [](ActionsTest& t) { return t.layoutWritten(QStringLiteral("list-77")); }},
    {"StatusWordsBack", Leave::back, "/query", true, assignList, QStringLiteral("Status words for Dr. Lee"),
     [](ActionsTest& t) { return t.layoutWritten(QStringLiteral("list-77")); }},
};

class ActionKeptFromItsClick : public ActionsTest {};

// The backend answers within the bound: the action reaches it, whatever went.
TEST_P(ActionKeptFromItsClick, ItReachesTheBackendWhenItsReadIsAnswered) {
    const ActionCase& a = GetParam();
    backend->clearRequests();
    startWithItsReadHeld(a);
    ASSERT_FALSE(HasFatalFailure());
    if (a.leave == Leave::quit) {
        EXPECT_TRUE(quitAnsweringWhenWaited());
    } else {
        ASSERT_TRUE(c.nav()->pop());
        ASSERT_TRUE(ct::waitUntil([&] { return rooms.isNull(); }));
        release();
    }
    EXPECT_TRUE(ct::waitUntil([&] { return a.landed(*this); })) << lines.lines().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(ReadFirst, ActionKeptFromItsClick, ::testing::ValuesIn(kActions),
                         [](const ::testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.name); });

// The backend never answers: the quit still ends within its bound and names the action.
class ActionNamedWhenGivenUp : public ActionsTest {};

TEST_P(ActionNamedWhenGivenUp, AQuitNamesAnActionWhoseReadIsNeverAnswered) {
    const ActionCase& a = GetParam();
    startWithItsReadHeld(a);
    ASSERT_FALSE(HasFatalFailure());
    c.quit();
    EXPECT_TRUE(notDelivered(a.named)) << lines.lines().join(u'\n').toStdString();
}

const ActionCase kNeverAnswered[] = {kActions[0], kActions[1], kActions[2], kActions[4], kActions[6]};

INSTANTIATE_TEST_SUITE_P(ReadNeverAnswered, ActionNamedWhenGivenUp, ::testing::ValuesIn(kNeverAnswered),
                         [](const ::testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.name); });

// The plan is not taken after the buttons were renamed: the buttons are put back, so the
// account's plan and buttons agree.
TEST_F(ActionsTest, ARenameWhosePlanIsNotSavedPutsTheButtonsBack) {
    ASSERT_NE(openRooms(), nullptr);
    // The plan's save looks its layout up first: that read fails; the layout read falls
    // back to the one the screen holds.
    backend->setRouteRule(QStringLiteral("/query"), RouteRule::forceStatus(500));
    backend->clearRequests();
    ct::awaitTask(rooms->renameRoom(QStringLiteral("Op 1"), QStringLiteral("Surgery")));
    backend->clearRouteRules();
    EXPECT_TRUE(layoutWritten(QStringLiteral("Surgery"))) << "the buttons were renamed first";
    EXPECT_EQ(whereButtons(), (QStringList{"Op 1", "Op 2"})) << "and put back";
    EXPECT_TRUE(planHas("Op 1"));
    EXPECT_FALSE(planHas("Surgery"));
}

}  // namespace
