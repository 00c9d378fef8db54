/*
 * Starts a fresh in-process backend for each test and supplies the owner token, HTTP client and
 * session lookup that a service under test needs.
 */
#include "support/owner_backend_test.h"

#include "platform/net_time.h"
#include "platform/net_time_client.h"
#include "services/activity/ready_task.h"

namespace corvane::testing {

using backend::testing::TestOffice;

void OwnerBackendTest::SetUp() {
    backend = backend::testing::startBackend();
    // A null backend ends SetUp here, before the lines below dereference it.
    ASSERT_TRUE(backend);
    backend->setRecordBodies(true);
    ownerToken = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA);
}

platform::HttpClientPtr OwnerBackendTest::newClient() {
    return std::make_shared<platform::NetTimeClient>(std::make_shared<platform::NetTime>());
}

services::SessionLookup OwnerBackendTest::sessionOf(std::optional<QString> jwt, std::optional<QString> account) {
    // Captured by value because the lookup runs after these parameters are gone.
    return [jwt, account] { return ready(services::StoredSession{account, jwt}); };
}

}  // namespace corvane::testing
