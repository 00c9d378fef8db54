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
#include "screens/main/header/channels/send_channel_picker.h"
#include "screens/main/incoming/incoming_controller.h"
#include "screens/main/incoming/incoming_reply_grid_view.h"
#include "screens/main/incoming/incoming_takeover_view.h"
#include "screens/main/incoming/main_incoming.h"
#include "screens/main/main_screen.h"
#include "screens/main/rooms/main_rooms.h"
#include "screens/main/rooms/room_picker.h"
#include "screens/main/rooms/room_state_actions.h"
#include "screens/network_health/network_health_screen.h"
#include "screens/rooms/rooms_screen.h"
#include "screens/setup/setup_fixture.h"
#include "screens/setup/shell/setup_tab.h"
#include "screens/setup/this_screen/layout_card.h"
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
#include "support/test_pass.h"
#include "support/wait_until.h"
#include "ui/app_dialog.h"
#include "ui/bottom_sheet.h"
#include "ui/navigator.h"
#include "ui/themed_button.h"
#include "widgets/alerts/emergency_takeover.h"
#include "widgets/alerts/quick_reply_grid.h"
#include "widgets/corv_button.h"
#include "widgets/floor/plan/floor_plan_view.h"
#include "widgets/floor/plan/floor_viewport.h"
#include "widgets/rooms/room_state_card.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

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
            corvane::testing::testPass(), kEmergencyLayout, QStringLiteral("Emergency"),
            {labelledSet(QStringLiteral("Messages"),
                         {QStringLiteral("Fire"), QStringLiteral("Medical"), QStringLiteral("Lockdown")})})));
        EXPECT_TRUE(awaitTask(service->layouts().assignLayoutToChannel(
            corvane::testing::testPass(), QString::fromLatin1(TestOffice::emergencyA), kEmergencyLayout)));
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
        setBoard(kEmergencyLayout,
                 models::Json::array({column(QStringLiteral("Messages"), models::Json::array({item("Fire", 0)}))}));
        office().channel(QString::fromLatin1(TestOffice::emergencyA))->layoutId = kEmergencyLayout;
        // The main board is Main's alone.
        office().channel(QString::fromLatin1(TestOffice::accountChannelA))->layoutId.clear();
        return setupTab(tab);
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

// The rooms surface's cards are keyboard stops: each named by its room and pressed by a
// screen reader; Space on one opens the room's picker, as a tap does.
TEST_F(EveryScreenFixture, TheRoomsCardsAreNamedStopsThatSpaceOpens) {
    QWidget* screen = rooms(false);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(screen && settle());
    const QList<widgets::RoomStateCard*> cards = screen->findChildren<widgets::RoomStateCard*>();
    ASSERT_EQ(cards.size(), 2);
    for (widgets::RoomStateCard* card : cards) {
        EXPECT_TRUE(tabStops(screen).contains(card));
        EXPECT_EQ(spokenName(card), card->inputs().room);
        EXPECT_TRUE(pressable(card)) << card->inputs().room.toStdString();
    }
    QApplication::setActiveWindow(window.get());
    cards.first()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return cards.first()->hasFocus(); }));
    const int before = window->findChildren<ui::BottomSheet*>().size();
    QTest::keyClick(cards.first(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return window->findChildren<ui::BottomSheet*>().size() == before + 1; }));
}

// Setup's preset tiles are keyboard stops named by their preset; a screen reader's
// press picks one, and hears the picked one chosen and every other not.
TEST_F(EveryScreenFixture, ThePresetTilesAreNamedStopsAScreenReaderPicks) {
    QWidget* screen = setupTab(screens::setup::SetupTab::thisScreen);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(screen && settle());
    const QList<screens::setup::PresetTile*> tiles = screen->findChildren<screens::setup::PresetTile*>();
    ASSERT_GE(tiles.size(), 2);
    for (screens::setup::PresetTile* tile : tiles) {
        EXPECT_TRUE(tabStops(screen).contains(tile));
        EXPECT_EQ(spokenName(tile), screens::setup::presetDisplayName(tile->preset()));
        EXPECT_TRUE(pressable(tile));
        EXPECT_EQ(spokenChecked(tile), std::optional<bool>(tile->chosen()));
    }
    screens::setup::PresetTile* other = tiles.first()->chosen() ? tiles.last() : tiles.first();
    pressAccessibly(other);
    ASSERT_TRUE(waitUntil([&] { return other->chosen(); }));
    for (screens::setup::PresetTile* tile : tiles)
        EXPECT_EQ(spokenChecked(tile), std::optional<bool>(tile == other)) << tile->objectName().toStdString();
}

// What one more key could have done: the sends and saves the backend took, the
// navigator's stack, and the sheets and windows shown over the screen.
struct Aftermath {
    qsizetype commands = 0;
    int depth = 0;
    QWidget* current = nullptr;
    int shownOver = 0;

    bool operator==(const Aftermath&) const = default;
};

int shownOver(QWidget* window) {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != window && w->isVisible()) ++n;
    for (QWidget* sheet : window->findChildren<ui::BottomSheet*>())
        if (sheet->isVisible()) ++n;
    return n;
}

Aftermath aftermath(backend::LocalBackend& backend, QWidget* window, ui::Navigator* navigator) {
    return {backend.requestsTo(QStringLiteral("/command")).size(), navigator->depth(), navigator->current(),
            shownOver(window)};
}

std::ostream& operator<<(std::ostream& os, const Aftermath& a) {
    return os << a.commands << " commands, depth " << a.depth << ", " << a.shownOver << " shown over";
}

// A key as the user presses it: to the control with the focus, else to the window.
void press(QWidget* window, Qt::Key key) {
    if (QWidget* focus = QApplication::focusWidget())
        QTest::keyClick(focus, key);
    else
        QTest::keyClick(window->windowHandle(), key);
}

// Space or Enter on `control`, the action lands (`landed`); then Space, Enter, Space, Enter
// with an update (`update`) before each, and more coming from a ticker all along: the
// backend takes nothing more and the navigator opens and closes nothing. How many the
// ticker brought in is no part of the verdict.
void actThenFourKeys(backend::LocalBackend& backend, QWidget* window, ui::Navigator* navigator, QWidget* control,
                     Qt::Key key, const std::function<bool()>& landed, const std::function<void()>& update) {
    ASSERT_TRUE(control && control->isVisible() && control->isEnabled());
    QApplication::setActiveWindow(control->window());
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return control->hasFocus(); }));
    QTimer ticker;
    ticker.setInterval(200);
    QObject::connect(&ticker, &QTimer::timeout, &ticker, update);
    ticker.start();
    QTest::keyClick(control, key);
    ASSERT_TRUE(waitUntil(landed)) << "the action by key landed";
    ASSERT_TRUE(settle());
    const Aftermath before = aftermath(backend, window, navigator);
    QSignalSpy changed(navigator, &ui::Navigator::currentChanged);
    QSignalSpy popped(navigator, &ui::Navigator::popped);
    for (Qt::Key next : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Space, Qt::Key_Return}) {
        update();
        ASSERT_TRUE(settle());
        QWidget* focus = QApplication::focusWidget();
        SCOPED_TRACE(focus ? focus->metaObject()->className() + std::string(" ") + focus->objectName().toStdString()
                           : std::string("no focus"));
        press(window, next);
        ASSERT_TRUE(settle());
        EXPECT_EQ(aftermath(backend, window, navigator), before);
    }
    EXPECT_EQ(changed.count(), 0) << "the navigator showed another screen";
    EXPECT_EQ(popped.count(), 0) << "the navigator closed a screen";
}

struct KeyCase {
    const char* name;
    std::function<QWidget*(EveryScreenFixture&)> build;
    // The control the action is on.
    std::function<QWidget*(EveryScreenFixture&, QWidget* screen)> control;
    Qt::Key key;
    // Whether the action has landed.
    std::function<bool(EveryScreenFixture&, QWidget* screen)> landed;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

QWidget* named(QWidget* screen, const char* name) {
    for (QWidget* w : screen->findChildren<QWidget*>(QString::fromLatin1(name)))
        if (w->isVisible() && w->isEnabled()) return w;
    return nullptr;
}

// The names of the shown controls, for a failure's message.
std::string shownNames(QWidget* screen) {
    QStringList names;
    for (QWidget* w : screen->findChildren<QWidget*>())
        if (w->isVisible() && !w->objectName().isEmpty()) names << w->objectName();
    return names.join(QLatin1Char(' ')).toStdString();
}

// The first shown, enabled `child` inside the shown part named `part`.
QWidget* under(QWidget* screen, const char* part, const char* child) {
    for (QWidget* p : screen->findChildren<QWidget*>(QString::fromLatin1(part)))
        if (p->isVisible())
            if (QWidget* w = named(p, child)) return w;
    return nullptr;
}

// The first shown, enabled control of that class whose name starts with `prefix`.
QWidget* prefixed(QWidget* screen, const char* prefix, const char* className) {
    for (QWidget* w : screen->findChildren<QWidget*>())
        if (w->inherits(className) && w->objectName().startsWith(QLatin1String(prefix)) && w->isVisible() &&
            w->isEnabled())
            return w;
    return nullptr;
}

// The dialog shown over the window, if one is.
QWidget* shownDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<ui::AppDialog*>(w) && w->isVisible()) return w;
    return nullptr;
}

// The plan's viewport with the keys' ring on its first room, Op 1.
QWidget* viewportOnFirstRoom(EveryScreenFixture& f, QWidget* screen) {
    auto* viewport = screen->findChild<widgets::floor::FloorViewport*>();
    if (!viewport) return nullptr;
    QApplication::setActiveWindow(f.window.get());
    viewport->setFocus(Qt::TabFocusReason);
    if (!waitUntil([&] { return viewport->hasFocus(); })) return nullptr;
    QTest::keyClick(viewport, Qt::Key_Right);
    return viewport;
}

QWidget* shownPane(QWidget* screen, const char* name) {
    auto* pane = screen->findChild<QWidget*>(QString::fromLatin1(name));
    return pane && pane->isVisible() ? pane : nullptr;
}

const KeyCase kKeyCases[] = {
    // The post fails: the row is disabled while it runs, the failure and its Retry stay.
    {"emergencyBoardFailing", [](EveryScreenFixture& f) { return f.emergencyBoard(true); },
     [](EveryScreenFixture&, QWidget* s) { return named(s, "emergency-button-0"); }, Qt::Key_Space,
     [](EveryScreenFixture&, QWidget* s) {
         auto* banner = s->findChild<QWidget*>(QStringLiteral("emergency-failure-banner"));
         return banner && banner->isVisible();
     }},
    // A card opens its room's picker: the next keys choose no state in it.
    {"roomsCardOpensPicker", [](EveryScreenFixture& f) { return f.rooms(false); },
     [](EveryScreenFixture&, QWidget* s) { return named(s, "rooms-card-0"); }, Qt::Key_Space,
     [](EveryScreenFixture& f, QWidget*) {
         for (ui::BottomSheet* sheet : f.window->findChildren<ui::BottomSheet*>())
             if (sheet->isVisible()) return true;
         return false;
     }},
    // ✓ rebuilds every card.
    {"historyBoardAcknowledge", [](EveryScreenFixture& f) { return f.historyBoard(); },
     [](EveryScreenFixture&, QWidget* s) { return named(s, "board-card-ack"); }, Qt::Key_Space,
     [](EveryScreenFixture& f, QWidget*) { return f.commandsNamed("AcknowledgeSignal") == 1; }},
    // Retry goes once the settings are read; the check box beside it saves when pressed.
    {"accountRetry",
     [](EveryScreenFixture& f) {
         f.backend->setRouteRule(QStringLiteral("/query"), RouteRule::forceStatus(500));
         QWidget* screen = f.accountScreen();
         f.backend->clearRouteRules();
         return screen;
     },
     [](EveryScreenFixture&, QWidget* s) { return named(s, "account-lan-retry"); }, Qt::Key_Space,
     [](EveryScreenFixture&, QWidget* s) {
         return !static_cast<screens::AccountScreen*>(s)->lanView().accountNotLoaded;
     }},
    {"networkHealthRefresh", [](EveryScreenFixture& f) { return f.networkHealth(); },
     [](EveryScreenFixture&, QWidget* s) { return named(s, "refresh"); }, Qt::Key_Return,
     [](EveryScreenFixture&, QWidget*) { return true; }},
    // The tab chip shows its tab; the tab bar keeps the focus on the chip.
    {"setupTabChip", [](EveryScreenFixture& f) { return f.setupTab(screens::setup::SetupTab::buttons); },
     [](EveryScreenFixture&, QWidget* s) { return named(s, "setup-tab-rooms"); }, Qt::Key_Space,
     [](EveryScreenFixture& f, QWidget*) { return f.screen && f.screen->tab() == screens::setup::SetupTab::rooms; }},
    // The plan in use: Locate opens its search over the bar, which is built again.
    {"floorInUseLocate", [](EveryScreenFixture& f) { return f.rooms(true, false); },
     [](EveryScreenFixture&, QWidget* s) { return named(s, "floor-locate"); }, Qt::Key_Space,
     [](EveryScreenFixture&, QWidget* s) {
         auto* locate = qobject_cast<widgets::CorvButton*>(named(s, "floor-locate"));
         return !locate || locate->selected() == std::optional<bool>(true);
     }},
    {"floorDesignZoom", [](EveryScreenFixture& f) { return f.rooms(true, true); },
     [](EveryScreenFixture&, QWidget* s) { return named(s, "floor-zoom-out"); }, Qt::Key_Space,
     [](EveryScreenFixture&, QWidget*) { return true; }},
    // The plan in use: the keys' ring on a room, Space opens its pane (its state chips send).
    {"floorInUseSelectRoom", [](EveryScreenFixture& f) { return f.rooms(true, false); }, viewportOnFirstRoom,
     Qt::Key_Space, [](EveryScreenFixture&, QWidget* s) { return shownPane(s, "floor-room-pane") != nullptr; }},
    // A period chip asks for that period; the figures are built again around it, the
    // focus on the chosen period's chip.
    {"activityPeriod", [](EveryScreenFixture& f) { return f.activity(); },
     [](EveryScreenFixture&, QWidget* s) { return named(s, "activity-period-7"); }, Qt::Key_Space,
     [](EveryScreenFixture&, QWidget* s) {
         const auto* screen = static_cast<screens::ActivityScreen*>(s);
         QWidget* focus = QApplication::focusWidget();
         return screen->result() && screen->result()->data && screen->result()->data->days == 7 && focus &&
                focus->objectName() == QStringLiteral("activity-period-7");
     }},
    // A preset tile is picked; picking it again changes nothing.
    {"setupPresetTile", [](EveryScreenFixture& f) { return f.setupTab(screens::setup::SetupTab::thisScreen); },
     [](EveryScreenFixture&, QWidget* s) -> QWidget* {
         for (auto* tile : s->findChildren<screens::setup::PresetTile*>())
             if (!tile->chosen() && tile->isVisible()) return tile;
         return nullptr;
     },
     Qt::Key_Return,
     [](EveryScreenFixture&, QWidget*) {
         auto* tile = qobject_cast<screens::setup::PresetTile*>(QApplication::focusWidget());
         return tile && tile->chosen() && spokenChecked(tile) == std::optional<bool>(true);
     }},
};

// Dialogs the screens open, each by Space or Enter on its opener: the keys that follow
// (a space typed, an Enter on an empty field, a press where the focus is) save nothing
// and close nothing, and a screen reader names, presses and hears every control there.
using Build = std::function<QWidget*(EveryScreenFixture&)>;
using Find = std::function<QWidget*(EveryScreenFixture&, QWidget*)>;

Build setupOverBoards(screens::setup::SetupTab tab) {
    return [tab](EveryScreenFixture& f) { return f.setupWithBoards(tab); };
}

// The control named `child`, inside the part named `part` when one is given.
Find at(const char* part, const char* child) {
    return [part, child](EveryScreenFixture&, QWidget* s) { return part ? under(s, part, child) : named(s, child); };
}

KeyCase opensDialog(const char* name, Build build, Find control) {
    return {name, std::move(build), std::move(control), Qt::Key_Space,
            [](EveryScreenFixture&, QWidget*) { return shownDialog() != nullptr; }};
}

// The control named `child` in the dialog that Space on `opener` shows, with `typed` typed into it.
Find inDialog(Find opener, const char* child, const char* typed = nullptr) {
    return [opener = std::move(opener), child, typed](EveryScreenFixture& f, QWidget* s) -> QWidget* {
        QWidget* control = opener(f, s);
        if (!control) return nullptr;
        QApplication::setActiveWindow(f.window.get());
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, Qt::Key_Space);
        if (!waitUntil([] { return shownDialog() != nullptr; })) return nullptr;
        auto* found = shownDialog()->findChild<QWidget*>(QString::fromLatin1(child));
        if (found && typed) QTest::keyClicks(found, QString::fromLatin1(typed));
        return found;
    };
}

using screens::setup::SetupTab;

const KeyCase kDialogCases[] = {
    opensDialog(
        "channelsAdd", [](EveryScreenFixture& f) { return f.channels(); }, at(nullptr, "channels-add")),
    opensDialog("setupBoardButton", setupOverBoards(SetupTab::buttons), at("setup-column-0", "setup-section-add")),
    opensDialog("setupBoardColumnName", setupOverBoards(SetupTab::buttons), at(nullptr, "setup-add-column")),
    opensDialog("setupBoardColumnDelete", setupOverBoards(SetupTab::buttons),
                at("setup-column-0", "setup-column-delete")),
    opensDialog("setupBoardMove", setupOverBoards(SetupTab::buttons), at("setup-column-0", "setup-row-move")),
    opensDialog("setupBoardReorder", setupOverBoards(SetupTab::buttons), at(nullptr, "setup-reorder-columns-button")),
    opensDialog("setupQuickReply", setupOverBoards(SetupTab::buttons), at("setup-quick-replies", "setup-section-add")),
    opensDialog("setupEmergencyButton", setupOverBoards(SetupTab::buttons), at("setup-emergency", "setup-section-add")),
    opensDialog("setupRoomState", setupOverBoards(SetupTab::rooms), at("setup-room-states", "setup-section-add")),
    opensDialog("setupStatusList", setupOverBoards(SetupTab::rooms), at(nullptr, "status-list-new")),
    opensDialog("setupResetLists", setupOverBoards(SetupTab::rooms), at(nullptr, "status-list-reset")),
    opensDialog("setupAwayReason", setupOverBoards(SetupTab::rooms), at(nullptr, "away-reason-add")),
    opensDialog("setupRoomTimer", setupOverBoards(SetupTab::rooms), at(nullptr, "room-timer-add")),
    opensDialog("setupStarter", setupOverBoards(SetupTab::start),
                [](EveryScreenFixture&, QWidget* s) -> QWidget* {
                    // Replace: the board is too full to add to.
                    QWidget* replace = named(s, "setup-starter-replace");
                    if (!replace) return nullptr;
                    QTest::mouseClick(replace, Qt::LeftButton);
                    if (!settle()) return nullptr;
                    return prefixed(s, "setup-starter-", "corvane::widgets::CorvButton");
                }),
    opensDialog(
        "setupDemo", setupOverBoards(SetupTab::start),
        [](EveryScreenFixture&, QWidget* s) { return prefixed(s, "setup-demo-", "corvane::widgets::CorvButton"); }),
    opensDialog("setupRemoveButton", setupOverBoards(SetupTab::buttons), at("setup-column-2", "setup-row-remove")),
    // Its Delete confirmed by key: the column is written without the button and rebuilt.
    // Its Delete confirmed by key: the column is written without the button and rebuilt.
    {"setupRemoveButtonConfirmed", setupOverBoards(SetupTab::buttons),
     inDialog(at("setup-column-2", "setup-row-remove"), "setup-confirm-ok"), Qt::Key_Space,
     [](EveryScreenFixture& f, QWidget*) { return !shownDialog() && f.replaces().size() == 1 && settle(); }},
    // A reply typed in its dialog, Enter adds it: the dialog closes, the replies are written.
    {"setupQuickReplyAdded", setupOverBoards(SetupTab::buttons),
     inDialog(at("setup-quick-replies", "setup-section-add"), "label-dialog-label", "Be right there"), Qt::Key_Return,
     [](EveryScreenFixture& f, QWidget*) { return !shownDialog() && f.commandCount() > 0 && settle(); }},
    // A name typed in the Add dialog, Enter makes the channel: the dialog closes, the list reloads.
    {"channelsCreate", [](EveryScreenFixture& f) { return f.channels(); },
     inDialog(at(nullptr, "channels-add"), "channel-name-field", "Lab 2"), Qt::Key_Return,
     [](EveryScreenFixture& f, QWidget* s) {
         return f.commandsNamed("CreateChannel") == 1 && !shownDialog() && named(s, "channels-add") != nullptr;
     }},
};

struct KeyboardTest : EveryScreenFixture, ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyboardTest, AfterAnActionByKeyTheNextKeysSendOpenAndCloseNothing) {
    const KeyCase& c = GetParam();
    QWidget* screen = c.build(*this);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(screen && settle());
    backend->clearRequests();
    QWidget* control = c.control(*this, screen);
    ASSERT_TRUE(control) << shownNames(screen);
    actThenFourKeys(
        *backend, window.get(), navigator, control, c.key, [&] { return c.landed(*this, screen); },
        [this] { pageArrives(); });
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, KeyboardTest, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(EveryScreenDialog, KeyboardTest, ::testing::ValuesIn(kDialogCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

struct AfterKeyReaderTest : EveryScreenFixture, ::testing::WithParamInterface<KeyCase> {};

// What an action by key left on screen (the dialog it opened, else the window): no Tab
// stop without a name in words, no button a screen reader cannot press, no control
// drawn chosen that is heard unchosen.
TEST_P(AfterKeyReaderTest, NamesPressesAndHearsTheChoiceOfEveryControl) {
    const KeyCase& c = GetParam();
    QWidget* screen = c.build(*this);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(screen && settle());
    QWidget* control = c.control(*this, screen);
    ASSERT_TRUE(control);
    QApplication::setActiveWindow(control->window());
    control->setFocus(Qt::TabFocusReason);
    QTest::keyClick(control, c.key);
    ASSERT_TRUE(waitUntil([&] { return c.landed(*this, screen); }));
    ASSERT_TRUE(settle());
    QWidget* root = shownDialog() ? shownDialog() : window.get();
    EXPECT_FALSE(tabStops(root).isEmpty());
    EXPECT_EQ(accessibilityFaultText(root), "");
    EXPECT_EQ(chosenWithoutCheckedState(root).join(QLatin1Char('\n')).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, AfterKeyReaderTest, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(EveryScreenDialog, AfterKeyReaderTest, ::testing::ValuesIn(kDialogCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// The main screen, with a page or an emergency in: what a screen reader finds, and
// the keys after an answer by key.
struct MainCase {
    const char* name;
    // The page that comes in: an emergency takes the window over.
    bool emergency;
    // The control the answer is on, once the page is in.
    std::function<QWidget*(screens::MainScreen*)> control;
    // Whether the answer has landed.
    std::function<bool(screens::MainScreen*, const backend::LocalBackend&)> landed;
};

qsizetype acknowledgements(const backend::LocalBackend& backend) {
    qsizetype n = 0;
    for (const auto& request : backend.requestsTo(QStringLiteral("/command")))
        if (request.messageName() == u"AcknowledgeSignal") ++n;
    return n;
}

void PrintTo(const MainCase& c, std::ostream* os) { *os << c.name; }

const MainCase kMainCases[] = {
    {"quickReply", false,
     [](screens::MainScreen* m) -> QWidget* {
         const auto& buttons = m->incoming()->replyGridView()->grid()->buttons();
         return buttons.isEmpty() ? nullptr : buttons.first();
     },
     [](screens::MainScreen* m, const backend::LocalBackend&) {
         return !m->incoming()->controller().incoming().has_value();
     }},
    {"emergencyTakeover", true,
     [](screens::MainScreen* m) -> QWidget* { return m->incoming()->takeoverView()->takeover()->acknowledgeButton(); },
     [](screens::MainScreen* m, const backend::LocalBackend& backend) {
         return acknowledgements(backend) == 1 && !m->incoming()->controller().takeoverShowing();
     }},
};

struct MainScreenKeysTest : MainScreenFixture, ::testing::WithParamInterface<MainCase> {
    int pages = 0;

    screens::MainScreen* withPageIn() {
        screens::MainScreen* main = open();
        const bool emergency = GetParam().emergency;
        const QString channel = emergency ? pageService->session().emergencyChannelId.value_or(QString())
                                          : QString::fromLatin1(TestOffice::masterA);
        pageService->coordinator().deliverSignal(
            pageFromElsewhere(QStringLiteral("m0"), channel, emergency ? "EMERGENCY: Room 3" : "Room 3"));
        EXPECT_TRUE(waitUntil([&] {
            QWidget* control = GetParam().control(main);
            return control && control->isVisible() && control->isEnabled() && !navigator->isAnimating();
        }));
        return main;
    }
    void pageArrives() {
        pageService->coordinator().deliverSignal(pageFromElsewhere(
            QStringLiteral("m%1").arg(++pages), QString::fromLatin1(TestOffice::masterA), QStringLiteral("Room 4")));
    }
};

TEST_P(MainScreenKeysTest, AScreenReaderNamesPressesAndHearsTheChoiceOfEveryControl) {
    screens::MainScreen* main = withPageIn();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(settle());
    EXPECT_EQ(accessibilityFaultText(main), "");
    EXPECT_EQ(chosenWithoutCheckedState(main).join(QLatin1Char('\n')).toStdString(), "");
}

TEST_P(MainScreenKeysTest, AfterAnAnswerBySpaceTheNextKeysSendOpenAndCloseNothing) {
    screens::MainScreen* main = withPageIn();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(settle());
    backend->clearRequests();
    actThenFourKeys(
        *backend, window.get(), navigator, GetParam().control(main), Qt::Key_Space,
        [&] { return GetParam().landed(main, *backend); }, [this] { pageArrives(); });
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, MainScreenKeysTest, ::testing::ValuesIn(kMainCases),
                         [](const ::testing::TestParamInfo<MainCase>& info) { return info.param.name; });

// What the main screen opens over its views, each with a choice made: the controls
// a screen reader finds there, and the one it hears chosen.
struct OpenedCase {
    const char* name;
    // Opens it over the main screen; its root, or null when it did not open.
    std::function<QWidget*(MainScreenFixture&, screens::MainScreen*)> open;
    // The control drawn chosen.
    const char* chosen;
};

void PrintTo(const OpenedCase& c, std::ostream* os) { *os << c.name; }

const OpenedCase kOpenedCases[] = {
    {"roomPicker",
     [](MainScreenFixture&, screens::MainScreen* main) -> QWidget* {
         screens::RoomStateActions& actions = main->rooms()->actions();
         const QString room = QStringLiteral("Room 1");
         awaitTask(actions.setRoomTimer(room, std::chrono::seconds(300)));
         if (!waitUntil([&] { return actions.roomTimerOf(room).has_value(); })) return nullptr;
         actions.pickRoom(room);
         return main->rooms()->picker();
     },
     "card-timer-300"},
    {"sendChannelPicker",
     [](MainScreenFixture&, screens::MainScreen* main) -> QWidget* {
         auto* dialog = new screens::SendChannelPicker(
             {{QStringLiteral("a"), QStringLiteral("Front desk")}, {QStringLiteral("b"), QStringLiteral("Lab")}},
             QStringLiteral("b"), main);
         dialog->setAttribute(Qt::WA_DeleteOnClose);
         dialog->show();
         return dialog;
     },
     "send-b"},
};

struct OpenedReaderTest : MainScreenFixture, ::testing::WithParamInterface<OpenedCase> {};

TEST_P(OpenedReaderTest, NamesPressesAndHearsTheChoiceOfEveryControl) {
    screens::MainScreen* main = open();
    ASSERT_TRUE(main);
    // Start-up's reads done first: an office without a floor plan turns simple mode on,
    // which closes a room picker opened before.
    ASSERT_TRUE(settle());
    QWidget* root = GetParam().open(*this, main);
    ASSERT_TRUE(root && waitUntil([root] { return root->isVisible(); }));
    ASSERT_TRUE(settle());
    const QString chosenName = QString::fromLatin1(GetParam().chosen);
    EXPECT_EQ(accessibilityFaultText(root), "");
    EXPECT_EQ(chosenWithoutCheckedState(root).join(QLatin1Char('\n')).toStdString(), "");
    auto* chosen = root->findChild<QWidget*>(chosenName);
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(tabStops(root).contains(chosen));
    EXPECT_EQ(spokenChecked(chosen), std::optional<bool>(true));
    // Every other choice is heard, and heard not chosen.
    int choices = 0;
    for (QWidget* stop : tabStops(root)) {
        const std::optional<bool> checked = spokenChecked(stop);
        if (!checked) continue;
        ++choices;
        EXPECT_EQ(*checked, stop == chosen) << stop->objectName().toStdString();
    }
    EXPECT_GE(choices, 2);
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, OpenedReaderTest, ::testing::ValuesIn(kOpenedCases),
                         [](const ::testing::TestParamInfo<OpenedCase>& info) { return info.param.name; });

// The channel rows are chosen by Space or Enter, or by a screen reader's press, and
// heard chosen once they are.
TEST(SendChannelPickerKeys, ARowIsChosenByKeyOrByAScreenReader) {
    screens::SendChannelPicker dialog(
        {{QStringLiteral("a"), QStringLiteral("Front desk")}, {QStringLiteral("b"), QStringLiteral("Lab")}},
        std::nullopt);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    auto* first = dialog.findChild<QWidget*>(QStringLiteral("send-a"));
    auto* second = dialog.findChild<QWidget*>(QStringLiteral("send-b"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(spokenChecked(first), std::optional<bool>(false));
    const struct {
        QWidget* row;
        Qt::Key key;
        const char* chosen;
    } cases[] = {{first, Qt::Key_Space, "a"}, {second, Qt::Key_Return, "b"}, {first, Qt::Key_Enter, "a"}};
    for (const auto& c : cases) {
        c.row->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitUntil([&] { return c.row->hasFocus(); }));
        QTest::keyClick(c.row, c.key);
        EXPECT_EQ(dialog.chosen(), QString::fromLatin1(c.chosen));
        EXPECT_EQ(spokenChecked(c.row), std::optional<bool>(true));
        EXPECT_TRUE(dialog.isVisible()) << "choosing leaves the dialog open";
    }
    pressAccessibly(second);
    EXPECT_EQ(dialog.chosen(), QStringLiteral("b"));
    EXPECT_EQ(spokenChecked(first), std::optional<bool>(false));
    EXPECT_TRUE(dialog.setButton()->isVisibleTo(&dialog));
}

}  // namespace
}  // namespace corvane::testing
