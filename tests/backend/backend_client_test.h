#pragma once

// What the backend's tests drive it with: a backend on 127.0.0.1 holding the test
// office, and an HTTP client to it.

#include "backend/backend_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvane::backend::testing {

class BackendClientTest : public ::testing::Test {
public:
    // False when the backend did not start: `ASSERT_TRUE(startOffice(…))`.
    [[nodiscard]] bool startOffice(BackendSettings settings = {});
    // POST /v1/login as the computer, refreshable, with the test password.
    HttpResult postLogin(const char* email, const QString& device);
    // The same showing the computer's own key, as the application signs in.
    HttpResult postLogin(const char* email, const QString& device, const QString& key);
    // A command of the account from the computer, as the client writes it.
    HttpResult sendCommand(const QString& account, const QString& device, const QString& token, const Json& own);

    std::unique_ptr<LocalBackend> backend;
    std::unique_ptr<Http> http;
};

}  // namespace corvane::backend::testing
