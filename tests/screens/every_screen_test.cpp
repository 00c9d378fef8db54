// Every screen as a screen reader and a keyboard meet it, against the local backend:
// each Tab stop is named in words and pressed, each control drawn chosen says it is,
// Enter reaches every button as Space does and Tab leaves every field; and after an
// action by Space or Enter, Space, Enter, Space, Enter with another computer's page
// before each send, save, open and close nothing. The dialogs are in every_dialog_test.

#include "models/floor/floor_plan.h"
#include "platform/net_time.h"
#include "platform/net_time_client.h"
#include "screens/account/account_screen.h"
#include "screens/activity/activity_screen.h"
#include "screens/channels/channels_screen.h"
#include "screens/emergency/emergency_screen.h"
#include "screens/every_screen_fixture.h"
#include "screens/history_board/board_area.h"
#include "screens/history_board/board_column.h"
#include "screens/history_board/board_screen.h"
#include "screens/main/header/channels/send_channel_picker.h"
#include "screens/main/incoming/incoming_banner_view.h"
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
#include "services/incoming/arrivals_desk.h"
#include "services/incoming/incoming_quick_replies.h"
#include "services/page/page_service.h"
#include "support/accessible_controls.h"
#include "support/await_task.h"
#include "support/fake_clipboard.h"
#include "support/key_sweep.h"
#include "support/main_screen_fixture.h"
#include "support/page_samples.h"
#include "support/wait_until.h"
#include "ui/app_dialog.h"
#include "ui/bottom_sheet.h"
#include "ui/focus_guard.h"
#include "ui/key_rules.h"
#include "ui/navigator.h"
#include "ui/themed_button.h"
#include "widgets/alerts/classic_incoming_banner.h"
#include "widgets/alerts/emergency_takeover.h"
#include "widgets/alerts/quick_reply_grid.h"
#include "widgets/corv_button.h"
#include "widgets/floor/plan/floor_plan_view.h"
#include "widgets/floor/plan/floor_viewport.h"
#include "widgets/rooms/room_state_card.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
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

struct ScreenCase {
    const char* name;
    std::function<QWidget*(EveryScreenFixture&)> build;
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

const ScreenCase kScreens[] = {
    {"login", [](EveryScreenFixture& f) { return f.loginScreen(); }},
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
    {"arrange", [](EveryScreenFixture& f) { return f.arrange(); }},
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
    // Where the focus starts on the screen, and returns to, a screen reader hears which screen it is.
    EXPECT_EQ(startPlaceFault(ui::FocusGuard::startOf(screen)), "");
    EXPECT_EQ(startPlaceFault(screen), "");
}

// What reaches a control, eaten there: the keys as the control would get them.
class KeyProbe final : public QObject {
public:
    explicit KeyProbe(QWidget* control) : _control(control) { control->installEventFilter(this); }
    ~KeyProbe() override {
        if (_control) _control->removeEventFilter(this);
    }
    QList<std::pair<QEvent::Type, int>> keys;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        keys.append({event->type(), static_cast<QKeyEvent*>(event)->key()});
        return true;
    }

private:
    QPointer<QWidget> _control;
};

// Enter presses every button of the screen as Space does: the key reaches it as Space,
// down and up (Qt's own buttons take only Space outside a dialog).
TEST_P(ScreenReaderTest, EnterReachesEveryButtonAsSpace) {
    QWidget* screen = GetParam().build(*this);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(screen && settle());
    const QList<std::pair<QEvent::Type, int>> space = {{QEvent::KeyPress, Qt::Key_Space},
                                                       {QEvent::KeyRelease, Qt::Key_Space}};
    int buttons = 0;
    for (QWidget* stop : tabStops(window.get())) {
        if (!heardAsButton(stop)) continue;
        ++buttons;
        KeyProbe probe(stop);
        QTest::keyPress(stop, Qt::Key_Return);
        QTest::keyRelease(stop, Qt::Key_Return);
        EXPECT_EQ(probe.keys, space) << stop->metaObject()->className() << ' ' << stop->objectName().toStdString()
                                     << " \"" << spokenName(stop).toStdString() << '"';
    }
    EXPECT_GT(buttons, 0);
}

// Tab leaves every field of the screen, a field of several lines too.
TEST_P(ScreenReaderTest, TabLeavesEveryField) {
    QWidget* screen = GetParam().build(*this);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(screen && settle());
    ASSERT_TRUE(activate(window.get()));
    for (QWidget* stop : tabStops(window.get())) {
        if (!qobject_cast<QTextEdit*>(stop) && !qobject_cast<QPlainTextEdit*>(stop) && !qobject_cast<QLineEdit*>(stop))
            continue;
        SCOPED_TRACE(stop->objectName().toStdString());
        ASSERT_TRUE(focusOn(window.get(), stop));
        pressKey(window.get(), Qt::Key_Tab);
        ASSERT_TRUE(settle());
        EXPECT_NE(QApplication::focusWidget(), stop) << "Tab left the field";
    }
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

// The room picker a card opens holds Tab while it is open: every stop Tab reaches is
// the sheet's, however often it is pressed.
TEST_F(EveryScreenFixture, TheRoomPickerHoldsTabWhileItIsOpen) {
    QWidget* screen = rooms(false);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(screen && settle());
    ASSERT_TRUE(activate(window.get()));
    QWidget* card = named(screen, "rooms-card-0");
    ASSERT_TRUE(focusOn(window.get(), card));
    pressKey(window.get(), Qt::Key_Space);
    ui::BottomSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (ui::BottomSheet* s : window->findChildren<ui::BottomSheet*>())
            if (s->isVisible()) sheet = s;
        return sheet != nullptr;
    }));
    const qsizetype presses = 2 * tabStops(window.get()).size();
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        for (qsizetype i = 0; i < presses; ++i) {
            pressKey(window.get(), key);
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus && (focus == sheet || sheet->isAncestorOf(focus)))
                << "press " << i << " reached " << (focus ? focus->objectName().toStdString() : std::string("nothing"));
        }
    }
}

// The main screen's views with the room cards on: the band of the classic view, the
// cards view's band and, with a page in, its compact banner and ✕.
struct MainViewCase {
    const char* name;
    models::MainView view;
    bool pageIn;
};

void PrintTo(const MainViewCase& c, std::ostream* os) { *os << c.name; }

const MainViewCase kMainViews[] = {
    {"classicRoomBand", models::MainView::classic, false},
    {"cards", models::MainView::cards, false},
    {"cardsWithPage", models::MainView::cards, true},
    {"listWithPage", models::MainView::list, true},
};

struct MainViewReaderTest : MainScreenFixture, ::testing::WithParamInterface<MainViewCase> {};

TEST_P(MainViewReaderTest, NamesPressesAndHearsTheChoiceOfEveryControl) {
    screens::MainScreen* main = open();
    ASSERT_TRUE(main && settle());
    services::DeviceOptionsService& options = main->state().deviceOptions();
    ASSERT_TRUE(awaitTask(options.set(&models::DeviceOptions::simpleMode, false)));
    ASSERT_TRUE(awaitTask(options.set(&models::DeviceOptions::roomCardsOnMain, true)));
    main->state().setMainView(GetParam().view);
    if (GetParam().pageIn)
        pageService->coordinator().deliverSignal(
            pageFromElsewhere(QStringLiteral("v1"), QString::fromLatin1(TestOffice::masterA), "Room 3"));
    ASSERT_TRUE(waitUntil([&] {
        return main->state().mainView() == GetParam().view &&
               main->incoming()->desk().incoming().has_value() == GetParam().pageIn;
    }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(accessibilityFaultText(window.get()), "");
    EXPECT_EQ(chosenWithoutCheckedState(window.get()).join(QLatin1Char('\n')).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, MainViewReaderTest, ::testing::ValuesIn(kMainViews),
                         [](const ::testing::TestParamInfo<MainViewCase>& info) { return info.param.name; });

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

TEST_P(KeyboardTest, AfterAnActionByKeyTheNextKeysSendOpenAndCloseNothing) {
    const KeyCase& c = GetParam();
    QWidget* screen = c.build(*this);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(screen && settle());
    ASSERT_TRUE(activate(window.get()));
    QWidget* control = c.control(*this, screen);
    ASSERT_TRUE(control) << shownNames(screen);
    sweep().actThenFourKeys(control, c.key, [&] { return c.landed(*this, screen); });
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, KeyboardTest, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

struct AfterKeyReaderTest : EveryScreenFixture, ::testing::WithParamInterface<KeyCase> {};

// What an action by key left on screen (a sheet it opened, else the window): no Tab
// stop without a name in words, no button a screen reader cannot press, no control
// drawn chosen that is heard unchosen.
TEST_P(AfterKeyReaderTest, NamesPressesAndHearsTheChoiceOfEveryControl) {
    const KeyCase& c = GetParam();
    QWidget* screen = c.build(*this);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(screen && settle());
    ASSERT_TRUE(activate(window.get()));
    QWidget* control = c.control(*this, screen);
    ASSERT_TRUE(control);
    ASSERT_TRUE(focusOn(window.get(), control));
    pressKey(window.get(), c.key);
    ASSERT_TRUE(waitUntil([&] { return c.landed(*this, screen); }));
    ASSERT_TRUE(settle());
    QWidget* root = shownDialog() ? shownDialog() : window.get();
    EXPECT_FALSE(tabStops(root).isEmpty());
    EXPECT_EQ(accessibilityFaultText(root), "");
    EXPECT_EQ(chosenWithoutCheckedState(root).join(QLatin1Char('\n')).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, AfterKeyReaderTest, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// The main screen, with a page or an emergency in: what a screen reader finds, and
// the keys after an answer by Space or by Enter.
struct MainCase {
    const char* name;
    // The page that comes in: an emergency takes the window over.
    bool emergency;
    // The control the answer is on, once the page is in.
    std::function<QWidget*(screens::MainScreen*)> control;
    // Whether the answer has landed.
    std::function<bool(screens::MainScreen*, const backend::LocalBackend&)> landed;
    Qt::Key key = Qt::Key_Space;
    // Without quick replies on this device a page offers Acknowledge.
    bool quickReplies = true;
};

qsizetype acknowledgements(const backend::LocalBackend& backend) {
    qsizetype n = 0;
    for (const auto& request : backend.requestsTo(QStringLiteral("/command")))
        if (request.messageName() == u"AcknowledgeSignal") ++n;
    return n;
}

void PrintTo(const MainCase& c, std::ostream* os) { *os << c.name; }

QWidget* firstQuickReply(screens::MainScreen* m) {
    const auto& buttons = m->incoming()->replyGridView()->grid()->buttons();
    return buttons.isEmpty() ? nullptr : buttons.first();
}

QWidget* takeoverAcknowledge(screens::MainScreen* m) {
    return m->incoming()->takeoverView()->takeover()->acknowledgeButton();
}

// The banner's Acknowledge, classic or compact, once it shows.
QWidget* bannerAcknowledge(screens::MainScreen* m) {
    for (QWidget* w : m->incoming()->bannerView()->findChildren<QWidget*>())
        if ((w->objectName() == QStringLiteral("incoming-banner-ack") ||
             w == m->incoming()->bannerView()->classicBanner()->acknowledgeButton()) &&
            w->isVisible())
            return w;
    return nullptr;
}

bool pageAnswered(screens::MainScreen* m, const backend::LocalBackend&) {
    return !m->incoming()->desk().incoming().has_value();
}

bool acknowledged(screens::MainScreen*, const backend::LocalBackend& backend) { return acknowledgements(backend) == 1; }

bool emergencyAnswered(screens::MainScreen* m, const backend::LocalBackend& backend) {
    return acknowledgements(backend) == 1 && !m->incoming()->desk().takeoverShowing();
}

const MainCase kMainCases[] = {
    {"quickReply", false, firstQuickReply, pageAnswered},
    {"quickReplyByEnter", false, firstQuickReply, pageAnswered, Qt::Key_Return},
    {"emergencyTakeover", true, takeoverAcknowledge, emergencyAnswered},
    {"emergencyTakeoverByEnter", true, takeoverAcknowledge, emergencyAnswered, Qt::Key_Return},
    {"bannerAcknowledge", false, bannerAcknowledge, acknowledged, Qt::Key_Space, false},
    {"bannerAcknowledgeByEnter", false, bannerAcknowledge, acknowledged, Qt::Key_Return, false},
};

struct MainScreenKeysTest : MainScreenFixture, ::testing::WithParamInterface<MainCase> {
    int pages = 0;

    screens::MainScreen* withPageIn() {
        screens::MainScreen* main = open();
        // The start-up's reads first: they set whether this device shows quick replies.
        EXPECT_TRUE(settle());
        main->incoming()->desk().replies().setQuickRepliesShown(GetParam().quickReplies);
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
        const int n = ++pages;
        pageService->coordinator().deliverSignal(pageFromElsewhere(
            QStringLiteral("m%1").arg(n), QString::fromLatin1(TestOffice::masterA), QStringLiteral("Room 4")));
    }
};

TEST_P(MainScreenKeysTest, AScreenReaderNamesPressesAndHearsTheChoiceOfEveryControl) {
    screens::MainScreen* main = withPageIn();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(settle());
    EXPECT_EQ(accessibilityFaultText(main), "");
    EXPECT_EQ(chosenWithoutCheckedState(main).join(QLatin1Char('\n')).toStdString(), "");
}

TEST_P(MainScreenKeysTest, AfterAnAnswerByKeyTheNextKeysSendOpenAndCloseNothing) {
    screens::MainScreen* main = withPageIn();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(settle());
    ASSERT_TRUE(activate(window.get()));
    const KeySweep sweep{*backend, &prefs, window.get(), navigator, [this] { pageArrives(); }};
    sweep.actThenFourKeys(GetParam().control(main), GetParam().key, [&] { return GetParam().landed(main, *backend); });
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
    // The window's key rules, as the navigator holds them in the app: Enter comes as Space.
    ui::KeyRules keys(&dialog);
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
