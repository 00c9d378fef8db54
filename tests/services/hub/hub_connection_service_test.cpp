// The session's hub link against the local backend: identity and address, the
// states it reports, reconnects with the refreshed token, a final server close
// followed by a reconnect, refusals, the expiry check and the re-seed rules.

#include "services/hub/hub_connection_service.h"

#include "backend/backend_test_support.h"
#include "platform/connect_failure.h"
#include "platform/credential_store.h"
#include "platform/preferences/memory_preference_store.h"
#include "services/auth/auth_service.h"
#include "services/auth/token_refresher.h"
#include "services/auth/token_store.h"
#include "services/cloud/reconnect_health.h"
#include "services/delivery/delivery_coordinator.h"
#include "services/hub/hub_message_handler.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

namespace corvane::services {
namespace {

using backend::RouteRule;
using backend::testing::TestOffice;
using models::Json;
using namespace std::chrono_literals;

// Answers each retry question with 1 ms, whatever the context says, and never with an empty value.
// Tests that install it see a reconnect almost at once and never run out of attempts, so they can
// wait for the connected state without sitting through real back-off times.
class QuickHubPolicy : public platform::HubRetryPolicy {
public:
    std::optional<std::chrono::milliseconds> nextRetryDelay(const platform::HubRetryContext&) override { return 1ms; }
};

// Carries the failure of a connect as a value. The pointer is null when the connect succeeded, so
// a test can check it as a boolean and still hand the original exception to
// classifyConnectFailure.
struct ConnectOutcome {
    std::exception_ptr error;
};

// Turns a throwing connect into one that returns its exception. The strings are taken by value
// because a coroutine copies such parameters into its frame, where they stay alive across the
// suspension; the service is held by reference and must outlive the task.
QCoro::Task<ConnectOutcome> tryConnect(HubConnectionService& service, QString device, QString email, QString account) {
    ConnectOutcome outcome;
    try {
        co_await service.connect(device, email, account);
    } catch (...) {
        // current_exception gives a usable pointer only while the exception is being handled, so
        // it is stored here and returned after the block.
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

// Runs a real HubConnectionService against a backend started for each test, and records what the
// service reports: link states in `states`, log lines in `lines`. Tests provoke an event on the
// backend or through the service's hooks, then compare the two lists with exact expectations.
class HubConnectionServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend comes first because the refresher and the hub address below are built from
        // its base URL.
        backend = backend::testing::startBackend();
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // backend without checking it again.
        ASSERT_TRUE(backend);
        token = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA);
        netTime = std::make_shared<platform::NetTime>();
        http = std::make_shared<platform::NetTimeClient>(netTime);
        refresher = std::make_unique<TokenRefresher>(credentials, prefs, netTime, backend->baseUrl());
        health = std::make_unique<ReconnectHealth>();
        // The service gets the same refresher object that the fixture keeps, so a token renewed
        // through the fixture is the one the service later reads.
        service =
            std::make_unique<HubConnectionService>(*health, http, QUrl(backend->baseUrl() + "/messagehub"),
                                                   refresher.get(), [this](const QString& line) { lines << line; });
        // Connected before any test can call connect, so the first "connecting" report is already
        // in the list.
        QObject::connect(service.get(), &HubConnectionService::stateReported,
                         [this](HubLinkState s) { states.append(s); });
    }

    // Replaces the retry policy through the tuning hook. The tests call it before connect(); a
    // test that leaves it out goes through the real waits of the service's own policy.
    void quickRetries() {
        service->setHubTuning(
            [](platform::HubConnection::Options& o) { o.retryPolicy = std::make_shared<QuickHubPolicy>(); });
    }

    // Performs the two steps of a session start in their needed order: prepareSession takes the
    // token and yields the account, then the connect uses that account. A missing account throws
    // out of prepareSession, while a failure of the connect itself comes back in the outcome.
    ConnectOutcome connect() {
        const QString account = service->prepareSession(QStringLiteral("dev-1"), QString(), token);
        // The e-mail passed here deliberately differs from the one in the token, so the identity
        // check in the first test can tell which of the two is sent.
        auto outcome = corvane::testing::awaitTask(
            tryConnect(*service, QStringLiteral("dev-1"), QStringLiteral("given@a.test"), account));
        // Later waits start after the reports of this connect. With connecting and connected
        // recorded the cursor is 2, so waiting for connected means a new report and not the one at
        // index 1.
        stateCursor = states.size();
        return outcome;
    }

    // Waits for the next report of `state` after the one the previous call found: two reports
    // that come in one turn of the event loop are both seen.
    bool waitForState(HubLinkState state) {
        // indexOf answers -1 until the state turns up at or after the cursor. Example: from cursor
        // 2, reconnecting is found at 2 and moves the cursor to 3; the next wait for connected
        // then accepts index 3 or later.
        qsizetype at = -1;
        if (!corvane::testing::waitUntil([&] { return (at = states.indexOf(state, stateCursor)) >= 0; })) return false;
        stateCursor = at + 1;
        return true;
    }
    // Index in `states` from which the next wait searches. It is not reset when a test clears the
    // list, but connect() sets it again.
    qsizetype stateCursor = 0;

    // For lines whose tail the test can't predict, such as the error text after "onreconnecting:
    // ".
    bool anyLineStartsWith(const QString& prefix) const {
        for (const QString& line : lines)
            if (line.startsWith(prefix)) return true;
        return false;
    }

    std::unique_ptr<backend::LocalBackend> backend;
    QString token;
    std::shared_ptr<platform::NetTime> netTime;
    std::shared_ptr<platform::NetTimeClient> http;
    // Both stores start empty, so the refresher has no stored session unless the test saves one.
    platform::MemoryCredentialStore credentials;
    platform::MemoryPreferenceStore prefs;
    std::unique_ptr<TokenRefresher> refresher;
    // The service is given a reference to this object and a plain pointer to the refresher. Both
    // are declared before the service, so they are destroyed after it.
    std::unique_ptr<ReconnectHealth> health;
    std::unique_ptr<HubConnectionService> service;
    QList<HubLinkState> states;
    QStringList lines;
};

TEST_F(HubConnectionServiceTest, ConnectsWithTheIdentityAndKeepsTheQueryOutOfTheLog) {
    // The spy is set up before connecting so that a message arriving right behind the handshake is
    // counted too.
    QSignalSpy messages(service.get(), &HubConnectionService::receiveMessage);
    const auto outcome = connect();
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(states, (QList<HubLinkState>{HubLinkState::connecting, HubLinkState::connected}));
    EXPECT_TRUE(lines.contains(QStringLiteral("Connecting to %1/messagehub (account=%2, tenant=corvane, device=dev-1)…")
                                   .arg(backend->baseUrl(), TestOffice::accountA)));
    EXPECT_TRUE(lines.contains(QStringLiteral("CONNECTED (state=Connected). Waiting for NotifyConnectionCreated…")));
    // The hub address carries the identity and the token in its query. Looking for a question mark
    // as well as the token catches a logged address even where the token is cut short or encoded.
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(token)) << line.toStdString();
        EXPECT_FALSE(line.contains(u'?')) << line.toStdString();
    }
    EXPECT_TRUE(health->lastConnectAt());
    EXPECT_TRUE(service->connectedOnce());
    EXPECT_TRUE(service->expiryCheckRunning());
    ASSERT_TRUE(corvane::testing::waitForCount(messages, 1));

    // The identity names the token's e-mail claim, the account and the device.
    const auto negotiate = backend->requestsTo("/messagehub/negotiate");
    ASSERT_EQ(negotiate.size(), 1);
    // The value is read still percent-encoded, decoded once, and then taken through base64.
    // Letting the query class decode it first would make the second decoding act on text that is
    // already plain.
    const QUrlQuery query(QUrl(QString::fromLatin1(negotiate.first().target)));
    const QByteArray identity = QByteArray::fromBase64(
        QByteArray::fromPercentEncoding(query.queryItemValue("identity", QUrl::FullyEncoded).toLatin1()));
    const auto json = models::parseJson(QString::fromUtf8(identity));
    ASSERT_TRUE(json);
    EXPECT_EQ((*json)["Email"], TestOffice::ownerA);
    EXPECT_EQ((*json)["Account"], TestOffice::accountA);
    EXPECT_EQ((*json)["DeviceId"], "dev-1");
}

TEST_F(HubConnectionServiceTest, NoAccountFailsBeforeAnythingIsPublished) {
    // A token with an empty account claim, combined with an empty fallback below, leaves nothing
    // to group the connection under.
    token = backend->issueAccessToken(TestOffice::ownerA, QString());
    EXPECT_THROW(service->prepareSession(QStringLiteral("dev-1"), QString(), token),
                 platform::MissingAccountConnectException);
    // The refusal is thrown by prepareSession itself, so no state is reported and no request
    // reaches the hub.
    EXPECT_TRUE(states.isEmpty());
    EXPECT_TRUE(backend->requestsTo("/messagehub/negotiate").isEmpty());
    EXPECT_TRUE(anyLineStartsWith(
        QStringLiteral("⚠️ outseta:accountUid missing from JWT — using fallback account (\"\").")));
    // The same token is accepted once a fallback account exists, which shows that the missing
    // account alone caused the refusal.
    EXPECT_EQ(service->prepareSession(QStringLiteral("dev-1"), QStringLiteral("fallback"), token), "fallback");
}

TEST_F(HubConnectionServiceTest, ADroppedSocketReconnectsWithTheRefreshedToken) {
    ASSERT_FALSE(connect().error);
    // A signed-in session the refresher renews on the account service.
    AuthService auth(netTime, backend->baseUrl() + QStringLiteral("/api/v1/authentication"), backend->baseUrl());
    // The link was opened with a token issued directly by the backend. Signing in separately
    // supplies the refresh token that a renewal needs.
    const SignInResult signedIn = corvane::testing::awaitTask(
        auth.signIn(QString::fromLatin1(TestOffice::ownerA), QString::fromLatin1(TestOffice::password), "dev-1"));
    ASSERT_TRUE(signedIn.refreshToken);
    // The session must be in the same credential and preference stores that the refresher was
    // built on before a renewal is asked for.
    ASSERT_TRUE(
        corvane::testing::awaitTask(TokenStore(credentials, prefs).setSession(signedIn.jwt, signedIn.refreshToken))
            .ok());
    const std::optional<QString> renewed = corvane::testing::awaitTask(refresher->ensureFresh(true));
    // If the renewed token equalled the first one, the check on the second negotiate could not
    // show which token was used.
    ASSERT_TRUE(renewed && *renewed != token);
    const QString fresh = *renewed;
    // Nothing was handed to the service after the renewal, yet it reports the new token, because
    // it shares the refresher.
    EXPECT_EQ(service->jwt(), fresh);

    QSignalSpy reconnected(service.get(), &HubConnectionService::reconnected);
    backend->hub().dropConnections();
    // The first wait of the kiosk policy at level 0: 500 to 1500 ms.
    ASSERT_TRUE(corvane::testing::waitForCount(reconnected, 1));
    // mid(2) leaves out connecting and connected from the first connect, so only the reports
    // caused by the drop are compared.
    EXPECT_EQ(states.mid(2), (QList<HubLinkState>{HubLinkState::reconnecting, HubLinkState::connected}));
    EXPECT_TRUE(anyLineStartsWith(QStringLiteral("onreconnecting: "))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("onreconnected: ") + reconnected.first().first().toString()));
    EXPECT_EQ(health->episodeCount(), 1);
    const auto negotiate = backend->requestsTo("/messagehub/negotiate");
    // One negotiate for the first connect and one for the reconnect. The last one must carry the
    // renewed token, since the address is built anew for the reconnect.
    ASSERT_EQ(negotiate.size(), 2);
    EXPECT_TRUE(negotiate.last().target.contains("access_token=" + fresh.toUtf8()));
    // Neither token may appear in a log line, also not in the error text that the dropped link
    // produces.
    for (const QString& line : lines) EXPECT_FALSE(line.contains(token) || line.contains(fresh)) << line.toStdString();
}

TEST_F(HubConnectionServiceTest, AServerCloseWithoutReconnectIsFollowedByAReconnect) {
    quickRetries();
    ASSERT_FALSE(connect().error);
    // The last argument is the close message's reconnect flag. Even with it false the service goes
    // on to reconnect, which the two waits below confirm.
    backend->hub().sendClose(TestOffice::accountA, QStringLiteral("Server is shutting down."), false);
    ASSERT_TRUE(waitForState(HubLinkState::reconnecting));
    ASSERT_TRUE(waitForState(HubLinkState::connected));
    // The link goes from connected to reconnecting directly, so a listener never sees a
    // disconnected state for a close that is being recovered.
    EXPECT_FALSE(states.contains(HubLinkState::disconnected));
    // The close reason and the health figures share one line. This is the first drop, so the
    // instability level goes from 0 to 1 and the episode count is 1.
    EXPECT_TRUE(
        lines.contains(QStringLiteral("onreconnecting: Server returned an error on close: Server is shutting down. "
                                      "[instability 0 -> 1, episode 1]")));
}

TEST_F(HubConnectionServiceTest, NinetySecondsOfServerSilenceIsAnEpisode) {
    qint64 monotonic = 0;
    service->setHubTuning([&](platform::HubConnection::Options& o) {
        o.retryPolicy = std::make_shared<QuickHubPolicy>();
        // The hub's clock is replaced by a number the test moves by hand, and the 5 ms tick makes
        // the silence check notice the jump quickly, so the test does not spend the real minute
        // and a half.
        o.clock = [&] { return monotonic; };
        o.livenessTick = 5ms;
    });
    ASSERT_FALSE(connect().error);
    // The clock counts milliseconds: 90000 is exactly the 90 seconds at which the silence has to
    // count as a timeout.
    monotonic += 90000;
    ASSERT_TRUE(waitForState(HubLinkState::reconnecting));
    EXPECT_TRUE(
        lines.contains(QStringLiteral("onreconnecting: Server timeout elapsed without receiving a message from "
                                      "the server. [instability 0 -> 1, episode 1]")));
    ASSERT_TRUE(waitForState(HubLinkState::connected));
}

TEST_F(HubConnectionServiceTest, SurvivesABackendRestart) {
    quickRetries();
    ASSERT_FALSE(connect().error);
    // The port is read before the backend is destroyed. The service keeps the address it was built
    // with, so the second backend must listen on the same port to be found.
    const quint16 port = backend->port();
    // Destroying the backend ends the link from the server's side, and with nothing listening the
    // 1 ms retries fail until the new one starts.
    backend.reset();
    ASSERT_TRUE(waitForState(HubLinkState::reconnecting));

    backend::BackendSettings settings;
    settings.port = port;
    settings.tokenSecret = "test-secret";  // the tokens of the first run stay valid
    backend = std::make_unique<backend::LocalBackend>(settings);
    QString error;
    // The new backend starts without data, so the offices are loaded before it accepts
    // connections.
    ASSERT_TRUE(backend->loadSeed(TestOffice::seed(), &error) && backend->start(&error)) << error.toStdString();
    ASSERT_TRUE(waitForState(HubLinkState::connected));
    // The many failed attempts in between must leave a single connection for the account, not one
    // for each retry that got through.
    EXPECT_EQ(backend->hub().connectionCount(TestOffice::accountA), 1);
    EXPECT_FALSE(states.contains(HubLinkState::disconnected));
}

TEST_F(HubConnectionServiceTest, OnlyUnauthorisedAndForbiddenRejectTheConnect) {
    struct Case {
        int status;
        platform::ConnectFailure failure;
    };
    // The same service goes through all four answers. A 401 or 403 says the credentials were
    // turned down, while 500 and 404 count as a hub that can't be reached; the reported states are
    // the same for both kinds.
    for (const Case& c :
         {Case{401, platform::ConnectFailure::rejected}, Case{403, platform::ConnectFailure::rejected},
          Case{500, platform::ConnectFailure::unreachable}, Case{404, platform::ConnectFailure::unreachable}}) {
        // Both lists are emptied so that each round can be compared exactly, without the reports
        // of the round before.
        states.clear();
        lines.clear();
        backend->setRouteRule("/messagehub/negotiate", RouteRule::forceStatus(c.status, 1));
        const auto outcome = connect();
        ASSERT_TRUE(outcome.error) << c.status;
        EXPECT_EQ(platform::classifyConnectFailure(outcome.error), c.failure) << c.status;
        EXPECT_EQ(states, (QList<HubLinkState>{HubLinkState::connecting, HubLinkState::failed})) << c.status;
        EXPECT_TRUE(lines.contains(QStringLiteral("CONNECT FAILED: hub negotiate answered HTTP %1").arg(c.status)));
        // Still false after each of the four rounds, since a failed connect must not count as
        // having been connected.
        EXPECT_FALSE(service->connectedOnce());
    }
}

TEST_F(HubConnectionServiceTest, AnExpiredTokenWithoutRefreshEndsTheSessionOnce) {
    // The service reads this variable through the clock hook, so time stands still for the expiry
    // check until the test moves it.
    QDateTime now = QDateTime::currentDateTime();
    service->setClock([&] { return now; });
    token = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA, 300);
    // Prepared but never connected: no check.
    service->prepareSession(QStringLiteral("dev-1"), QString(), token);
    QSignalSpy expired(service.get(), &HubConnectionService::sessionExpired);
    // An hour is far beyond the token's 300 seconds, so the check stays silent only because no
    // connect has happened.
    now = now.addSecs(3600);
    service->checkExpiry();
    EXPECT_TRUE(expired.isEmpty());

    // Back to the present before connecting, so the token is valid when the link opens and at the
    // first check.
    now = QDateTime::currentDateTime();
    ASSERT_FALSE(connect().error);
    service->checkExpiry();
    EXPECT_TRUE(expired.isEmpty());
    // 270 of the token's 300 seconds have passed. The token has about 30 seconds left, which the
    // margin already treats as expired.
    now = now.addSecs(300 - 30);  // within the 30 s margin
    service->checkExpiry();
    // The second call meets the same expired token but must not emit again, so the spy below still
    // counts one.
    service->checkExpiry();
    EXPECT_EQ(expired.size(), 1);
    EXPECT_TRUE(lines.contains(QStringLiteral("Session token EXPIRED — re-login required.")));
    EXPECT_FALSE(service->expiryCheckRunning());
}

TEST_F(HubConnectionServiceTest, ReseedAfterReconnectKeepsItsCooldownAndNeverRunsTwice) {
    QDateTime now = QDateTime::currentDateTime();
    service->setClock([&] { return now; });
    QList<std::chrono::milliseconds> waits;
    // Records the requested wait and returns at once. A pass therefore completes inside
    // handleReconnected, and the results can be checked on the next line without running the event
    // loop.
    service->setWait([&](std::chrono::milliseconds w) -> QCoro::Task<void> {
        waits << w;
        co_return;
    });
    // Picks the largest value the service can draw, which makes the random part of its wait
    // predictable; the wait recorded below is then 3000 ms.
    service->setRandom([](int bound) { return bound - 1; });

    // No seed ever asked for: nothing, not even a line.
    service->handleReconnected(QStringLiteral("c1"));
    EXPECT_FALSE(anyLineStartsWith(QStringLiteral("reconnect re-seed")));

    int passes = 0;
    service->setHistorySeed([&]() -> QCoro::Task<bool> {
        ++passes;
        co_return true;
    });
    service->handleReconnected(QStringLiteral("c2"));
    EXPECT_TRUE(lines.contains(QStringLiteral("reconnect re-seed: backfilling missed history …")));
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(waits, QList<std::chrono::milliseconds>{3000ms});
    // The seed is stamped with the injected clock, and the cooldown in the following steps is
    // measured from this time.
    EXPECT_EQ(service->lastHistorySeedAt(), now);
    EXPECT_FALSE(service->seedInFlight());

    // Within the cooldown the re-seed waits for its end (not reached here).
    now = now.addSecs(10);
    service->handleReconnected(QStringLiteral("c3"));
    EXPECT_TRUE(lines.contains(QStringLiteral("reconnect re-seed deferred: within 30s cooldown.")));
    EXPECT_EQ(passes, 1);

    // 40 seconds after the seed, so the cooldown is over and the skip below can come only from the
    // seed in flight.
    now = now.addSecs(30);
    // Marks a seed as running without finishing it, as if another caller had started one.
    service->seedStarted();
    service->handleReconnected(QStringLiteral("c4"));
    EXPECT_TRUE(lines.contains(QStringLiteral("reconnect re-seed skipped: a seed is already in flight.")));
    EXPECT_EQ(passes, 1);
    // Ends that seed as failed. A failed seed frees the way but starts no new cooldown, so the
    // next reconnect, at the same clock time, runs a second pass.
    service->seedFinished(false);
    service->handleReconnected(QStringLiteral("c5"));
    EXPECT_EQ(passes, 2);
}

// A reconnect within the cooldown of the last seed: the pages sent while the link was down
// are in no seed yet, so a re-seed runs when the cooldown ends, unless a seed ran since.
TEST_F(HubConnectionServiceTest, ReseedWithinTheCooldownRunsWhenItEndsUnlessASeedRanSince) {
    QDateTime now = QDateTime::currentDateTime();
    int passes = 0;
    service->setClock([&] { return now; });
    service->setWait([](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
    service->setHistorySeed([&]() -> QCoro::Task<bool> {
        ++passes;
        co_return true;
    });
    // The first round lets the deferred re-seed run; the second completes another seed while it
    // waits, which makes it needless.
    for (const bool seedMeanwhile : {false, true}) {
        lines.clear();
        passes = 0;
        const QDateTime seeded = QDateTime::currentDateTime();
        now = seeded;
        ASSERT_FALSE(connect().error);
        // A finished successful seed starts the cooldown at `seeded`, without going through the
        // history callback, so `passes` stays 0.
        service->seedStarted();
        service->seedFinished(true);

        // Back 50 ms before the cooldown ends.
        now = seeded.addMSecs(std::chrono::milliseconds(HubConnectionService::kReseedCooldown).count() - 50);
        service->handleReconnected(QStringLiteral("c1"));
        EXPECT_TRUE(lines.contains(QStringLiteral("reconnect re-seed deferred: within 30s cooldown.")));
        EXPECT_EQ(passes, 0);
        if (seedMeanwhile) {
            // The 10 ms step gives the second seed a later time than the first, so it can be
            // recognised as newer than the one that caused the deferral.
            now = now.addMSecs(10);
            service->seedStarted();
            service->seedFinished(true);
        }
        const QString outcome = seedMeanwhile ? QStringLiteral("reconnect re-seed skipped: a seed ran since.")
                                              : QStringLiteral("reconnect re-seed: backfilling missed history …");
        // The deferred re-seed finishes later, on the event loop, so its line has to be waited
        // for. That line also tells that the decision was made before `passes` is compared.
        ASSERT_TRUE(corvane::testing::waitUntil([&] { return lines.contains(outcome); })) << seedMeanwhile;
        EXPECT_EQ(passes, seedMeanwhile ? 0 : 1) << seedMeanwhile;
        // Closing the link here lets the next round connect from a clean start.
        corvane::testing::awaitTask(service->disconnect());
    }
}

TEST_F(HubConnectionServiceTest, APagePostedByAnotherDeviceReachesTheCoordinator) {
    DeliveryCoordinator coordinator;
    HubSessionPort port;
    // Must equal the device id that connect() uses, or the handler would treat its own connection
    // notice as one for another device.
    port.deviceId = [] { return QStringLiteral("dev-1"); };
    port.accountId = [] { return QString::fromLatin1(TestOffice::accountA); };
    port.selection = [] { return QStringList{QString::fromLatin1(TestOffice::masterA)}; };
    // The handler listens to the link's messages by itself.
    HubMessageHandler handler(
        *service, port, coordinator, nullptr, [this](const QString& line) { lines << line; }, [](const QString&) {});
    QSignalSpy created(&handler, &HubMessageHandler::connectionCreated);
    ASSERT_FALSE(connect().error);
    // Waits until the hub has confirmed the connection before anything is posted, so the page
    // can't be sent ahead of a link that is ready to receive it.
    ASSERT_TRUE(corvane::testing::waitForCount(created, 1));
    EXPECT_FALSE(handler.accountMismatch());

    QSignalSpy pages(&coordinator, &DeliveryCoordinator::pages);
    QStringList pageIds;
    QObject::connect(&coordinator, &DeliveryCoordinator::pages,
                     [&](const models::NotifySignalBroadcasted& p) { pageIds << p.signalId(); });
    // A plain HTTP client stands for the other computers: the page goes in by a request and comes
    // out over the hub link.
    backend::testing::Http other(backend->baseUrl());
    const auto posted = other.postJson(QStringLiteral("/command"),
                                       backend::testing::command({{"MessageName", "BroadcastSignal"},
                                                                  {"SignalId", "5e1f0000-0000-4000-8000-0000000000aa"},
                                                                  {"Message", "Room 2 ready"},
                                                                  {"ComposedMessage", Json::array()},
                                                                  {"ChannelIds", Json::array({TestOffice::masterA})}},
                                                                 TestOffice::accountA, QStringLiteral("dev-2")),
                                       backend->issueAccessToken(TestOffice::memberA, TestOffice::accountA));
    ASSERT_EQ(posted.status, 200);
    ASSERT_TRUE(corvane::testing::waitForCount(pages, 1));
    EXPECT_EQ(pageIds, QStringList{"5e1f0000-0000-4000-8000-0000000000aa"});

    // Its acknowledgement from a third device comes back the same way.
    QStringList ackIds;
    QObject::connect(&coordinator, &DeliveryCoordinator::acks,
                     [&](const models::NotifySignalAcknowledged& a) { ackIds << a.signalId(); });
    const auto acked = other.postJson(QStringLiteral("/command"),
                                      backend::testing::command({{"MessageName", "AcknowledgeSignal"},
                                                                 {"SignalId", "5e1f0000-0000-4000-8000-0000000000aa"},
                                                                 {"ChannelId", TestOffice::masterA},
                                                                 {"ExpectedVersion", 1}},
                                                                TestOffice::accountA, QStringLiteral("dev-3")),
                                      backend->issueAccessToken(TestOffice::memberA, TestOffice::accountA));
    ASSERT_EQ(acked.status, 200);
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return !ackIds.isEmpty(); })) << lines.join(u'\n').toStdString();
    EXPECT_EQ(ackIds, QStringList{"5e1f0000-0000-4000-8000-0000000000aa"});
    // Counted instead of merely looked for, because a repeated delivery would write the line
    // twice.
    EXPECT_TRUE(lines.filter(QStringLiteral("ACK ⇐ signal=5e1f0000-0000-4000-8000-0000000000aa")).size() == 1);
    EXPECT_TRUE(lines.contains(QStringLiteral("PAGE kept \"Room 2 ready\" channels=[%1]").arg(TestOffice::masterA)));
}

// The hub's word that this computer was signed in with another login, or a reconnect it
// refuses with 403, ends the session at once instead of reconnecting without end; any other
// close is reconnected as a kiosk must.
TEST_F(HubConnectionServiceTest, AHubThatWillNotTakeTheSessionAgainEndsItAtOnce) {
    // One way for the link to end and the result it must have. An empty `ended` means that the
    // service has to reconnect.
    struct Row {
        const char* name;
        QString closeError;  // empty: the link drops and the hub refuses the reconnect with 403
        std::optional<SessionEndReason> ended;
    };
    const Row rows[] = {
        {"signed in with another login", QStringLiteral("The computer was signed in with another login."),
         SessionEndReason::signedInElsewhere},
        {"a reconnect refused with 403", {}, SessionEndReason::expired},
        {"any other close", QStringLiteral("bye"), std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        quickRetries();
        ASSERT_FALSE(connect().error);
        QSignalSpy ended(service.get(), &HubConnectionService::sessionEnded);
        QSignalSpy expired(service.get(), &HubConnectionService::sessionExpired);
        if (row.closeError.isEmpty()) {
            // The refusal is in place before the link is dropped. With retries after 1 ms, the
            // other order could let a reconnect through first.
            backend->setRouteRule(QStringLiteral("/messagehub/negotiate"), backend::RouteRule::forceStatus(403));
            backend->hub().dropConnections();
        } else {
            backend->hub().sendClose(TestOffice::accountA, row.closeError, false);
        }
        if (row.ended) {
            ASSERT_TRUE(corvane::testing::waitForCount(ended, 1));
            EXPECT_EQ(ended.first().first().value<SessionEndReason>(), *row.ended);
            EXPECT_TRUE(waitForState(HubLinkState::disconnected));
            // The number of requests is noted once the session has ended and compared after the
            // event loop has settled, so a late retry would show up as a difference.
            const qsizetype asked = backend->requestsTo(QStringLiteral("/messagehub/negotiate")).size();
            ASSERT_TRUE(corvane::testing::settle());
            EXPECT_EQ(backend->requestsTo(QStringLiteral("/messagehub/negotiate")).size(), asked)
                << "nothing reconnects";
            EXPECT_EQ(ended.size(), 1);
        } else {
            ASSERT_TRUE(waitForState(HubLinkState::reconnecting));
            ASSERT_TRUE(waitForState(HubLinkState::connected));
            EXPECT_TRUE(ended.isEmpty());
        }
        // sessionEnded carries the reason, so even a row that ends with `expired` must leave the
        // separate sessionExpired signal silent.
        EXPECT_TRUE(expired.isEmpty());
        // The 403 rule would otherwise also refuse the connect of the next row.
        backend->clearRouteRules();
        corvane::testing::awaitTask(service->disconnect());
    }
}

}  // namespace
}  // namespace corvane::services
