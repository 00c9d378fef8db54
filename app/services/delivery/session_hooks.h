#pragma once

// The state a start-up screen's hooks read. It is shared (shared_ptr) by the
// screen, the coordinator's peer-send hooks and the transport, so it outlives the
// screen: after the hand-over the transport and the coordinator keep calling it,
// and it still reaches the handed-over set. A page or acknowledgement from the
// local network comes in through its LanArrivals side and goes to the newest
// set's coordinator.

#include "models/signals/signal_notification.h"
#include "services/lan/lan_arrivals.h"

#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::services {
class DeliveryCoordinator;
class EmergencyCatchUp;
class LanTransport;
class SignalRPageService;

class SessionHookState final : public LanArrivals {
public:
    // `tag` heads the hooks' log lines: "[BootScreen]" or "[LoginScreen]".
    explicit SessionHookState(QString tag) : _tag(std::move(tag)) {}

    const QString& tag() const { return _tag; }

    // The coordinator and page service of the newest set, and the started transport.
    // Weak: the set's owner (the screen, then the main screen) decides their lifetime.
    QPointer<DeliveryCoordinator> coordinator;
    QPointer<SignalRPageService> pageService;
    QPointer<LanTransport> transport;
    // What the newest set owes itself of the emergency channel; null without the run's carry.
    QPointer<EmergencyCatchUp> catchUp;

    void sendToPeers(const models::NotifySignalBroadcasted& signal) const;
    void sendAckToPeers(const models::NotifySignalAcknowledged& ack) const;
    // Dropped with a line while no set's coordinator lives (before the first, after the last).
    void deliverFromLan(const models::NotifySignalBroadcasted& signal) override;
    void deliverAckFromLan(const models::NotifySignalAcknowledged& ack) override;
    QString accountIdNow() const;
    QSet<QString> selectionNow() const;
    std::optional<QString> emergencyChannelIdNow() const;

private:
    QString _tag;
};

// The hooks bound to a shared state, as the coordinator and the transport take them
// (the transport takes the state itself as its arrivals).
struct SessionHooks {
    std::function<void(const models::NotifySignalBroadcasted&)> sendToPeers;
    std::function<void(const models::NotifySignalAcknowledged&)> sendAckToPeers;
    std::function<QString()> accountIdNow;
    std::function<QSet<QString>()> selectionNow;
    std::function<std::optional<QString>()> emergencyChannelIdNow;

    static SessionHooks bind(const std::shared_ptr<SessionHookState>& state);
};

}  // namespace corvane::services
