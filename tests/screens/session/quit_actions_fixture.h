// The one computer of the test office on the application's own start-up that the quit
// tables drive: its screens opened over the main screen, the backend's routes held and
// let go, a quit that lets the backend answer once the closing session waits, and the
// log lines that name the actions given up.
#pragma once

#include "models/floor/floor_plan.h"
#include "platform/unawaited_task.h"
#include "screens/account/account_screen.h"
#include "screens/channels/channels_screen.h"
#include "screens/main/main_screen.h"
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
#include "screens/sign_out.h"
#include "services/activity/category_lines.h"
#include "services/page/page_layouts.h"
#include "services/page/page_service.h"
#include "services/page/settings_layouts.h"
#include "support/test_pass.h"
#include "support/wait_until.h"
#include "widgets/floor/floor_view_inputs.h"
#include "widgets/floor/plan/floor_plan_view.h"
#include "widgets/floor/plan_view_env.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTimer>

#include <chrono>
#include <functional>

namespace corvane::testing {

using backend::RouteRule;
using backend::testing::TestOffice;

inline const QString kLayout = QString::fromLatin1(TestOffice::layoutA);
inline const QString kEmergencyBoard = QStringLiteral("10000000-0000-4000-8000-0000000000e0");

enum class LeaveBy { quit, back };
// Where the action starts: the main screen, or a screen opened over it (setup also
// over an office whose board is its channel's alone and whose emergency channel has one).
enum class On { main, rooms, account, channels, setup, setupOwnBoards };

inline models::LayoutItemSet roomsColumn(const char* name, const QStringList& values) {
    QList<models::LayoutItem> items;
    for (int i = 0; i < values.size(); ++i) items << models::LayoutItem(values.at(i), i);
    return models::LayoutItemSet(QString::fromLatin1(name), items.size(), QStringLiteral("white"),
                                 QStringLiteral("blue"), QString(), items);
}

// A new room as the plan's designer places it.
inline models::FloorElement newRoomAt(const QString& name) {
    return models::FloorElement(name, models::FloorElementKind::room, 600, 240, 288, 192);
}

inline const models::FloorPlan kPlan({models::FloorElement("Op 1", models::FloorElementKind::room, 0, 0, 288, 192),
                                      models::FloorElement("Op 2", models::FloorElementKind::room, 300, 0, 288, 192)});

struct ActionsTest : ::testing::Test {
    std::unique_ptr<backend::LocalBackend> backend = backend::testing::startBackend();
    StartupComputer c;
    screens::MainScreen* main = nullptr;
    QPointer<screens::RoomsScreen> rooms;
    // The screen opened over the main screen, which a Back takes away.
    QPointer<QWidget> opened;
    CategoryLines lines{QByteArrayLiteral("SignalRPageService")};
    // The channel an action on the channels screen changes.
    QString channelId;

    // The office's board before the app starts: its staff and rooms.
    virtual QList<models::LayoutItemSet> officeBoard() const {
        return {roomsColumn("Who", {"Dr. Lee"}), roomsColumn("What", {"Come please"}),
                roomsColumn("Where", {"Op 1", "Op 2"})};
    }
    // The plan the office has once the app runs; none for an office without one.
    virtual std::optional<models::FloorPlan> officePlan() const { return kPlan; }

    void SetUp() override {
        backend->setRecordBodies(true);
        models::Json sets = models::Json::array();
        for (const models::LayoutItemSet& set : officeBoard()) sets.push_back(set.toJson());
        backend::Layout* board = office().layout(kLayout);
        ASSERT_NE(board, nullptr);
        board->itemSets = sets;
        c.setUp(backend->baseUrl());
        ASSERT_TRUE(c.storeSignedIn(backend->baseUrl(), QString::fromLatin1(TestOffice::ownerA)));
        c.open();
        main = c.waitForScreen<screens::MainScreen>();
        ASSERT_NE(main, nullptr);
        if (const std::optional<models::FloorPlan> plan = officePlan()) {
            ASSERT_TRUE(awaitTask(main->pageService().settingsLayouts().saveFloorPlan(testPass(), *plan)));
        }
    }
    backend::Account& office() { return *backend->state().account(QString::fromLatin1(TestOffice::accountA)); }
    void TearDown() override {
        backend->clearRouteRules();
        backend->releaseHeldRequests();
        // Quit as the app does, so the actions it still counts finish or are named.
        if (c.app) c.quit();
        settle();
    }

    // The rooms surface over the main screen, on its plan, with the session's services.
    // What the rooms surface's plan reads a photo with; unset: no plan from a photo.
    widgets::PhotoDraft roomsPhotoDraft;

    screens::RoomsScreen* openRooms() {
        auto* screen =
            new screens::RoomsScreen(main->pageService(), main->signalStore(), main->prefs(),
                                     main->state().deviceOptions(), main->deps().account, {}, roomsPhotoDraft);
        QSignalSpy loaded(screen, &screens::RoomsScreen::loaded);
        c.nav()->push(screen);
        if (!waitForCount(loaded, 1)) return nullptr;
        if (!screen->planView()) platform::startUnawaited(screen->togglePlanView(), QStringLiteral("test"));
        if (!waitUntil([&] { return screen->planViewWidget() && screen->plan().byName("Op 1"); })) return nullptr;
        rooms = screen;
        opened = screen;
        return screen;
    }
    // A screen over the main screen, once it has loaded.
    template <typename Screen>
    Screen* openOver(Screen* screen, void (Screen::*loadedSignal)()) {
        QSignalSpy loaded(screen, loadedSignal);
        c.nav()->push(screen);
        if (!waitForCount(loaded, 1)) return nullptr;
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
        const bool loaded = waitUntil([&] {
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
    // The board carried by Front Desk alone, and a board on the emergency channel.
    void giveChannelsOwnBoards() {
        backend::Layout emergency;
        emergency.id = kEmergencyBoard;
        emergency.name = QStringLiteral("Emergency Board");
        emergency.itemSets = models::Json::array({roomsColumn("Messages", {"Fire"}).toJson()});
        emergency.measure();
        office().layouts << emergency;
        office().channel(QString::fromLatin1(TestOffice::emergencyA))->layoutId = kEmergencyBoard;
        office().channel(QString::fromLatin1(TestOffice::accountChannelA))->layoutId.clear();
        main->pageService().layouts().invalidateChannelCache();
    }
    screens::SetupScreen& setup() { return *static_cast<screens::SetupScreen*>(opened.data()); }
    // Leaves the screen the action started on as its Back does.
    void goBack(On on) {
        if (on == On::setup || on == On::setupOwnBoards) {
            platform::startUnawaited(setup().close(), QStringLiteral("test"));
            ASSERT_TRUE(waitUntil([&] { return opened.isNull() || !c.nav()->contains(opened); }));
            return;
        }
        ASSERT_TRUE(c.nav()->pop());
        ASSERT_TRUE(waitUntil([&] { return opened.isNull(); }));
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
    // Named as held by the account whole, though a confirming step was cut.
    bool delivered(const QString& named) const {
        return !lines.lines().filter(services::SignalRPageService::kDeliveredNote + named).isEmpty();
    }
    // The lines that name an action as given up, for whatever reason.
    QStringList givenUpLines(const QString& named) const {
        QStringList found;
        for (const QString& line : lines.lines())
            for (const QString& note :
                 {services::SignalRPageService::kNotDeliveredNote, services::SignalRPageService::kScreenWentNote,
                  services::SignalRPageService::kRefusedNote, services::SignalRPageService::kDeclinedNote,
                  services::SignalRPageService::kUnansweredNote, services::SignalRPageService::kDeliveredNote,
                  services::SignalRPageService::kPartlyNote})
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
                  services::SignalRPageService::kRefusedNote, services::SignalRPageService::kUnansweredNote,
                  services::SignalRPageService::kDeliveredNote, services::SignalRPageService::kPartlyNote})
                for (const char* request :
                     {"BroadcastSignal", "ReplaceLayoutItemSets", "CreateLayout", "AssignLayoutToChannel",
                      "CreateChannel", "RenameChannel", "DeleteChannel", "SetChannelPreferences",
                      "SetDevicePreferences", "SelectDeviceChannels", "SetActiveChannel"})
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
    // Starts the action with the backend holding its first read (or the route given).
    void startHeld(On on, const char* route, const std::function<void(ActionsTest&)>& start) {
        openOn(on);
        ASSERT_FALSE(HasFatalFailure());
        hold(route);
        start(*this);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(waitUntil([&] { return backend->heldRequests() > 0; }));
    }
    template <typename Case>
    void startWithItsReadHeld(const Case& a) {
        startHeld(a.on, a.held, a.start);
    }
    // Opens the screen an action starts on.
    void openOn(On on) {
        switch (on) {
            case On::main: break;
            case On::rooms: ASSERT_NE(openRooms(), nullptr); break;
            case On::account: ASSERT_NE(openAccount(), nullptr); break;
            case On::channels: ASSERT_NE(openChannels(), nullptr); break;
            case On::setup: ASSERT_NE(openSetup(), nullptr); break;
            case On::setupOwnBoards:
                giveChannelsOwnBoards();
                ASSERT_NE(openSetup(), nullptr);
                ASSERT_EQ(setup().buttons().emergencyLayout()->layoutId(), kEmergencyBoard);
                break;
        }
    }
    // Quits with the backend answering once the closing session waits for what is on its way.
    bool quitAnsweringWhenWaited() { return closeSession(false, true); }
    // The session closes, by a quit or (`signOut`) a sign-out, with the backend answering
    // once the closing session waits for what is on its way, or (`answer` false) never.
    // True when it closed within its bound.
    bool closeSession(bool signOut, bool answer) {
        QPointer<services::SignalRPageService> page(&main->pageService());
        QTimer answering;
        answering.setInterval(5);
        QObject::connect(&answering, &QTimer::timeout, [&] {
            if (lines.lines().filter(QStringLiteral("Finishing before the session closes")).isEmpty()) return;
            answering.stop();
            release();
        });
        // Bounds no slow machine reaches: the verdict is what the close keeps, not its speed.
        constexpr std::chrono::milliseconds kRoomyBound{60000};
        if (answer) {
            page->waits().commandsGrace = kRoomyBound;
            answering.start();
        }
        const std::chrono::milliseconds bound = answer ? kRoomyBound : screens::kLastWorkBound;
        if (!signOut) return c.quit(bound);
        platform::startUnawaited(screens::signOut(c.nav(), main->deps().signOut), QStringLiteral("test"));
        return waitUntil([&] { return page.isNull(); }, bound + kRoomyBound);
    }
};

}  // namespace corvane::testing
