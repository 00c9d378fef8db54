#pragma once

// What the parts of the arrivals desk ask of it: the page it shows, whether
// a page is an emergency, whether the screen is still there, and taking a page
// down once it has been answered. The desk is the only implementation.

#include "models/signals/signal_notification.h"

#include <optional>

namespace corvane::services {

class IncomingPageSource {
public:
    virtual const std::optional<models::NotifySignalBroadcasted>& incoming() const = 0;
    virtual bool isEmergency(const models::NotifySignalBroadcasted& page) const = 0;
    virtual bool mounted() const = 0;
    // The compact panel is showing.
    virtual bool showsPanel() const = 0;
    // The page is answered here: when it is the incoming page, its alert, countdown
    // and repeats stop and it leaves the screen.
    virtual void takeDown(const models::NotifySignalBroadcasted& page) = 0;

protected:
    ~IncomingPageSource() = default;
};

}  // namespace corvane::services
