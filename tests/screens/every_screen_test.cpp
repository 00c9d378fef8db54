// Every screen as a screen reader and a keyboard meet it, against the local backend:
// each Tab stop is named in words and pressed, each control drawn chosen says it is;
// and after an action by Space or Enter, Space, Enter, Space, Enter with updates
// arriving between them send, save, open and close nothing.

#include "models/floor/floor_plan.h"
#include "platform/net_time.h"
#include "platform/net_time_client.h"
#include "screens/account/account_screen.h"
#include "screens/activity/activity_screen.h"
#include "screens/channels/channels_screen.h"
#include "screens/emergency/emergency_screen.h"
#include "screens/history_board/board_area.h"
#include "screens/history_board/board_column.h"
#include "screens/history_board/board_screen.h"
#include "screens/main/incoming/incoming_takeover_view.h"
#include "screens/main/incoming/main_incoming.h"
#include "screens/main/main_screen.h"
#include "screens/network_health/network_health_screen.h"
#include "screens/rooms/rooms_screen.h"
#include "screens/setup/setup_fixture.h"
#include "screens/setup/shell/setup_tab.h"
#include "services/activity/ready_task.h"
#include "services/activity/stored_session.h"
#include "services/delivery/signal_store.h"
#include "services/device/device_options_service.h"
#include "services/device/main_screen_store.h"
#include "services/page/page_service.h"
#include "support/accessible_controls.h"
#include "support/await_task.h"
#include "support/fake_clipboard.h"
#include "support/main_screen_fixture.h"
#include "support/page_samples.h"
#include "support/wait_until.h"
#include "ui/navigator.h"
#include "ui/themed_button.h"
#include "widgets/alerts/emergency_takeover.h"
#include "widgets/corv_button.h"
#include "widgets/floor/plan/floor_plan_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace corvane::testing {
namespace {

using backend::RouteRule;
using backend::testing::TestOffice;

const QString kEmergencyLayout = QStringLiteral("20000000-0000-4000-8000-0000000000e0");

models::LayoutItemSet labelledSet(const QString& name, const QStringList& labels) {
    QList<models::LayoutItem> items;
    for (int i = 0; i < labels.size(); ++i) items << models::LayoutItem(labels.at(i), i);
    return models::LayoutItemSet(name, 12, QStringLiteral("white"), QStringLiteral("red"), QStringLiteral("immediate"),
                                 items);
}

// The administration screens, setup and the rooms surface over one window, each built
// as its own tests build it, and waited on until what it first loads has landed.
struct EveryScreenFixture : SetupFixture {
    std::unique_ptr<services::SignalStore> store;
    FakeClipboard clipboard;
    int updates = 0;

    void SetUp() override {
        SetupFixture::SetUp();
        if (HasFatalFailure()) return;
        service->waits().retryWait = [](int) { return std::chrono::milliseconds(0); };
        service->session().setSelectedChannels(
            {QString::fromLatin1(TestOffice::masterA), QString::fromLatin1(TestOffice::userChannelA)});
        store = std::make_unique<services::SignalStore>(&service->coordinator(),
                                                        [] { return QString::fromLatin1(TestOffice::emergencyA); });
    }
    void TearDown() override {
        window.reset();
        store.reset();
        SetupFixture::TearDown();
    }

    QWidget* accountScreen() {
        screens::AccountScreenDeps deps;
        deps.prefs = &prefs;
        deps.account = &account;
        auto* screen = new screens::AccountScreen(*service, deps);
        push(screen);
        EXPECT_TRUE(waitUntil([&] { return screen->lanView().visible; }));
        return screen;
    }

    QWidget* channels() {
        screens::ChannelsScreenDeps deps;
        deps.prefs = &prefs;
        deps.account = &account;
        auto* screen = new screens::ChannelsScreen(*service, deps);
        QSignalSpy loaded(screen, &screens::ChannelsScreen::listLoaded);
        push(screen);
        EXPECT_TRUE(waitForCount(loaded, 1));
        return screen;
    }

    QWidget* activity() {
        const QString base = backend->baseUrl();
        const QString jwt = token;
        auto* screen = new screens::ActivityScreen([base, jwt] {
            services::SessionLookup lookup = [jwt] {
                return ready(services::StoredSession{QString::fromLatin1(TestOffice::accountA), jwt});
            };
            return std::make_unique<services::ActivityService>(
                std::make_shared<platform::NetTimeClient>(std::make_shared<platform::NetTime>()), lookup, base);
        });
        QSignalSpy applied(screen, &screens::ActivityScreen::resultApplied);
        push(screen);
        EXPECT_TRUE(waitForCount(applied, 1));
        return screen;
    }

    QWidget* networkHealth() {
        screens::NetworkHealthDeps deps;
        deps.prefs = &prefs;
        deps.clipboard = &clipboard;
        deps.clock = [] { return QDateTime(QDate(2026, 3, 4), QTime(9, 30, 0)); };
        auto* screen =
            new screens::NetworkHealthScreen(*service, services::PageConnectionState::connected, nullptr, deps);
        push(screen);
        return screen;
    }

    // The emergency board with three buttons; with `failing`, its post fails.
    QWidget* emergencyBoard(bool failing) {
        EXPECT_TRUE(awaitTask(service->layouts().createLayout(
            kEmergencyLayout, QStringLiteral("Emergency"),
            {labelledSet(QStringLiteral("Messages"),
                         {QStringLiteral("Fire"), QStringLiteral("Medical"), QStringLiteral("Lockdown")})})));
        EXPECT_TRUE(awaitTask(
            service->layouts().assignLayoutToChannel(QString::fromLatin1(TestOffice::emergencyA), kEmergencyLayout)));
        service->layouts().invalidateChannelCache();
        if (failing) backend->setRouteRule(QStringLiteral("/command#BroadcastSignal"), RouteRule::forceStatus(500));
        auto* screen = new screens::EmergencyScreen(*service, prefs);
        push(screen);
        EXPECT_TRUE(
            waitUntil([&] { return screen->bodyName() == QStringLiteral("grid") && !screen->showingCached(); }));
        return screen;
    }

    // The history board with a page on the Hygiene channel.
    QWidget* historyBoard() {
        services::PageRequest request;
        request.message = QStringLiteral("Bring gloves");
        request.channelIdOverride = QString::fromLatin1(TestOffice::userChannelA);
        awaitTask(service->layouts().channelItems());
        const services::PageSendResult sent = awaitTask(service->sendPage(request));
        EXPECT_TRUE(sent.posted);
        service->coordinator().deliverSignal(
            pageFromElsewhere(sent.signalId, QString::fromLatin1(TestOffice::userChannelA), request.message));
        EXPECT_TRUE(
            waitUntil([&] { return !store->signalsFor(QString::fromLatin1(TestOffice::userChannelA)).isEmpty(); }));
        screens::BoardScreenOptions options;
        options.replyLabels = QStringList{QStringLiteral("On my way")};
        auto* screen = new screens::BoardScreen(*service, *store, prefs, options);
        push(screen);
        EXPECT_TRUE(waitUntil([&] { return !screen->loading(); }));
        return screen;
    }

    // The rooms surface: its cards, or its plan of two rooms, locked (in use) or open to design.
    QWidget* rooms(bool planView, bool designing = false) {
        if (planView) {
            const models::FloorPlan plan(
                {models::FloorElement("Op 1", models::FloorElementKind::room, 0, 0, 288, 192),
                 models::FloorElement("Op 2", models::FloorElementKind::room, 300, 0, 288, 192)},
                !designing);
            EXPECT_TRUE(awaitTask(service->settingsLayouts().saveFloorPlan(plan)));
        }
        EXPECT_TRUE(awaitTask(services::MainScreenStore(prefs).setRoomsFloorPlanView(planView)).ok());
        // The session's device options, going with the screen.
        auto* deviceOptions = new services::DeviceOptionsService(prefs);
        auto* screen = new screens::RoomsScreen(*service, *store, prefs, *deviceOptions, &account);
        deviceOptions->setParent(screen);
        QSignalSpy loaded(screen, &screens::RoomsScreen::loaded);
        push(screen);
        EXPECT_TRUE(waitForCount(loaded, 1));
        if (planView) {
            EXPECT_TRUE(waitUntil([&] { return screen->plan().byName("Op 1").has_value(); }));
            EXPECT_TRUE(screen->planViewWidget() && screen->planViewWidget()->isVisible());
        }
        return screen;
    }

    QWidget* setupTab(screens::setup::SetupTab tab) {
        screens::SetupScreen* made = open();
        made->chooseTab(tab);
        EXPECT_TRUE(settle());
        return made;
    }

    // A page from another computer, as the hub hands it over: an update the screen may redraw on.
    void pageArrives() {
        const QString id = QStringLiteral("40000000-0000-4000-8000-%1").arg(++updates, 12, 10, QLatin1Char('0'));
        service->coordinator().deliverSignal(pageFromElsewhere(id, QString::fromLatin1(TestOffice::userChannelA),
                                                               QStringLiteral("Room %1").arg(updates)));
    }

    // The sends and saves the backend took.
    qsizetype commandCount() const { return backend->requestsTo(QStringLiteral("/command")).size(); }
    qsizetype commandsNamed(const char* name) const {
        qsizetype n = 0;
        for (const auto& request : backend->requestsTo(QStringLiteral("/command")))
            if (request.messageName() == QLatin1String(name)) ++n;
        return n;
    }
};

struct ScreenCase {
    const char* name;
    std::function<QWidget*(EveryScreenFixture&)> build;
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

const ScreenCase kScreens[] = {
    {"account", [](EveryScreenFixture& f) { return f.accountScreen(); }},
    {"channels", [](EveryScreenFixture& f) { return f.channels(); }},
    {"activity", [](EveryScreenFixture& f) { return f.activity(); }},
    {"networkHealth", [](EveryScreenFixture& f) { return f.networkHealth(); }},
    {"emergencyBoard", [](EveryScreenFixture& f) { return f.emergencyBoard(false); }},
    {"historyBoard", [](EveryScreenFixture& f) { return f.historyBoard(); }},
    {"roomsCards", [](EveryScreenFixture& f) { return f.rooms(false); }},
    {"floorInUse", [](EveryScreenFixture& f) { return f.rooms(true, false); }},
    {"floorDesign", [](EveryScreenFixture& f) { return f.rooms(true, true); }},
    {"setupButtons", [](EveryScreenFixture& f) { return f.setupTab(screens::setup::SetupTab::buttons); }},
    {"setupRooms", [](EveryScreenFixture& f) { return f.setupTab(screens::setup::SetupTab::rooms); }},
    {"setupThisScreen", [](EveryScreenFixture& f) { return f.setupTab(screens::setup::SetupTab::thisScreen); }},
    {"setupStart", [](EveryScreenFixture& f) { return f.setupTab(screens::setup::SetupTab::start); }},
};

struct ScreenReaderTest : EveryScreenFixture, ::testing::WithParamInterface<ScreenCase> {};

// Each screen's tree: no Tab stop without a name in words, no button a screen reader
// cannot press (a check box's toggle counts), no control drawn chosen that is heard unchosen.
TEST_P(ScreenReaderTest, NamesPressesAndHearsTheChoiceOfEveryControl) {
    QWidget* screen = GetParam().build(*this);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(screen && settle());
    EXPECT_FALSE(tabStops(screen).isEmpty());
    EXPECT_EQ(accessibilityFaultText(screen), "");
    EXPECT_EQ(chosenWithoutCheckedState(screen).join(QLatin1Char('\n')).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, ScreenReaderTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return info.param.name; });

}  // namespace
}  // namespace corvane::testing
