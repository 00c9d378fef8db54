// The standard heartbeat hooks against the local backend: the forced refresh on a
// 401, the token provider, the issued-key check and the key's provision.

#include "services/heartbeat/heartbeat_wiring.h"

#include "backend/backend_test_support.h"
#include "platform/credential_store.h"
#include "platform/last_work.h"
#include "platform/preferences/memory_preference_store.h"
#include "services/auth/token_refresher.h"
#include "services/heartbeat/heartbeat_service.h"
#include "services/lan/lan_key_store.h"
#include "support/await_task.h"
#include "support/held_credential_store.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>

using corvane::backend::testing::TestOffice;
using corvane::models::Json;
using corvane::platform::MemoryCredentialStore;
using corvane::platform::MemoryPreferenceStore;
using corvane::platform::NetTime;
using corvane::platform::NetTimeClient;
using corvane::services::HeartbeatService;
using corvane::services::TokenRefresher;

namespace {

// Joins the standard heartbeat hooks to a real token refresher, real key stores and the local
// backend. The first test signs in, gives the token pair to a refresher and sends a rejected token
// to see exactly one refresh follow. The second walks a key store through no key, key one and an
// issued key. The third holds a credential write halfway, to show that the key provision counts as
// running work until the key is stored.
TEST(HeartbeatWiringTest, UnauthorizedHeartbeatForcesARefreshWhenARefreshTokenIsHeld) {
    auto backend = corvane::backend::testing::startBackend();
    backend->setRecordBodies(true);
    ASSERT_TRUE(backend);
    corvane::backend::testing::Http http(backend->baseUrl());
    // "refreshable" asks for a refresh token along with the access token; both are read from the
    // answer below.
    const auto login = http.postJson(
        "/v1/login", Json{{"email", TestOffice::ownerA}, {"password", TestOffice::password}, {"refreshable", true}});
    ASSERT_EQ(login.status, 200);
    const QString access = QString::fromStdString((*login.json())["accessToken"].get<std::string>());
    const QString refresh = QString::fromStdString((*login.json())["refreshToken"].get<std::string>());

    MemoryCredentialStore credentials;
    MemoryPreferenceStore prefs;
    // Both items must be stored before load(), which is where the refresher picks them up.
    credentials.put("jwt_v1", access);
    credentials.put("refresh_v1", refresh);
    TokenRefresher refresher(credentials, prefs, std::make_shared<NetTime>(), backend->baseUrl());
    corvane::testing::awaitTask(refresher.load());
    ASSERT_TRUE(refresher.canRefresh());

    // The provider keeps the page service's token and hands it back.
    std::optional<QString> pageServiceJwt = access;
    const auto provider = corvane::services::refresherTokenProvider(
        refresher, prefs, [&] { return pageServiceJwt; }, [&](const QString& t) { pageServiceJwt = t; });
    // The page service already holds this token and it is still good, so the provider returns it
    // without a request to the backend.
    EXPECT_EQ(corvane::testing::awaitTask(provider()), access);
    EXPECT_TRUE(backend->requestsTo("/v1/token/refresh").isEmpty());  // not due yet

    HeartbeatService service(std::make_shared<NetTimeClient>(std::make_shared<NetTime>()), backend->baseUrl(),
                             corvane::services::forcedRefreshOnUnauthorized(refresher));
    QSignalSpy changed(&refresher, &TokenRefresher::currentChanged);
    // The rejected token is not the refresher's own, which is still valid and not yet due. The
    // refresh that follows therefore comes from the 401 alone.
    corvane::testing::awaitTask(service.send(std::nullopt, "1", "hash", "revoked-token", "Desk", "linux"));
    // The refresh is started by the callback and can end after send() has returned, so the test
    // waits for the signal before it counts requests.
    ASSERT_TRUE(corvane::testing::waitForCount(changed, 1));
    EXPECT_EQ(backend->requestsTo("/v1/token/refresh").size(), 1);
    EXPECT_TRUE(refresher.current().has_value());
    EXPECT_NE(credentials.value("refresh_v1"), refresh);  // the pair was replaced

    // Without a refresh token nothing is asked.
    TokenRefresher plain(credentials, prefs, std::make_shared<NetTime>(), backend->baseUrl());
    HeartbeatService other(std::make_shared<NetTimeClient>(std::make_shared<NetTime>()), backend->baseUrl(),
                           corvane::services::forcedRefreshOnUnauthorized(plain));
    corvane::testing::awaitTask(other.send(std::nullopt, "1", "hash", "revoked-token", "Desk", "linux"));
    EXPECT_EQ(backend->requestsTo("/v1/token/refresh").size(), 1);
}

TEST(HeartbeatWiringTest, KeyNeededOnlyWithKeyOneAlone) {
    MemoryCredentialStore credentials;
    corvane::services::LanSharedRing shared;
    corvane::services::LanKeyStore store(credentials, nullptr, shared);
    // The check looks at the store each time it is called, so the same function gives a new answer
    // after each put below.
    const auto needs = corvane::services::needsIssuedLanKey(store);
    EXPECT_FALSE(needs());  // no key at all: the start-up screens' business
    // put() stores key one, the state in which an issued key is still wanted.
    corvane::testing::awaitTask(store.put(QByteArray(32, 'a')));
    EXPECT_TRUE(needs());
    // An issued key beside key one, here number 7, ends the need.
    corvane::testing::awaitTask(store.putIssued(7, QByteArray(32, 'b')));
    EXPECT_FALSE(needs());
}

// A quit while the issued key is being written: the keyring's store abandons a call whose
// store went, so the provision is the run's last work, which the quit waits for before the
// stores go, and the key is kept.
TEST(HeartbeatWiringTest, AKeyProvisionIsTheRunsLastWorkUntilItsKeyIsWritten) {
    const auto backend = corvane::backend::testing::startBackend();
    ASSERT_TRUE(backend);
    const QString token = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA);
    corvane::testing::HeldCredentialStore credentials;
    corvane::services::LanSharedRing shared;
    const corvane::services::LanKeyStore store(credentials, nullptr, shared, TestOffice::accountA);
    // Key one is written before the hold is set; the other way round this write would be the one
    // held.
    ASSERT_TRUE(corvane::testing::awaitTask(store.deriveAndPut(TestOffice::accountA, TestOffice::password)));
    // From here on a write of the ring item stops halfway, as it would if a quit came at that
    // moment.
    credentials.holdAt(corvane::testing::HeldCredentialStore::Op::write,
                       QString::fromLatin1(corvane::services::LanKeyStore::kRingItem));
    corvane::platform::LastWork work;

    // The starter returns a function, called here at once. It gives back no task, so the work can
    // be followed only through the credentials and LastWork.
    corvane::services::lanKeyProvisionStarter(store, std::make_shared<NetTime>(), backend->baseUrl(), &work)(
        QString::fromLatin1(TestOffice::accountA), token);
    // Once the write is held, the provision has its key and only the storing is left.
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return credentials.holding(); }));
    EXPECT_EQ(work.runningNames(), QStringList({"heartbeat wiring: ensure"}));

    // The write must be released before settle(), which would otherwise wait for work that cannot
    // end.
    credentials.letGo();
    EXPECT_TRUE(work.settle(corvane::testing::kWaitBound));
    // Key 1 is the one derived from the password and key 2 the issued one; both being there shows
    // that the held write was completed.
    EXPECT_EQ(shared.ring().keyIds(), QList<int>({1, 2}));
}

}  // namespace
