/*
 * Carries a receive status with its optional details as a value that has no setters: the details
 * are gathered in Fields, moved into the constructor and from then on only read.
 */
#pragma once

// What receiving one frame came to, for the connection to act on.

#include "models/signals/signal_notification.h"
#include "services/lan/lan_open_result.h"

#include <QString>

#include <optional>

namespace corvane::services {

// toText() lists these by hand, so a new status needs a case there as well.
enum class LanReceiveStatus {
    delivered,
    ackDelivered,
    filtered,
    replayed,
    wrongAccount,
    malformedPlaintext,
    missingField,
    refusedByCrypto,
};

// "LanReceiveStatus.missingField" and so on: the form connection lines use.
QString toText(LanReceiveStatus status);

class LanReceiveOutcome {
public:
    struct Fields {
        // This default is what malformedPlaintext() relies on: it passes an untouched Fields, so
        // another default here would change that outcome.
        LanReceiveStatus status = LanReceiveStatus::malformedPlaintext;
        std::optional<models::NotifySignalBroadcasted> page;
        std::optional<models::NotifySignalAcknowledged> ack;
        std::optional<qint64> counter;
        std::optional<LanOpenFailure> failure;
        bool gap = false;
    };

    explicit LanReceiveOutcome(Fields fields) : _f(std::move(fields)) {}

    static LanReceiveOutcome malformedPlaintext() { return LanReceiveOutcome(Fields{}); }
    static LanReceiveOutcome missingField(std::optional<qint64> counter);
    static LanReceiveOutcome refusedByCrypto(LanOpenFailure failure);

    LanReceiveStatus status() const { return _f.status; }
    // Refers into this object, so it must not outlive the outcome.
    const std::optional<models::NotifySignalBroadcasted>& page() const { return _f.page; }
    const std::optional<models::NotifySignalAcknowledged>& ack() const { return _f.ack; }
    std::optional<qint64> counter() const { return _f.counter; }
    std::optional<LanOpenFailure> failure() const { return _f.failure; }
    bool gap() const { return _f.gap; }

private:
    Fields _f;
};

}  // namespace corvane::services
