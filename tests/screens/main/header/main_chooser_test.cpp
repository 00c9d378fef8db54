/*
 * Drives the settings chooser on a full main screen with real clicks and follows where each choice
 * leads through the navigator. The chooser is found by its object name and the opened screen by
 * its own, so both names are part of what is tested. Later tests hand in a fake wake lock through
 * the screen's dependencies and watch it react to the screen-awake option. Dialogs, screens and
 * the lock change some time after the click, so nearly every step waits for a condition before the
 * next one relies on it.
 */
#include "screens/account/account_screen.h"
#include "screens/main/header/config_chooser.h"
#include "screens/main/header/main_header.h"
#include "screens/main/header/settings_button.h"
#include "screens/main/main_screen.h"
#include "screens/network_health/network_health_screen.h"
#include "screens/setup/setup_screen.h"
#include "screens/setup/this_screen/device_settings.h"
#include "screens/setup/this_screen/this_screen_tab.h"
#include "services/device/device_store.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/fake_wake_lock.h"
#include "support/main_screen_fixture.h"
#include "ui/navigator.h"
#include "widgets/corv_button.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

using namespace corvane;

namespace {

using MainChooserTest = corvane::testing::MainScreenFixture;

// Gives null when no chooser is open, so callers can poll it both for the dialog appearing and for
// it being gone.
ui::AppDialog* chooserOf(QWidget* screen) { return screen->findChild<ui::AppDialog*>(QStringLiteral("configChooser")); }

TEST_F(MainChooserTest, EachChoiceOpensItsScreenAndCancelOpensNone) {
    struct Row {
        const char* button;
        const char* screenName;
    };
    // Cancel expects the main screen itself, which is already current, so that row shows that
    // nothing was opened.
    const Row rows[] = {
        {"config-Cancel", "mainScreen"},
        {"config-Account", "accountScreen"},
        {"config-Network Health", "networkHealthScreen"},
        {"config-About", "aboutScreen"},
        {"config-Setup", "setupScreen"},
    };
    open(true);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        screen->header()->settingsButton()->click();
        ui::AppDialog* dialog = nullptr;
        // The assignment is also the condition: a null result keeps the wait going, and the first
        // dialog found ends it.
        ASSERT_TRUE(waitUntil([&] { return (dialog = chooserOf(screen)); }));
        for (const char* name : {"config-Setup", "config-Account", "config-Network Health", "config-About"})
            EXPECT_NE(dialog->findChild<widgets::CorvButton*>(QString::fromLatin1(name)), nullptr) << name;
        QTest::mouseClick(dialog->findChild<widgets::CorvButton*>(QString::fromLatin1(row.button)), Qt::LeftButton);
        ASSERT_TRUE(
            waitUntil([&] { return navigator->current()->objectName() == QString::fromLatin1(row.screenName); }));
        // For Cancel the wait above is met at once, so this is the one that waits for the dialog
        // to close. A chooser left over would be found again by the next row.
        ASSERT_TRUE(waitUntil([&] { return !chooserOf(screen); }));
        if (auto* health = qobject_cast<screens::NetworkHealthScreen*>(navigator->current())) {
            EXPECT_EQ(health->stateAtOpening(), services::PageConnectionState::idle);
            EXPECT_EQ(health->lan(), nullptr);
        }
        // Each row has to start from a resting main screen, so the end of the animation is awaited
        // as well as the change of screen.
        if (navigator->current() != screen) {
            navigator->pop();
            ASSERT_TRUE(waitUntil([&] { return navigator->current() == screen && !navigator->isAnimating(); }));
        }
    }
}

// An option changed on This device reaches the main screen at once, through the
// session's one model; after setup closes the layout loads last.
TEST_F(MainChooserTest, SetupsOptionsReachTheScreenAtOnceAndTheLayoutLoadsLast) {
    auto lock = std::make_shared<corvane::testing::FakeWakeLock>();
    open(false, [&](screens::MainScreenDeps& d) { d.wakeLock = lock; });
    // The lock must be seen on first. Otherwise the later wait for it to go off could pass without
    // the option having done anything.
    ASSERT_TRUE(waitUntil([&] { return lock->on; }));
    QSignalSpy options(&screen->state(), &screens::MainScreenState::deviceOptionsChanged);
    QSignalSpy layout(&screen->shell(), &screens::MainShell::mainLayoutWanted);
    screen->header()->settingsButton()->click();
    ui::AppDialog* chooser = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (chooser = chooserOf(screen)); }));
    QTest::mouseClick(chooser->findChild<widgets::CorvButton*>(QStringLiteral("config-Setup")), Qt::LeftButton);
    screens::SetupScreen* setup = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (setup = qobject_cast<screens::SetupScreen*>(navigator->current())); }));
    setup->thisScreen().settings().setFlag(&models::DeviceOptions::screenAwake, false, "Screen awake");
    ASSERT_TRUE(waitUntil([&] { return !lock->on; }));
    EXPECT_GE(options.count(), 1);
    EXPECT_FALSE(screen->state().options().screenAwake);
    navigator->pop();
    // The count must be exactly one since the spy was built, so a load asked for while setup was
    // open as well as after it would fail here.
    ASSERT_TRUE(waitUntil([&] { return layout.count() == 1; }));
    EXPECT_EQ(lock->disables, 1);
    // Read through a new store, which shows that the option was saved and not only changed in the
    // session's model.
    EXPECT_FALSE(corvane::testing::awaitTask(services::DeviceStore(prefs).screenAwake()));
}

TEST_F(MainChooserTest, AWakeLockFailureOnlyLogs) {
    auto lock = std::make_shared<corvane::testing::FakeWakeLock>();
    // Set before opening, because the screen tries the lock as it opens. The fake counts the
    // attempt even though it fails.
    lock->fail = true;
    open(false, [&](screens::MainScreenDeps& d) { d.wakeLock = lock; });
    ASSERT_TRUE(waitUntil([&] { return lock->enables == 1; }));
    EXPECT_FALSE(lock->on);
    EXPECT_TRUE(screen->isShown());
}

}  // namespace
