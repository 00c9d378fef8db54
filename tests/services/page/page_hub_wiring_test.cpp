// Two page services of the sample office on one machine, each signed in to the
// local backend with its own preferences, exchange pages and acknowledgements
// through the hub, survive a token refresh and a backend restart, and report
// themselves and their activity on the schedules of an injected timer source.

#include "services/page/page_service.h"

#include "backend/backend_test_support.h"
#include "platform/connect_failure.h"
#include "platform/credential_store.h"
#include "platform/preferences/memory_preference_store.h"
#include "services/auth/token_refresher.h"
#include "services/heartbeat/heartbeat_driver.h"
#include "services/heartbeat/heartbeat_service.h"
#include "support/manual_timer_source.h"

#include "support/await_task.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

namespace corvane::services {
namespace {

using backend::LocalBackend;
using models::Json;
using namespace std::chrono_literals;

// Each test starts a fresh local backend and two Computers that share one manual timer source, so
// a single advance moves the schedules of both. setUpComputer logs in over HTTP, builds the
// refresher, heartbeat and page service in that order, and records the pages, acknowledgements and
// states the service emits in the Computer's lists. The tests drive the services through connect
// and exchange, then judge them by those lists and by the requests the backend recorded. Network
// traffic runs in real time and is awaited by polling, while schedule time moves when a test calls
// advance.
const QString kWiringAccount = QStringLiteral("6513270e-269e-4d37-b2a7-4de452e6b438");
const QString kWiringMaster = QStringLiteral("6b0d549b-6f03-475a-9600-a35a099950d8");
const QString kWiringEmergency = QStringLiteral("8d116ece-1738-47d9-bd9c-172411e20b8f");
const QString kAccountChannel = QStringLiteral("36f675cc-81e7-4ef5-a8e2-5d940ed90475");
// Adjacent literals join at compile time, so the build has to define CORVANE_SOURCE_DIR as a
// string literal. The seed must hold the logins and the channel ids these tests compare against.
const QString kSeed = QStringLiteral(CORVANE_SOURCE_DIR "/testing/backend/sample-office.json");
// In milliseconds; 6 * 60 * kMinute is 21,600,000, the 6 h heartbeat period.
constexpr qint64 kMinute = 60'000;

// The hub's reconnect waits shortened: the kiosk policy has its own tests.
class QuickPolicy : public platform::HubRetryPolicy {
public:
    // The context is ignored and the optional is never empty, so the wait does not grow while the
    // backend is down in the restart test.
    std::optional<std::chrono::milliseconds> nextRetryDelay(const platform::HubRetryContext&) override { return 20ms; }
};

// QCoro cannot carry an exception_ptr as a task result.
struct Outcome {
    // Null when the connect succeeded, which is what the fixture's connect asserts.
    std::exception_ptr error;
};

// Turns a throwing connect into a value a test can await. The strings are taken by value because
// the coroutine outlives the call expression; the service is a raw pointer and must live until the
// task has ended.
QCoro::Task<Outcome> tryConnectPage(SignalRPageService* service, QString device, QString email, QString token) {
    Outcome outcome;
    try {
        // Both the call and the await stand inside the try, so a failure raised at either point
        // ends up in the outcome.
        QCoro::Task<void> connecting = service->connect(device, email, QString(), token);
        co_await std::move(connecting);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

// Port 0 lets the system choose a free port; the restart test passes the earlier port instead so
// that the services' stored URLs still lead here. The result is null on failure, and callers must
// check it.
std::unique_ptr<LocalBackend> startSampleOffice(quint16 port) {
    backend::BackendSettings settings;
    settings.port = port;
    // The same secret across a restart keeps the tokens of the first run valid.
    settings.tokenSecret = "test-secret";
    // requestsOf and activityEventsOf search the recorded bodies, so the schedule counts depend on
    // this.
    settings.recordBodies = true;
    auto office = std::make_unique<LocalBackend>(settings);
    QString error;
    // The seed is loaded before the start, so no request can meet an empty office; a failed load
    // skips the start. ADD_FAILURE is used because the ASSERT macros need a void function.
    if (!office->loadSeedFile(kSeed, &error) || !office->start(&error)) {
        ADD_FAILURE() << error.toStdString();
        return nullptr;
    }
    return office;
}

// One computer of the office: its preferences, credentials, refresher, heartbeat and page service.
struct Computer {
    // Members are destroyed in reverse order, so the service goes before the heartbeat and
    // refresher whose raw pointers it was given, and before the preferences.
    QString deviceId;
    QString email;
    platform::MemoryPreferenceStore prefs;
    platform::MemoryCredentialStore credentials;
    std::unique_ptr<TokenRefresher> refresher;
    std::unique_ptr<HeartbeatService> heartbeat;
    std::unique_ptr<SignalRPageService> service;
    QString token;
    QList<models::NotifySignalBroadcasted> pages;
    QList<models::NotifySignalAcknowledged> acks;
    QList<PageConnectionState> states;

    // Counts matches instead of asking whether one exists, so a page delivered twice shows up as
    // 2.
    int pagesWithId(const QString& id) const {
        return int(std::count_if(pages.begin(), pages.end(), [&](const auto& p) { return p.signalId() == id; }));
    }
    int acksOf(const QString& id) const {
        return int(std::count_if(acks.begin(), acks.end(), [&](const auto& a) { return a.signalId() == id; }));
    }
};

class PageHubWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Everything after this needs the port the system chose, which is why the base URL is read
        // from the running backend.
        backend = startSampleOffice(0);
        ASSERT_TRUE(backend);
        base = backend->baseUrl();
        setUpComputer(a, QStringLiteral("dev-front"), QStringLiteral("owner@sample-office.test"),
                      QStringLiteral("sample-owner-pass"));
        setUpComputer(b, QStringLiteral("dev-back"), QStringLiteral("frontdesk@sample-office.test"),
                      QStringLiteral("sample-member-pass"));
    }

    void TearDown() override {
        // TearDown runs even when SetUp stopped early, and then a computer may have no service.
        // For a test that has already disposed its service, this is a second dispose.
        for (Computer* c : {&a, &b}) {
            if (!c->service) continue;
            corvane::testing::awaitTask(c->service->dispose());
            // The last activity upload writes the preferences when it ends.
            EXPECT_TRUE(waitFor([c] { return !c->service->hubWiring().lastUploadRunning(); }));
        }
        // Requests the services left in flight end first.
        corvane::testing::settle();
    }

    void setUpComputer(Computer& c, QString deviceId, QString email, QString password) {
        c.deviceId = deviceId;
        c.email = email;
        backend::testing::Http http(base);
        // A refreshable login returns a refresh token next to the access token; the refresh test
        // needs it, and the expiry test drops it again with forget.
        const auto login = http.postJson(
            QStringLiteral("/v1/login"),
            Json{{"email", email.toStdString()}, {"password", password.toStdString()}, {"refreshable", true}});
        ASSERT_EQ(login.status, 200) << login.body.toStdString();
        c.token = models::textOf(models::exact(*login.json(), "accessToken"));
        // Both tokens are stored before the refresher is built, so that its load can find them.
        c.credentials.put(QStringLiteral("jwt_v1"), c.token);
        c.credentials.put(QStringLiteral("refresh_v1"), models::textOf(models::exact(*login.json(), "refreshToken")));
        (void)c.prefs.writeText(QStringLiteral("chosen_account_v1"), kWiringAccount);
        // One NetTime per computer is shared by refresher, heartbeat and page service, so all
        // three work from the same clock.
        auto netTime = std::make_shared<platform::NetTime>();
        c.refresher = std::make_unique<TokenRefresher>(c.credentials, c.prefs, netTime, base);
        corvane::testing::awaitTask(c.refresher->load());
        c.heartbeat = std::make_unique<HeartbeatService>(std::make_shared<platform::NetTimeClient>(netTime), base);

        PageServiceEnvironment env;
        env.apiBase = QUrl(base);
        env.netTime = netTime;
        env.hub.accountBase = base;
        env.hub.heartbeat = c.heartbeat.get();
        env.hub.refresher = c.refresher.get();
        // The schedules and the monotonic clock below read the same source. If one of them ran on
        // real time, an advance would fire timers while the elapsed time stood still.
        env.hub.timers = timers;
        env.hub.monotonicMs = [t = timers] { return t->nowMs(); };
        env.hub.hubTuning = [](platform::HubConnection::Options& o) {
            o.retryPolicy = std::make_shared<QuickPolicy>();
        };
        // The coordinator and the session are handed over to the service; from here on the tests
        // reach them through its accessors.
        c.service = std::make_unique<SignalRPageService>(std::make_unique<DeliveryCoordinator>(),
                                                         std::make_unique<Session>(), c.prefs, env);
        // The handlers keep this pointer for as long as the service lives. It stays valid because
        // both Computers are fixture members and do not move.
        Computer* self = &c;
        QObject::connect(&c.service->coordinator(), &DeliveryCoordinator::pages,
                         [self](const models::NotifySignalBroadcasted& p) { self->pages << p; });
        QObject::connect(&c.service->coordinator(), &DeliveryCoordinator::acks,
                         [self](const models::NotifySignalAcknowledged& ack) { self->acks << ack; });
        QObject::connect(&c.service->events(), &corvane::services::PageEvents::connectionState,
                         [self](PageConnectionState s) { self->states << s; });
    }

    // Expects an empty state list: it compares the whole history with connecting, connected. A
    // test that connects a second time has to clear the states first.
    void connect(Computer& c) {
        const std::exception_ptr error =
            corvane::testing::awaitTask(tryConnectPage(c.service.get(), c.deviceId, c.email, c.token)).error;
        ASSERT_FALSE(error);
        ASSERT_EQ(c.states,
                  (QList<PageConnectionState>{PageConnectionState::connecting, PageConnectionState::connected}));
        // The backend's echo of the registration names the office's system channels.
        ASSERT_TRUE(corvane::testing::waitUntil([&] { return c.service->session().masterChannelId.has_value(); }));
    }

    static bool waitFor(const std::function<bool()>& done) { return corvane::testing::waitUntil(done); }

    // Reconnecting, then connected again, since the state at `from`.
    bool waitForReconnect(Computer& c, qsizetype from) {
        // Each poll takes the states from the given index again. With from = 2 and the history
        // connecting, connected, reconnecting, connected, the slice is reconnecting, connected and
        // the wait ends. The contains check comes first, so last() is not called on an empty list.
        // Take the index before dropping the connection, or the reconnecting entry may fall
        // outside the slice.
        return waitFor([&] {
            const auto since = c.states.mid(from);
            return since.contains(PageConnectionState::reconnecting) && since.last() == PageConnectionState::connected;
        });
    }

    // Requests to a path whose body names this computer's self hash.
    int requestsOf(Computer& c, const QString& path) {
        // Both computers post to the same paths, so the hash in the body is what tells their
        // requests apart.
        const QString hash = c.service->hubWiring().selfHash().value_or(QStringLiteral("?"));
        int n = 0;
        for (const auto& r : backend->requestsTo(path))
            if (r.body.contains(hash.toUtf8())) ++n;
        return n;
    }
    // Flattens the uploads in the order the backend received them, so last() is the newest event.
    // Bodies that do not parse or have no events add nothing.
    QList<Json> activityEventsOf(Computer& c) {
        const QString hash = c.service->hubWiring().selfHash().value_or(QStringLiteral("?"));
        QList<Json> events;
        for (const auto& r : backend->requestsTo(QStringLiteral("/v1/device/activity"))) {
            if (!r.body.contains(hash.toUtf8())) continue;
            const auto body = models::parseJson(QString::fromUtf8(r.body));
            if (body && body->contains("events"))
                for (const Json& e : (*body)["events"]) events << e;
        }
        return events;
    }

    // A page from one computer reaches the other's coordinator once, and its
    // acknowledgement comes back to the sender's coordinator once.
    void exchange(Computer& from, Computer& to, const QString& text) {
        // The receiver's count is taken before sending, and the last page after it grows is taken
        // as the one sent. No other page may be on its way to the receiver at that moment.
        const int before = int(to.pages.size());
        ASSERT_TRUE(corvane::testing::awaitTask(from.service->broadcast({text}, text)));
        ASSERT_TRUE(waitFor([&] { return to.pages.size() > before; })) << text.toStdString();
        // A copy, because the list can grow during the awaits below and a reference into it could
        // dangle.
        const models::NotifySignalBroadcasted page = to.pages.last();
        EXPECT_EQ(page.message(), text);
        EXPECT_EQ(page.channels(), QStringList{kWiringMaster});
        const QString id = page.signalId();
        ASSERT_TRUE(
            corvane::testing::awaitTask(to.service->acknowledge(to.service->ackChannelFor(page), id, page.version())));
        ASSERT_TRUE(waitFor([&] { return from.acksOf(id) > 0; })) << text.toStdString();
        // Checked after the acknowledgement has made its way back, which gives a duplicate time to
        // show.
        EXPECT_EQ(to.pagesWithId(id), 1);
        EXPECT_EQ(from.acksOf(id), 1);
        // Kept in sending order: the tests use last() for the newest page and walk the whole list
        // for duplicates.
        sent << id;
    }

    // The backend and the timers are declared before the computers, so both still exist while the
    // services are destroyed.
    std::unique_ptr<LocalBackend> backend;
    QString base;
    std::shared_ptr<testing::ManualTimerSource> timers = std::make_shared<testing::ManualTimerSource>();
    Computer a;
    Computer b;
    QStringList sent;
};

// Each stage ends with an exchange, which proves delivery in both directions and not just a
// connected state.
TEST_F(PageHubWiringTest, TwoComputersExchangePagesThroughRefreshAndRestart) {
    connect(a);
    connect(b);
    for (Computer* c : {&a, &b}) {
        const Session& session = c->service->session();
        EXPECT_EQ(session.serverAccountId, kWiringAccount);
        EXPECT_EQ(session.emergencyChannelId, kWiringEmergency);
        // Pinned channels joined; the account channel was taken out once.
        EXPECT_EQ(session.selectedChannels(), (QStringList{kWiringMaster, kWiringEmergency}));
        EXPECT_TRUE(c->service->hubWiring().accountUnpinMigrated());
        EXPECT_FALSE(session.isSelected(kAccountChannel));
    }
    // The names arrive after the connect has finished, hence the poll.
    EXPECT_TRUE(waitFor([&] { return a.service->channelName(kWiringMaster) == u"Front Desk"; }));
    exchange(a, b, QStringLiteral("Room 1 ready"));
    // The sender's own page comes back too, once.
    EXPECT_TRUE(waitFor([&] { return a.pagesWithId(sent.last()) == 1; }));

    // A refreshed token: the next hub attempt and the next command carry it.
    backend->tokens().setClock([] { return QDateTime::currentSecsSinceEpoch() + 30; });
    // The forced refresh has to give a different string, or the checks below could not tell the
    // new token from the old one; a.token keeps the login's token for that comparison.
    const std::optional<QString> fresh = corvane::testing::awaitTask(a.refresher->ensureFresh(true));
    ASSERT_TRUE(fresh && *fresh != a.token);
    EXPECT_EQ(a.service->jwt(), fresh);
    // Marks where the old negotiates end, so that mid() looks at those caused by the drop.
    const qsizetype negotiatesBefore = backend->requestsTo(QStringLiteral("/messagehub/negotiate")).size();
    qsizetype fromA = a.states.size(), fromB = b.states.size();
    backend->hub().dropConnections();
    ASSERT_TRUE(waitForReconnect(a, fromA));
    ASSERT_TRUE(waitForReconnect(b, fromB));
    const auto negotiates = backend->requestsTo(QStringLiteral("/messagehub/negotiate")).mid(negotiatesBefore);
    // Any match will do, since b negotiates in the same span with its own token.
    EXPECT_TRUE(std::any_of(negotiates.begin(), negotiates.end(),
                            [&](const auto& r) { return r.target.contains("access_token=" + fresh->toUtf8()); }));
    // The direction matters: an exchange ends with the receiver's acknowledgement, so the last
    // command comes from a and must carry a's refreshed token.
    exchange(b, a, QStringLiteral("Room 2 ready"));
    const auto lastCommand = backend->requestsTo(QStringLiteral("/command")).last();
    EXPECT_EQ(lastCommand.header("Authorization").value_or(""), "Bearer " + fresh->toUtf8());

    // The backend goes away and comes back on the same port: both reconnect.
    const quint16 port = backend->port();
    fromA = a.states.size();
    fromB = b.states.size();
    backend.reset();
    // Both services must have noticed the loss before the new backend starts. The indexes from
    // before the reset then serve for the full reconnect as well.
    ASSERT_TRUE(waitFor([&] { return a.states.mid(fromA).contains(PageConnectionState::reconnecting); }));
    ASSERT_TRUE(waitFor([&] { return b.states.mid(fromB).contains(PageConnectionState::reconnecting); }));
    backend = startSampleOffice(port);
    ASSERT_TRUE(backend);
    ASSERT_TRUE(waitForReconnect(a, fromA));
    ASSERT_TRUE(waitForReconnect(b, fromB));
    // The new backend must know both connections before a page is sent, or the receiver could miss
    // it.
    ASSERT_TRUE(waitFor([&] { return backend->hub().connectionCount(kWiringAccount) == 2; }));
    exchange(a, b, QStringLiteral("Room 3 ready"));
    exchange(b, a, QStringLiteral("Room 4 ready"));

    // Nothing arrived twice along the way.
    for (const QString& id : sent) {
        EXPECT_EQ(a.pagesWithId(id), 1);
        EXPECT_EQ(b.pagesWithId(id), 1);
        EXPECT_LE(a.acksOf(id), 1);
        EXPECT_LE(b.acksOf(id), 1);
    }
    EXPECT_FALSE(a.states.contains(PageConnectionState::failed));
}

// Traces the manual clock from the connect: reconnects at 30 s and 60 s, uploads at 60 s and 300
// s, a heartbeat at 6 h, then a disconnect after which nothing may fire.
TEST_F(PageHubWiringTest, HeartbeatAndActivityUploadRunOnTheirSchedules) {
    connect(a);
    connect(b);
    const QString hash = a.service->hubWiring().selfHash().value_or(QString());
    // An empty hash would be found in every body and make the counts meaningless.
    ASSERT_FALSE(hash.isEmpty());
    // One heartbeat at connect, carrying this computer's self hash.
    ASSERT_TRUE(waitFor([&] { return requestsOf(a, QStringLiteral("/v1/device/heartbeat")) == 1; }));
    ASSERT_NE(a.service->hubWiring().activity(), nullptr);
    exchange(a, b, QStringLiteral("Room 1 ready"));

    // A reconnect within the first minute sends none; one after it does.
    timers->advance(30'000);
    qsizetype from = a.states.size();
    backend->hub().dropConnections();
    ASSERT_TRUE(waitForReconnect(a, from));
    EXPECT_EQ(requestsOf(a, QStringLiteral("/v1/device/heartbeat")), 1);
    EXPECT_EQ(requestsOf(a, QStringLiteral("/v1/device/activity")), 0);

    // 60 s after the connect: the first activity upload, with the page and its acknowledgement.
    timers->advance(30'000);
    ASSERT_TRUE(waitFor([&] { return requestsOf(a, QStringLiteral("/v1/device/activity")) == 1; }));
    ASSERT_TRUE(waitFor([&] { return requestsOf(b, QStringLiteral("/v1/device/activity")) == 1; }));
    // b received and acknowledged one page, so its upload holds one event with both facts.
    const QList<Json> first = activityEventsOf(b);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(models::textOf(models::exact(first.first(), "id")), sent.last());
    EXPECT_FALSE(first.first()["ack"].is_null());

    from = a.states.size();
    const qsizetype fromB = b.states.size();
    backend->hub().dropConnections();
    ASSERT_TRUE(waitForReconnect(a, from));
    ASSERT_TRUE(waitFor([&] { return requestsOf(a, QStringLiteral("/v1/device/heartbeat")) == 2; }));

    // The next upload at 300 s from the same start, not 60 s after the first.
    ASSERT_TRUE(waitForReconnect(b, fromB));
    exchange(a, b, QStringLiteral("Room 2 ready"));
    // From 60,000 ms this leads to 299,999, one millisecond short of the upload. A schedule
    // counted from the first upload would have fired at 120,000.
    timers->advance(4 * kMinute - 1);
    EXPECT_EQ(requestsOf(b, QStringLiteral("/v1/device/activity")), 1);
    timers->advance(1);
    ASSERT_TRUE(waitFor([&] { return requestsOf(b, QStringLiteral("/v1/device/activity")) == 2; }));
    EXPECT_EQ(models::textOf(models::exact(activityEventsOf(b).last(), "id")), sent.last());

    // Every 6 h after the connect.
    const int beforeSixHours = requestsOf(a, QStringLiteral("/v1/device/heartbeat"));
    // The clock stands at 300,000, so this advances 21,299,999 ms to 21,599,999. The sum holds
    // because no time was advanced before the connect.
    timers->advance(6 * 60 * kMinute - timers->nowMs() - 1);
    EXPECT_EQ(requestsOf(a, QStringLiteral("/v1/device/heartbeat")), beforeSixHours);
    timers->advance(1);
    ASSERT_TRUE(waitFor([&] { return requestsOf(a, QStringLiteral("/v1/device/heartbeat")) == beforeSixHours + 1; }));

    // The last upload when the session disconnects; then no timer of the session is left.
    exchange(b, a, QStringLiteral("Room 3 ready"));
    // The exchange just before gives a something to report, so the disconnect has an upload to
    // send.
    const int uploadsBefore = requestsOf(a, QStringLiteral("/v1/device/activity"));
    corvane::testing::awaitTask(a.service->disconnect());
    EXPECT_EQ(a.states.last(), PageConnectionState::disconnected);
    // The activity object is gone at once, while its last upload may still be running; the wait
    // below covers that.
    EXPECT_EQ(a.service->hubWiring().activity(), nullptr);
    ASSERT_TRUE(waitFor([&] { return requestsOf(a, QStringLiteral("/v1/device/activity")) == uploadsBefore + 1; }));
    const int heartbeats = requestsOf(a, QStringLiteral("/v1/device/heartbeat"));
    // Longer than the 6 h period, so a heartbeat timer left over from the session would fire
    // within it. The settle gives such a request time to arrive before the counts are compared.
    timers->advance(7 * 60 * kMinute);
    ASSERT_TRUE(corvane::testing::settle());
    EXPECT_EQ(requestsOf(a, QStringLiteral("/v1/device/heartbeat")), heartbeats);
    EXPECT_EQ(requestsOf(a, QStringLiteral("/v1/device/activity")), uploadsBefore + 1);
}

TEST_F(PageHubWiringTest, AnExpiredTokenEndsTheSessionOnceAndAReconnectRearmsTheSchedules) {
    // No refresh token: an expired token cannot be renewed.
    a.refresher->forget();
    a.token = backend->issueAccessToken(a.email, kWiringAccount, 29);  // within the 30 s margin
    // Attached before the connect, so an expiry signalled during it would be counted too.
    QSignalSpy expired(&a.service->events(), &corvane::services::PageEvents::sessionExpired);
    connect(a);
    a.service->checkExpiry();
    a.service->checkExpiry();
    EXPECT_EQ(expired.size(), 1);

    // A new session on the same service: connect after disconnect arms everything again.
    corvane::testing::awaitTask(a.service->disconnect());
    EXPECT_EQ(a.service->hubWiring().activity(), nullptr);
    // The next session starts once the old one has no upload running.
    ASSERT_TRUE(waitFor([&] { return !a.service->hubWiring().lastUploadRunning(); }));
    // Fixes the first session's heartbeat at one, so that the 2 below can only come from the
    // second connect.
    ASSERT_TRUE(waitFor([&] { return requestsOf(a, QStringLiteral("/v1/device/heartbeat")) == 1; }));
    // Moves the second connect out of the first minute, in which a reconnect sends no heartbeat.
    timers->advance(kMinute);
    a.states.clear();
    a.token = backend->issueAccessToken(a.email, kWiringAccount);
    connect(a);
    EXPECT_NE(a.service->hubWiring().activity(), nullptr);
    ASSERT_TRUE(waitFor([&] { return requestsOf(a, QStringLiteral("/v1/device/heartbeat")) == 2; }));
    // The 6 h rhythm starts again from this connect.
    timers->advance(6 * 60 * kMinute - 1);
    EXPECT_EQ(requestsOf(a, QStringLiteral("/v1/device/heartbeat")), 2);
    timers->advance(1);
    ASSERT_TRUE(waitFor([&] { return requestsOf(a, QStringLiteral("/v1/device/heartbeat")) == 3; }));
}

TEST_F(PageHubWiringTest, AFailedStartIsPublishedAndPassedOnWithNothingArmed) {
    // The rule answers one negotiate with 401. It is set after SetUp, so the login itself has
    // succeeded.
    backend->setRouteRule(QStringLiteral("/messagehub/negotiate"), backend::RouteRule::forceStatus(401, 1));
    const std::exception_ptr error =
        corvane::testing::awaitTask(tryConnectPage(a.service.get(), a.deviceId, a.email, a.token)).error;
    ASSERT_TRUE(error);
    EXPECT_EQ(platform::classifyConnectFailure(error), platform::ConnectFailure::rejected);
    EXPECT_EQ(a.states, (QList<PageConnectionState>{PageConnectionState::connecting, PageConnectionState::failed}));
    EXPECT_FALSE(a.service->hasHub());
    EXPECT_EQ(a.service->hubWiring().activity(), nullptr);
    timers->advance(6 * 60 * kMinute);
    ASSERT_TRUE(corvane::testing::settle());
    // Counts the requests of both computers without a hash, as a failed start may have none; b
    // does not connect here, so zero is the right total.
    EXPECT_TRUE(backend->requestsTo(QStringLiteral("/v1/device/heartbeat")).isEmpty());
}

TEST_F(PageHubWiringTest, DisposeWhileTheHubStartsLeavesNoConnection) {
    // A QCoro task runs on its own up to its first suspension, so the connect is already under way
    // when dispose is called.
    QCoro::Task<Outcome> connecting = tryConnectPage(a.service.get(), a.deviceId, a.email, a.token);
    corvane::testing::awaitTask(a.service->dispose());
    // Awaited so that the coroutine ends before the service does. The outcome is ignored: what
    // counts is that no hub remains, whether the connect threw or returned.
    corvane::testing::awaitTask(std::move(connecting));
    EXPECT_FALSE(a.service->hasHub());
    EXPECT_TRUE(waitFor([&] { return backend->hub().connectionCount(kWiringAccount) == 0; }));
    EXPECT_EQ(a.service->hubWiring().activity(), nullptr);
}

}  // namespace
}  // namespace corvane::services
