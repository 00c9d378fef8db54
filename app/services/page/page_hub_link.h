#pragma once

// The live hub connection as the page service holds it. The hub connection
// service implements it; the page service only starts and stops what it owns.

#include <QCoroTask>

namespace corvane::services {

class PageHubLink {
public:
    virtual ~PageHubLink() = default;
    // Stops the connection; completes when it stopped. May throw: the caller ignores it.
    virtual QCoro::Task<void> stop() = 0;
};

}  // namespace corvane::services
