#pragma once

// The screens the keyboard and screen-reader tables walk, each built over one window
// against the local backend as its own tests build it, and the finders they use.

#include "models/floor/floor_plan.h"
#include "platform/credential_store.h"
#include "platform/net_time.h"
#include "platform/net_time_client.h"
#include "screens/account/account_screen.h"
#include "screens/activity/activity_screen.h"
#include "screens/channels/channels_screen.h"
#include "screens/emergency/emergency_screen.h"
#include "screens/entry/login_screen.h"
#include "screens/history_board/board_screen.h"
#include "screens/network_health/network_health_screen.h"
#include "screens/rooms/rooms_screen.h"
#include "screens/setup/setup_fixture.h"
#include "screens/setup/shell/setup_tab.h"
#include "services/activity/ready_task.h"
#include "services/activity/stored_session.h"
#include "services/delivery/signal_store.h"
#include "services/device/device_options_service.h"
#include "services/device/main_screen_store.h"
#include "services/lan/lan_shared_ring.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/fake_clipboard.h"
#include "support/key_sweep.h"
#include "support/page_samples.h"
#include "support/test_pass.h"
#include "support/wait_until.h"
#include "ui/app_dialog.h"
#include "ui/navigator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace corvane::testing {

using backend::RouteRule;
using backend::testing::TestOffice;

inline QWidget* named(QWidget* screen, const char* name) {
    for (QWidget* w : screen->findChildren<QWidget*>(QString::fromLatin1(name)))
        if (w->isVisible() && w->isEnabled()) return w;
    return nullptr;
}

// The names of the shown controls, for a failure's message.
inline std::string shownNames(QWidget* screen) {
    QStringList names;
    for (QWidget* w : screen->findChildren<QWidget*>())
        if (w->isVisible() && !w->objectName().isEmpty()) names << w->objectName();
    return names.join(QLatin1Char(' ')).toStdString();
}

// The first shown, enabled `child` inside the shown part named `part`.
inline QWidget* under(QWidget* screen, const char* part, const char* child) {
    for (QWidget* p : screen->findChildren<QWidget*>(QString::fromLatin1(part)))
        if (p->isVisible())
            if (QWidget* w = named(p, child)) return w;
    return nullptr;
}

// The first shown, enabled control of that class whose name starts with `prefix`.
inline QWidget* prefixed(QWidget* screen, const char* prefix, const char* className) {
    for (QWidget* w : screen->findChildren<QWidget*>())
        if (w->inherits(className) && w->objectName().startsWith(QLatin1String(prefix)) && w->isVisible() &&
            w->isEnabled())
            return w;
    return nullptr;
}

// The dialog shown over the window, if one is.
inline QWidget* shownDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<ui::AppDialog*>(w) && w->isVisible()) return w;
    return nullptr;
}

inline const QString kEveryScreenEmergencyLayout = QStringLiteral("20000000-0000-4000-8000-0000000000e0");

inline models::LayoutItemSet everyScreenSet(const QString& name, const QStringList& labels) {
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
    platform::MemoryCredentialStore credentials;
    services::LanSharedRing lanRing;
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

    // The sign-in screen, as the boot screen opens it without a stored session.
    QWidget* loginScreen() {
        screens::LoginScreenDeps deps;
        deps.prefs = &prefs;
        deps.credentials = &credentials;
        deps.account = &account;
        deps.lanRing = &lanRing;
        deps.netTime = std::make_shared<platform::NetTime>();
        deps.brokerUrl = backend->baseUrl() + QStringLiteral("/api/v1/authentication");
        deps.accountUrl = backend->baseUrl();
        auto* screen = new screens::LoginScreen(std::move(deps));
        push(screen);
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

    // The activity screen over pages counted in the last days, as this office's computers uploaded them.
    QWidget* activity() {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        auto events = models::Json::array();
        for (int i = 0; i < 6; ++i)
            events.push_back(models::Json{{"id", "activity-" + std::to_string(i)},
                                          {"t", now - i * 3'600'000LL},
                                          {"off", 0},
                                          {"where", i % 2 ? "Op 1" : "Op 2"},
                                          {"typed", false},
                                          {"ack", now - i * 3'600'000LL + 20'000}});
        backend::testing::Http http(backend->baseUrl());
        EXPECT_EQ(http.postJson(QStringLiteral("/v1/device/activity"),
                                models::Json{{"deviceHash", "every-screen"}, {"events", events}}, token,
                                QString::fromLatin1(TestOffice::accountA))
                      .status,
                  200);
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
            corvane::testing::testPass(), kEveryScreenEmergencyLayout, QStringLiteral("Emergency"),
            {everyScreenSet(QStringLiteral("Messages"),
                            {QStringLiteral("Fire"), QStringLiteral("Medical"), QStringLiteral("Lockdown")})})));
        EXPECT_TRUE(awaitTask(service->layouts().assignLayoutToChannel(
            corvane::testing::testPass(), QString::fromLatin1(TestOffice::emergencyA), kEveryScreenEmergencyLayout)));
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
        // Rooms are the board's Where buttons.
        const auto set = [](const char* name, const QStringList& values) {
            QList<models::LayoutItem> items;
            for (int i = 0; i < values.size(); ++i) items << models::LayoutItem(values.at(i), i);
            return models::LayoutItemSet(QString::fromLatin1(name), items.size(), QStringLiteral("white"),
                                         QStringLiteral("blue"), QString(), items);
        };
        EXPECT_TRUE(awaitTask(service->layouts().replaceLayoutItemSets(
            corvane::testing::testPass(), QString::fromLatin1(TestOffice::layoutA),
            {set("Who", {QStringLiteral("Dr. Lee")}), set("What", {QStringLiteral("Come please")}),
             set("Where", {QStringLiteral("Op 1"), QStringLiteral("Op 2")})})));
        service->layouts().invalidateChannelCache();
        if (planView) {
            const models::FloorPlan plan(
                {models::FloorElement("Op 1", models::FloorElementKind::room, 0, 0, 288, 192),
                 models::FloorElement("Op 2", models::FloorElementKind::room, 300, 0, 288, 192)},
                !designing);
            EXPECT_TRUE(awaitTask(service->settingsLayouts().saveFloorPlan(corvane::testing::testPass(), plan)));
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

    // Setup over a board of three columns and an emergency board of two buttons.
    QWidget* setupWithBoards(screens::setup::SetupTab tab) {
        setBoard(QString::fromLatin1(TestOffice::layoutA),
                 models::Json::array(
                     {column(QStringLiteral("Who"), models::Json::array({item("Anna", 0)})),
                      column(QStringLiteral("What"), models::Json::array({item("Come", 0)})),
                      column(QStringLiteral("Where"), models::Json::array({item("Room 1", 0), item("Room 2", 1)}))}));
        setBoard(kEveryScreenEmergencyLayout,
                 models::Json::array({column(QStringLiteral("Messages"), models::Json::array({item("Fire", 0)}))}));
        office().channel(QString::fromLatin1(TestOffice::emergencyA))->layoutId = kEveryScreenEmergencyLayout;
        // The main board is Main's alone.
        office().channel(QString::fromLatin1(TestOffice::accountChannelA))->layoutId.clear();
        return setupTab(tab);
    }

    // The arrange buttons screen, opened by key from setup's This device tab over the boards.
    QWidget* arrange() {
        setupWithBoards(screens::setup::SetupTab::thisScreen);
        QWidget* open = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (open = named(screen, "arrange-buttons")) != nullptr; }));
        EXPECT_TRUE(activate(window.get()) && focusOn(window.get(), open));
        pressKey(window.get(), Qt::Key_Space);
        EXPECT_TRUE(waitUntil([&] {
            return !navigator->isAnimating() && navigator->current() &&
                   navigator->current()->objectName() == QStringLiteral("arrangeButtonsScreen");
        }));
        return navigator->current();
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

    // Keys as the user presses them here, with another computer's page before each.
    KeySweep sweep() {
        return {*backend, &prefs, window.get(), navigator, [this] { pageArrives(); }};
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

// An action by key on a screen or in a dialog: Space, Enter, Space, Enter after it do nothing.
struct KeyCase {
    const char* name;
    std::function<QWidget*(EveryScreenFixture&)> build;
    // The control the action is on.
    std::function<QWidget*(EveryScreenFixture&, QWidget* screen)> control;
    Qt::Key key;
    // Whether the action has landed.
    std::function<bool(EveryScreenFixture&, QWidget* screen)> landed;
};

inline void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// Its test is in every_screen_test.cpp; the screens' and the dialogs' tables instantiate it.
struct KeyboardTest : EveryScreenFixture, ::testing::WithParamInterface<KeyCase> {};

}  // namespace corvane::testing
