#pragma once

#include <chrono>

namespace corvane::screens {

// How the boot screen connects: per attempt, between attempts, how many.
struct BootConnectSettings {
    std::chrono::milliseconds attemptTimeout{15000};
    std::chrono::milliseconds retryDelay{1000};
    int maxAttempts = 2;
};

}  // namespace corvane::screens
