#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace corvane::platform {

// What the hub client tells the retry policy before each reconnect wait.
struct HubRetryContext {
    int previousRetryCount = 0;            // attempts already made in this episode
    std::chrono::milliseconds elapsed{0};  // since the connection was lost
    QString retryReason;                   // why the connection was lost or the last attempt failed
};

// The application's reconnect policy: the wait before the next attempt, or none
// to give up. The client itself never gives up.
class HubRetryPolicy {
public:
    virtual ~HubRetryPolicy() = default;
    virtual std::optional<std::chrono::milliseconds> nextRetryDelay(const HubRetryContext& context) = 0;
};

}  // namespace corvane::platform
