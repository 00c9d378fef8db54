/*
 * Checks that one options object mirrors preferences written by several stores, in both
 * directions. The first test writes through DeviceStore and SoundStore, then loads; the second
 * sets options and reads them back through those stores. One in-memory preference store sits under
 * both sides, so a match shows that they use the same keys, and a spy on the changed signal counts
 * announcements.
 */
#include "services/device/device_options_service.h"

#include "platform/preferences/memory_preference_store.h"
#include "services/device/device_store.h"
#include "services/device/pack_stores.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace corvane::testing {
namespace {

using models::DeviceOptions;

// The one model reads what the stores hold, with their defaults for what they do not.
TEST(DeviceOptionsService, ALoadReadsTheStoredOptionsAndTheDefaultsForTheRest) {
    platform::MemoryPreferenceStore prefs;
    services::DeviceStore store(prefs);
    ASSERT_TRUE(awaitTask(store.setRoomCardTimerFill(false)));
    ASSERT_TRUE(awaitTask(store.setAlertVolume(0.8)));
    ASSERT_TRUE(awaitTask(store.setRecentStripTextSize(models::StripTextSize::large)));
    ASSERT_TRUE(awaitTask(store.setSimpleMode(true)));
    ASSERT_TRUE(awaitTask(services::SoundStore(prefs).setPack(models::SoundPack::spa)));
    services::DeviceOptionsService options(prefs);
    QSignalSpy changed(&options, &services::DeviceOptionsService::changed);
    EXPECT_FALSE(options.loaded());
    awaitTask(options.load());
    EXPECT_TRUE(options.loaded());
    EXPECT_EQ(changed.count(), 1);
    // Fields not set here keep the struct's own defaults, so the comparison also fails if a
    // store's default for an absent key differs from them.
    DeviceOptions expected;
    expected.roomCardTimerFill = false;
    expected.alertVolume = 0.8;
    expected.stripTextSize = models::StripTextSize::large;
    expected.simpleMode = true;
    expected.soundPack = models::SoundPack::spa;
    EXPECT_EQ(options.options(), expected);
    // Read again as it was: nothing to say.
    awaitTask(options.load());
    EXPECT_EQ(changed.count(), 1);
}

// A change shows at once and lands in the store; the same value is stored again
// without a change to announce.
TEST(DeviceOptionsService, ASetAnnouncesAChangeAndStoresTheValueEveryTime) {
    platform::MemoryPreferenceStore prefs;
    services::DeviceOptionsService options(prefs);
    QSignalSpy changed(&options, &services::DeviceOptionsService::changed);
    // The task is held, not awaited, so the next two checks show that the value and the signal do
    // not wait for the caller to await the write.
    QCoro::Task<platform::PrefStatus> write = options.set(&DeviceOptions::emergencyHidden, true);
    EXPECT_TRUE(options.options().emergencyHidden);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(awaitTask(std::move(write)));
    ASSERT_TRUE(awaitTask(options.set(&DeviceOptions::emergencyHidden, true)));
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(awaitTask(options.set(&DeviceOptions::historyPaneWidth, 420.0)));
    ASSERT_TRUE(awaitTask(options.set(&DeviceOptions::soundPack, models::SoundPack::spa)));
    // One from emergencyHidden, one from the width and one from the pack make 3; the repeated
    // emergencyHidden added none.
    EXPECT_EQ(changed.count(), 3);
    services::DeviceStore store(prefs);
    EXPECT_TRUE(awaitTask(store.emergencyButtonHidden()));
    EXPECT_EQ(awaitTask(store.historyPaneWidth()), 420.0);
    EXPECT_EQ(awaitTask(services::SoundStore(prefs).pack()), models::SoundPack::spa);
}

}  // namespace
}  // namespace corvane::testing
