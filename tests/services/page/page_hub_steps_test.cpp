// What the hub's messages do to the page service: device echoes on the selection,
// the active channel and device names; the one-time removal of the account
// channel; channel notices with fork overrides and the send-channel rebound;
// system channel ids filled from the channel list; prepareSession's store reads;
// an account mismatch surfaced; dispose ending a channel-name wait.

#include "page_fixture.h"
#include "support/wait_until.h"

#include "platform/connect_failure.h"
#include "services/page/page_hub_wiring.h"
#include "services/stores/device_choice_stores.h"
#include "support/await_task.h"
#include "support/page_samples.h"

#include <QSignalSpy>

namespace corvane::testing {
namespace {

using models::Json;
using services::ChannelChange;
using services::DeviceEcho;
using services::DeviceStore;
using services::PageConnectionState;

const QString kStepsMaster = QString::fromLatin1(TestOffice::masterA);
const QString kStepsEmergency = QString::fromLatin1(TestOffice::emergencyA);
const QString kAccountChannel = QString::fromLatin1(TestOffice::accountChannelA);
const QString kStepsUserChannel = QString::fromLatin1(TestOffice::userChannelA);

// The count goes up as soon as the function is called, since a QCoro task runs at once up to its
// first suspension. `calls` is a plain pointer, so the counter must outlive the task.
QCoro::Task<QList<models::ChannelItem>> countedEmptyList(int* calls) {
    ++*calls;
    co_return QList<models::ChannelItem>();
}

// QCoro cannot carry an exception_ptr as a task result.
struct Outcome {
    // Null means that the call ended without an exception.
    std::exception_ptr error;
};

// Turns a throw from `prepareSession` into a returned value, so a test can check for success or
// rethrow the exception to look at its type. The token is taken by value, so the coroutine frame
// holds its own copy.
QCoro::Task<Outcome> tryPrepare(services::SignalRPageService* service, QString token) {
    Outcome outcome;
    try {
        QCoro::Task<QString> preparing = service->prepareSession(QStringLiteral("dev-9"), QString(), token);
        co_await std::move(preparing);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

struct PageHubStepsTest : PageFixture {
    void TearDown() override {
        PageFixture::TearDown();
        // Registration posts and channel queries started by the steps end first.
        corvane::testing::settle();
    }
    services::PageHubWiring& wiring() { return service->hubWiring(); }

    // The count covers the whole test, so a caller that wants the queries of one step takes it
    // before and after.
    int channelListQueries() const {
        int n = 0;
        for (const auto& r : backend->requestsTo(QStringLiteral("/query")))
            if (r.messageName() == u"QueryChannelList") ++n;
        return n;
    }

    // Puts the session back to a known start: the three system channel ids, the account and device
    // `dev-1`, with no chosen channel, no active channel and no names. Only `owned` varies.
    void resetSession(bool owned) {
        services::Session& session = service->session();
        // The new value is assigned into the service's own session object, so references to it
        // stay valid.
        session = services::Session();
        session.applyAccountChannelIds(kAccountChannel, kStepsEmergency, kStepsMaster);
        session.accountId = QString::fromLatin1(TestOffice::accountA);
        session.deviceId = QStringLiteral("dev-1");
        session.selectionOwned = owned;
    }
};

TEST_F(PageHubStepsTest, DeviceEchoesChangeOnlyWhatTheyMayChange) {
    struct Case {
        const char* name;
        bool self;
        bool owned;
        QStringList echoed;
        QStringList selection;
        std::optional<QString> active;
    };
    // After a reset the selection reads master, emergency, so that result means the echo changed
    // nothing in it. Only this device's echo, with a list that is not empty and no choice made
    // here before, replaces the selection; the account channel is then left out and the two system
    // channels follow. The active channel is taken from each echo of this device, even when its
    // list is ignored.
    const QList<Case> cases{
        {"another device", false, false, {kStepsUserChannel}, {kStepsMaster, kStepsEmergency}, std::nullopt},
        {"this device, never chosen here",
         true,
         false,
         {kAccountChannel, kStepsUserChannel},
         {kStepsUserChannel, kStepsMaster, kStepsEmergency},
         kStepsUserChannel},
        {"this device, chosen here",
         true,
         true,
         {kStepsUserChannel},
         {kStepsMaster, kStepsEmergency},
         kStepsUserChannel},
        {"this device, empty list", true, false, {}, {kStepsMaster, kStepsEmergency}, kStepsUserChannel},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh session, or the active channel set by one case would hide
        // a miss in the next.
        resetSession(c.owned);
        QSignalSpy ticks(&service->events(), &corvane::services::PageEvents::channelUpdates);
        DeviceEcho echo;
        echo.messageName = QStringLiteral("NotifyDeviceChanged");
        echo.selected = c.echoed;
        echo.activeChannelId = kStepsUserChannel;
        echo.accountChannelId = kAccountChannel;
        echo.masterChannelId = kStepsMaster;
        echo.emergencyChannelId = kStepsEmergency;
        echo.deviceId = QStringLiteral("hash");
        echo.originDeviceId = QStringLiteral("dev-2");
        echo.name = QStringLiteral("Back Office");
        // The ids in the echo are the same in each case, so this flag alone makes it an echo of
        // this device.
        echo.isSelf = c.self;
        wiring().handleDeviceChannels(echo);
        EXPECT_EQ(service->session().selectedChannels(), c.selection) << c.name;
        EXPECT_EQ(service->session().activeChannelId, c.active) << c.name;
        // The name is filed under the origin device id, not under `deviceId`, and also when the
        // echo is from another device.
        EXPECT_EQ(wiring().deviceNames().nameOf(QStringLiteral("dev-2")), QStringLiteral("Back Office")) << c.name;
        // Each echo must announce a change, but the number of announcements is left open.
        EXPECT_GE(ticks.size(), 1) << c.name;
    }
    // The emergency channel is remembered for the emergency screens.
    EXPECT_TRUE(services::KnownEmergencyIdsStore(prefs).read().contains(kStepsEmergency));
}

TEST_F(PageHubStepsTest, TheAccountChannelLeavesTheSelectionOnlyOnce) {
    resetSession(false);
    service->session().setSelectedChannels({kAccountChannel, kStepsUserChannel});
    // The first call takes the account channel out and sets the flag that stops later calls from
    // doing so.
    wiring().maybeStripAccountOnce();
    EXPECT_FALSE(service->session().isSelected(kAccountChannel));
    EXPECT_TRUE(wiring().accountUnpinMigrated());
    // The flag is also written to the device store, so that a later run can read it back. A failed
    // read counts as false here and fails the test.
    EXPECT_TRUE(corvane::testing::awaitTask(DeviceStore(prefs).accountUnpinMigrated()).valueOr(false));

    // A later choice may include it again.
    service->session().setSelectedChannels({kAccountChannel});
    wiring().maybeStripAccountOnce();
    EXPECT_TRUE(service->session().isSelected(kAccountChannel));
}

TEST_F(PageHubStepsTest, ChannelNoticesClearOverridesReloadNamesAndReboundTheSendChannel) {
    struct Case {
        const char* name;
        ChannelChange change;
        bool overrideCleared;
        bool reload;
        bool rebound;
    };
    // In the first case the notice comes from `dev-1`, this device, and names layout `L2`, the one
    // the override holds, so the override has done its work and is cleared. Notices from `dev-2`
    // leave it alone and reload the channel names. The rebound is sent only when the changed
    // channel is also the send channel, so the third case reloads without it.
    const QList<Case> cases{
        {"own fork converged", {kStepsMaster, QStringLiteral("L2"), QStringLiteral("dev-1")}, true, false, false},
        {"remote change of the send channel",
         {kStepsMaster, QStringLiteral("L3"), QStringLiteral("dev-2")},
         false,
         true,
         true},
        {"remote change of another channel",
         {kStepsUserChannel, QStringLiteral("L2"), QStringLiteral("dev-2")},
         false,
         true,
         false},
    };
    // The rebound column relies on the master channel being the send channel, so this is checked
    // before the cases run.
    ASSERT_EQ(service->sendChannelId(), kStepsMaster);
    for (const Case& c : cases) {
        // Set again in each round, because the first case clears it and the later ones must show
        // that it stays.
        service->layouts().setLayoutOverride(kStepsMaster, QStringLiteral("L2"));
        QSignalSpy rebound(&service->events(), &corvane::services::PageEvents::sendChannelRebound);
        QSignalSpy ticks(&service->events(), &corvane::services::PageEvents::channelUpdates);
        const int queriesBefore = channelListQueries();
        wiring().handleChannelChanged(c.change);
        EXPECT_EQ(service->layouts().layoutOverride(kStepsMaster).isEmpty(), c.overrideCleared) << c.name;
        EXPECT_EQ(rebound.size(), c.rebound ? 1 : 0) << c.name;
        if (c.rebound) {
            EXPECT_EQ(rebound.first().first().toString(), kStepsMaster);
        }
        if (c.reload) {
            // The update signal marks the end of the reload, so the query count and the names are
            // read only after it.
            ASSERT_TRUE(corvane::testing::waitForCount(ticks, 1)) << c.name;
            EXPECT_EQ(channelListQueries(), queriesBefore + 1) << c.name;
            EXPECT_EQ(service->channelName(kStepsUserChannel), QStringLiteral("Hygiene"));
            EXPECT_TRUE(service->channels().isLiveChannel(kStepsUserChannel));
        } else {
            // There is no signal to wait for when nothing should happen, so the event loop is left
            // to settle first; a query started by mistake would then show in the count.
            ASSERT_TRUE(corvane::testing::settle());
            EXPECT_EQ(channelListQueries(), queriesBefore) << c.name;
        }
    }
    // Names are kept for the next run.
    EXPECT_EQ(corvane::testing::awaitTask(DeviceStore(prefs).channelNames()).valueOr({}).value(kStepsMaster),
              QStringLiteral("Front Desk"));
}

TEST_F(PageHubStepsTest, MissingSystemChannelIdsComeFromTheChannelList) {
    services::Session& session = service->session();
    // A blank session forgets the ids that SetUp gave it. The account id and device id are put
    // back, the three system channel ids stay unknown.
    session = services::Session();
    session.accountId = QString::fromLatin1(TestOffice::accountA);
    session.deviceId = QStringLiteral("dev-1");
    session.setSelectedChannels({kAccountChannel, kStepsUserChannel});
    corvane::testing::awaitTask(wiring().ensureSystemChannelIds());
    EXPECT_EQ(session.accountChannelId, kAccountChannel);
    EXPECT_EQ(session.masterChannelId, kStepsMaster);
    EXPECT_EQ(session.emergencyChannelId, kStepsEmergency);
    // Filling in the ids also tidies the selection: the account channel, now recognised, is taken
    // out, and master and emergency are added after the user channel.
    EXPECT_EQ(session.selectedChannels(), (QStringList{kStepsUserChannel, kStepsMaster, kStepsEmergency}));
    EXPECT_TRUE(services::KnownEmergencyIdsStore(prefs).read().contains(kStepsEmergency));
    // The changed selection is saved as well, so the device store must hold the same list in the
    // same order.
    EXPECT_EQ(corvane::testing::awaitTask(DeviceStore(prefs).selectedChannels()).valueOr({}),
              session.selectedChannels());

    // All known: no query.
    const int queries = channelListQueries();
    corvane::testing::awaitTask(wiring().ensureSystemChannelIds());
    EXPECT_EQ(channelListQueries(), queries);
}

TEST_F(PageHubStepsTest, PrepareSessionReadsTheStoresAndNeedsAnAccount) {
    DeviceStore store(prefs);
    // Each write is checked, because a failed one would otherwise look like a fault in what
    // `prepareSession` reads back.
    EXPECT_TRUE(corvane::testing::awaitTask(store.setSelectedChannels({kStepsUserChannel})));
    EXPECT_TRUE(corvane::testing::awaitTask(store.setSelectionOwned()));
    EXPECT_TRUE(corvane::testing::awaitTask(store.setAccountUnpinMigrated()));
    EXPECT_TRUE(corvane::testing::awaitTask(store.setChannelNames({{kStepsUserChannel, QStringLiteral("Hygiene")}})));
    EXPECT_TRUE(corvane::testing::awaitTask(store.setDeviceName(QStringLiteral("Back Office"))));
    QSignalSpy ticks(&service->events(), &corvane::services::PageEvents::channelUpdates);
    QSignalSpy states(&service->events(), &corvane::services::PageEvents::connectionState);

    EXPECT_FALSE(corvane::testing::awaitTask(tryPrepare(service.get(), token)).error);
    const services::Session& session = service->session();
    // The stored list holds only the user channel; master and emergency are added behind it, so
    // the expected list is longer than what was saved.
    EXPECT_EQ(session.selectedChannels(), (QStringList{kStepsUserChannel, kStepsMaster, kStepsEmergency}));
    EXPECT_TRUE(session.selectionOwned);
    EXPECT_EQ(session.channelNames.value(kStepsUserChannel), QStringLiteral("Hygiene"));
    EXPECT_EQ(session.accountId, QString::fromLatin1(TestOffice::accountA));
    EXPECT_EQ(session.deviceId, QStringLiteral("dev-9"));
    EXPECT_EQ(service->deviceId(), QStringLiteral("dev-9"));
    EXPECT_TRUE(wiring().accountUnpinMigrated());
    // Several stored values are taken over, but listeners are told once.
    EXPECT_EQ(ticks.size(), 1);

    // The same owner with an empty account gives a token that names no account, which
    // `prepareSession` must refuse by throwing.
    const QString noAccount = backend->issueAccessToken(TestOffice::ownerA, QString());
    const std::exception_ptr error = corvane::testing::awaitTask(tryPrepare(service.get(), noAccount)).error;
    ASSERT_TRUE(error);
    // Rethrowing is how the type of a stored exception can be checked.
    EXPECT_THROW(std::rethrow_exception(error), platform::MissingAccountConnectException);
    // The spy has been listening since before the first call, so neither the successful nor the
    // refused preparation reports a connection state. The next check shows that neither began a
    // hub connection.
    EXPECT_TRUE(states.isEmpty());
    EXPECT_TRUE(backend->requestsTo(QStringLiteral("/messagehub/negotiate")).isEmpty());
}

// Before the hub's echo of this device names the emergency channel, its pages pass the
// channel filter when this computer stored the one emergency channel it met before.
TEST_F(PageHubStepsTest, TheEmergencyChannelThisComputerStoredPassesTheFilterFromTheStart) {
    // `stored` is what the preferences hold before the session is prepared, and `allowed` is
    // whether a page on the emergency channel then passes the filter.
    struct Row {
        const char* name;
        QStringList stored;
        bool allowed;
    };
    const Row rows[] = {
        {"none stored (a first sign-in)", {}, false},
        {"the one met before", {kStepsEmergency}, true},
        {"two met before: which is the account's now is not known", {kStepsEmergency, kStepsUserChannel}, false},
    };
    const models::NotifySignalBroadcasted page =
        pageFromElsewhere(QStringLiteral("sos"), kStepsEmergency, QStringLiteral("EMERGENCY: Room 3"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // SetUp gave the session the emergency channel id, which would let the page pass by
        // itself. A blank session leaves the stored ids as the only source.
        service->session() = services::Session();
        services::KnownEmergencyIdsStore known(prefs);
        // The rows share one preference store, so ids added by an earlier row must go first.
        // Without this the last row's result would depend on the order of the table.
        known.clear();
        for (const QString& id : row.stored) known.add(id);
        EXPECT_FALSE(corvane::testing::awaitTask(tryPrepare(service.get(), token)).error);
        EXPECT_EQ(service->session().allows(page), row.allowed);
        // The stored id only opens the filter. The selection stays without the emergency channel
        // in all three rows.
        EXPECT_FALSE(service->session().isSelected(kStepsEmergency)) << "nothing is selected for it";
    }
}

TEST_F(PageHubStepsTest, AnAccountMismatchIsSurfaced) {
    QSignalSpy mismatch(&service->events(), &corvane::services::PageEvents::accountMismatchChanged);
    // The device id is `DEV-1` while the session has `dev-1`. The connection id is still taken
    // over below, so this difference in casing does not matter.
    Json message{{"MessageName", "NotifyConnectionCreated"},
                 {"OriginAccountId", "other-account"},
                 {"Connections", Json::array({Json{{"DeviceId", "DEV-1"}, {"ConnectionId", "c-1"}}})}};
    // The hub delivers a message as an array of arguments, and the message itself is a JSON text
    // inside it, which is why it is dumped to a string first.
    wiring().messages().onReceiveMessage(Json::array({message.dump()}));
    ASSERT_EQ(mismatch.size(), 1);
    EXPECT_TRUE(mismatch.first().first().toBool());
    // The account named by the server is kept in its own field, next to the connection id, so the
    // mismatch does not stop the rest of the message from being used.
    EXPECT_EQ(service->session().serverAccountId, QStringLiteral("other-account"));
    EXPECT_EQ(service->session().connectionId, QStringLiteral("c-1"));
}

TEST_F(PageHubStepsTest, DisposeEndsAChannelNameLoadWaitingBetweenAttempts) {
    int calls = 0;
    // The loader is given a list that stays empty, so the load cannot finish with names and goes
    // on to wait for another attempt.
    wiring().setChannelList([&calls] { return countedEmptyList(&calls); }, {});
    // The task is kept but not awaited, since it would not end by itself in this state. The first
    // call has already been made when this line returns.
    [[maybe_unused]] auto load = wiring().names().load();
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(wiring().names().namesLoading());
    corvane::testing::awaitTask(service->dispose());
    // If dispose had left the wait running, the event loop could now start the next attempt, and
    // the counter would go to 2.
    ASSERT_TRUE(corvane::testing::settle());
    EXPECT_EQ(calls, 1);
    // With the pointer empty, the fixture's TearDown does not dispose the service a second time.
    service.reset();
}

}  // namespace
}  // namespace corvane::testing
