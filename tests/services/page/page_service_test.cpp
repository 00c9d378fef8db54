// The page service frame and channel selection: streams, disconnect and
// dispose, the diagnostic line, sender labels, and the selection commands
// against the local backend.

#include "services/auth/account_service.h"
#include "services/delivery/signal_fixtures.h"
#include "services/page/page_fixture.h"
#include "services/window/window_log_capture.h"
#include "support/await_task.h"
#include "support/test_pass.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <stdexcept>

using corvane::models::Json;
using corvane::models::NotifySignalBroadcasted;
using corvane::models::SignalFields;
using corvane::services::PageConnectionState;
using corvane::services::PageHubLink;
using corvane::services::SignalRPageService;
using corvane::testing::PageFixture;
using corvane::testing::TestOffice;
using LogCapture = corvane::testing::WindowLogCapture;

namespace {

// Master and emergency are the pinned channels here: selectChannels places them, in this order,
// behind whatever was chosen. The user channel is the one the tests choose freely.
const QString kServiceMaster = QString::fromLatin1(TestOffice::masterA);
const QString kServiceEmergency = QString::fromLatin1(TestOffice::emergencyA);
const QString kServiceUserChannel = QString::fromLatin1(TestOffice::userChannelA);

// The service owns the hub and lets go of it on disconnect, so the count is kept in an int that
// belongs to the test and can still be read afterwards.
struct FakeHub : PageHubLink {
    int* stops;
    bool fail;
    FakeHub(int* s, bool f) : stops(s), fail(f) {}
    QCoro::Task<void> stop() override {
        ++*stops;
        // The count has already gone up, so a failing stop is counted too. As stop() is a
        // coroutine, the exception is held in the task and reaches the caller when it awaits, not
        // at the call.
        if (fail) throw std::runtime_error("socket gone");
        co_return;
    }
};

}  // namespace

using PageServiceTest = PageFixture;

// A hub that fails to stop must not change the outcome: in both rounds the hub is dropped,
// `disconnected` is published once and the line is logged.
TEST_F(PageServiceTest, DisconnectStopsTheHubPublishesDisconnectedAndLogsIt) {
    for (bool failingStop : {false, true}) {
        int stops = 0;
        service->attachHub(std::make_unique<FakeHub>(&stops, failingStop));
        // A spy for each round, so the second one does not count the state published in the first.
        QSignalSpy states(&service->events(), &corvane::services::PageEvents::connectionState);
        LogCapture log;
        corvane::testing::awaitTask(service->disconnect());
        EXPECT_EQ(stops, 1);
        EXPECT_FALSE(service->hasHub());
        ASSERT_EQ(states.size(), 1);
        EXPECT_EQ(states[0][0].value<PageConnectionState>(), PageConnectionState::disconnected);
        EXPECT_TRUE(log.contains("Disconnected."));
        // Kept for the network health screen.
        EXPECT_EQ(service->diagnostics().entries().first().text, "Disconnected.");
    }
}

// Each stream is first shown to work, with one event apiece. Otherwise the silence after dispose
// could simply mean that nothing was ever connected.
TEST_F(PageServiceTest, AfterDisposeEveryStreamIsSilent) {
    QSignalSpy states(&service->events(), &corvane::services::PageEvents::connectionState);
    QSignalSpy ticks(&service->events(), &corvane::services::PageEvents::channelUpdates);
    QSignalSpy layouts(&service->events(), &corvane::services::PageEvents::layoutUpdates);
    QSignalSpy rebound(&service->events(), &corvane::services::PageEvents::sendChannelRebound);
    QSignalSpy expired(&service->events(), &corvane::services::PageEvents::sessionExpired);
    // Room states come from the coordinator and not from the events object, so dispose has to
    // silence two separate sources.
    QSignalSpy rooms(&service->coordinator(), &corvane::services::DeliveryCoordinator::roomStates);

    service->events().publishConnectionState(PageConnectionState::connecting);
    service->events().publishChannelUpdates();
    service->events().publishLayoutUpdate("L1");
    service->events().publishSendChannelRebound("c1");
    service->events().publishSessionExpired();
    service->coordinator().deliverSignal(corvane::testing::statusPage("st-1", false));
    // The room state is waited for, as it may arrive later than the call that caused it. The other
    // signals are counted straight after publishing.
    ASSERT_TRUE(corvane::testing::waitForCount(rooms, 1));
    EXPECT_EQ(states.size(), 1);
    EXPECT_EQ(ticks.size(), 1);
    EXPECT_EQ(layouts.size(), 1);
    EXPECT_EQ(layouts[0][0].toString(), "L1");
    EXPECT_EQ(rebound.size(), 1);
    EXPECT_EQ(expired.size(), 1);
    EXPECT_EQ(rooms.size(), 1);

    corvane::testing::awaitTask(service->dispose());
    EXPECT_TRUE(service->isDisposed());
    EXPECT_TRUE(service->coordinator().isDisposed());
    // dispose disconnects first, so `disconnected` is still heard.
    ASSERT_EQ(states.size(), 2);
    EXPECT_EQ(states[1][0].value<PageConnectionState>(), PageConnectionState::disconnected);

    // These calls must remain harmless after dispose. They are repeated with new values, and every
    // count has to stay where it was.
    service->events().publishConnectionState(PageConnectionState::connected);
    service->events().publishChannelUpdates();
    service->events().publishLayoutUpdate("L2");
    service->events().publishSendChannelRebound("c2");
    service->events().publishSessionExpired();
    service->coordinator().deliverSignal(corvane::testing::statusPage("st-2", false));
    // Choosing channels normally publishes a channel update. After dispose this one must not, so
    // the tick count stays at 1.
    corvane::testing::awaitTask(service->selectChannels(corvane::testing::testPass(), {kServiceUserChannel}));
    // A second dispose must not publish `disconnected` again, hence the two states expected below.
    corvane::testing::awaitTask(service->dispose());
    // Lets pending work run first, so that a late event would show up in the counts.
    ASSERT_TRUE(corvane::testing::settle());
    EXPECT_EQ(states.size(), 2);
    EXPECT_EQ(ticks.size(), 1);
    EXPECT_EQ(layouts.size(), 1);
    EXPECT_EQ(rebound.size(), 1);
    EXPECT_EQ(expired.size(), 1);
    EXPECT_EQ(rooms.size(), 1);
    // Only "st-2" was dropped; "st-1" came before dispose and was delivered.
    EXPECT_EQ(service->coordinator().droppedSignals(), 1);
}

TEST(PageConnectionState, ValuesInTheirOrder) {
    using S = PageConnectionState;
    const QList<S> order = {S::idle, S::connecting, S::connected, S::reconnecting, S::disconnected, S::failed};
    // Ties each state to its number, from idle as 0 to failed as 5. A state inserted in the middle
    // would shift the later ones and fail here.
    for (int i = 0; i < order.size(); ++i) EXPECT_EQ(static_cast<int>(order[i]), i);
    EXPECT_EQ(toText(S::reconnecting), "PageConnectionState.reconnecting");
}

TEST_F(PageServiceTest, ALateListenerHearsOnlyLaterEvents) {
    service->events().publishConnectionState(PageConnectionState::connecting);
    // Connected after the first event on purpose: the stream does not replay its last state, so a
    // listener that needs the current one cannot get it from here.
    QSignalSpy states(&service->events(), &corvane::services::PageEvents::connectionState);
    EXPECT_EQ(states.size(), 0);
    service->events().publishConnectionState(PageConnectionState::connected);
    ASSERT_EQ(states.size(), 1);
    EXPECT_EQ(states[0][0].value<PageConnectionState>(), PageConnectionState::connected);
}

TEST_F(PageServiceTest, ConstructionReadsNothingAndStartsNothing) {
    corvane::platform::MemoryPreferenceStore empty;
    // The first two arguments are null and the store is empty, so the constructor has to finish
    // without using the former or needing stored values.
    SignalRPageService fresh(nullptr, nullptr, empty);
    EXPECT_FALSE(fresh.hasHub());
    EXPECT_FALSE(fresh.deviceId());
    EXPECT_TRUE(fresh.session().selectedChannels().isEmpty());
    EXPECT_EQ(fresh.waits().retryWait(1), std::chrono::milliseconds(1000));
    EXPECT_EQ(fresh.waits().retryWait(2), std::chrono::milliseconds(3000));
    // The wait grows once only: 1000 ms after the first attempt, then 3000 ms for the second and
    // any later one checked here.
    EXPECT_EQ(fresh.waits().retryWait(3), std::chrono::milliseconds(3000));
    // Only the ends of the addresses are checked, which leaves the host open.
    EXPECT_TRUE(fresh.hubUrl().endsWith("/messagehub"));
    EXPECT_TRUE(fresh.queryUrl().toString().endsWith("/query"));
    EXPECT_TRUE(fresh.commandUrl().toString().endsWith("/command"));
    EXPECT_EQ(fresh.diagnostics().offered(), 0);
}

TEST_F(PageServiceTest, TheEnvelopeFollowsTheSession) {
    // The device and tenant are passed empty here, and the envelope must still list all its keys
    // in order.
    service->session().applyConnectionCreated("server-acct", "", "", "", "u1");
    const Json e = service->envelope("cmd_x", 7);
    EXPECT_EQ(keysOf(e), QStringList({"Created", "MessageId", "CorrelationId", "CausationId", "TenantId", "AccountId",
                                      "UserId", "DeviceId", "Application", "Active", "MessageType", "DeviceIdentity"}));
    EXPECT_EQ(e["AccountId"], "server-acct");
    EXPECT_EQ(e["UserId"], "u1");
    // The message id and type come from the caller, while the account and user come from the
    // session.
    EXPECT_EQ(e["MessageType"], 7);
    EXPECT_EQ(e["MessageId"], "cmd_x");
}

TEST_F(PageServiceTest, NamesTheSenderByDeviceNameEmailOrCutDeviceId) {
    service->noteDeviceName("dev-named", "Front Desk");
    struct Case {
        const char* name;
        QString origin;
        QString createdOn;
        QString email;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"named device", "dev-named", "", "nurse.kim@x.test", "Front Desk · Nurse Kim"},
        {"created-on device named", "", "dev-named", "", "Front Desk"},
        {"unknown device with e-mail", "dev-other", "", "nurse.kim@x.test", "Nurse Kim"},
        {"short device id", "abc", "", "", "abc"},
        {"long device id", "0123456789", "", "", QStringLiteral("01234567…")},
        {"nothing known", "", "", "", "Unknown"},
    };
    for (const auto& c : cases) {
        SignalFields f;
        f.originDeviceId = c.origin;
        f.createdOnDevice = c.createdOn;
        f.createdByUser = c.email;
        EXPECT_EQ(service->senderLabel(NotifySignalBroadcasted(f, "s")), c.expected) << c.name;
    }
}

TEST_F(PageServiceTest, SelectingChannelsKeepsThePinnedOnesStoresAndTellsTheBackend) {
    QSignalSpy ticks(&service->events(), &corvane::services::PageEvents::channelUpdates);
    ASSERT_TRUE(
        corvane::testing::awaitTask(service->selectChannels(corvane::testing::testPass(), {kServiceUserChannel})));
    // The chosen channel comes first and the pinned ones follow, even though the call named only
    // one. The session, the command and the store must all hold this same order.
    EXPECT_EQ(service->session().selectedChannels(),
              QStringList({kServiceUserChannel, kServiceMaster, kServiceEmergency}));
    EXPECT_TRUE(service->session().selectionOwned);
    EXPECT_EQ(ticks.size(), 1);
    const auto sent = commands("SelectDeviceChannels");
    ASSERT_EQ(sent.size(), 1);
    const Json body = bodyOf(sent[0]);
    // Looks at the command's own two keys only; the envelope keys come after them.
    EXPECT_EQ(keysOf(body).mid(0, 2), QStringList({"MessageName", "Channels"}));
    EXPECT_EQ(body["Channels"], Json::array({kServiceUserChannel.toStdString(), kServiceMaster.toStdString(),
                                             kServiceEmergency.toStdString()}));
    // A separate store over the same preferences reads what was really written, not what the
    // service holds in memory.
    corvane::services::DeviceStore store(prefs);
    EXPECT_EQ(corvane::testing::awaitTask(store.selectedChannels()).value(),
              QStringList({kServiceUserChannel, kServiceMaster, kServiceEmergency}));
    EXPECT_TRUE(corvane::testing::awaitTask(store.selectionOwned()).value());

    // An empty choice still sends the pinned channels.
    ASSERT_TRUE(corvane::testing::awaitTask(service->selectChannels(corvane::testing::testPass(), {})));
    EXPECT_EQ(bodyOf(commands("SelectDeviceChannels").last())["Channels"],
              Json::array({kServiceMaster.toStdString(), kServiceEmergency.toStdString()}));

    // Without a token the choice is applied and stored here only.
    service->adoptPreparedSession(QString(), "dev-1", "Front PC");
    LogCapture log;
    // False means only that the backend was not told. The choice itself has been applied, as the
    // first selected channel shows.
    EXPECT_FALSE(
        corvane::testing::awaitTask(service->selectChannels(corvane::testing::testPass(), {kServiceUserChannel})));
    EXPECT_TRUE(log.contains("SelectChannels applied locally (not connected)."));
    EXPECT_EQ(service->session().selectedChannels().first(), kServiceUserChannel);
    // Still the two commands from the calls made with a token.
    EXPECT_EQ(commands("SelectDeviceChannels").size(), 2);
    // One update for each of the three calls, including the one applied only locally, so listeners
    // refresh whether or not the backend was reached.
    EXPECT_EQ(ticks.size(), 3);
}

TEST_F(PageServiceTest, TheActiveChannelChangesOnlyWhenTheBackendTookIt) {
    QSignalSpy ticks(&service->events(), &corvane::services::PageEvents::channelUpdates);
    // The channel is selected first, so that it can also become the send channel once it is
    // active.
    service->session().setSelectedChannels({kServiceUserChannel});
    ASSERT_TRUE(
        corvane::testing::awaitTask(service->setActiveChannel(corvane::testing::testPass(), kServiceUserChannel)));
    EXPECT_EQ(service->session().activeChannelId, kServiceUserChannel);
    EXPECT_EQ(service->sendChannelId(), kServiceUserChannel);
    EXPECT_EQ(bodyOf(commands("SetActiveChannel").last())["NewChannel"], kServiceUserChannel.toStdString());
    EXPECT_EQ(ticks.size(), 1);

    failCommand("SetActiveChannel");
    // The backend is asked before anything changes here. A refusal therefore leaves the earlier
    // channel active and publishes no update.
    EXPECT_FALSE(corvane::testing::awaitTask(service->setActiveChannel(corvane::testing::testPass(), kServiceMaster)));
    EXPECT_EQ(service->session().activeChannelId, kServiceUserChannel);
    EXPECT_EQ(ticks.size(), 1);

    LogCapture log;
    EXPECT_FALSE(corvane::testing::awaitTask(service->setActiveChannel(corvane::testing::testPass(), "")));
    EXPECT_TRUE(log.contains("SetActiveChannel skipped: empty channelId."));
    service->adoptPreparedSession(QString(), "dev-1", "Front PC");
    EXPECT_FALSE(corvane::testing::awaitTask(service->setActiveChannel(corvane::testing::testPass(), kServiceMaster)));
    EXPECT_TRUE(log.contains("SetActiveChannel skipped: no JWT (not connected)."));
    // One command was accepted and one refused. The calls with an empty id and without a token
    // stopped before posting.
    EXPECT_EQ(commands("SetActiveChannel").size(), 2);
}
