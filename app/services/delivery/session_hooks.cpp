/*
 * Connects the transport and the coordinator through one shared state that can be pointed at a
 * newer set. Outgoing pages and acknowledgements go from the bound hooks to the transport, and
 * arrivals from the local network go to the coordinator. The pointers are looked up on each call
 * and read as null once their object is destroyed, so each method first handles the absent case:
 * sends do nothing, arrivals are logged and dropped, and session queries give an empty answer.
 */
#include "services/delivery/session_hooks.h"

#include "services/delivery/delivery_coordinator.h"
#include "services/delivery/delivery_log.h"
#include "services/lan/lan_transport.h"
#include "services/page/page_service.h"

#include <QLoggingCategory>

namespace corvane::services {

void SessionHookState::sendToPeers(const models::NotifySignalBroadcasted& signal) const {
    if (transport) transport->sendToPeers(signal);
}

void SessionHookState::sendAckToPeers(const models::NotifySignalAcknowledged& ack) const {
    if (transport) transport->sendAckToPeers(ack);
}

void SessionHookState::deliverFromLan(const models::NotifySignalBroadcasted& signal) {
    if (!coordinator) {
        qCInfo(lcDelivery).noquote() << _tag + QStringLiteral(" LAN signal dropped: no coordinator yet signalId=") +
                                            signal.signalId();
        return;
    }
    coordinator->deliverSignal(signal);
}

void SessionHookState::deliverAckFromLan(const models::NotifySignalAcknowledged& ack) {
    if (!coordinator) {
        qCInfo(lcDelivery).noquote() << _tag + QStringLiteral(" LAN ack dropped: no coordinator yet signalId=") +
                                            ack.signalId();
        return;
    }
    coordinator->deliverAck(ack);
}

QString SessionHookState::accountIdNow() const {
    if (!pageService) return QString();
    const Session& session = pageService->session();
    // A server id that is present but empty counts as absent: with an empty server id and
    // accountId "a1", the answer is "a1". With neither set it is an empty string.
    if (session.serverAccountId && !session.serverAccountId->isEmpty()) return *session.serverAccountId;
    return session.accountId.value_or(QString());
}

QSet<QString> SessionHookState::selectionNow() const {
    if (!pageService) return {};
    return pageService->session().selectionSet();
}

std::optional<QString> SessionHookState::emergencyChannelIdNow() const {
    if (!pageService) return std::nullopt;
    return pageService->session().emergencyChannelId;
}

SessionHooks SessionHooks::bind(const std::shared_ptr<SessionHookState>& state) {
    SessionHooks hooks;
    // Each hook holds its own copy of the shared_ptr, so the state lives as long as any hook does.
    // Capturing a reference would dangle once the caller's pointer is gone.
    hooks.sendToPeers = [state](const models::NotifySignalBroadcasted& s) { state->sendToPeers(s); };
    hooks.sendAckToPeers = [state](const models::NotifySignalAcknowledged& a) { state->sendAckToPeers(a); };
    hooks.accountIdNow = [state] { return state->accountIdNow(); };
    hooks.selectionNow = [state] { return state->selectionNow(); };
    hooks.emergencyChannelIdNow = [state] { return state->emergencyChannelIdNow(); };
    return hooks;
}

}  // namespace corvane::services
