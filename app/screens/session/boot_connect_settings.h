#pragma once

#include <chrono>

namespace corvane::screens {

// How the boot screen connects: per attempt, between attempts, how many.
struct BootConnectSettings {
    std::chrono::milliseconds attemptTimeout{15000};
    std::chrono::milliseconds retryDelay{1000};
    int maxAttempts = 2;
    // A route back whose hub has not answered by then is slow: an emergency its departing
    // session hears no longer waits for it (the boot screen resumes without the cloud).
    std::chrono::milliseconds slowHubAfter{3000};
};

}  // namespace corvane::screens
