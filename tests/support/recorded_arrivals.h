#pragma once

// A local-network receiver's arrivals that only keep what came, in order.

#include "services/lan/lan_arrivals.h"

#include <QList>

namespace corvane::testing {

class RecordedArrivals final : public services::LanArrivals {
public:
    void deliverFromLan(const models::NotifySignalBroadcasted& signal) override { pages.append(signal); }
    void deliverAckFromLan(const models::NotifySignalAcknowledged& ack) override { acks.append(ack); }

    QList<models::NotifySignalBroadcasted> pages;
    QList<models::NotifySignalAcknowledged> acks;
};

}  // namespace corvane::testing
