// The standard heartbeat hooks against the local backend: the forced refresh on a
// 401, the token provider, and the issued-key check.

#include "services/heartbeat/heartbeat_wiring.h"

#include "backend/backend_test_support.h"
#include "platform/credential_store.h"
#include "platform/preferences/memory_preference_store.h"
#include "services/auth/token_refresher.h"
#include "services/heartbeat/heartbeat_service.h"
#include "services/lan/lan_key_store.h"
#include "support/await_task.h"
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

TEST(HeartbeatWiringTest, UnauthorizedHeartbeatForcesARefreshWhenARefreshTokenIsHeld) {
    auto backend = corvane::backend::testing::startBackend();
    backend->setRecordBodies(true);
    ASSERT_TRUE(backend);
    corvane::backend::testing::Http http(backend->baseUrl());
    const auto login = http.postJson(
        "/v1/login", Json{{"email", TestOffice::ownerA}, {"password", TestOffice::password}, {"refreshable", true}});
    ASSERT_EQ(login.status, 200);
    const QString access = QString::fromStdString((*login.json())["accessToken"].get<std::string>());
    const QString refresh = QString::fromStdString((*login.json())["refreshToken"].get<std::string>());

    MemoryCredentialStore credentials;
    MemoryPreferenceStore prefs;
    credentials.put("jwt_v1", access);
    credentials.put("refresh_v1", refresh);
    TokenRefresher refresher(credentials, prefs, std::make_shared<NetTime>(), backend->baseUrl());
    corvane::testing::awaitTask(refresher.load());
    ASSERT_TRUE(refresher.canRefresh());

    // The provider keeps the page service's token and hands it back.
    std::optional<QString> pageServiceJwt = access;
    const auto provider = corvane::services::refresherTokenProvider(
        refresher, prefs, [&] { return pageServiceJwt; }, [&](const QString& t) { pageServiceJwt = t; });
    EXPECT_EQ(corvane::testing::awaitTask(provider()), access);
    EXPECT_TRUE(backend->requestsTo("/v1/token/refresh").isEmpty());  // not due yet

    HeartbeatService service(std::make_shared<NetTimeClient>(std::make_shared<NetTime>()), backend->baseUrl(),
                             corvane::services::forcedRefreshOnUnauthorized(refresher));
    QSignalSpy changed(&refresher, &TokenRefresher::currentChanged);
    corvane::testing::awaitTask(service.send(std::nullopt, "1", "hash", "revoked-token", "Desk", "linux"));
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
    const auto needs = corvane::services::needsIssuedLanKey(store);
    EXPECT_FALSE(needs());  // no key at all: the start-up screens' business
    corvane::testing::awaitTask(store.put(QByteArray(32, 'a')));
    EXPECT_TRUE(needs());
    corvane::testing::awaitTask(store.putIssued(7, QByteArray(32, 'b')));
    EXPECT_FALSE(needs());
}

}  // namespace
