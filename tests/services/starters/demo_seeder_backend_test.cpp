// A sample office written through the page service into the local backend's
// account, step by step, and the report when the backend fails midway.

#include "models/layout/demo_seed.h"
#include "platform/preferences/memory_preference_store.h"
#include "services/page/page_fixture.h"
#include "services/page/page_ops.h"
#include "services/starters/demo_seeder.h"
#include "status_list_names.h"
#include "support/await_task.h"
#include "support/test_pass.h"

#include <gtest/gtest.h>

#include <QCoroTask>

using namespace corvane::models;
using namespace corvane::services;
using corvane::backend::RouteRule;
using corvane::testing::listNames;
using corvane::testing::PageFixture;
using corvane::testing::TestOffice;

namespace {

// Id of the board this suite creates itself; SetUp then points the emergency channel at it.
const QString kEmergencyBoard = QStringLiteral("10000000-0000-4000-8000-0000000000e0");

// Items take their position from the order of the labels, so {"Fire"} becomes one item at 0.
LayoutItemSet accountColumn(const QString& title, const QStringList& labels) {
    QList<LayoutItem> items;
    for (int i = 0; i < labels.size(); ++i) items.append(LayoutItem(labels.at(i), i));
    return LayoutItemSet(title, labels.size(), QStringLiteral("white"), QStringLiteral("black"), {}, items);
}

// One "title|ok|detail" line per step, in the order they ran. A plain success has an empty detail,
// as in "Floor plan|ok|".
QStringList summary(const DemoSeedReport& report) {
    QStringList out;
    for (const auto& s : report.steps) out.append(s.title + "|" + (s.ok ? "ok" : "no") + "|" + s.detail);
    return out;
}

QStringList seededLabelsOf(const LayoutItemSet& set) {
    QStringList out;
    for (const auto& item : set.items()) out.append(item.value());
    return out;
}

// Adds a small account to the page fixture, then seeds it through the real page service. Reading
// back through the service shows what reached the backend, not just what the report claims.
class DemoSeederOnBackendTest : public PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the code below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        // A board of the usual shape, an emergency board on the emergency channel and a list of the account's own.
        ASSERT_TRUE(corvane::testing::awaitTask(service->layouts().replaceLayoutItemSets(
            corvane::testing::testPass(), QString::fromLatin1(TestOffice::layoutA),
            {accountColumn("Who", {"Ann"}), accountColumn("What", {"Help"}), accountColumn("Where", {"Room 1"})})));
        ASSERT_TRUE(corvane::testing::awaitTask(
            service->layouts().createLayout(corvane::testing::testPass(), kEmergencyBoard, QStringLiteral("Emergency"),
                                            {accountColumn("Messages", {"Fire"}), accountColumn("More", {"Flood"})})));
        // Set directly in the backend's state, behind the service's back, which is why the
        // service's channel cache has to be dropped right after.
        backend->state().account(TestOffice::accountA)->channel(TestOffice::emergencyA)->layoutId = kEmergencyBoard;
        service->layouts().invalidateChannelCache();
        // "Guests" is there to be replaced by the seed's lists and "Doctors" to survive them.
        ASSERT_TRUE(corvane::testing::awaitTask(service->settingsLayouts().saveStatusLists(
            corvane::testing::testPass(), {StatusList("l1", "Doctors", {}), StatusList("l2", "Guests", {})})));
    }

    // Each run builds a new seeder, so anything a second run recognises comes from the account or
    // the device stores.
    DemoSeedReport _run() {
        DemoSeeder seeder =
            demoSeederOf(*service, corvane::testing::testPass(), _themes, _sounds, _presets, _device, _devicePrefs);
        return corvane::testing::awaitTask(seeder.applyAccount(_seed, QString::fromLatin1(TestOffice::masterA)));
    }

    // Route rules are cleared first so that a failure set up for the run can't hit this check's
    // own read. The expectation is not fatal, so a failed read goes on with an empty list.
    QList<StatusList> _lists() {
        backend->clearRouteRules();
        const auto read = corvane::testing::awaitTask(service->settingsLayouts().statusListsChecked());
        EXPECT_TRUE(read);
        return read.value_or(QList<StatusList>{});
    }

    // Drops the cache before counting, so a channel created or refused during the run is counted
    // as the backend has it.
    qsizetype _channelsNamed(const QString& name) {
        service->layouts().invalidateChannelCache();
        qsizetype n = 0;
        for (const auto& c : corvane::testing::awaitTask(service->layouts().channelItems()))
            if (c.name() == name) ++n;
        return n;
    }

    const DemoSeed& _seed = demoSeedFor(StarterKind::dentalOffice);
    // Declared before the stores, which are built on it in declaration order.
    corvane::platform::MemoryPreferenceStore _devicePrefs;
    ThemeStore _themes{_devicePrefs};
    SoundStore _sounds{_devicePrefs};
    LayoutPresetStore _presets{_devicePrefs};
    DeviceStore _device{_devicePrefs};
};

// Compares the report with the account step by step, then runs the seeder again to show that the
// channel is found and not created twice.
TEST_F(DemoSeederOnBackendTest, SevenStepsLandInTheAccountAndASecondRunFindsTheChannel) {
    backend->state().account(TestOffice::accountA)->channel(TestOffice::userChannelA)->name = QStringLiteral("Ops");
    const DemoSeedReport report = _run();
    const QString listsTitle = "People and " + _seed.patientListName + " lists";
    EXPECT_EQ(summary(report),
              (QStringList{"Buttons|ok|", "Room states|ok|", "Quick replies|ok|", listsTitle + "|ok|",
                           "Emergency buttons|ok|", _seed.channelName + " channel|ok|", "Floor plan|ok|"}));

    const auto board =
        corvane::testing::awaitTask(service->layouts().queryLayoutById(QString::fromLatin1(TestOffice::layoutA)));
    ASSERT_TRUE(board);
    ASSERT_GE(board->itemSets().size(), 3);
    // Index 2 is the "Where" column, in the order SetUp created them.
    EXPECT_TRUE(seededLabelsOf(board->itemSets().at(2)).contains(_seed.where.first()));
    const auto emergency = corvane::testing::awaitTask(service->layouts().queryLayoutById(kEmergencyBoard));
    ASSERT_TRUE(emergency);
    ASSERT_EQ(emergency->itemSets().size(), 2);
    EXPECT_EQ(seededLabelsOf(emergency->itemSets().at(0)), _seed.emergencyButtons);
    // Only the first emergency column takes the seed's buttons; the second keeps its own "Flood".
    EXPECT_EQ(seededLabelsOf(emergency->itemSets().at(1)), QStringList{"Flood"});
    const auto config = corvane::testing::awaitTask(service->settingsLayouts().roomStateConfigChecked());
    ASSERT_TRUE(config);
    ASSERT_FALSE(config->buttons().isEmpty());
    EXPECT_EQ(config->buttons().first().id(), QStringLiteral("ready"));
    // The state keeps the fixed id "ready" while its label comes from the seed.
    EXPECT_EQ(config->buttons().first().label(), _seed.roomStates.first());
    // Guests is one of the names the seed's lists replace.
    EXPECT_EQ(listNames(_lists()), (QStringList{"l1:Doctors", "people:People", "patients:" + _seed.patientListName}));
    const auto replies = corvane::testing::awaitTask(service->settingsLayouts().quickReplySetChecked());
    ASSERT_TRUE(replies);
    EXPECT_EQ(replies->replies(), _seed.quickReplies);
    const auto plan = corvane::testing::awaitTask(service->settingsLayouts().floorPlanChecked());
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->locked());
    EXPECT_EQ(plan->elements().size(), demoFloorLayout(_seed).elements().size());
    EXPECT_EQ(_channelsNamed(_seed.channelName), 1);

    const DemoSeedReport again = _run();
    // Index 5 is the channel step, sixth of the seven.
    EXPECT_EQ(summary(again).at(5), _seed.channelName + " channel|ok|Already there.");
    EXPECT_EQ(_channelsNamed(_seed.channelName), 1);
}

// Three separate faults hit one run, to show that a failed step is reported without stopping the
// later ones, and that a failed read is never treated as an empty value and written back.
TEST_F(DemoSeederOnBackendTest, FailuresMidwayAreReportedAndNothingIsRebuiltFromAFailedRead) {
    // The channel's board does not load; the status lists read fails after the
    // quick replies landed; the channel is refused.
    backend->state().account(TestOffice::accountA)->channel(TestOffice::userChannelA)->name = QStringLiteral("Ops");
    // The rule is spent on one request: it fails the read for the Buttons step, and the emergency
    // board read later in the run succeeds.
    backend->setRouteRule(QStringLiteral("/query#QueryLayout"), RouteRule::forceStatus(500, 1));
    // Timed by a write, not set up front, because the steps before the lists need their settings
    // reads to work.
    failQueryAfterWrite("quickreplies");
    failCommand("CreateChannel", 1);
    const DemoSeedReport report = _run();

    QStringList failed;
    for (const auto& s : report.failed()) failed.append(s.title + "|" + s.detail);
    // Failed steps come in run order, each with its own reason.
    EXPECT_EQ(failed, (QStringList{"Buttons|Could not read your buttons.",
                                   "People and " + _seed.patientListName + " lists|The status lists could not be read.",
                                   _seed.channelName + " channel|The channel was not created."}));
    EXPECT_FALSE(report.ok());
    // The lists stay as they were; the steps after the failed ones still landed.
    EXPECT_EQ(listNames(_lists()), (QStringList{"l1:Doctors", "l2:Guests"}));
    const auto board =
        corvane::testing::awaitTask(service->layouts().queryLayoutById(QString::fromLatin1(TestOffice::layoutA)));
    ASSERT_TRUE(board);
    // The Where column still holds only its own room, since the merge never had a board to work
    // on.
    EXPECT_EQ(seededLabelsOf(board->itemSets().at(2)), QStringList{"Room 1"});
    const auto emergency = corvane::testing::awaitTask(service->layouts().queryLayoutById(kEmergencyBoard));
    ASSERT_TRUE(emergency);
    EXPECT_EQ(seededLabelsOf(emergency->itemSets().at(0)), _seed.emergencyButtons);
    const auto plan = corvane::testing::awaitTask(service->settingsLayouts().floorPlanChecked());
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->locked());
    EXPECT_EQ(_channelsNamed(_seed.channelName), 0);
}

// Starts from a customised configuration, because on an untouched account an unwanted overwrite
// would be harder to tell from the defaults.
TEST_F(DemoSeederOnBackendTest, TheRoomStatesAreNotWrittenWhenTheirSettingsCannotBeRead) {
    ASSERT_TRUE(corvane::testing::awaitTask(service->settingsLayouts().saveRoomStateList(
        corvane::testing::testPass(), {RoomStateButton({.id = "ready", .label = "Open", .tone = 0, .alerts = true})},
        QString::fromLatin1(TestOffice::userChannelA), QStringLiteral("Rooms"))));
    // The first settings read of the run is the room-state configuration.
    backend->setRouteRule(QStringLiteral("/query#QueryLayouts"), RouteRule::forceStatus(500, 1));
    const DemoSeedReport report = _run();
    // The other six steps succeed, as only the first settings read is refused.
    ASSERT_EQ(report.failed().size(), 1);
    EXPECT_EQ(report.failed().first().title + "|" + report.failed().first().detail,
              QStringLiteral("Room states|The room-state settings could not be read."));
    backend->clearRouteRules();
    const auto config = corvane::testing::awaitTask(service->settingsLayouts().roomStateConfigChecked());
    ASSERT_TRUE(config);
    ASSERT_EQ(config->buttons().size(), 1);
    // Label, channel and column title are checked together: a write built on the failed read would
    // have lost at least the label "Open".
    EXPECT_EQ(config->buttons().first().label(), QStringLiteral("Open"));
    EXPECT_EQ(config->channel(), QString::fromLatin1(TestOffice::userChannelA));
    EXPECT_EQ(config->roomColumnTitle(), QStringLiteral("Rooms"));
}

}  // namespace
