/*
 * Names receive statuses for log lines and builds the two failed outcomes that carry a detail.
 * Each factory starts from a default Fields value, sets the status and its one detail, and leaves
 * the rest empty.
 */
#include "services/lan/lan_receive_outcome.h"

namespace corvane::services {

QString toText(LanReceiveStatus status) {
    switch (status) {
        case LanReceiveStatus::delivered: return QStringLiteral("LanReceiveStatus.delivered");
        case LanReceiveStatus::ackDelivered: return QStringLiteral("LanReceiveStatus.ackDelivered");
        case LanReceiveStatus::filtered: return QStringLiteral("LanReceiveStatus.filtered");
        case LanReceiveStatus::replayed: return QStringLiteral("LanReceiveStatus.replayed");
        case LanReceiveStatus::wrongAccount: return QStringLiteral("LanReceiveStatus.wrongAccount");
        case LanReceiveStatus::malformedPlaintext: return QStringLiteral("LanReceiveStatus.malformedPlaintext");
        case LanReceiveStatus::missingField: return QStringLiteral("LanReceiveStatus.missingField");
        case LanReceiveStatus::refusedByCrypto: return QStringLiteral("LanReceiveStatus.refusedByCrypto");
    }
    // Only a value outside the enumerators gets here.
    return QStringLiteral("LanReceiveStatus.unknown");
}

// The counter may itself be absent; it is passed on as given, and page and ack stay empty.
LanReceiveOutcome LanReceiveOutcome::missingField(std::optional<qint64> counter) {
    Fields f;
    f.status = LanReceiveStatus::missingField;
    f.counter = counter;
    return LanReceiveOutcome(std::move(f));
}

// Keeps the reason the frame would not open, so toText(LanOpenFailure) can still name it.
LanReceiveOutcome LanReceiveOutcome::refusedByCrypto(LanOpenFailure failure) {
    Fields f;
    f.status = LanReceiveStatus::refusedByCrypto;
    f.failure = failure;
    return LanReceiveOutcome(std::move(f));
}

}  // namespace corvane::services
