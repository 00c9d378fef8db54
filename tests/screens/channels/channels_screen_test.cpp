// The channels screen against the local backend: sound changes keep the old
// sound when a step fails, the override and server preference stay apart, and
// a member gets no actions.

#include "screens/channels/channels_screen.h"
#include "models/layout/account_settings.h"
#include "platform/unawaited_task.h"
#include "screens/channels/channel_card.h"
#include "services/auth/account_service.h"
#include "services/page/page_service.h"
#include "support/admin_screen_fixture.h"
#include "support/await_task.h"
#include "support/test_pass.h"
#include "support/wait_until.h"
#include "widgets/admin/admin_task.h"
#include "widgets/corv_button.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QToolButton>

using namespace corvane;
using corvane::backend::RouteRule;
using corvane::backend::testing::TestOffice;

namespace {

// Adds an account that the tests can change while the screen is open, and helpers that wait for
// the screen's signals, so a test can read the outcome directly after a call.
struct ChannelsScreenTest : corvane::testing::AdminScreenFixture {
    services::AccountCurrent account;

    screens::ChannelsScreen* open() {
        screens::ChannelsScreenDeps deps;
        deps.prefs = &prefs;
        // The screen gets a pointer to the fixture's account, which is how a later account.set()
        // reaches a screen that is already open.
        deps.account = &account;
        auto* screen = new screens::ChannelsScreen(*service, deps);
        // Attached before the push, so a load that ends during the push is still counted.
        QSignalSpy loaded(screen, &screens::ChannelsScreen::listLoaded);
        push(screen);
        EXPECT_TRUE(corvane::testing::waitForCount(loaded, 1));
        return screen;
    }

    // Gives a default item with an empty id when nothing matches, so callers can test the id. The
    // result is a copy and does not follow later reloads.
    static models::ChannelItem find(screens::ChannelsScreen* screen, const char* id) {
        for (const auto& c : screen->channels())
            if (c.channelId() == QString::fromLatin1(id)) return c;
        return {};
    }

    // Reads the settings through the service and not from the screen, so it shows what was really
    // saved.
    models::ChannelSounds storedOverrides() {
        return corvane::testing::awaitTask(service->settingsLayouts().accountSettingsChecked()).channelSounds();
    }

    // Runs the change and answers whether it went through; the spy comes first, as a
    // change that ends at once emits before it returns.
    bool change(screens::ChannelsScreen* screen, const std::function<QCoro::Task<void>()>& step) {
        QSignalSpy finished(screen, &screens::ChannelsScreen::changeFinished);
        platform::startUnawaited(step(), QStringLiteral("test"));
        EXPECT_TRUE(corvane::testing::waitForCount(finished, 1));
        // The wait above only records a failure and goes on, so the list is checked before first()
        // is called. The signal's first argument tells whether the change succeeded.
        return !finished.isEmpty() && finished.first().first().toBool();
    }
};

TEST_F(ChannelsScreenTest, AFailedChannelCommandKeepsTheOverriddenSound) {
    models::AccountSettings::Changes changes;
    changes.channelSounds = models::ChannelSounds{{QString::fromLatin1(TestOffice::userChannelA), 7}};
    // Saved before the screen opens, on top of the current settings, so only the sound overrides
    // differ.
    ASSERT_TRUE(corvane::testing::awaitTask(service->settingsLayouts().saveAccountSettings(
        corvane::testing::testPass(),
        corvane::testing::awaitTask(service->settingsLayouts().accountSettingsChecked()).copyWith(changes))));
    auto* screen = open();
    const models::ChannelItem hygiene = find(screen, TestOffice::userChannelA);
    ASSERT_FALSE(hygiene.channelId().isEmpty());

    // Only this command fails; a settings save would still go through. The override can therefore
    // survive only if setSound stops before it clears it.
    backend->setRouteRule(QStringLiteral("/command#SetChannelPreferences"), RouteRule::forceStatus(500));
    EXPECT_FALSE(change(screen, [&] { return screen->setSound(hygiene, 3); }));
    // The channel did not take sound 3, so the override (the sound heard) must still be there.
    EXPECT_EQ(storedOverrides(), (models::ChannelSounds{{QString::fromLatin1(TestOffice::userChannelA), 7}}));

    backend->clearRouteRules();
    // Attached before the change, because the reload it sets off may end before change() returns.
    QSignalSpy reloaded(screen, &screens::ChannelsScreen::listLoaded);
    EXPECT_TRUE(change(screen, [&] { return screen->setSound(hygiene, 3); }));
    ASSERT_TRUE(corvane::testing::waitForCount(reloaded, 1));
    // With the command accepted, the override is gone and the channel itself holds sound 3, so 3
    // is now the sound heard.
    EXPECT_TRUE(storedOverrides().isEmpty());
    EXPECT_EQ(find(screen, TestOffice::userChannelA).signalSoundReceived(), 3);
}

// Sound 7 is kept as an override and the channel keeps its old value, while sound 4 is set on the
// channel itself.
TEST_F(ChannelsScreenTest, HighSoundsGoToTheOverrideOnlyAndLowOnesToTheChannel) {
    auto* screen = open();
    const models::ChannelItem hygiene = find(screen, TestOffice::userChannelA);
    const int before = hygiene.signalSoundReceived();
    QSignalSpy reloaded(screen, &screens::ChannelsScreen::listLoaded);
    EXPECT_TRUE(change(screen, [&] { return screen->setSound(hygiene, 7); }));
    ASSERT_TRUE(corvane::testing::waitForCount(reloaded, 1));
    EXPECT_EQ(find(screen, TestOffice::userChannelA).signalSoundReceived(), before);
    // Stays null when no card matches, which the assertion below catches before the pointer is
    // used.
    screens::ChannelCard* card = nullptr;
    for (auto* c : screen->cards())
        if (c->channel().channelId() == QString::fromLatin1(TestOffice::userChannelA)) card = c;
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->action(QStringLiteral("sound"))->toolTip(), QStringLiteral("Message sound (Sound 7)"));

    // A low sound on a channel without an override saves no settings.
    backend->clearRequests();
    const models::ChannelItem main = find(screen, TestOffice::masterA);
    EXPECT_TRUE(change(screen, [&] { return screen->setSound(main, 4); }));
    for (const auto& request : backend->requests()) {
        EXPECT_NE(request.messageName(), QStringLiteral("ReplaceLayoutItemSets"));
        EXPECT_NE(request.messageName(), QStringLiteral("CreateLayout"));
    }
}

// Only the user channel can be renamed and deleted, and the emergency channel has no actions at
// all.
TEST_F(ChannelsScreenTest, RowsByRole) {
    auto* screen = open();
    QStringList actions;
    for (auto* card : screen->cards())
        actions << card->channel().name() + QLatin1Char('=') + card->actionNames().join(',');
    EXPECT_EQ(actions, (QStringList{"Everyone=mute,sound,expiry", "Front Desk=mute,sound,expiry",
                                    "Emergency=", "Hygiene=mute,sound,expiry,rename,delete"}));
    EXPECT_TRUE(screen->findChild<widgets::CorvButton*>(QStringLiteral("channels-add"))->isEnabled());

    // Switches the open screen to a member without reopening it; the cards and the add button have
    // to follow.
    account.set(models::AccountMe(QString::fromLatin1(TestOffice::accountA), QString::fromLatin1(TestOffice::memberA),
                                  QStringLiteral("Sam"), models::Role::member));
    ASSERT_TRUE(waitUntil([&] {
        for (auto* card : screen->cards())
            if (!card->actionNames().isEmpty()) return false;
        // An empty card list has no actions either, so it must not pass for a finished update.
        return !screen->cards().isEmpty();
    }));
    EXPECT_FALSE(screen->findChild<widgets::CorvButton*>(QStringLiteral("channels-add"))->isEnabled());
}

TEST_F(ChannelsScreenTest, CreateRenameAndDeleteReloadTheList) {
    auto* screen = open();
    QSignalSpy reloaded(screen, &screens::ChannelsScreen::listLoaded);
    // The spaces around the name are trimmed, which is why the search below looks for plain Lab.
    EXPECT_TRUE(change(screen, [&] { return screen->create(QStringLiteral("  Lab  ")); }));
    ASSERT_TRUE(corvane::testing::waitForCount(reloaded, 1));
    models::ChannelItem lab;
    for (const auto& c : screen->channels())
        if (c.name() == QStringLiteral("Lab")) lab = c;
    ASSERT_FALSE(lab.channelId().isEmpty());
    EXPECT_TRUE(change(screen, [&] { return screen->rename(lab, QStringLiteral("Lab 2")); }));
    // The spy already holds the reload after the create, so a count of one would pass at once.
    // Waiting for the new name in the list proves the rename was loaded.
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& c : screen->channels())
            if (c.name() == QStringLiteral("Lab 2")) return true;
        return false;
    }));
    // lab still carries the name from before the rename, so the check below goes by id.
    EXPECT_TRUE(change(screen, [&] { return screen->remove(lab); }));
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& c : screen->channels())
            if (c.channelId() == lab.channelId()) return false;
        // The channel being absent counts only once no load is running, so a list caught halfway
        // does not pass.
        return !screen->loading();
    }));
}

}  // namespace
