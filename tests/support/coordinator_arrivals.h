#pragma once

// A local-network receiver's arrivals handed straight to one delivery coordinator, while
// it lives: what a transport in a test without a session's hook state delivers to.

#include "services/delivery/delivery_coordinator.h"
#include "services/lan/lan_arrivals.h"

#include <QPointer>

namespace corvane::testing {

class CoordinatorArrivals final : public services::LanArrivals {
public:
    explicit CoordinatorArrivals(services::DeliveryCoordinator* coordinator) : _coordinator(coordinator) {}

    void deliverFromLan(const models::NotifySignalBroadcasted& signal) override {
        if (_coordinator) _coordinator->deliverSignal(signal);
    }
    void deliverAckFromLan(const models::NotifySignalAcknowledged& ack) override {
        if (_coordinator) _coordinator->deliverAck(ack);
    }

private:
    QPointer<services::DeliveryCoordinator> _coordinator;
};

}  // namespace corvane::testing
