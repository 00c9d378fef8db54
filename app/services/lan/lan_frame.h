#pragma once

// The plaintext of local-network frames and the receive pipeline.
//
// Page plaintext: {"c": counter, "s": {page}}; acknowledgement: {"c": counter,
// "a": {ack}}; compact UTF-8 JSON with the keys in the order of the signal field list. Receiving opens
// a frame, decodes it, checks its counter, account and channels, and hands it to
// the connection's arrivals. Nothing here throws for bad input; nothing here logs
// plaintexts, keys or challenges.

#include "models/core/json_read.h"
#include "models/signals/signal_notification.h"
#include "services/lan/lan_arrivals.h"
#include "services/lan/lan_crypto.h"
#include "services/lan/lan_receive_outcome.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>

#include <optional>

namespace corvane::services {

class LanFrame {
public:
    static QByteArray encodePlaintext(qint64 counter, const models::NotifySignalBroadcasted& signal);
    static QByteArray encodeAckPlaintext(const models::NotifySignalAcknowledged& ack, qint64 counter);

    static QByteArray sealSignal(QByteArrayView challenge, qint64 counter, const LanKey& key,
                                 const models::NotifySignalBroadcasted& signal);
    static QByteArray sealAck(const models::NotifySignalAcknowledged& ack, QByteArrayView challenge, qint64 counter,
                              const LanKey& key);

    // `delivered` here only means the page decoded; receiveFrame decides.
    static LanReceiveOutcome decodePlaintext(QByteArrayView bytes);
    static LanReceiveOutcome decodeAckPlaintext(const models::Json& object, qint64 counter);

    // What one connection knows when a frame arrives.
    struct Receive {
        QString accountId;  // the signed-in account now; empty matches nothing
        // Where what passes goes; null: nowhere.
        LanArrivals* arrivals = nullptr;
        QByteArray challenge;
        std::optional<QString> emergencyChannelId;
        QByteArray frame;
        LanCrypto::KeyLookup keyFor;
        qint64 lastCounter = 0;  // highest counter accepted on this connection
        QSet<QString> selection;
    };
    // Never changes lastCounter: the connection does, by the outcome.
    static LanReceiveOutcome receiveFrame(const Receive& receive);

private:
    static LanReceiveOutcome _receiveAck(const QString& accountId, const LanReceiveOutcome& decoded,
                                         LanArrivals* arrivals, qint64 lastCounter);
};

}  // namespace corvane::services
