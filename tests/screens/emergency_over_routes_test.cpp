// An emergency that arrives over a screen or a dialog the keyboard reached from the main
// screen takes the focus to the takeover, whatever was up: the screens and dialogs close,
// the focus rests on the takeover, which a screen reader hears with the emergency's
// message, and the next Tab reaches its Acknowledge. Run off screen and, by the test
// command, under X11 with a window manager, which hands the keyboard back to the window
// a moment after each dialog closes.

#include "screens/main/incoming/incoming_takeover_view.h"
#include "screens/main/incoming/main_incoming.h"
#include "screens/main/main_screen.h"
#include "services/incoming/arrivals_desk.h"
#include "services/page/page_service.h"
#include "support/accessible_controls.h"
#include "support/key_sweep.h"
#include "support/main_screen_fixture.h"
#include "support/page_samples.h"
#include "support/wait_until.h"
#include "ui/navigator.h"
#include "ui/themed_button.h"
#include "widgets/alerts/emergency_takeover.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <ostream>

namespace corvane::testing {
namespace {

struct OverCase {
    const char* name;
    // Pressed in turn by Space, the last opens what is up when the emergency comes.
    QList<const char*> path;
    // The screen on top or the dialog shown then, by name.
    const char* opened;
};

void PrintTo(const OverCase& c, std::ostream* os) { *os << c.name; }

const OverCase kOverCases[] = {
    {"settingsChooser", {"settingsButton"}, "configChooser"},
    {"setup", {"settingsButton", "config-Setup"}, "setupScreen"},
    {"setupDialog", {"settingsButton", "config-Setup", "setup-add-column"}, nullptr},
    {"arrange", {"settingsButton", "config-Setup", "setup-tab-thisScreen", "arrange-buttons"}, "arrangeButtonsScreen"},
    {"arrangeReset",
     {"settingsButton", "config-Setup", "setup-tab-thisScreen", "arrange-buttons", "arrange-reset"},
     nullptr},
    {"account", {"settingsButton", "config-Account"}, "accountScreen"},
    {"channels", {"settingsButton", "config-Account", "account-channels-open"}, "channelsScreen"},
    {"channelsAdd", {"settingsButton", "config-Account", "account-channels-open", "channels-add"}, nullptr},
    {"activity", {"settingsButton", "config-Account", "account-activity-open"}, "activityScreen"},
    {"networkHealth", {"settingsButton", "config-Network Health"}, "networkHealthScreen"},
    {"about", {"settingsButton", "config-About"}, "aboutScreen"},
    {"emergencyScreen", {"board-emergency"}, "emergencyScreen"},
};

// A control shown and enabled in the window holding the keyboard.
QWidget* shownInKeyboardWindow(QWidget* main, const char* name) {
    for (QWidget* w : keyboardWindow(main)->findChildren<QWidget*>(QString::fromLatin1(name)))
        if (w->isVisible() && w->isEnabled()) return w;
    return nullptr;
}

struct EmergencyOverRouteTest : MainScreenFixture, ::testing::WithParamInterface<OverCase> {
    void press(const char* name) {
        QWidget* control = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            return !navigator->isAnimating() && (control = shownInKeyboardWindow(window.get(), name)) != nullptr;
        })) << name
            << " shows";
        ASSERT_TRUE(focusOn(window.get(), control)) << name;
        pressKey(window.get(), Qt::Key_Space);
    }

    // What the last key opened is up: the named screen or dialog, else any dialog.
    bool isUp(const char* opened) {
        if (navigator->isAnimating()) return false;
        QWidget* top = keyboardWindow(window.get());
        if (!opened) return top != window.get();
        const QString wanted = QString::fromLatin1(opened);
        return (navigator->current() && navigator->current()->objectName() == wanted) ||
               (top != window.get() && top->objectName() == wanted);
    }
};

TEST_P(EmergencyOverRouteTest, TheFocusGoesToTheTakeoverNamedWithItsMessage) {
    screens::MainScreen* main = open();
    ASSERT_TRUE(main && settle());
    ASSERT_TRUE(activate(window.get()));
    for (const char* step : GetParam().path) {
        press(step);
        ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_TRUE(waitUntil([&] { return isUp(GetParam().opened); })) << "it opens";
    ASSERT_TRUE(keyboardSettled(window.get()));

    const QString emergency = pageService->session().emergencyChannelId.value_or(QString());
    pageService->coordinator().deliverSignal(
        pageFromElsewhere(QStringLiteral("over-1"), emergency, QStringLiteral("Fire in Room 7")));
    screens::IncomingTakeoverView* takeover = main->incoming()->takeoverView();
    ASSERT_TRUE(waitUntil([&] {
        return takeover->isVisible() && navigator->current() == main && !navigator->isAnimating() &&
               keyboardWindow(window.get()) == window.get();
    }));
    ASSERT_TRUE(keyboardSettled(window.get()));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus) << "the focus is on nothing";
    EXPECT_TRUE(focus == takeover || takeover->isAncestorOf(focus))
        << focus->metaObject()->className() << ' ' << focus->objectName().toStdString();
    EXPECT_TRUE(spokenName(focus).contains(QStringLiteral("Fire in Room 7"))) << spokenName(focus).toStdString();

    // Acknowledge is the next Tab.
    pressKey(window.get(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), takeover->takeover()->acknowledgeButton());
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, EmergencyOverRouteTest, ::testing::ValuesIn(kOverCases),
                         [](const ::testing::TestParamInfo<OverCase>& info) { return info.param.name; });

}  // namespace
}  // namespace corvane::testing
