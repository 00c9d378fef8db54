/*
 * Checks two settings that are stored as the name of a pack, one for the theme and one for the
 * sound. Both tests go from an absent key through a good name and an unknown one to a failing
 * read, and expect the fallback wherever no known name can be read. Entries are planted or
 * inspected directly in the preference store, so the stored spelling is pinned as well.
 */
#include "services/device/pack_stores.h"
#include "platform/preferences/memory_preference_store.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoroTask>

using corvane::models::SoundPack;
using corvane::models::ThemePack;
using corvane::platform::MemoryPreferenceStore;
using corvane::services::SoundStore;
using corvane::services::ThemeStore;

namespace {

TEST(ThemeStore, ReadsTheStoredNameAndFallsBackToClassicDim) {
    MemoryPreferenceStore prefs;
    ThemeStore store(prefs);
    EXPECT_EQ(corvane::testing::awaitTask(store.pack()), ThemePack::classicDim);
    ASSERT_TRUE(prefs.writeText(QStringLiteral("theme_pack_v1"), QStringLiteral("classicDaylight")));
    EXPECT_EQ(corvane::testing::awaitTask(store.pack()), ThemePack::classicDaylight);
    // Names are matched by exact case, so this spelling counts as unknown although classicDaylight
    // was read above.
    ASSERT_TRUE(prefs.writeText(QStringLiteral("theme_pack_v1"), QStringLiteral("ClassicDaylight")));
    EXPECT_EQ(corvane::testing::awaitTask(store.pack()), ThemePack::classicDim);
    ASSERT_TRUE(prefs.writeFlag(QStringLiteral("theme_pack_v1"), true));
    EXPECT_EQ(corvane::testing::awaitTask(store.pack()), ThemePack::classicDim);

    ASSERT_TRUE(corvane::testing::awaitTask(store.setPack(ThemePack::spaDaylight)));
    EXPECT_EQ(*prefs.readText(QStringLiteral("theme_pack_v1")).value(), QStringLiteral("spaDaylight"));
    EXPECT_EQ(corvane::testing::awaitTask(store.pack()), ThemePack::spaDaylight);
    // The fallback hides a failed read, while spaDaylight is still stored; a failed write is
    // reported.
    prefs.setFailReads(true);
    EXPECT_EQ(corvane::testing::awaitTask(store.pack()), ThemePack::classicDim);
    prefs.setFailWrites(true);
    EXPECT_FALSE(corvane::testing::awaitTask(store.setPack(ThemePack::spaDim)).ok());
}

TEST(SoundStore, ReadsTheStoredNameAndFallsBackToClassic) {
    MemoryPreferenceStore prefs;
    SoundStore store(prefs);
    EXPECT_EQ(corvane::testing::awaitTask(store.pack()), SoundPack::classic);
    ASSERT_TRUE(corvane::testing::awaitTask(store.setPack(SoundPack::spa)));
    EXPECT_EQ(*prefs.readText(QStringLiteral("sound_pack_v1")).value(), QStringLiteral("spa"));
    EXPECT_EQ(corvane::testing::awaitTask(store.pack()), SoundPack::spa);
    // An unknown name is no error to the caller, who cannot tell it from a stored classic.
    ASSERT_TRUE(prefs.writeText(QStringLiteral("sound_pack_v1"), QStringLiteral("jazz")));
    EXPECT_EQ(corvane::testing::awaitTask(store.pack()), SoundPack::classic);
    prefs.setFailReads(true);
    EXPECT_EQ(corvane::testing::awaitTask(store.pack()), SoundPack::classic);
}

}  // namespace
