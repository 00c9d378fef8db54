#pragma once

// A test of a service that calls the local backend (127.0.0.1, in-process, keeping the
// bodies of the requests it gets) with a token of the test office's account A owner.

#include "backend/backend_test_support.h"
#include "platform/json_http.h"
#include "services/activity/stored_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace corvane::testing {

class OwnerBackendTest : public ::testing::Test {
protected:
    void SetUp() override;

    // A client on a clock of its own, as each service is given one.
    static platform::HttpClientPtr newClient();
    // The stored session of the account, holding `jwt`.
    static services::SessionLookup sessionOf(
        std::optional<QString> jwt,
        std::optional<QString> account = QString::fromLatin1(backend::testing::TestOffice::accountA));

    std::unique_ptr<backend::LocalBackend> backend;
    QString ownerToken;
};

}  // namespace corvane::testing
