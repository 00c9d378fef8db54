// Seeding an account's default settings once per device and account, again
// after a pass that could not read the account, and the unreachable settings.

#include "models/layout/account_settings.h"
#include "services/device/device_store.h"
#include "services/page/page_fixture.h"
#include "services/window/window_log_capture.h"
#include "support/await_task.h"
#include "support/test_pass.h"

#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QSignalSpy>

using corvane::backend::RouteRule;
using corvane::models::RoomStateButton;
using corvane::services::DeviceStore;
using corvane::services::SignalRPageService;
using corvane::testing::PageFixture;
using corvane::testing::TestOffice;
using LogCapture = corvane::testing::WindowLogCapture;

namespace {

// Turns the exception into a value a test can assert on: true when the checked read throws
// AccountSettingsUnreachable, false when it returns settings. An exception of another type is not
// caught here.
QCoro::Task<bool> throwsUnreachable(SignalRPageService* service) {
    try {
        const auto settings = co_await service->settingsLayouts().accountSettingsChecked();
        Q_UNUSED(settings);
    } catch (const corvane::models::AccountSettingsUnreachable&) {
        co_return true;
    }
    co_return false;
}

}  // namespace

// Adds to the page fixture one way to run a seeding pass and two ways to look at its outcome: the
// commands sent to the backend, and the marks this device keeps in its preferences.
struct SettingsSeedingTest : PageFixture {
    QString key;
    void SetUp() override {
        PageFixture::SetUp();
        // A constant in place of the random number keeps every run of these tests on the same
        // path.
        service->settingsSeeding().random = [](int) { return 0; };
        // The device id and account here have to be the ones the fixture's service is signed in
        // with, since the tests look for exactly this key among the seeded marks.
        key = DeviceStore::registrationKey(QStringLiteral("dev-1"), QString::fromLatin1(TestOffice::accountA));
    }
    // Runs one whole pass to its end with one button for each state list and two quick replies.
    // The arguments are, in order, the title, the patient states, the people states, the replies
    // and the room states.
    void seed() {
        corvane::testing::awaitTask(service->settingsSeeding().seedSettingsDefaults(
            QStringLiteral("Clients"), {RoomStateButton({.id = "waiting", .label = "Waiting", .tone = 1})},
            {RoomStateButton({.id = "in", .label = "In", .tone = 2})}, {"On my way", "Busy"},
            {RoomStateButton({.id = "ready", .label = "Ready", .tone = 3})}));
    }
    // Reads the names from the CreateLayout commands in the order they are returned, so comparing
    // with a list also checks the order of creation.
    QStringList createdNames() const {
        QStringList names;
        for (const auto& r : commands("CreateLayout"))
            names << QString::fromStdString(bodyOf(r)["Name"].get<std::string>());
        return names;
    }
    // Opens a new DeviceStore on the same preferences, so the answer is what was persisted and not
    // something the service holds in memory. A failed read gives an empty set, which looks the
    // same as no account seeded.
    QSet<QString> stored(bool lists) {
        DeviceStore store(prefs);
        const auto read = corvane::testing::awaitTask(lists ? store.listsSeededAccounts() : store.seededAccounts());
        return read.ok() ? read.value() : QSet<QString>{};
    }
};

TEST_F(SettingsSeedingTest, SeedsOncePerDeviceAndAccount) {
    seed();
    EXPECT_EQ(createdNames(), (QStringList{"Corvane Quick Replies", "Corvane Room States", "Corvane Status Lists"}));
    // Each of the three layouts is created by one command and filled by another, so three
    // creations come with three replacements.
    EXPECT_EQ(commands("ReplaceLayoutItemSets").size(), 3);
    EXPECT_TRUE(stored(false).contains(key));
    EXPECT_TRUE(stored(true).contains(key));
    const auto lists = corvane::testing::awaitTask(service->settingsLayouts().statusLists());
    // Has to be fatal, because the next line reads index 1.
    ASSERT_EQ(lists.size(), 2);
    EXPECT_EQ(lists[1].name(), "Clients");

    // The total number of commands is compared, not just the creations, so the second pass may not
    // send an update either.
    const qsizetype sent = commandCount();
    seed();
    EXPECT_EQ(commandCount(), sent);
    EXPECT_FALSE(service->settingsSeeding().seedingDefaults());
}

TEST_F(SettingsSeedingTest, APassThatCannotReadWritesNothingAndRunsAgainLater) {
    // Fails the layouts query for as long as the rule is set, so the pass cannot tell whether the
    // account already has its layouts.
    backend->setRouteRule(QStringLiteral("/query#QueryLayouts"), RouteRule::forceStatus(500));
    {
        LogCapture log;
        seed();
        EXPECT_EQ(log.countStartingWith("Seeding defaults skipped: "), 1);
    }
    EXPECT_EQ(commandCount(), 0);
    // Neither mark may be set after a failed read. A mark here would make the pass below skip the
    // account, and its defaults would never be created.
    EXPECT_FALSE(stored(false).contains(key));
    EXPECT_FALSE(stored(true).contains(key));
    EXPECT_FALSE(service->settingsSeeding().seedingDefaults());

    backend->clearRouteRules();
    seed();
    EXPECT_EQ(createdNames().size(), 3);
    EXPECT_TRUE(stored(false).contains(key));
}

TEST_F(SettingsSeedingTest, ASecondCallWhileTheFirstWaitsDoesNothing) {
    // A real one-millisecond sleep makes the pass suspend and give control back to the test, which
    // leaves room for a second call in between.
    service->settingsSeeding().wait = [](std::chrono::milliseconds) -> QCoro::Task<void> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    };
    // A QCoro task starts running when it is called, not when it is awaited, so the pass is
    // already under way on the next line.
    auto first = service->settingsSeeding().seedSettingsDefaults({}, {}, {}, {"Yes"}, {});
    EXPECT_TRUE(service->settingsSeeding().seedingDefaults());
    // This call finishes while the first is still held in its task. With only replies given, a
    // single pass creates one layout, so a second name in the list below would mean both passes
    // had run.
    corvane::testing::awaitTask(service->settingsSeeding().seedSettingsDefaults({}, {}, {}, {"Yes"}, {}));
    corvane::testing::awaitTask(std::move(first));
    EXPECT_EQ(createdNames(), QStringList{"Corvane Quick Replies"});
}

TEST_F(SettingsSeedingTest, AnAccountSeededWithoutListsGetsOnlyTheLists) {
    // Sets only the general mark and leaves the lists mark unset. The two are kept apart so that
    // an account seeded before still gets its status lists, without a second copy of the replies
    // and room states.
    ASSERT_TRUE(corvane::testing::awaitTask(DeviceStore(prefs).addSeededAccount(key)).ok());
    seed();
    EXPECT_EQ(createdNames(), QStringList{"Corvane Status Lists"});
    EXPECT_TRUE(stored(true).contains(key));
    const qsizetype sent = commandCount();
    seed();
    EXPECT_EQ(commandCount(), sent);
}

TEST_F(SettingsSeedingTest, UnreachableAccountSettingsThrowAndSaveNothing) {
    // Unlike the 500 above, the request itself succeeds here, but the answer holds no layouts.
    // That too must count as unreachable and not as an account with default settings, or a later
    // save could write defaults over real ones.
    backend->setRouteRule(QStringLiteral("/query#QueryLayouts"),
                          RouteRule::forceStatus(200, -1, QByteArrayLiteral("{\"Items\":[]}")));
    EXPECT_TRUE(corvane::testing::awaitTask(throwsUnreachable(service.get())));
    EXPECT_FALSE(corvane::testing::awaitTask(service->settingsLayouts().saveAccountSettings(
        corvane::testing::testPass(), corvane::models::AccountSettings())));
    EXPECT_FALSE(corvane::testing::awaitTask(
        service->settingsLayouts().saveStaffDays(corvane::testing::testPass(), corvane::models::StaffDays())));
    EXPECT_EQ(commandCount(), 0);
}

namespace {

// Starts both passes before awaiting either. Awaiting the first call directly would let it finish
// before the second began, and the two would no longer overlap. The button lists are locals of
// this coroutine, so they live until both passes are done.
QCoro::Task<void> seedBoth(SignalRPageService* a, SignalRPageService* b) {
    const QList<RoomStateButton> people{RoomStateButton({.id = "in", .label = "In", .tone = 2})};
    const QList<RoomStateButton> patients{RoomStateButton({.id = "waiting", .label = "Waiting", .tone = 1})};
    const QList<RoomStateButton> rooms{RoomStateButton({.id = "ready", .label = "Ready", .tone = 3})};
    const QStringList replies{"On my way", "Busy"};
    QCoro::Task<void> first =
        a->settingsSeeding().seedSettingsDefaults(QStringLiteral("Clients"), patients, people, replies, rooms);
    QCoro::Task<void> second =
        b->settingsSeeding().seedSettingsDefaults(QStringLiteral("Clients"), patients, people, replies, rooms);
    co_await std::move(first);
    co_await std::move(second);
}

}  // namespace

TEST_F(SettingsSeedingTest, TwoDevicesSeedingAtOnceLeaveOneLayoutOfEachKind) {
    // A second computer of the account, as after a restart of the backend when all reconnect together.
    corvane::platform::MemoryPreferenceStore otherPrefs;
    corvane::services::PageServiceEnvironment env;
    // Both services talk to the same backend and use the same fixed time, but the second has its
    // own preferences, so a mark left by one device cannot stop the other.
    env.apiBase = QUrl(backend->baseUrl());
    env.netTime = std::make_shared<corvane::platform::NetTime>(&corvane::testing::fixedNetNow);
    SignalRPageService other(std::make_unique<corvane::services::DeliveryCoordinator>(),
                             std::make_unique<corvane::services::Session>(), otherPrefs, env);
    other.waits().delay = [this](std::chrono::milliseconds wait) { return fakeWait(this, wait); };
    // Puts the second service in the same account by hand, then adopts the fixture's token under
    // another device id, "dev-2".
    other.session().applyAccountChannelIds(TestOffice::accountChannelA, TestOffice::emergencyA, TestOffice::masterA);
    other.session().accountId = QString::fromLatin1(TestOffice::accountA);
    other.adoptPreparedSession(token, QStringLiteral("dev-2"), QStringLiteral("Back PC"));
    // Same value as in the fixture, so the random number does not set the two devices apart.
    other.settingsSeeding().random = [](int) { return 0; };

    // Both read the account's layouts before either writes: each finds none.
    RouteRule park = RouteRule::parkAnswer();
    // Holds two answers, one for each device. Later queries are answered at once, so the passes
    // can go on after the release.
    park.times = 2;
    backend->setRouteRule(QStringLiteral("/query#QueryLayouts"), park);
    // Connected before the seeding starts, because the tasks run at once and a signal sent earlier
    // would be missed.
    QSignalSpy parked(backend.get(), &corvane::backend::LocalBackend::answerParked);
    QCoro::Task<void> seeding = seedBoth(service.get(), &other);
    ASSERT_TRUE(corvane::testing::waitForCount(parked, 2));
    EXPECT_EQ(backend->releaseParkedAnswers(), 2);
    corvane::testing::awaitTask(std::move(seeding));

    // Looks at the layouts left in the account and not at the commands, since what matters is the
    // final state, whatever the two devices sent on the way.
    QStringList names;
    for (const auto& layout : backend->state().account(QString::fromLatin1(TestOffice::accountA))->layouts)
        names << layout.name;
    for (const char* kind : {"Corvane Quick Replies", "Corvane Room States", "Corvane Status Lists"})
        EXPECT_EQ(names.count(QString::fromLatin1(kind)), 1) << kind;
    // Awaited while the backend and the second device's preferences still exist.
    corvane::testing::awaitTask(other.dispose());
}
