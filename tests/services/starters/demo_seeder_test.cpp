/*
 * Runs the demo seeder against in-memory boards, channels and settings, without a backend. A fake
 * account hands the seeder its board operations as coroutines over plain maps and lists, and the
 * tests then inspect those directly. Most tests call run(), which applies the seed to the account
 * and returns a report with one entry per step. Others check how room states are built from a seed
 * and what is written for this computer alone.
 */
#include "services/starters/demo_seeder.h"

#include "fake_settings.h"
#include "platform/preferences/memory_preference_store.h"
#include "status_list_names.h"
#include "support/await_task.h"
#include "support/board_button.h"

#include <gtest/gtest.h>

#include <QCoroTask>

using namespace corvane::models;
using namespace corvane::services;
using corvane::platform::MemoryPreferenceStore;
using corvane::testing::boardColumn;
using corvane::testing::FakeSettings;
using corvane::testing::listNames;

namespace {

// Boards and channels of one account, in memory.
struct FakeAccount {
    QMap<QString, Layout> boards;
    // Both names are keys into boards. Setting them to the same key makes the channel share the
    // emergency layout, and a key that is missing from the map acts as a board that can't be read.
    QString channelBoard = QStringLiteral("LB");
    QString emergencyBoard = QStringLiteral("LE");
    QStringList channels{"Master"};
    // Ids of the boards written, in order, so a test can show that a board was left alone.
    QStringList writes;

    // The operations capture this object, so it has to stay in place for as long as a seeder made
    // from them is used.
    DemoBoardOps ops() {
        DemoBoardOps o;
        // The channel id is ignored: whichever channel is asked for shows channelBoard.
        o.layoutForChannel = [this](QString) -> QCoro::Task<std::optional<Layout>> {
            std::optional<Layout> answer;
            if (boards.contains(channelBoard)) answer = boards.value(channelBoard);
            co_return answer;
        };
        o.emergencyLayout = [this]() -> QCoro::Task<std::optional<Layout>> {
            std::optional<Layout> answer;
            if (boards.contains(emergencyBoard)) answer = boards.value(emergencyBoard);
            co_return answer;
        };
        // Replaces the whole board and uses its id as the title, so only the columns are worth
        // comparing after a write.
        o.replaceLayoutItemSets = [this](QString id, QList<LayoutItemSet> sets) -> QCoro::Task<bool> {
            writes.append(id);
            boards.insert(id, Layout(id, {}, id, false, false, sets));
            co_return true;
        };
        o.channelItems = [this]() -> QCoro::Task<QList<ChannelItem>> {
            QList<ChannelItem> answer;
            for (const QString& name : channels) {
                ChannelItemData d;
                d.name = name;
                answer.append(ChannelItem(d));
            }
            co_return answer;
        };
        // Appends without looking for duplicates, so a seeder that failed to check first would
        // show up as a count of 2.
        o.createChannel = [this](QString name) -> QCoro::Task<bool> {
            channels.append(name);
            co_return true;
        };
        return o;
    }
};

class DemoSeederTest : public ::testing::Test {
protected:
    void SetUp() override {
        account.boards.insert("LB", Layout("LB", {}, "Main", false, false,
                                           {boardColumn("Who", {"Ann"}), boardColumn("What", {"Help"}),
                                            boardColumn("Where", {"Room 1"})}));
        account.boards.insert("LE", Layout("LE", {}, "Emergency", false, false,
                                           {boardColumn("Messages", {"Fire"}), boardColumn("More", {"Flood"})}));
        // The spaces and small letters in " guests " check that a list is matched for replacement
        // by its trimmed name, whatever its case.
        settings.lists = QList<StatusList>{StatusList("l1", "Doctors", {}), StatusList("l2", " guests ", {})};
    }

    // The task is awaited before the seeder goes out of scope, so its coroutine never outlives it.
    DemoSeedReport run() {
        DemoSeeder seeder(account.ops(), settings.ops(), themes, sounds, presets, device, prefs);
        return corvane::testing::awaitTask(seeder.applyAccount(seed, QStringLiteral("c1")));
    }

    static QStringList summary(const DemoSeedReport& report) {
        QStringList out;
        for (const auto& s : report.steps) out.append(s.title + "|" + (s.ok ? "ok" : "no") + "|" + s.detail);
        return out;
    }

    const DemoSeed& seed = demoSeedFor(StarterKind::dentalOffice);
    FakeAccount account;
    FakeSettings settings;
    // Comes before the stores because they are initialised from it in declaration order.
    MemoryPreferenceStore prefs;
    ThemeStore themes{prefs};
    SoundStore sounds{prefs};
    LayoutPresetStore presets{prefs};
    DeviceStore device{prefs};
};

// Checks each step's result in the fakes, then repeats the run on the account the first one left
// behind.
TEST_F(DemoSeederTest, SevenStepsLandAndASecondRunFindsTheChannel) {
    const DemoSeedReport report = run();
    const QString lists = "People and " + seed.patientListName + " lists";
    EXPECT_EQ(summary(report),
              (QStringList{"Buttons|ok|", "Room states|ok|", "Quick replies|ok|", lists + "|ok|",
                           "Emergency buttons|ok|", seed.channelName + " channel|ok|", "Floor plan|ok|"}));
    EXPECT_TRUE(report.ok());
    ASSERT_TRUE(settings.savedStates);
    // At most five states are saved, however many the seed names; the type is spelled out so both
    // arguments of std::min agree.
    EXPECT_EQ(settings.savedStates->size(), std::min<qsizetype>(5, seed.roomStates.size()));
    EXPECT_EQ(settings.savedStates->first().id(), QStringLiteral("ready"));
    ASSERT_TRUE(settings.savedLists);
    // " guests " is gone, "Doctors" keeps its place, and the seed's own two lists follow with
    // fixed ids.
    EXPECT_EQ(listNames(*settings.savedLists),
              (QStringList{"l1:Doctors", "people:People", "patients:" + seed.patientListName}));
    const auto& emergency = account.boards.value("LE").itemSets();
    ASSERT_EQ(emergency.size(), 2);
    EXPECT_EQ(emergency.at(0).items().size(), seed.emergencyButtons.size());
    EXPECT_EQ(emergency.at(0).items().first().value(), seed.emergencyButtons.first());
    EXPECT_EQ(emergency.at(1).items().first().value(), QStringLiteral("Flood"));
    EXPECT_TRUE(account.channels.contains(seed.channelName));
    ASSERT_TRUE(settings.savedPlan);
    EXPECT_TRUE(settings.savedPlan->locked());

    // The second run sees the boards and channels written by the first, since the fake account
    // keeps them.
    const DemoSeedReport again = run();
    EXPECT_EQ(again.steps.at(5).detail, QStringLiteral("Already there."));
    // The board already is the seed's: the merge has nothing to do and says so.
    EXPECT_EQ(again.failed().size(), 1);
    EXPECT_EQ(again.steps.at(0).detail, QStringLiteral("The buttons could not be merged (nothingToAdd)."));
    EXPECT_EQ(account.channels.count(seed.channelName), 1);
}

// Each fault belongs to a different step, so the four failures can be told apart and the remaining
// steps still have to succeed.
TEST_F(DemoSeederTest, FailedStepsAreReportedAndTheOthersStillRun) {
    account.channelBoard = QStringLiteral("LE");  // the board shares the emergency layout
    // An empty optional stands for a read that failed, as opposed to one that found nothing.
    settings.config.reset();
    settings.lists.reset();
    settings.refusePlan = true;
    const DemoSeedReport report = run();
    QStringList failed;
    for (const auto& s : report.failed()) failed.append(s.title + "|" + s.detail);
    EXPECT_EQ(failed, (QStringList{"Buttons|These buttons share a layout with your emergency buttons.",
                                   "Room states|The room-state settings could not be read.",
                                   "People and " + seed.patientListName + " lists|The status lists could not be read.",
                                   "Floor plan|The write did not land."}));
    // The shared board is refused for the ordinary buttons, so the single write to it comes from
    // the emergency step.
    EXPECT_EQ(account.writes, QStringList{"LE"});  // only the emergency buttons
    EXPECT_FALSE(settings.savedStates);
    EXPECT_FALSE(settings.savedLists);

    // Both board names point at "LE" by now, so removing it makes the Buttons step (0) and the
    // emergency step (4) fail on their reads.
    account.boards.remove("LE");
    const DemoSeedReport none = run();
    EXPECT_EQ(none.steps.at(0).detail, QStringLiteral("Could not read your buttons."));
    EXPECT_EQ(none.steps.at(4).detail, QStringLiteral("Could not read the emergency buttons."));
}

// States take their ids from a fixed list by position, and labels beyond the fifth are dropped. Of
// the configured button only the alert flag carries over, matched by id.
TEST(DemoRoomStatesTest, AtMostFiveOnTheFixedIdsWithTheConfiguredAlerts) {
    // Tone 4 and the 60 second countdown differ from what the seed gives "turning", so carrying
    // either over by mistake would fail the checks.
    const QList<RoomStateButton> configured{RoomStateButton(
        {.id = "turning", .label = "Old", .tone = 4, .alerts = true, .countdown = std::chrono::seconds(60)})};
    const struct {
        QStringList labels;
        QStringList ids;
    } cases[] = {
        {{"A", "B", "C"}, {"ready", "inUse", "turning"}},
        {{"A", "B", "C", "D", "E", "F", "G"}, {"ready", "inUse", "turning", "waiting", "blocked"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.labels.join(",").toStdString());
        // A copy, because the labels are replaced for each case.
        DemoSeed seed = demoSeedFor(StarterKind::dentalOffice);
        seed.roomStates = c.labels;
        const QList<RoomStateButton> states = demoRoomStates(seed, configured);
        QStringList ids;
        // Runs over the resulting states, not the labels: seven labels give five states, so
        // labels.at(i) stays in range.
        for (int i = 0; i < states.size(); ++i) {
            ids.append(states.at(i).id());
            EXPECT_EQ(states.at(i).label(), c.labels.at(i));
            // The tone is the position, so "turning" at index 2 gets 2 and not the configured 4.
            EXPECT_EQ(states.at(i).tone(), i);
            EXPECT_EQ(states.at(i).alerts(), states.at(i).id() == QStringLiteral("turning"));
            // The seed's states carry no countdown, whatever was configured.
            EXPECT_EQ(states.at(i).countdown(), std::nullopt);
        }
        // Also catches a result that is too short, which the loop above would pass over.
        EXPECT_EQ(ids, c.ids);
    }
}

// Applies the same settings first without a channel id and then with one; the only difference
// expected is the stored layout preset.
TEST_F(DemoSeederTest, ApplyDeviceSetsThisComputer) {
    DemoSeeder seeder(account.ops(), settings.ops(), themes, sounds, presets, device, prefs);
    DemoDeviceSettings s;
    s.themePack = ThemePack::classicDim;
    s.soundPack = SoundPack::classic;
    s.layoutPreset = LayoutPreset::stacked;
    s.mainView = QStringLiteral("plan");
    s.alertVolume = 0.1;
    corvane::testing::awaitTask(seeder.applyDevice(s, QString()));
    EXPECT_TRUE(presets.all().isEmpty());
    EXPECT_EQ(corvane::testing::awaitTask(device.mainView()), MainView::plan);
    // The volume of 0.1 reads back as 0.25, so a value this low is not kept as given.
    EXPECT_EQ(corvane::testing::awaitTask(device.alertVolume()), 0.25);
    // Simple mode is stored as an explicit false, which differs from never having been set; the
    // settings passed in here don't mention it.
    EXPECT_EQ(corvane::testing::awaitTask(device.simpleMode()), std::optional<bool>(false));
    EXPECT_TRUE(corvane::testing::awaitTask(device.quickRepliesShown()));
    // Layout presets are tied to a channel, so only this call adds an entry.
    corvane::testing::awaitTask(seeder.applyDevice(s, QStringLiteral("c1")));
    EXPECT_EQ(presets.all().size(), 1);
}

}  // namespace
