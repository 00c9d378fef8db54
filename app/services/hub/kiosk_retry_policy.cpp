/*
 * Turns ReconnectHealth's millisecond figure into the wait before the next retry, always a value
 * and never nullopt.
 */
#include "services/hub/kiosk_retry_policy.h"

#include "services/cloud/reconnect_health.h"

namespace corvane::services {

std::optional<std::chrono::milliseconds> KioskRetryPolicy::nextRetryDelay(const platform::HubRetryContext& context) {
    return std::chrono::milliseconds(_health.delayMillis(context.previousRetryCount));
}

}  // namespace corvane::services
