/*
 * Checks how stored device settings and account settings reach a running main screen through its
 * settings loader. Preferences are written first and the screen opened after, so the loader finds
 * them at startup; the tests then wait on the screen's state, because loading finishes
 * asynchronously. Preferences, backend, timers and navigator come from the fixture. The tests that
 * loop over rows therefore wipe the preferences before each open and wait for the page service to
 * go before the next row.
 */
#include "screens/main/startup/main_settings_loader.h"

#include "screens/main/main_screen.h"
#include "services/device/device_options_service.h"
#include "services/device/device_store.h"
#include "services/device/pack_stores.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/main_screen_fixture.h"
#include "support/test_pass.h"
#include "support/wait_until.h"
#include "ui/navigator.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace corvane;
using backend::testing::TestOffice;

namespace {

using MainSettingsLoaderTest = corvane::testing::MainScreenFixture;

TEST_F(MainSettingsLoaderTest, DeviceOptionsReachTheStateAndSimpleModeOpensTheClassicView) {
    services::DeviceStore store(prefs);
    ASSERT_TRUE(corvane::testing::awaitTask(store.setEmergencyButtonHidden(true)));
    ASSERT_TRUE(corvane::testing::awaitTask(store.setRecentStripTextSize(models::StripTextSize::large)));
    ASSERT_TRUE(corvane::testing::awaitTask(store.setRoomCardsOnMain(true)));
    ASSERT_TRUE(corvane::testing::awaitTask(store.setRoomCardTimerFill(false)));
    // The plan view is stored on purpose: the classic view expected at the end can then only come
    // from simple mode overriding the stored choice.
    ASSERT_TRUE(corvane::testing::awaitTask(store.setMainView(models::MainView::plan)));
    ASSERT_TRUE(corvane::testing::awaitTask(store.setSimpleMode(true)));
    ASSERT_TRUE(corvane::testing::awaitTask(store.setHistoryPaneWidth(420)));
    ASSERT_TRUE(corvane::testing::awaitTask(services::SoundStore(prefs).setPack(models::SoundPack::spa)));

    screens::MainScreen* made = open();
    const screens::MainScreenState& state = made->state();
    // Simple mode and the sound pack are written through different stores, so both are waited for.
    // The checks below read the state once, without waiting.
    ASSERT_TRUE(
        waitUntil([&] { return state.options().simpleMode && state.options().soundPack == models::SoundPack::spa; }));
    const models::DeviceOptions& options = state.options();
    EXPECT_TRUE(options.emergencyHidden);
    EXPECT_EQ(options.stripTextSize, models::StripTextSize::large);
    EXPECT_TRUE(options.roomCardsOnMain);
    EXPECT_FALSE(options.roomCardTimerFill);
    EXPECT_EQ(options.historyPaneWidth, 420);
    EXPECT_EQ(state.mainView(), models::MainView::classic);
    ASSERT_TRUE(waitUntil([&] { return state.myDeviceId().has_value(); }));
}

TEST_F(MainSettingsLoaderTest, SimpleModeIsSettledOnlyFromAnAnsweredFloorPlanLookup) {
    struct Row {
        const char* name;
        bool lookupFails;
        // What the preferences should hold afterwards. Empty means nothing was written, which
        // differs from a stored false: a failed lookup must leave the question open.
        std::optional<bool> stored;
    };
    // The test office has no floor plan: an answered lookup settles simple mode on.
    const Row rows[] = {{"answered", false, true}, {"unanswered", true, std::nullopt}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The keys are copied out before the loop, since removing entries changes the store being
        // listed.
        const QStringList keys = prefs.keys().value();
        for (const QString& key : keys) (void)prefs.remove(key);
        backend->clearRouteRules();
        if (row.lookupFails)
            backend->setRouteRule(QStringLiteral("/query#QueryLayouts"), backend::RouteRule::forceStatus(500));
        open();
        const bool settled = corvane::testing::awaitTask(screen->settingsLoader()->resolveSimpleMode());
        EXPECT_EQ(settled, row.stored.value_or(false));
        EXPECT_EQ(corvane::testing::awaitTask(services::DeviceStore(prefs).simpleMode()), row.stored);
        // Replacing the root takes the main screen down. The wait keeps this row's page service
        // from overlapping the next row's.
        navigator->setRoot(new QWidget);
        ASSERT_TRUE(waitUntil([this] { return pageService.isNull(); }));
    }
}

// On the test's clock, reads fall at 0 s and 40 s. The request at 45 s is put off to 70 s, 30 s
// after the last read, and the one at 55 s joins that wait.
TEST_F(MainSettingsLoaderTest, AccountSettingsAreReadAtMostEvery30Seconds) {
    screens::MainScreen* made = open();
    QSignalSpy loaded(&made->state(), &screens::MainScreenState::accountSettingsLoaded);
    ASSERT_TRUE(corvane::testing::waitForCount(loaded, 1));  // the read at initialisation, at 0 s
    loaded.clear();

    timers->advance(40000);
    pageService->events().publishLayoutUpdate(QStringLiteral("any"));  // 40 s after the last read: at once
    ASSERT_TRUE(waitUntil([&] { return loaded.count() == 1; }));
    timers->advance(5000);
    pageService->events().publishLayoutUpdate(QStringLiteral("any"));  // 5 s later: deferred by 25 s
    EXPECT_TRUE(made->settingsLoader()->accountSettingsDeferred());
    timers->advance(10000);
    pageService->events().publishConnectionState(
        services::PageConnectionState::connected);  // inside the wait: nothing more
    timers->advance(14000);
    // This is 69 s, one second short. Settling first gives a read that started too early time to
    // show up in the count.
    ASSERT_TRUE(corvane::testing::settle());
    EXPECT_EQ(loaded.count(), 1);
    timers->advance(1000);
    ASSERT_TRUE(waitUntil([&] { return loaded.count() == 2; }));
    EXPECT_FALSE(made->settingsLoader()->accountSettingsDeferred());
}

TEST_F(MainSettingsLoaderTest, AHiddenSwitcherShrinksTheSelectionToTheSystemChannels) {
    struct Row {
        const char* name;
        // Channels selected on top of the two system ones: two here make four selected, none
        // leaves two.
        QStringList chosen;
        qsizetype selectCommands;
    };
    const Row rows[] = {
        {"four selected", {TestOffice::userChannelA, TestOffice::accountChannelA}, 1},
        {"two selected", {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QStringList keys = prefs.keys().value();
        for (const QString& key : keys) (void)prefs.remove(key);
        ASSERT_TRUE(corvane::testing::awaitTask(services::DeviceStore(prefs).setChannelSwitcherHidden(true)));
        open();
        ASSERT_TRUE(waitUntil([this] { return screen->state().options().channelSwitcherHidden; }));
        ASSERT_TRUE(corvane::testing::awaitTask(pageService->selectChannels(corvane::testing::testPass(), row.chosen)));
        // Drops the select command sent just above, so only commands caused by the option change
        // are counted.
        backend->clearRequests();

        // Hidden again on This device: the screen follows at once.
        services::DeviceOptionsService& options = screen->state().deviceOptions();
        // The option is already on from the stored value, so it is switched off first to make the
        // next set a real change.
        ASSERT_TRUE(corvane::testing::awaitTask(options.set(&models::DeviceOptions::channelSwitcherHidden, false)));
        ASSERT_TRUE(corvane::testing::awaitTask(options.set(&models::DeviceOptions::channelSwitcherHidden, true)));
        auto selects = [this] {
            qsizetype n = 0;
            for (const auto& r : backend->requestsTo(QStringLiteral("/command")))
                if (r.messageName() == u"SelectDeviceChannels") ++n;
            return n;
        };
        ASSERT_TRUE(waitUntil([&] { return pageService->session().selectedChannels().size() == 2; }));
        // With two channels selected the wait above passes at once, so an unwanted command needs
        // this time to appear before the count.
        ASSERT_TRUE(corvane::testing::settle());
        EXPECT_EQ(selects(), row.selectCommands);
        EXPECT_EQ(pageService->session().selectedChannels().size(), 2);
        navigator->setRoot(new QWidget);
        ASSERT_TRUE(waitUntil([this] { return pageService.isNull(); }));
    }
}

}  // namespace
