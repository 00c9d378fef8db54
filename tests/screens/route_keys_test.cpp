// Every change of screen the keyboard reaches from the main screen, and the dialogs on
// its way, by Space and by Enter: the screen or dialog opens with the focus where one
// more key does nothing, and so does what it goes back to when it closes by key. Between
// the keys another computer's page arrives. Run off screen and, by the test command, under
// X11 with a window manager, which activates a dialog's window and the window under it
// again a moment after each opens and closes.

#include "services/page/page_service.h"
#include "support/accessible_controls.h"
#include "support/key_sweep.h"
#include "support/main_screen_fixture.h"
#include "support/page_samples.h"
#include "support/wait_until.h"
#include "ui/navigator.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <ostream>
#include <string>
#include <tuple>

namespace corvane::testing {
namespace {

using backend::testing::TestOffice;

struct RouteCase {
    const char* name;
    // Pressed in turn, each by the case's key, to reach the opener.
    QList<const char*> path;
    const char* opener;
    // The screen or dialog the opener opens.
    const char* opened;
    // What closes it again.
    const char* closer;
    // With a page in and no room for the history pane, the strip's "Show all" opens the history board.
    bool historyRoute = false;
};

void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

const RouteCase kRoutes[] = {
    {"settings", {}, "settingsButton", "configChooser", "config-Cancel"},
    {"setup", {"settingsButton"}, "config-Setup", "setupScreen", "setup-back"},
    {"account", {"settingsButton"}, "config-Account", "accountScreen", "back"},
    {"networkHealth", {"settingsButton"}, "config-Network Health", "networkHealthScreen", "back"},
    {"about", {"settingsButton"}, "config-About", "aboutScreen", "back"},
    {"emergency", {}, "board-emergency", "emergencyScreen", "back"},
    {"arrange",
     {"settingsButton", "config-Setup", "setup-tab-thisScreen"},
     "arrange-buttons",
     "arrangeButtonsScreen",
     "arrange-back"},
    {"channels", {"settingsButton", "config-Account"}, "account-channels-open", "channelsScreen", "back"},
    {"activity", {"settingsButton", "config-Account"}, "account-activity-open", "activityScreen", "back"},
    {"historyBoard", {}, "recent-strip-show-all", "board-screen", "back", true},
    {"roomsSurface", {"recent-strip-show-all"}, "surface-tabs-button", "rooms-screen", "back", true},
    {"boardFromRooms",
     {"recent-strip-show-all", "surface-tabs-button"},
     "surface-tabs-button",
     "board-screen",
     "back",
     true},
};

// A control shown and enabled in the window holding the keyboard.
QWidget* shownControl(QWidget* main, const char* name) {
    for (QWidget* w : keyboardWindow(main)->findChildren<QWidget*>(QString::fromLatin1(name)))
        if (w->isVisible() && w->isEnabled()) return w;
    return nullptr;
}

// The screen on top or a dialog shown, by name, once the route's slide is over.
bool isOpen(ui::Navigator* navigator, QWidget* main, const char* name) {
    if (navigator->isAnimating()) return false;
    const QString wanted = QString::fromLatin1(name);
    if (navigator->current() && navigator->current()->objectName() == wanted) return true;
    QWidget* top = keyboardWindow(main);
    return top != main && top->objectName() == wanted;
}

using RouteKey = std::tuple<RouteCase, Qt::Key>;

struct RouteKeysTest : MainScreenFixture, ::testing::WithParamInterface<RouteKey> {
    int pages = 0;

    void pageArrives() {
        const int n = ++pages;
        pageService->coordinator().deliverSignal(pageFromElsewhere(
            QStringLiteral("r%1").arg(n), QString::fromLatin1(TestOffice::masterA), QStringLiteral("Room %1").arg(n)));
    }

    // The control pressed by the key, once it shows and the route's slide is over (the
    // screen going out may show a control of the same name).
    void press(Qt::Key key, const char* name) {
        QWidget* control = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            return !navigator->isAnimating() && (control = shownControl(window.get(), name)) != nullptr;
        })) << name
            << " shows";
        ASSERT_TRUE(focusOn(window.get(), control)) << name;
        pressKey(window.get(), key);
    }
};

TEST_P(RouteKeysTest, OpenedAndClosedByKeyTheNextKeysDoNothing) {
    const RouteCase& route = std::get<0>(GetParam());
    const Qt::Key key = std::get<1>(GetParam());
    screens::MainScreen* main = open();
    ASSERT_TRUE(main && settle());
    if (route.historyRoute) {
        window->resize(900, 800);
        pageArrives();
        ASSERT_TRUE(waitUntil(
            [&] { return shownControl(window.get(), route.path.isEmpty() ? route.opener : route.path.first()); }));
    }
    ASSERT_TRUE(activate(window.get()));
    const KeySweep sweep{*backend, &prefs, window.get(), navigator, [this] { pageArrives(); }};
    for (const char* step : route.path) {
        press(key, step);
        ASSERT_FALSE(HasFatalFailure());
    }
    press(key, route.opener);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitUntil([&] { return isOpen(navigator, window.get(), route.opened); })) << route.opened;
    {
        SCOPED_TRACE("opened");
        // Where the focus starts, a screen reader hears which screen or dialog it is in.
        ASSERT_TRUE(keyboardSettled(window.get()));
        EXPECT_EQ(startPlaceFault(QApplication::focusWidget()), "");
        sweep.fourKeysDoNothing();
    }
    press(key, route.closer);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitUntil([&] { return !isOpen(navigator, window.get(), route.opened) && !navigator->isAnimating(); }));
    SCOPED_TRACE("closed");
    ASSERT_TRUE(keyboardSettled(window.get()));
    EXPECT_EQ(startPlaceFault(QApplication::focusWidget()), "");
    sweep.fourKeysDoNothing();
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, RouteKeysTest,
                         ::testing::Combine(::testing::ValuesIn(kRoutes),
                                            ::testing::Values(Qt::Key_Space, Qt::Key_Return)),
                         [](const ::testing::TestParamInfo<RouteKey>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Qt::Key_Space ? "BySpace" : "ByEnter");
                         });

}  // namespace
}  // namespace corvane::testing
