#pragma once

// One JSON call to the account service as its small clients make it: the JSON
// headers, the bearer, and "X-Corv-Account" when an account is chosen.

#include "services/cloud/backend_http.h"

#include <QString>

#include <chrono>
#include <optional>

namespace corvane::services {

// The JSON headers and the bearer (backend_http's), then the account when not empty.
platform::HttpHeaders accountHeaders(const QString& accessToken, const std::optional<QString>& accountId);

// Never throws: a failure of the client itself comes back as an unreached answer.
QCoro::Task<JsonAnswer> accountRequest(HttpClientPtr client, QByteArray method, QUrl url, QByteArray body,
                                       QString accessToken, std::optional<QString> accountId,
                                       std::chrono::milliseconds timeout);

// The base address joined with a path that starts with "/".
QUrl accountUrl(const QString& baseUrl, const QString& pathAndQuery);

}  // namespace corvane::services
