/*
 * Starts a backend for a test and sends it the JSON requests that tests share, sign-ins and
 * commands. A test calls startOffice first, since the request helpers go through the HTTP client
 * it creates. They return the answer unchecked, so refusals can be tested too.
 */
#include "backend/backend_client_test.h"

namespace corvane::backend::testing {

bool BackendClientTest::startOffice(BackendSettings settings) {
    backend = startBackend(std::move(settings));
    // On a failed start backend is null and http stays as it was, so the test must stop there.
    if (!backend) return false;
    http = std::make_unique<Http>(backend->baseUrl());
    return true;
}

HttpResult BackendClientTest::postLogin(const char* email, const QString& device) {
    return http->postJson(QStringLiteral("/v1/login"), Json{{"email", email},
                                                            {"password", TestOffice::password},
                                                            {"refreshable", true},
                                                            {"deviceId", device.toStdString()}});
}

HttpResult BackendClientTest::postLogin(const char* email, const QString& device, const QString& key) {
    // An empty key is still sent, as an empty deviceSecret; the overload above leaves the field
    // out.
    return http->postJson(QStringLiteral("/v1/login"), Json{{"email", email},
                                                            {"password", TestOffice::password},
                                                            {"refreshable", true},
                                                            {"deviceId", device.toStdString()},
                                                            {"deviceSecret", key.toStdString()}});
}

HttpResult BackendClientTest::sendCommand(const QString& account, const QString& device, const QString& token,
                                          const Json& own) {
    return http->postJson(QStringLiteral("/command"), command(own, account, device), token);
}

}  // namespace corvane::backend::testing
