#pragma once

// One JSON call to the account service as its small clients make it: the JSON
// headers, the bearer, and "X-Corv-Account" when an account is chosen.

#include "platform/json_http.h"

#include <QString>

#include <chrono>
#include <optional>

namespace corvane::services {

// The JSON headers and the bearer (platform's sendJson), then "X-Corv-Account" when
// `accountId` is not empty. Never throws: a failure of the client itself comes back as an unreached answer.
// `cancel` ends the caller's own requests: the client is shared and its owner closes it.
QCoro::Task<platform::JsonAnswer> accountRequest(platform::HttpClientPtr client, QByteArray method, QUrl url,
                                                 QByteArray body, QString accessToken, std::optional<QString> accountId,
                                                 std::chrono::milliseconds timeout,
                                                 std::shared_ptr<platform::HttpCancel> cancel = {});

// The base address joined with a path that starts with "/".
QUrl accountUrl(const QString& baseUrl, const QString& pathAndQuery);

}  // namespace corvane::services
