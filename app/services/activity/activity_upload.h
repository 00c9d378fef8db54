#pragma once

// The upload of activity events to the account service, and the post function the
// page service hands its recorder.

#include "models/core/json_read.h"
#include "platform/json_http.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvane::platform {
class NetTime;
class PreferenceStore;
}  // namespace corvane::platform

namespace corvane::services {

constexpr const char* kActivityUploadPath = "/v1/device/activity";
constexpr std::chrono::seconds kActivityUploadTimeout{10};

// True only for HTTP 200. No request without an access token. Never throws.
QCoro::Task<bool> postActivity(platform::HttpClientPtr client, QString baseUrl, std::optional<QString> account,
                               QString deviceHash, QList<models::Json> events, QString jwt);

// What the page service knows at the moment of an upload; each may be absent.
struct ActivityIdentity {
    std::function<std::optional<QString>()> accessToken;
    std::function<std::optional<QString>()> selfHash;
};

// The recorder's post function: false without a request while the token or the
// self hash is missing; otherwise the chosen account is read and the batch posted.
std::function<QCoro::Task<bool>(QList<models::Json>)> activityPostFunction(platform::HttpClientPtr client,
                                                                           QString baseUrl, ActivityIdentity identity,
                                                                           platform::PreferenceStore& prefs);

// Milliseconds since the epoch of the network-corrected clock: the recorder's clock.
std::function<qint64()> netClockMillis(std::shared_ptr<platform::NetTime> netTime);

}  // namespace corvane::services
