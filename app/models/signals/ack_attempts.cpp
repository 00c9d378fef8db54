/*
 * Keeps at most one attempt per page id. The caller posts the command in the ticket from begin,
 * then hands that ticket to finish; a posted attempt stays blocked until its echo, a store that
 * shows the acknowledgement, or clear removes it.
 */
#include "models/signals/ack_attempts.h"

namespace corvane::models {

bool AckAttempts::isBlocked(const QString& signalId) const {
    const auto it = _attempts.constFind(signalId);
    return it != _attempts.cend() && it->delivery != CompactAckDelivery::failed;
}

std::optional<CompactAckDelivery> AckAttempts::stateOf(const QString& signalId) const {
    const auto it = _attempts.constFind(signalId);
    if (it == _attempts.cend()) return std::nullopt;
    return it->delivery;
}

std::optional<AckCommand> AckAttempts::commandOf(const QString& signalId) const {
    const auto it = _attempts.constFind(signalId);
    if (it == _attempts.cend()) return std::nullopt;
    return it->command;
}

std::optional<AckTicket> AckAttempts::begin(const AckCommand& fresh) {
    if (fresh.signalId.isEmpty() || isBlocked(fresh.signalId)) return std::nullopt;
    const auto it = _attempts.constFind(fresh.signalId);
    // Only a failed attempt can still be found here, so a match means a retry.
    const AckCommand command = it != _attempts.cend() ? it->command : fresh;
    const quint64 serial = _nextSerial++;
    _attempts.insert(fresh.signalId, Attempt{CompactAckDelivery::sending, serial, command});
    return AckTicket{fresh.signalId, serial, command};
}

void AckAttempts::finish(const AckTicket& ticket, bool posted, bool storeHasAck) {
    if (storeHasAck) {
        _attempts.remove(ticket.signalId);
        return;
    }
    const auto it = _attempts.find(ticket.signalId);
    // If an echo ended attempt 1 and attempt 2 has begun for the page, a late result of 1 changes
    // nothing.
    if (it == _attempts.end() || it->serial != ticket.serial) return;
    it->delivery = posted ? CompactAckDelivery::awaitingEcho : CompactAckDelivery::failed;
}

void AckAttempts::echoArrived(const QString& signalId) { _attempts.remove(signalId); }

}  // namespace corvane::models
