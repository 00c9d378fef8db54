#pragma once

// Where a page or an acknowledgement from a peer on the local network goes once its
// connection's checks let it through. The session's hook state
// (services/delivery/session_hooks) is the one the app gives its transport: it hands
// each arrival to the newest session's delivery coordinator, or drops it when none is.

#include "models/signals/signal_notification.h"

namespace corvane::services {

class LanArrivals {
public:
    virtual ~LanArrivals() = default;

    virtual void deliverFromLan(const models::NotifySignalBroadcasted& signal) = 0;
    virtual void deliverAckFromLan(const models::NotifySignalAcknowledged& ack) = 0;
};

}  // namespace corvane::services
