#pragma once

#include "platform/hub/hub_retry_policy.h"

namespace corvane::services {

class ReconnectHealth;

// The hub's reconnect waits, read from the connection's health for the count of
// retries already made. It never gives up: the client retries until stopped.
class KioskRetryPolicy final : public platform::HubRetryPolicy {
public:
    explicit KioskRetryPolicy(ReconnectHealth& health) : _health(health) {}

    std::optional<std::chrono::milliseconds> nextRetryDelay(const platform::HubRetryContext& context) override;

private:
    ReconnectHealth& _health;
};

}  // namespace corvane::services
