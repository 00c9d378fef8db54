// The account screen against the local backend: the checked settings read,
// the account switch, the device name saved while the backend refuses, and
// what a member sees.

#include "screens/account/account_screen.h"
#include "models/layout/account_settings.h"
#include "platform/preferences/preference_store.h"
#include "platform/unawaited_task.h"
#include "services/auth/account_service.h"
#include "services/page/page_service.h"
#include "support/admin_screen_fixture.h"
#include "support/await_task.h"
#include "support/wait_until.h"
#include "ui/snack_bar_messenger.h"
#include "widgets/admin/admin_task.h"
#include "widgets/corv_button.h"

#include <QCheckBox>
#include <QCoroTask>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using corvane::backend::RouteRule;
using corvane::backend::testing::TestOffice;

namespace {

// Adds the current account to the shared admin fixture. The screen gets a pointer to it, so a test
// can change the account before or after the screen opens.
struct AccountScreenTest : corvane::testing::AdminScreenFixture {
    services::AccountCurrent account;

    // Returns without waiting for the screen's first reads. Tests that need the network rows wait
    // for lanView().visible, and those that need the name wait for the field to be enabled.
    screens::AccountScreen* open() {
        screens::AccountScreenDeps deps;
        deps.prefs = &prefs;
        deps.account = &account;
        auto* screen = new screens::AccountScreen(*service, deps);
        push(screen);
        return screen;
    }

    // Runs the step and waits for its signal; the spy comes first, as a step that ends
    // at once emits before it returns.
    static bool runUntil(screens::AccountScreen* screen, void (screens::AccountScreen::*signal)(),
                         const std::function<QCoro::Task<void>()>& step) {
        QSignalSpy spy(screen, signal);
        // Nothing looks at the task's own outcome. The signal marks the end of a save whether it
        // worked or not, so callers check the widgets, the store or the message afterwards.
        platform::startUnawaited(step(), QStringLiteral("test"));
        return corvane::testing::waitForCount(spy, 1);
    }
};

TEST_F(AccountScreenTest, UnreadableSettingsShowNotLoadedWithRetry) {
    // Set before the screen opens, so that its first read of the settings already gets the 500.
    backend->setRouteRule(QStringLiteral("/query"), RouteRule::forceStatus(500));
    auto* screen = open();
    ASSERT_TRUE(waitUntil([&] { return screen->lanView().visible; }));
    EXPECT_TRUE(screen->lanView().accountNotLoaded);
    auto* notLoaded = screen->findChild<QWidget*>(QStringLiteral("account-lan-account-not-loaded"));
    ASSERT_NE(notLoaded, nullptr);
    EXPECT_TRUE(notLoaded->isVisible());
    // The checkbox is hidden rather than shown with a default, so a failed read cannot pass for a
    // stored choice.
    EXPECT_FALSE(screen->findChild<QCheckBox*>(QStringLiteral("account-lan-account"))->isVisible());

    // Has to come before the click, or the retry would meet the same 500.
    backend->clearRouteRules();
    QTest::mouseClick(screen->findChild<widgets::CorvButton*>(QStringLiteral("account-lan-retry")), Qt::LeftButton);
    // The rows being visible is not enough, as they already were with the failed read; the
    // not-loaded state has to go as well.
    ASSERT_TRUE(waitUntil([&] { return screen->lanView().visible && !screen->lanView().accountNotLoaded; }));
    // No choice has been stored for the account, so a successful read shows the box checked.
    EXPECT_TRUE(screen->findChild<QCheckBox*>(QStringLiteral("account-lan-account"))->isChecked());
}

TEST_F(AccountScreenTest, TurningTheAccountOffForcesThisDeviceOff) {
    auto* screen = open();
    ASSERT_TRUE(waitUntil([&] { return screen->lanView().visible; }));
    auto* device = screen->findChild<QCheckBox*>(QStringLiteral("account-lan-device"));
    EXPECT_TRUE(device->isChecked());
    EXPECT_TRUE(device->isEnabled());

    ASSERT_TRUE(
        runUntil(screen, &screens::AccountScreen::lanAccountSaved, [screen] { return screen->setLanAccount(false); }));
    EXPECT_FALSE(device->isChecked());
    EXPECT_FALSE(device->isEnabled());
    // Asks the service instead of the screen, to show that the new value was saved and not just
    // drawn.
    EXPECT_EQ(corvane::testing::awaitTask(service->settingsLayouts().accountSettingsChecked()).lanEnabled(),
              std::optional<bool>(false));

    // Back on: the device shows its own stored value again.
    ASSERT_TRUE(
        runUntil(screen, &screens::AccountScreen::lanAccountSaved, [screen] { return screen->setLanAccount(true); }));
    // Checked again without anyone touching the device box: turning the account off covered the
    // device's own value and did not overwrite it.
    EXPECT_TRUE(device->isChecked());
    EXPECT_TRUE(device->isEnabled());
}

TEST_F(AccountScreenTest, AFailedAccountSaveKeepsTheOldValue) {
    auto* screen = open();
    ASSERT_TRUE(waitUntil([&] { return screen->lanView().visible; }));
    // Set only once the rows are loaded and only for commands, so the read succeeds and the save
    // alone fails.
    backend->setRouteRule(QStringLiteral("/command"), RouteRule::forceStatus(500));
    // The saved signal also ends a refused save, which is why waiting for it works here.
    ASSERT_TRUE(
        runUntil(screen, &screens::AccountScreen::lanAccountSaved, [screen] { return screen->setLanAccount(false); }));
    EXPECT_TRUE(screen->findChild<QCheckBox*>(QStringLiteral("account-lan-account"))->isChecked());
    EXPECT_EQ(messenger->currentText(),
              QStringLiteral("Could not save that for the account. Check the connection and try again."));
}

TEST_F(AccountScreenTest, OfflineNameSaveKeepsTheNameOnThisDevice) {
    auto* screen = open();
    // Waits until the stored name has been loaded into an enabled field; text set earlier would
    // race with that load.
    ASSERT_TRUE(waitUntil([&] {
        auto* field = screen->findChild<QLineEdit*>(QStringLiteral("account-device-name"));
        return field->isEnabled() && field->text() == QStringLiteral("Corvane Device");
    }));
    auto* field = screen->findChild<QLineEdit*>(QStringLiteral("account-device-name"));

    // Only spaces, so nothing is left after trimming. The message is checked without a wait, so
    // save() has to refuse the name before it first suspends.
    field->setText(QStringLiteral("   "));
    platform::startUnawaited(screen->save(), QStringLiteral("test"));
    EXPECT_EQ(messenger->currentText(), QStringLiteral("Device name cannot be empty"));
    // The read itself succeeds and holds an empty optional, meaning the key was never written.
    EXPECT_FALSE(prefs.read(QStringLiteral("device_name_v1")).value().has_value());

    backend->setRouteRule(QStringLiteral("/command"), RouteRule::forceStatus(500));
    // Outer spaces are dropped and inner ones kept, so "Op 2 Wall" is what the store must hold.
    field->setText(QStringLiteral("  Op 2 Wall "));
    ASSERT_TRUE(runUntil(screen, &screens::AccountScreen::nameSaved, [screen] { return screen->save(); }));
    const auto stored = prefs.read(QStringLiteral("device_name_v1"));
    ASSERT_TRUE(stored.ok() && stored.value());
    EXPECT_EQ(std::get<QString>(*stored.value()), QStringLiteral("Op 2 Wall"));
    // The refused command does not undo the local write; the message tells the user that only this
    // device has the new name.
    ASSERT_TRUE(
        waitUntil([&] { return messenger->currentText() == QStringLiteral("Saved locally; server update failed"); }));
}

// Enter in the name field as it was loaded asks nothing of the account; a new name is
// written (here the device record is not found, so it is kept on this device only), and
// as the account was not told, Enter on it again tries again.
TEST_F(AccountScreenTest, EnterOnTheUnchangedNameWritesNothing) {
    auto* screen = open();
    ASSERT_TRUE(waitUntil([&] {
        auto* field = screen->findChild<QLineEdit*>(QStringLiteral("account-device-name"));
        return field->isEnabled() && field->text() == QStringLiteral("Corvane Device");
    }));
    auto* field = screen->findChild<QLineEdit*>(QStringLiteral("account-device-name"));
    // Adds up both routes, so a save that merely looked something up would be noticed too.
    const auto asked = [&] {
        return backend->requestsTo(QStringLiteral("/command")).size() +
               backend->requestsTo(QStringLiteral("/query")).size();
    };
    const qsizetype before = asked();
    // Lives through the whole test, so its count runs on: 0 after the unchanged name, 1 after the
    // new one, 2 after the second try.
    QSignalSpy saved(screen, &screens::AccountScreen::nameSaved);
    QTest::keyClick(field, Qt::Key_Return);
    // Expecting no signal leaves nothing to wait for, so the event loop gets time in which an
    // unwanted save would show up.
    corvane::testing::settle();
    EXPECT_EQ(asked(), before) << "the loaded name was written again";
    EXPECT_EQ(saved.count(), 0);

    field->setText(QStringLiteral("Op 2 Wall"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(corvane::testing::waitForCount(saved, 1));
    EXPECT_GT(asked(), before) << "the new name was not written";
    EXPECT_EQ(messenger->currentText(), QStringLiteral("Saved locally; server update failed"));

    // Takes a new base count. Compared with the first one, the check below would pass on the
    // requests of the earlier save alone.
    const qsizetype tried = asked();
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(corvane::testing::waitForCount(saved, 2));
    EXPECT_GT(asked(), tried) << "a name the account was not told of is tried again";
}

TEST_F(AccountScreenTest, AMemberSeesTheNoteAndTheSessionOnly) {
    // Set before opening, so the screen starts out in the member's layout and the checks below
    // need no wait.
    account.set(models::AccountMe(QString::fromLatin1(TestOffice::accountA), QString::fromLatin1(TestOffice::memberA),
                                  QStringLiteral("Sam"), models::Role::member));
    auto* screen = open();
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("account-member-note"))->isVisible());
    // The sections a member may not use are hidden but still exist; findChild has to find them for
    // isVisible to be called.
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("account-device"))->isVisible());
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("account-activity"))->isVisible());
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("account-session"))->isVisible());
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("account-member-line"))->isVisible());

    // Clearing the account while the screen is open switches the layout back at once: with no
    // account known, the screen is not in its member form.
    account.set(std::nullopt);
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("account-member-note"))->isVisible());
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("account-device"))->isVisible());
}

}  // namespace
