/*
 * Checks lookups by name for theme packs, sound packs and strip text sizes, the mapping of sound
 * ids to assets and stored fields, and the parsing and comparing of app versions. Unknown names
 * and out-of-range ids lead to defaults, while unreadable versions give an empty optional. The
 * sound tests tie in with LayoutItem, where an id lives either in the sound field or in a tag
 * token.
 */
#include "models/layout/packs.h"
#include "models/core/app_version.h"
#include "models/core/sound_ids.h"
#include "models/layout/layout_item.h"

#include <gtest/gtest.h>

using namespace corvane::models;

namespace {

TEST(PacksTest, ByNameIsExactWithDefaults) {
    EXPECT_EQ(themePackByName("ClassicDim"), ThemePack::classicDim);
    EXPECT_EQ(themePackByName("spaDaylight"), ThemePack::spaDaylight);
    EXPECT_EQ(themePackByName(QString()), ThemePack::classicDim);
    EXPECT_EQ(soundPackByName("spa"), SoundPack::spa);
    // Letter case counts, so "Spa" is unknown and falls back to classic, just as a null name falls
    // back to classicDim above.
    EXPECT_EQ(soundPackByName("Spa"), SoundPack::classic);
    EXPECT_EQ(stripTextSizeByName("extraLarge"), StripTextSize::extraLarge);
    EXPECT_EQ(stripTextSizeByName("huge"), StripTextSize::normal);
    // Each name must lead back to its own pack, so name and lookup have to be changed together.
    for (auto p : {ThemePack::classicDim, ThemePack::classicDaylight, ThemePack::spaDim, ThemePack::spaDaylight})
        EXPECT_EQ(themePackByName(themePackName(p)), p);
    EXPECT_EQ(stripTextSizeLabel(StripTextSize::extraLarge), "Extra large");
    EXPECT_DOUBLE_EQ(stripTextSizeScale(StripTextSize::large), 1.3);
    EXPECT_EQ(themePackDisplayName(ThemePack::spaDaylight), "Spa Daylight");
}

TEST(PacksTest, PackForFamily) {
    struct Case {
        ThemePack from;
        SoundPack family;
        ThemePack expected;
    };
    // Daylight carries over from spa to classic but not the other way: classicDaylight becomes
    // spaDim. A pack already in the wanted family stays as it is.
    const Case cases[] = {{ThemePack::classicDaylight, SoundPack::spa, ThemePack::spaDim},
                          {ThemePack::spaDaylight, SoundPack::classic, ThemePack::classicDaylight},
                          {ThemePack::spaDim, SoundPack::classic, ThemePack::classicDim},
                          {ThemePack::spaDaylight, SoundPack::spa, ThemePack::spaDaylight},
                          {ThemePack::classicDim, SoundPack::classic, ThemePack::classicDim}};
    for (const auto& c : cases) EXPECT_EQ(packForFamily(c.from, c.family), c.expected);
}

TEST(SoundIdsTest, AssetsAndNames) {
    // There are 15 names per pack, so 16 is out of range, as is 0. Both fall back to the first
    // sound of the pack asked for.
    EXPECT_EQ(alertAssetFor(SoundPack::spa, 16), "sounds/spa1.mp3");
    EXPECT_EQ(alertAssetFor(SoundPack::classic, 0), "sounds/sound1.mp3");
    EXPECT_EQ(alertAssetFor(SoundPack::classic, 3), "sounds/sound3.mp3");
    EXPECT_EQ(alertAssetFor(SoundPack::spa, 12), "sounds/spa12.mp3");
    EXPECT_EQ(soundNames(SoundPack::classic).size(), 15);
    EXPECT_EQ(soundNames(SoundPack::spa)[0], "Wind Chimes");
    EXPECT_EQ(soundNames(SoundPack::spa)[14], "Jingle");
    EXPECT_EQ(soundNames(SoundPack::classic)[4], "Sparkle");
    EXPECT_EQ(soundNamesByPack().value(SoundPack::spa), soundNames(SoundPack::spa));
}

TEST(SoundIdsTest, ItemSoundFieldAndTag) {
    // The sound field holds ids up to 5. From 6 on it says "none", and reading "9" from it gives
    // 0.
    EXPECT_EQ(itemSoundValue(5), "5");
    EXPECT_EQ(itemSoundValue(6), "none");
    EXPECT_EQ(itemSoundValue(0), "none");
    EXPECT_EQ(itemSoundId(" 4 "), 4);
    EXPECT_EQ(itemSoundId("none"), 0);
    EXPECT_EQ(itemSoundId("9"), 0);

    const LayoutItem item("x", 0, "none", "sound=12;is=who;");
    const auto seven = item.withExtendedSound(7);
    EXPECT_EQ(seven.sound(), "none");
    EXPECT_EQ(seven.tag(), "is=who;sound=7;");
    const auto three = item.withExtendedSound(3);
    EXPECT_EQ(three.sound(), "3");
    EXPECT_EQ(three.tag(), "is=who;");
    // 60 is above the accepted range, so it clears the field and the token alike and leaves the
    // item without a sound.
    const auto sixty = item.withExtendedSound(60);
    EXPECT_EQ(sixty.sound(), "none");
    EXPECT_EQ(sixty.tag(), "is=who;");
    EXPECT_EQ(tagWithExtendedSound("sound=7;", 0), "");

    EXPECT_EQ(extendedSoundIdFromTag("sound=abc;sound=7;"), 0);
    EXPECT_EQ(extendedSoundIdFromTag("sound=8;sound=7;"), 8);
    // Silent pairs are passed over. The second pair gives 9 from its tag, so the "2" behind it is
    // not reached.
    EXPECT_EQ(firstExtendedSoundId({{"none", ""}, {"none", "sound=9;"}, {"2", ""}}), 9);
    EXPECT_EQ(firstExtendedSoundId({{"none", ""}}), 0);
}

TEST(AppVersionTest, Parse) {
    const auto v = AppVersion::tryParse("2.10.1+45");
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->toString(), "2.10.1");
    // Parts compare as numbers: 9 is less than 10, although as text "2.9" would sort after "2.10".
    EXPECT_LT(*AppVersion::tryParse("2.9"), *v);
    for (const char* bad : {"1..2", "v1.2", "1.-2", "", "  ", "+45", "1.2."})
        EXPECT_FALSE(AppVersion::tryParse(bad).has_value()) << bad;
    EXPECT_FALSE(AppVersion::tryParse(QString()).has_value());
    // Missing parts count as zero in comparisons, yet toString does not add them, as the next
    // check shows.
    EXPECT_EQ(*AppVersion::tryParse("1.2"), *AppVersion::tryParse("1.2.0"));
    EXPECT_EQ(AppVersion::tryParse(" 1 . 2 ")->toString(), "1.2");
}

TEST(AppVersionTest, UpdateAvailable) {
    // The installed version comes first, the offered one second. Equal versions give no update,
    // and neither does an unreadable version on either side.
    EXPECT_FALSE(isUpdateAvailable("1.4.0", "1.4"));
    EXPECT_TRUE(isUpdateAvailable("1.4", "1.4.1"));
    EXPECT_FALSE(isUpdateAvailable("", "2.0"));
    EXPECT_FALSE(isUpdateAvailable("2.0", "x"));
    EXPECT_FALSE(isUpdateAvailable("1.10", "1.9"));
}

}  // namespace
