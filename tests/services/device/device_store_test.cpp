/*
 * Pins down what device settings read as when their key is absent, of the wrong kind or
 * unreadable, and which raw keys and values the setters leave behind. Tests work on two levels:
 * they call DeviceStore and also plant or inspect entries in the MemoryPreferenceStore beneath it,
 * so an error in a getter cannot hide one in its setter. Switches on that store make reads or
 * writes fail, and its write log shows order and skipped writes. Plain on/off settings share one
 * table-driven test; settings with their own rules have tests of their own.
 */
#include "services/device/device_store.h"
#include "platform/preferences/memory_preference_store.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QRegularExpression>

#include <functional>
#include <limits>
#include <variant>

using corvane::models::MainView;
using corvane::platform::MemoryPreferenceStore;
using corvane::services::DeviceStore;

namespace {

QString K(const char* key) { return QString::fromLatin1(key); }

// What a getter answered: a value, or the store's failure.
struct Fails {
    // std::variant compares its alternatives with ==, so Fails needs one. Having no fields, two
    // Fails are equal, and a Fails never equals a plain false.
    bool operator==(const Fails&) const = default;
};
using FlagAnswer = std::variant<bool, Fails>;

// Brings both kinds of getter to one type. A getter that answers a bare bool has already dealt
// with failures itself; any other must answer a result with ok() and value(), whose failure
// becomes Fails.
template <typename Task>
FlagAnswer answerOf(Task&& task) {
    auto result = corvane::testing::awaitTask(std::forward<Task>(task));
    if constexpr (std::is_same_v<decltype(result), bool>) {
        return result;
    } else {
        if (!result.ok()) return Fails{};
        return FlagAnswer(result.value());
    }
}

// One on/off setting and what it must answer in each state. The macros below wrap members of
// different signatures to fit these two function types.
struct FlagRow {
    const char* key;
    std::function<FlagAnswer(DeviceStore&)> get;
    std::function<corvane::platform::PrefStatus(DeviceStore&, bool)> set;
    bool absent;
    // The answer when the key holds another kind of value or the read fails. It may differ from
    // absent: first_run_offered_v1 reads false when absent but true when unreadable.
    FlagAnswer unreadable;
    // Set for settings whose setter takes no argument and can only store true; rows that leave it
    // out get false.
    bool setsTrueOnly = false;
};

#define GET(name) [](DeviceStore& s) { return answerOf(s.name()); }
#define SET(name) [](DeviceStore& s, bool v) { return corvane::testing::awaitTask(s.name(v)); }
#define SET_TRUE(name) [](DeviceStore& s, bool) { return corvane::testing::awaitTask(s.name()); }

// Columns run key, getter, setter, answer when absent, answer when unreadable, and an optional
// true-only mark. Fails{} fits just the getters that return a result, as a bare bool cannot report
// a failure. A new flag needs a row here to be covered by the test below.
const std::vector<FlagRow>& flagRows() {
    static const std::vector<FlagRow> rows = {
        {"lan_enabled_v1", GET(lanEnabled), SET(setLanEnabled), true, Fails{}},
        {"selection_owned_v1", GET(selectionOwned), SET_TRUE(setSelectionOwned), false, Fails{}, true},
        {"account_unpin_migrated_v1", GET(accountUnpinMigrated), SET_TRUE(setAccountUnpinMigrated), false, Fails{},
         true},
        {"history_pane_v1", GET(historyPaneShown), SET(setHistoryPaneShown), false, false},
        {"quick_replies_shown_v1", GET(quickRepliesShown), SET(setQuickRepliesShown), true, true},
        {"room_card_timer_fill_v1", GET(roomCardTimerFill), SET(setRoomCardTimerFill), true, true},
        {"room_card_last_signal_v1", GET(roomCardShowLastSignal), SET(setRoomCardShowLastSignal), false, false},
        {"room_cards_on_main_v1", GET(roomCardsOnMain), SET(setRoomCardsOnMain), false, false},
        {"rooms_floor_plan_view_v1", GET(roomsFloorPlanView), SET(setRoomsFloorPlanView), true, true},
        {"first_run_offered_v1", GET(firstRunOffered), SET_TRUE(setFirstRunOffered), false, true, true},
        {"screen_awake_v1", GET(screenAwake), SET(setScreenAwake), true, true},
        {"channel_switcher_hidden_v1", GET(channelSwitcherHidden), SET(setChannelSwitcherHidden), false, false},
        {"emergency_button_hidden_v1", GET(emergencyButtonHidden), SET(setEmergencyButtonHidden), false, false},
        {"board_hide_acked_v1", GET(boardHideAcked), SET(setBoardHideAcked), false, Fails{}},
        {"alert_repeat_v1", GET(alertRepeat), SET(setAlertRepeat), false, false},
        {"alert_sound_muted_v1", GET(alertSoundMuted), SET(setAlertSoundMuted), false, false},
        {"alert_button_sounds_only_v1", GET(buttonSoundsOnly), SET(setButtonSoundsOnly), false, false},
        {"notification_show_message_v1", GET(notificationShowMessage), SET(setNotificationShowMessage), true, false},
        {"window_bring_to_front_v1", GET(bringToFrontOnSignal), SET(setBringToFrontOnSignal), false, false},
        {"window_mini_v1", GET(miniWindow), SET(setMiniWindow), false, false},
        {"window_mini_after_send_v1", GET(miniAfterSend), SET(setMiniAfterSend), true, true},
    };
    return rows;
}

class DeviceStoreTest : public ::testing::Test {
protected:
    // Declared before store, and must stay so: members are built in order and store's initialiser
    // takes this object. GoogleTest makes a new fixture for each test, so nothing stored carries
    // over.
    MemoryPreferenceStore prefs;
    DeviceStore store{prefs};
};

TEST_F(DeviceStoreTest, EveryFlagHasItsAbsentAndUnreadableAnswers) {
    for (const FlagRow& row : flagRows()) {
        SCOPED_TRACE(row.key);
        MemoryPreferenceStore local;
        DeviceStore device(local);
        EXPECT_EQ(row.get(device), FlagAnswer(row.absent)) << "absent";

        // A value of another kind is a read failure.
        ASSERT_TRUE(local.writeText(K(row.key), QStringLiteral("true")));
        EXPECT_EQ(row.get(device), row.unreadable) << "text value";
        ASSERT_TRUE(local.remove(K(row.key)));

        // A failing store answers the same.
        local.setFailReads(true);
        EXPECT_EQ(row.get(device), row.unreadable) << "store fails";
        local.setFailReads(false);

        // The setter writes the value (or true) and the getter reads it back.
        const bool wanted = row.setsTrueOnly ? true : !row.absent;
        ASSERT_TRUE(row.set(device, wanted).ok());
        EXPECT_EQ(*local.readFlag(K(row.key)).value(), wanted);
        EXPECT_EQ(row.get(device), FlagAnswer(wanted));

        // Setters are never guarded.
        local.setFailWrites(true);
        EXPECT_FALSE(row.set(device, wanted).ok());
    }
}

// The empty optional tells a choice never made from a stored false. A failed read answers false
// and not empty, even with true stored, so callers cannot take a broken store for an unsettled
// one.
TEST_F(DeviceStoreTest, SimpleModeIsNullUntilSettledAndFalseWhenUnreadable) {
    EXPECT_EQ(corvane::testing::awaitTask(store.simpleMode()), std::nullopt);
    ASSERT_TRUE(corvane::testing::awaitTask(store.setSimpleMode(true)));
    EXPECT_EQ(corvane::testing::awaitTask(store.simpleMode()), std::optional<bool>(true));
    prefs.setFailReads(true);
    EXPECT_EQ(corvane::testing::awaitTask(store.simpleMode()), std::optional<bool>(false));
}

// The defaults, 340 and 264, stand in both for an absent key and for one that cannot be read. Text
// 300 in floor_pane_width_v1 is not parsed as a number and gives 264; a failing read gives 340
// although 410.5 is still stored.
TEST_F(DeviceStoreTest, PaneWidthsDefaultAndSurviveFailures) {
    EXPECT_EQ(corvane::testing::awaitTask(store.historyPaneWidth()), 340.0);
    EXPECT_EQ(corvane::testing::awaitTask(store.floorPaneWidth()), 264.0);
    ASSERT_TRUE(corvane::testing::awaitTask(store.setHistoryPaneWidth(410.5)));
    ASSERT_TRUE(corvane::testing::awaitTask(store.setFloorPaneWidth(300.0)));
    EXPECT_EQ(corvane::testing::awaitTask(store.historyPaneWidth()), 410.5);
    EXPECT_EQ(corvane::testing::awaitTask(store.floorPaneWidth()), 300.0);
    ASSERT_TRUE(prefs.writeText(K("floor_pane_width_v1"), QStringLiteral("300")));
    EXPECT_EQ(corvane::testing::awaitTask(store.floorPaneWidth()), 264.0);
    prefs.setFailReads(true);
    EXPECT_EQ(corvane::testing::awaitTask(store.historyPaneWidth()), 340.0);
}

// Keeps the volume within 0.25 to 1.0 in both directions. Clamping on read covers values that did
// not pass through the setter, such as the 3.0 planted here, which reads as 1.0.
TEST_F(DeviceStoreTest, AlertVolumeIsClampedOnReadAndWrite) {
    struct Row {
        double stored;
        double read;
    };
    // Comparisons with NaN are false, so a range check made of them can let it through; here it
    // must give the default 0.55 and not a bound.
    const Row rows[] = {{3.0, 1.0}, {0.1, 0.25}, {0.7, 0.7}, {std::numeric_limits<double>::quiet_NaN(), 0.55}};
    EXPECT_EQ(corvane::testing::awaitTask(store.alertVolume()), 0.55);
    for (const Row& row : rows) {
        ASSERT_TRUE(prefs.writeReal(K("alert_volume_v1"), row.stored));
        EXPECT_EQ(corvane::testing::awaitTask(store.alertVolume()), row.read) << row.stored;
    }
    ASSERT_TRUE(corvane::testing::awaitTask(store.setAlertVolume(0.0)));
    // Looks at the raw entry, since the getter clamps too and would hide an unclamped 0.0.
    EXPECT_EQ(*prefs.readReal(K("alert_volume_v1")).value(), 0.25);
    ASSERT_TRUE(corvane::testing::awaitTask(store.setAlertVolume(7.0)));
    EXPECT_EQ(*prefs.readReal(K("alert_volume_v1")).value(), 1.0);
    prefs.setFailReads(true);
    EXPECT_EQ(corvane::testing::awaitTask(store.alertVolume()), 0.55);
}

// The first read makes the id and stores it, so deviceId() is a getter that can write.
TEST_F(DeviceStoreTest, DeviceIdIsMadeOnceAndStaysTheSame) {
    // Accepts a lower-case random UUID without braces: the fixed 4 is the version digit, and the
    // variant bits limit the first digit of the next group to 8, 9, a or b.
    static const QRegularExpression guid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    auto first = corvane::testing::awaitTask(store.deviceId());
    ASSERT_TRUE(first.ok());
    EXPECT_TRUE(guid.match(first.value()).hasMatch()) << first.value().toStdString();
    EXPECT_EQ(*prefs.readText(K("device_id_v1")).value(), first.value());
    EXPECT_EQ(corvane::testing::awaitTask(DeviceStore(prefs).deviceId()).value(), first.value());

    // Empty text counts as no id. The same store object must make a new one, which also shows that
    // it does not answer from an id it remembers.
    ASSERT_TRUE(prefs.writeText(K("device_id_v1"), QString()));
    auto remade = corvane::testing::awaitTask(store.deviceId());
    EXPECT_NE(remade.value(), first.value());
    EXPECT_FALSE(remade.value().isEmpty());
}

// A failed read is reported and not taken for a missing id, since making a new one then could
// replace an id that is stored.
TEST_F(DeviceStoreTest, DeviceIdFailsWhenItCannotBeReadOrKept) {
    prefs.setFailReads(true);
    EXPECT_FALSE(corvane::testing::awaitTask(store.deviceId()).ok());
    prefs.setFailReads(false);
    prefs.setFailWrites(true);
    EXPECT_FALSE(corvane::testing::awaitTask(store.deviceId()).ok());  // an id that is not kept would change every call
}

// Trimming is seen in the raw entry, so it happens on write. A name of blanks alone trims to
// nothing and reads as the default. Unlike the pane widths, a failed read is reported instead of
// hidden behind the default.
TEST_F(DeviceStoreTest, DeviceNameIsTrimmedAndDefaults) {
    EXPECT_EQ(corvane::testing::awaitTask(store.deviceName()).value(), QStringLiteral("Corvane Device"));
    ASSERT_TRUE(corvane::testing::awaitTask(store.setDeviceName(QStringLiteral("  Front Desk \t"))));
    EXPECT_EQ(*prefs.readText(K("device_name_v1")).value(), QStringLiteral("Front Desk"));
    EXPECT_EQ(corvane::testing::awaitTask(store.deviceName()).value(), QStringLiteral("Front Desk"));
    ASSERT_TRUE(corvane::testing::awaitTask(store.setDeviceName(QStringLiteral("   "))));
    EXPECT_EQ(corvane::testing::awaitTask(store.deviceName()).value(), QStringLiteral("Corvane Device"));
    prefs.setFailReads(true);
    EXPECT_FALSE(corvane::testing::awaitTask(store.deviceName()).ok());
}

// A starter cut short after its buttons is kept until cleared; a broken record or an
// unreadable store reads as none, so nothing is offered from it.
TEST_F(DeviceStoreTest, AnUnfinishedStarterIsKeptUntilClearedAndBrokenOnesReadAsNone) {
    using Unfinished = corvane::services::MainScreenStore::UnfinishedStarter;
    EXPECT_FALSE(corvane::testing::awaitTask(store.unfinishedStarter()).has_value());
    ASSERT_TRUE(corvane::testing::awaitTask(
        store.setUnfinishedStarter(Unfinished{QStringLiteral("Dental office"), QStringLiteral("Who|Dr. Lee")})));
    const std::optional<Unfinished> kept = corvane::testing::awaitTask(store.unfinishedStarter());
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->name, QStringLiteral("Dental office"));
    EXPECT_EQ(kept->boardKey, QStringLiteral("Who|Dr. Lee"));
    // Among these are a name with no line break, a line break with no name before it, and three
    // lines where two are expected; none may be read in part.
    for (const char* broken : {"", "Dental office", "\nkey", "a\nb\nc"}) {
        ASSERT_TRUE(prefs.writeText(K("first_run_unfinished_v1"), QString::fromLatin1(broken)));
        EXPECT_FALSE(corvane::testing::awaitTask(store.unfinishedStarter()).has_value()) << broken;
    }
    ASSERT_TRUE(corvane::testing::awaitTask(store.setUnfinishedStarter(std::nullopt)));
    EXPECT_FALSE(prefs.readText(K("first_run_unfinished_v1")).value().has_value());
    prefs.setFailReads(true);
    EXPECT_FALSE(corvane::testing::awaitTask(store.unfinishedStarter()).has_value());
}

// These getters answer at two levels: the result tells whether the read worked, and the optional
// inside whether an account is stored. Callers must check the first before they take an empty
// optional to mean no account.
TEST_F(DeviceStoreTest, AccountsReadNullWhenAbsentAndTheChosenOneIsRemovedByEmpty) {
    EXPECT_EQ(corvane::testing::awaitTask(store.chosenAccount()).value(), std::nullopt);
    EXPECT_EQ(corvane::testing::awaitTask(store.lastAccount()).value(), std::nullopt);
    EXPECT_EQ(corvane::testing::awaitTask(store.lastAccountUid()).value(), std::nullopt);
    ASSERT_TRUE(corvane::testing::awaitTask(store.setChosenAccount(QStringLiteral("acc-1"))));
    ASSERT_TRUE(corvane::testing::awaitTask(store.setLastAccount(QStringLiteral("uid-1"))));
    ASSERT_TRUE(corvane::testing::awaitTask(store.setLastAccountUid(QStringLiteral("uid-1"))));
    EXPECT_EQ(corvane::testing::awaitTask(store.chosenAccount()).value(),
              std::optional<QString>(QStringLiteral("acc-1")));
    EXPECT_EQ(corvane::testing::awaitTask(store.lastAccountUid()).value(),
              std::optional<QString>(QStringLiteral("uid-1")));

    // Setting an empty account removes the entry. Empty text planted directly reads as no account
    // too, so both forms mean the same to a caller.
    ASSERT_TRUE(corvane::testing::awaitTask(store.setChosenAccount(QString())));
    EXPECT_FALSE(prefs.contains(K("chosen_account_v1")).value());
    EXPECT_EQ(corvane::testing::awaitTask(store.chosenAccount()).value(), std::nullopt);
    ASSERT_TRUE(prefs.writeText(K("chosen_account_v1"), QString()));
    EXPECT_EQ(corvane::testing::awaitTask(store.chosenAccount()).value(), std::nullopt);

    prefs.setFailReads(true);
    EXPECT_FALSE(corvane::testing::awaitTask(store.chosenAccount()).ok());
    EXPECT_FALSE(corvane::testing::awaitTask(store.lastAccount()).ok());
}

// A stored id is trimmed and matched without regard to case, and it beats the older flags: cards
// wins though both flags are true. Without an id the flags decide, the room list before the floor
// plan, so true and true give list.
TEST_F(DeviceStoreTest, MainViewParsesStoredIdsAndFallsBackToLegacyFlags) {
    struct Row {
        std::optional<QString> stored;
        bool roomList;
        bool floorPlan;
        MainView expected;
    };
    const Row rows[] = {
        {QStringLiteral("  PLAN \n"), false, false, MainView::plan},
        {QStringLiteral("cards"), true, true, MainView::cards},
        {QStringLiteral("board"), false, false, MainView::classic},
        {std::nullopt, true, true, MainView::list},
        {std::nullopt, false, true, MainView::plan},
        {std::nullopt, false, false, MainView::classic},
    };
    for (const Row& row : rows) {
        MemoryPreferenceStore local;
        if (row.stored) {
            ASSERT_TRUE(local.writeText(K("main_view_v1"), *row.stored));
        }
        ASSERT_TRUE(local.writeFlag(K("main_room_list_v1"), row.roomList));
        ASSERT_TRUE(local.writeFlag(K("main_floor_plan_v1"), row.floorPlan));
        EXPECT_EQ(corvane::testing::awaitTask(DeviceStore(local).mainView()), row.expected)
            << row.stored.value_or("-").toStdString();
    }
    prefs.setFailReads(true);
    EXPECT_EQ(corvane::testing::awaitTask(store.mainView()), MainView::classic);
}

// The flags are rewritten along with the id, so they cannot contradict it: cards, which has no
// flag of its own, clears both, and list sets the room list flag. The log fixes the order too: id,
// floor plan, room list.
TEST_F(DeviceStoreTest, SettingTheViewWritesItsIdAndBothLegacyFlags) {
    ASSERT_TRUE(corvane::testing::awaitTask(store.setMainView(MainView::cards)));
    EXPECT_EQ(*prefs.readText(K("main_view_v1")).value(), QStringLiteral("cards"));
    EXPECT_FALSE(*prefs.readFlag(K("main_floor_plan_v1")).value());
    EXPECT_FALSE(*prefs.readFlag(K("main_room_list_v1")).value());
    EXPECT_EQ(prefs.writeLog(), (QStringList{"set main_view_v1", "set main_floor_plan_v1", "set main_room_list_v1"}));
    ASSERT_TRUE(corvane::testing::awaitTask(store.setMainView(MainView::list)));
    EXPECT_TRUE(*prefs.readFlag(K("main_room_list_v1")).value());
    EXPECT_EQ(corvane::testing::awaitTask(store.mainView()), MainView::list);
}

// Content that is not a JSON object gives an empty map and still counts as a successful read.
// Inside an object, null becomes an empty name and the number 7 becomes the text 7.
TEST_F(DeviceStoreTest, ChannelNamesReadBadContentAsTheEmptyMap) {
    struct Row {
        const char* stored;
        QMap<QString, QString> expected;
    };
    const Row rows[] = {
        {"[1,2]", {}},
        {"{}", {}},
        {"not json", {}},
        {"", {}},
        {R"({"c1":"Front","c2":null,"c3":7})", {{"c1", "Front"}, {"c2", ""}, {"c3", "7"}}},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(prefs.writeText(K("channel_names_v1"), QString::fromUtf8(row.stored)));
        auto names = corvane::testing::awaitTask(store.channelNames());
        ASSERT_TRUE(names.ok()) << row.stored;
        EXPECT_EQ(names.value(), row.expected) << row.stored;
    }
    ASSERT_TRUE(prefs.writeFlag(K("channel_names_v1"), true));
    EXPECT_FALSE(corvane::testing::awaitTask(store.channelNames()).ok());  // the store's failure, not bad content
}

TEST_F(DeviceStoreTest, ChannelNamesNestedTooDeepReadAsTheEmptyMap) {
    // Printing a value this deep would recurse once per level and overflow the stack.
    const int depth = 200000;
    // The brackets balance, 200,000 opening and 200,000 closing, so the text is well-formed JSON
    // and depth alone is what makes the reader give up.
    const QString stored = QStringLiteral("{\"c1\":") + QString(depth, u'[') + QString(depth, u']') + u'}';
    ASSERT_TRUE(prefs.writeText(K("channel_names_v1"), stored));
    auto names = corvane::testing::awaitTask(store.channelNames());
    ASSERT_TRUE(names.ok());
    EXPECT_EQ(names.value(), (QMap<QString, QString>()));
}

TEST_F(DeviceStoreTest, ChannelNamesRoundTrip) {
    const QMap<QString, QString> names{{"a", "Äußere \"Halle\""}, {"b", ""}};
    ASSERT_TRUE(corvane::testing::awaitTask(store.setChannelNames(names)));
    EXPECT_EQ(corvane::testing::awaitTask(store.channelNames()).value(), names);
}

// A repeated channel keeps its first place: z, a, z, m becomes z, a, m. The order is the caller's
// and is not sorted, unlike the muted list.
TEST_F(DeviceStoreTest, SelectedChannelsKeepTheGivenOrderOnce) {
    EXPECT_EQ(corvane::testing::awaitTask(store.selectedChannels()).value(), QStringList());
    ASSERT_TRUE(corvane::testing::awaitTask(store.setSelectedChannels({"z", "a", "z", "m"})));
    EXPECT_EQ(corvane::testing::awaitTask(store.selectedChannels()).value(), (QStringList{"z", "a", "m"}));
}

// Muting reads the list, changes it and writes it back in sorted order, so the entry does not
// depend on the order of the calls: m and then b is stored as b, m.
TEST_F(DeviceStoreTest, MutedChannelsAreStoredSorted) {
    ASSERT_TRUE(corvane::testing::awaitTask(store.setChannelMuted(QStringLiteral("m"), true)));
    ASSERT_TRUE(corvane::testing::awaitTask(store.setChannelMuted(QStringLiteral("b"), true)));
    EXPECT_EQ(*prefs.readTextList(K("muted_channels_v1")).value(), (QStringList{"b", "m"}));
    ASSERT_TRUE(corvane::testing::awaitTask(store.setChannelMuted(QStringLiteral("z"), true)));
    EXPECT_EQ(*prefs.readTextList(K("muted_channels_v1")).value(), (QStringList{"b", "m", "z"}));

    prefs.clearWriteLog();
    ASSERT_TRUE(corvane::testing::awaitTask(store.setChannelMuted(QString(), true)));
    EXPECT_TRUE(prefs.writeLog().isEmpty());

    // Unmuting a channel that is not muted still writes the list, with the same content. Code that
    // watches writes must not take one for a change.
    ASSERT_TRUE(corvane::testing::awaitTask(store.setChannelMuted(QStringLiteral("q"), false)));
    EXPECT_EQ(prefs.writeLog(), QStringList{"set muted_channels_v1"});
    EXPECT_EQ(*prefs.readTextList(K("muted_channels_v1")).value(), (QStringList{"b", "m", "z"}));

    ASSERT_TRUE(corvane::testing::awaitTask(store.setChannelMuted(QStringLiteral("m"), false)));
    EXPECT_EQ(corvane::testing::awaitTask(store.mutedChannels()).value(), (QSet<QString>{"b", "z"}));

    // The change needs the old list. If a failed read were taken as empty, muting x would store x
    // alone and drop b and z.
    prefs.setFailReads(true);
    EXPECT_FALSE(corvane::testing::awaitTask(store.setChannelMuted(QStringLiteral("x"), true)).ok());
    EXPECT_FALSE(corvane::testing::awaitTask(store.mutedChannels()).ok());
}

// Three settings share the same rules for a growing set of keys: a new key is appended, and a
// known or empty one succeeds without a write. Muting differs, as it sorts the list and rewrites
// it even when nothing changed.
TEST_F(DeviceStoreTest, MarkAddersKeepOneEntryPerKeyAndNeverTheEmptyKey) {
    using Adder = std::function<corvane::platform::PrefStatus(DeviceStore&, QString)>;
    using Getter = std::function<DeviceStore::Result<QSet<QString>>(DeviceStore&)>;
    struct Row {
        const char* key;
        Adder add;
        Getter get;
    };
    const Row rows[] = {
        {"device_registered_accounts_v1",
         [](DeviceStore& s, QString k) { return corvane::testing::awaitTask(s.addRegisteredAccount(k)); },
         [](DeviceStore& s) { return corvane::testing::awaitTask(s.registeredAccounts()); }},
        {"settings_seeded_accounts_v1",
         [](DeviceStore& s, QString k) { return corvane::testing::awaitTask(s.addSeededAccount(k)); },
         [](DeviceStore& s) { return corvane::testing::awaitTask(s.seededAccounts()); }},
        {"settings_seeded_lists_v1",
         [](DeviceStore& s, QString k) { return corvane::testing::awaitTask(s.addListsSeededAccount(k)); },
         [](DeviceStore& s) { return corvane::testing::awaitTask(s.listsSeededAccounts()); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        MemoryPreferenceStore local;
        DeviceStore device(local);
        EXPECT_TRUE(row.get(device).value().isEmpty());
        const QString key = DeviceStore::registrationKey(QStringLiteral("dev"), QStringLiteral("acc"));
        EXPECT_EQ(key, QStringLiteral("dev.acc"));
        // Goes in before dev.acc so that the order tells appending from sorting, which would put
        // dev.acc first.
        ASSERT_TRUE(row.add(device, QStringLiteral("z.1")).ok());
        ASSERT_TRUE(row.add(device, key).ok());
        local.clearWriteLog();
        ASSERT_TRUE(row.add(device, key).ok());
        ASSERT_TRUE(row.add(device, QString()).ok());
        EXPECT_TRUE(local.writeLog().isEmpty());
        EXPECT_EQ(*local.readTextList(K(row.key)).value(), (QStringList{"z.1", "dev.acc"}));  // appended
        EXPECT_EQ(row.get(device).value(), (QSet<QString>{"z.1", "dev.acc"}));
        local.setFailReads(true);
        EXPECT_FALSE(row.add(device, QStringLiteral("n")).ok());
        EXPECT_FALSE(row.get(device).ok());
    }
}

TEST_F(DeviceStoreTest, MarkRegisteredWritesTheDeviceId) {
    ASSERT_TRUE(corvane::testing::awaitTask(store.markRegistered(QStringLiteral("dev-9"))));
    EXPECT_EQ(*prefs.readText(K("device_registered_id_v1")).value(), QStringLiteral("dev-9"));
}

// Three entries go: the selection, its ownership mark and the channel names. Muted channels, the
// device id, both accounts and the alert setting must outlive the clear.
TEST_F(DeviceStoreTest, ClearingAccountScopedDataLeavesEverythingElse) {
    ASSERT_TRUE(corvane::testing::awaitTask(store.setSelectedChannels({"a"})));
    ASSERT_TRUE(corvane::testing::awaitTask(store.setSelectionOwned()));
    ASSERT_TRUE(corvane::testing::awaitTask(store.setChannelNames({{"a", "A"}})));
    ASSERT_TRUE(corvane::testing::awaitTask(store.setChannelMuted(QStringLiteral("a"), true)));
    ASSERT_TRUE(corvane::testing::awaitTask(store.setChosenAccount(QStringLiteral("c"))));
    ASSERT_TRUE(corvane::testing::awaitTask(store.setLastAccount(QStringLiteral("l"))));
    ASSERT_TRUE(corvane::testing::awaitTask(store.setAlertRepeat(true)));
    // Asked for before the log is cleared, because this first call makes and writes the id.
    const QString id = corvane::testing::awaitTask(store.deviceId()).value();
    prefs.clearWriteLog();

    ASSERT_TRUE(corvane::testing::awaitTask(store.clearAccountScoped()));
    EXPECT_EQ(prefs.writeLog(),
              (QStringList{"remove selected_channels_v1", "remove selection_owned_v1", "remove channel_names_v1"}));
    EXPECT_EQ(corvane::testing::awaitTask(store.mutedChannels()).value(), QSet<QString>{"a"});
    EXPECT_EQ(corvane::testing::awaitTask(store.deviceId()).value(), id);
    EXPECT_EQ(corvane::testing::awaitTask(store.chosenAccount()).value(), std::optional<QString>("c"));
    EXPECT_EQ(corvane::testing::awaitTask(store.lastAccount()).value(), std::optional<QString>("l"));
    EXPECT_TRUE(corvane::testing::awaitTask(store.alertRepeat()));

    prefs.clearWriteLog();
    ASSERT_TRUE(corvane::testing::awaitTask(store.clearLastAccount()));
    EXPECT_EQ(prefs.writeLog(),
              (QStringList{"remove last_account_v1", "remove last_account_uid_v1", "remove chosen_account_v1"}));
}

// The failing key is the second of the three to be removed, so finding channel_names_v1 gone shows
// that the clear goes on after a failure. The failure is still returned, and callers must expect a
// partial clear.
TEST_F(DeviceStoreTest, AFailingClearStillRemovesWhatItCanAndReportsTheFailure) {
    ASSERT_TRUE(corvane::testing::awaitTask(store.setSelectedChannels({"a"})));
    ASSERT_TRUE(corvane::testing::awaitTask(store.setChannelNames({{"a", "A"}})));
    prefs.setFailWritesOf(K("selection_owned_v1"), true);
    EXPECT_FALSE(corvane::testing::awaitTask(store.clearAccountScoped()).ok());
    EXPECT_FALSE(prefs.contains(K("selected_channels_v1")).value());
    EXPECT_FALSE(prefs.contains(K("channel_names_v1")).value());
}

// A stored device id is taken as the sign that the program ran here before. Without one nothing is
// written, and simpleMode() stays empty for a later choice.
TEST_F(DeviceStoreTest, SimpleModeIsSettledOnlyForAnExistingInstall) {
    // Fresh computer: nothing stored.
    corvane::testing::awaitTask(store.settleSimpleModeForExistingScreen());
    EXPECT_FALSE(prefs.contains(K("simple_mode_v1")).value());

    // Ran before: false is stored.
    ASSERT_TRUE(prefs.writeText(K("device_id_v1"), QStringLiteral("d")));
    corvane::testing::awaitTask(store.settleSimpleModeForExistingScreen());
    EXPECT_EQ(*prefs.readFlag(K("simple_mode_v1")).value(), false);

    // Already settled: unchanged.
    ASSERT_TRUE(prefs.writeFlag(K("simple_mode_v1"), true));
    // The log is what proves the point: writing true again would leave the same value but would
    // show up here.
    prefs.clearWriteLog();
    corvane::testing::awaitTask(store.settleSimpleModeForExistingScreen());
    EXPECT_TRUE(prefs.writeLog().isEmpty());

    // Failures are swallowed.
    MemoryPreferenceStore failing;
    ASSERT_TRUE(failing.writeText(K("device_id_v1"), QStringLiteral("d")));
    failing.setFailWrites(true);
    // The temporary store lives to the end of the full expression, so it outlasts the task that
    // awaitTask runs on it.
    corvane::testing::awaitTask(DeviceStore(failing).settleSimpleModeForExistingScreen());
    failing.setFailReads(true);
    corvane::testing::awaitTask(DeviceStore(failing).settleSimpleModeForExistingScreen());
}

// A word is stored and not a number, so reordering the enum keeps old entries valid, while
// changing a stored word makes them read as normal, as huge does here.
TEST_F(DeviceStoreTest, StripTextSizeIsStoredByName) {
    using corvane::models::StripTextSize;
    EXPECT_EQ(corvane::testing::awaitTask(store.recentStripTextSize()), StripTextSize::normal);
    ASSERT_TRUE(corvane::testing::awaitTask(store.setRecentStripTextSize(StripTextSize::extraLarge)));
    EXPECT_EQ(*prefs.readText(K("recent_strip_text_size_v1")).value(), QStringLiteral("extraLarge"));
    EXPECT_EQ(corvane::testing::awaitTask(store.recentStripTextSize()), StripTextSize::extraLarge);
    ASSERT_TRUE(prefs.writeText(K("recent_strip_text_size_v1"), QStringLiteral("huge")));
    EXPECT_EQ(corvane::testing::awaitTask(store.recentStripTextSize()), StripTextSize::normal);
    prefs.setFailReads(true);
    EXPECT_EQ(corvane::testing::awaitTask(store.recentStripTextSize()), StripTextSize::normal);
}

// Each part is a store class over the same preferences and can be used alone. Its keys have to
// match those of DeviceStore, so values written through the whole are read back through four
// parts.
TEST_F(DeviceStoreTest, EachPartAloneReadsWhatTheWholeStoreWrote) {
    ASSERT_TRUE(corvane::testing::awaitTask(store.setDeviceName(QStringLiteral("Desk"))).ok());
    ASSERT_TRUE(corvane::testing::awaitTask(store.setSelectedChannels({QStringLiteral("a")})).ok());
    ASSERT_TRUE(corvane::testing::awaitTask(store.setMainView(MainView::list)).ok());
    ASSERT_TRUE(corvane::testing::awaitTask(store.setAlertVolume(0.8)).ok());
    EXPECT_EQ(corvane::testing::awaitTask(corvane::services::DeviceIdentityStore(prefs).deviceName()).value(), "Desk");
    EXPECT_EQ(corvane::testing::awaitTask(corvane::services::ChannelChoiceStore(prefs).selectedChannels()).value(),
              QStringList({"a"}));
    EXPECT_EQ(corvane::testing::awaitTask(corvane::services::MainScreenStore(prefs).mainView()), MainView::list);
    EXPECT_DOUBLE_EQ(corvane::testing::awaitTask(corvane::services::AlertStore(prefs).alertVolume()), 0.8);
}

TEST_F(DeviceStoreTest, FreshComputerDefaults) {
    EXPECT_TRUE(corvane::testing::awaitTask(store.lanEnabled()).value());
    EXPECT_EQ(corvane::testing::awaitTask(store.deviceName()).value(), QStringLiteral("Corvane Device"));
    EXPECT_EQ(corvane::testing::awaitTask(store.simpleMode()), std::nullopt);
    EXPECT_EQ(corvane::testing::awaitTask(store.mainView()), MainView::classic);
    EXPECT_EQ(corvane::testing::awaitTask(store.channelNames()).value(), (QMap<QString, QString>()));
}

}  // namespace
