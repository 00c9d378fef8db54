/*
 * Ties a session's delivery side to its local-network transport through one shared state. The
 * callbacks bind returns look up the transport, coordinator or page service in that state when
 * called, so they can be handed out before those objects exist. Signals and acks go out through
 * the transport and come in to the coordinator, while the account, selection and emergency channel
 * are read afresh on each call.
 */
#include "screens/session/session_hooks.h"

#include "screens/session/session_log.h"
#include "services/delivery/delivery_coordinator.h"
#include "services/lan/lan_transport.h"
#include "services/page/page_service.h"

#include <QLoggingCategory>

namespace corvane::screens {

// Without a transport the signal is neither queued nor logged here, so a send before the local
// network is up does nothing.
void SessionHookState::_sendToPeers(const models::NotifySignalBroadcasted& signal) const {
    if (_transport) _transport->sendToPeers(signal);
}

void SessionHookState::_sendAckToPeers(const models::NotifySignalAcknowledged& ack) const {
    if (_transport) _transport->sendAckToPeers(ack);
}

void SessionHookState::_deliverFromLan(const models::NotifySignalBroadcasted& signal) const {
    if (!_coordinator) {
        qCInfo(lcSession).noquote() << _tag + QStringLiteral(" LAN signal dropped: no coordinator yet signalId=") +
                                           signal.signalId();
        return;
    }
    _coordinator->deliverSignal(signal);
}

void SessionHookState::_deliverAckFromLan(const models::NotifySignalAcknowledged& ack) const {
    if (!_coordinator) {
        qCInfo(lcSession).noquote() << _tag + QStringLiteral(" LAN ack dropped: no coordinator yet signalId=") +
                                           ack.signalId();
        return;
    }
    _coordinator->deliverAck(ack);
}

QString SessionHookState::_accountIdNow() const {
    if (!_pageService) return QString();
    const services::Session& session = _pageService->session();
    // An empty server id counts as missing: with serverAccountId "" and accountId "a1" the result
    // is "a1", and with neither set it is a null string.
    if (session.serverAccountId && !session.serverAccountId->isEmpty()) return *session.serverAccountId;
    return session.accountId.value_or(QString());
}

QSet<QString> SessionHookState::_selectionNow() const {
    if (!_pageService) return {};
    return _pageService->session().selectionSet();
}

std::optional<QString> SessionHookState::_emergencyChannelIdNow() const {
    if (!_pageService) return std::nullopt;
    return _pageService->session().emergencyChannelId;
}

// Each callback holds its own share of the state, which therefore lives as long as the last
// callback does.
SessionHooks SessionHooks::bind(const std::shared_ptr<SessionHookState>& state) {
    SessionHooks hooks;
    hooks.sendToPeers = [state](const models::NotifySignalBroadcasted& s) { state->_sendToPeers(s); };
    hooks.sendAckToPeers = [state](const models::NotifySignalAcknowledged& a) { state->_sendAckToPeers(a); };
    hooks.deliverFromLan = [state](const models::NotifySignalBroadcasted& s) { state->_deliverFromLan(s); };
    hooks.deliverAckFromLan = [state](const models::NotifySignalAcknowledged& a) { state->_deliverAckFromLan(a); };
    hooks.accountIdNow = [state] { return state->_accountIdNow(); };
    hooks.selectionNow = [state] { return state->_selectionNow(); };
    hooks.emergencyChannelIdNow = [state] { return state->_emergencyChannelIdNow(); };
    return hooks;
}

}  // namespace corvane::screens
