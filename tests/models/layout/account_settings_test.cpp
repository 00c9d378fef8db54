/*
 * Checks account settings that are kept as tagged items in a layout. accountSettingsFromLayout
 * reads the tags into an AccountSettings, and accountSettingsToItems writes them back in a fixed
 * order with running sort numbers. Settings whose key is not known are collected by
 * unknownSettingItems and must be handed to accountSettingsItemSet on saving, or they would be
 * lost. An absent switch stays unset, which is different from false, and a damaged value is
 * skipped without spoiling the others.
 */
#include "models/layout/account_settings.h"
#include "models/layout/account_settings_items.h"

#include <gtest/gtest.h>

using namespace corvane::models;

namespace {

// Reading depends on the tag, so most tests leave the value and order at their defaults.
LayoutItem setting(const QString& tag, const QString& value = QStringLiteral("x"), qint64 order = 0) {
    return LayoutItem(value, order, QStringLiteral("none"), tag);
}

// The set's tag is the plural "accountsettings;", while each item inside it starts with the
// singular "accountsetting;".
Layout settingsLayoutOf(QList<LayoutItem> items) {
    return Layout(QStringLiteral("id"), {}, kAccountSettingsLayoutName, false, false,
                  {LayoutItemSet(QStringLiteral("Settings"), items.size(), QStringLiteral("white"),
                                 QStringLiteral("black"), QStringLiteral("accountsettings;"), items)});
}

TEST(AccountSettings, MissingLayoutOrNoSettingItemsReadEmpty) {
    EXPECT_EQ(accountSettingsFromLayout(std::nullopt), AccountSettings::empty());
    // The key is a known one, but the tag starts with "quickreply", so the item is neither read as
    // a setting nor carried along as an unknown one.
    const Layout none = settingsLayoutOf({setting(QStringLiteral("quickreply;key=lanEnabled;value=false;"))});
    EXPECT_EQ(accountSettingsFromLayout(none), AccountSettings::empty());
    EXPECT_TRUE(unknownSettingItems(none).isEmpty());
    EXPECT_TRUE(unknownSettingItems(std::nullopt).isEmpty());
    EXPECT_TRUE(AccountSettings().isSameAs(AccountSettings::empty()));
}

// The switches lean different ways once their item exists. lanEnabled and offerReplies are on
// unless the value says false, so a missing value, or "no" for offerReplies, reads as true.
// multipleRooms and pagesPlacePatients are on only when the value says true, so "yes" reads as
// false. Each case holds one tag, which also shows that the other three switches stay unset.
TEST(AccountSettings, SwitchAsymmetries) {
    struct Case {
        const char* tag;
        std::optional<bool> lan, offer, place, multiple;
    };
    const Case cases[] = {
        {"ACCOUNTSETTING;KEY=OFFERREPLIES;VALUE=FALSE;", {}, false, {}, {}},
        {"accountsetting;key=offerReplies;", {}, true, {}, {}},
        {"accountsetting;key=offerReplies;value=no;", {}, true, {}, {}},
        {"accountsetting;key=lanEnabled;", true, {}, {}, {}},
        {"accountsetting;key=lanEnabled;value= False ;", false, {}, {}, {}},
        {"accountsetting;key=multipleRooms;", {}, {}, {}, false},
        {"accountsetting;key=multipleRooms;value=TRUE;", {}, {}, {}, true},
        {"accountsetting;key=pagesPlacePatients;value=yes;", {}, {}, false, {}},
        {"accountsetting;key=pagesPlacePatients;value=true;", {}, {}, true, {}},
    };
    for (const auto& c : cases) {
        const auto s = accountSettingsFromLayout(settingsLayoutOf({setting(QString::fromUtf8(c.tag))}));
        EXPECT_EQ(s.lanEnabled(), c.lan) << c.tag;
        EXPECT_EQ(s.offerReplies(), c.offer) << c.tag;
        EXPECT_EQ(s.pagesPlacePatients(), c.place) << c.tag;
        EXPECT_EQ(s.multipleRooms(), c.multiple) << c.tag;
    }
}

TEST(AccountSettings, ChannelSoundsAndTimers) {
    // A channel sound needs an id after the dot and a whole number above zero, so only AbC-1
    // survives, with its case kept. When a key is repeated the later item wins: 9 replaces 7, and
    // the second timer list replaces 60,120 entirely instead of adding to it.
    const auto s = accountSettingsFromLayout(settingsLayoutOf({
        setting(QStringLiteral("accountsetting;key=channelSound.AbC-1;value=7;")),
        setting(QStringLiteral("accountsetting;key=CHANNELSOUND.zero;value=0;")),
        setting(QStringLiteral("accountsetting;key=channelSound.neg;value=-3;")),
        setting(QStringLiteral("accountsetting;key=channelSound.word;value=loud;")),
        setting(QStringLiteral("accountsetting;key=channelSound.;value=4;")),
        setting(QStringLiteral("accountsetting;key=roomTimers;value=60,120;")),
        setting(QStringLiteral("accountsetting;key=roomTimers;value= 300 , 0, -5, ten, 300,99999999999;")),
        setting(QStringLiteral("accountsetting;key=channelSound.AbC-1;value=9;")),
    }));
    EXPECT_EQ(s.channelSounds().size(), 1);
    EXPECT_EQ(s.channelSounds().value(QStringLiteral("AbC-1")), 9);
    // Zero, negative and non-numeric entries are dropped, as is 99999999999, which does not fit an
    // int. The repeated 300 stays, because timers are not made unique.
    EXPECT_EQ(s.roomTimers(), (QList<int>{300, 300}));
    EXPECT_EQ(AccountSettings().roomTimersOrDefault(), (QList<int>{300, 600, 900, 1200, 1800, 2700, 3600}));
    EXPECT_EQ(s.roomTimersOrDefault(), (QList<int>{300, 300}));
}

TEST(AccountSettings, ItemsInTableOrder) {
    // The blank channel id and the sound 0 produce no item. In the id "ch;1 " the semicolon is
    // removed, since it would end the tag field early, but the trailing space is kept.
    const AccountSettings s(
        false, ChannelSounds{{QStringLiteral("ch;1 "), 6}, {QStringLiteral("  "), 7}, {QStringLiteral("bad"), 0}},
        {300, 600}, std::nullopt, true, std::nullopt);
    const auto items = accountSettingsToItems(s);
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].value(), QStringLiteral("Local network delivery"));
    EXPECT_EQ(items[0].tag(), QStringLiteral("accountsetting;key=lanEnabled;value=false;"));
    EXPECT_EQ(items[1].value(), QStringLiteral("Channel sound"));
    EXPECT_EQ(items[1].sortOrder(), 1);
    EXPECT_EQ(items[1].tag(), QStringLiteral("accountsetting;key=channelSound.ch1 ;value=6;"));
    EXPECT_EQ(items[2].value(), QStringLiteral("Room timers"));
    EXPECT_EQ(items[2].tag(), QStringLiteral("accountsetting;key=roomTimers;value=300,600;"));
    EXPECT_EQ(items[3].value(), QStringLiteral("Offer reply buttons"));
    // Sort numbers follow the items actually written, so the unset pagesPlacePatients leaves no
    // gap and the reply switch gets 3.
    EXPECT_EQ(items[3].sortOrder(), 3);
    EXPECT_EQ(items[3].sound(), QStringLiteral("none"));
}

TEST(AccountSettings, RoundTripCarriesUnknownKeysRenumbered) {
    const AccountSettings s(true, ChannelSounds{{QStringLiteral("Front"), 12}}, {900}, true, false, true);
    QList<LayoutItem> stored = accountSettingsToItems(s);
    // Two of these four are carried: futureThing and Another, which needs no value. An item with a
    // missing or empty key is not a setting that can be kept, so it is dropped.
    stored << setting(QStringLiteral("accountsetting;key=futureThing;value=42;"), QStringLiteral("Future"), 40)
           << setting(QStringLiteral("accountsetting;value=1;"), QStringLiteral("No key"), 41)
           << setting(QStringLiteral("accountsetting;key=;value=1;"), QStringLiteral("Empty key"), 42)
           << setting(QStringLiteral("accountsetting;key=Another;"), QStringLiteral("Another"), 43);
    const Layout layout = settingsLayoutOf(stored);
    EXPECT_EQ(accountSettingsFromLayout(layout), s);
    const auto carried = unknownSettingItems(layout);
    ASSERT_EQ(carried.size(), 2);
    EXPECT_EQ(carried[0].sortOrder(), 40);

    const AccountSettings changed = s.copyWith({.offerReplies = true});
    // All six settings are set and give items 0 to 5, so the carried ones follow as 6 and 7
    // instead of their old 40 and 43. Their tags stay untouched.
    const LayoutItemSet set = accountSettingsItemSet(changed, carried);
    EXPECT_EQ(set.name(), QStringLiteral("Settings"));
    EXPECT_EQ(set.tag(), QStringLiteral("accountsettings;"));
    ASSERT_EQ(set.items().size(), 8);
    EXPECT_EQ(set.size(), 8);
    EXPECT_EQ(set.items()[6].value(), QStringLiteral("Future"));
    EXPECT_EQ(set.items()[6].sortOrder(), 6);
    EXPECT_EQ(set.items()[6].tag(), QStringLiteral("accountsetting;key=futureThing;value=42;"));
    EXPECT_EQ(set.items()[7].sortOrder(), 7);
    const Layout saved = Layout(QStringLiteral("id"), {}, kAccountSettingsLayoutName, false, false, {set});
    EXPECT_EQ(accountSettingsFromLayout(saved), changed);
    EXPECT_EQ(unknownSettingItems(saved).size(), 2);
}

// The order of channel sounds does not count for equality, but the order of room timers does.
// Equal settings must also hash equally, or lookups in a QHash or QSet would miss them.
TEST(AccountSettings, EqualityHashAndCopy) {
    const AccountSettings a(std::nullopt, ChannelSounds{{QStringLiteral("a"), 6}, {QStringLiteral("b"), 7}}, {300, 600},
                            std::nullopt, std::nullopt, std::nullopt);
    const AccountSettings b(std::nullopt, ChannelSounds{{QStringLiteral("b"), 7}, {QStringLiteral("a"), 6}}, {300, 600},
                            std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, a.copyWith({.roomTimers = QList<int>{600, 300}}));
    EXPECT_NE(a, a.copyWith({.lanEnabled = false}));
    EXPECT_TRUE(sameChannelSounds(a.channelSounds(), b.channelSounds()));
    EXPECT_FALSE(sameChannelSounds(a.channelSounds(), ChannelSounds{{QStringLiteral("a"), 6}}));
    // An empty change leaves everything as it was; a field missing from the argument means "keep",
    // not "clear".
    EXPECT_TRUE(a.copyWith({}).isSameAs(a));
    // A switch cannot go back to unset.
    const AccountSettings on = a.copyWith({.multipleRooms = true});
    EXPECT_EQ(on.copyWith({.lanEnabled = std::nullopt}).multipleRooms(), true);
    EXPECT_EQ(AccountSettings::empty().toString(),
              QStringLiteral("AccountSettings(lanEnabled: null, channelSounds: {}, roomTimers: [], pagesPlacePatients: "
                             "null, offerReplies: null, multipleRooms: null)"));
    EXPECT_EQ(QString::fromLatin1(AccountSettingsUnreachable().what()),
              QStringLiteral("AccountSettingsUnreachable: the settings query did not reach the server"));
}

// tagField is strict: " key = x" is passed over because of its spaces, and "KEY" does not match.
// An empty field gives an empty string, a missing one gives no value. rawTagField ignores case and
// outer spaces when finding the key field, yet returns its text with the case kept, which channel
// ids rely on.
TEST(AccountSettings, TokenReaders) {
    EXPECT_EQ(tagField(QStringLiteral("a; key = x;key=y;"), QStringLiteral("key")), QStringLiteral("y"));
    EXPECT_EQ(tagField(QStringLiteral("key=;"), QStringLiteral("key")), QString());
    EXPECT_FALSE(tagField(QStringLiteral("KEY=x;"), QStringLiteral("key")));
    EXPECT_EQ(rawTagField(QStringLiteral("accountsetting; KEY= channelSound.AbC ;")),
              QStringLiteral("channelSound.AbC"));
    EXPECT_FALSE(rawTagField(QStringLiteral("accountsetting;value=1;")));
    EXPECT_TRUE(isKnownSettingKey(QStringLiteral("LANENABLED")));
    EXPECT_TRUE(isKnownSettingKey(QStringLiteral("channelsound.x")));
    // The prefix alone is not a known key; it needs the dot and an id after it.
    EXPECT_FALSE(isKnownSettingKey(QStringLiteral("channelSound")));
}

// Whole hours are tried first, then whole minutes, then a clock form with two-digit seconds. So
// 5400 is "90 min" because it is not a whole number of hours, and 125 = 2 * 60 + 5 is "2:05".
TEST(RoomTimerWords, HoursMinutesOrClock) {
    EXPECT_EQ(roomTimerWords(3600), QStringLiteral("1 h"));
    EXPECT_EQ(roomTimerWords(7200), QStringLiteral("2 h"));
    EXPECT_EQ(roomTimerWords(5400), QStringLiteral("90 min"));
    EXPECT_EQ(roomTimerWords(300), QStringLiteral("5 min"));
    EXPECT_EQ(roomTimerWords(90), QStringLiteral("1:30"));
    EXPECT_EQ(roomTimerWords(45), QStringLiteral("0:45"));
    EXPECT_EQ(roomTimerWords(125), QStringLiteral("2:05"));
}

}  // namespace
