#pragma once

// The key ring in force for the whole process, and the queue that orders every
// change to the stored ring. The application's root makes one and hands it to
// every LanKeyStore and to the transport, which reads ring() at each send and
// each received frame, so a key added while it runs is used at once.

#include "platform/task_chain.h"
#include "services/lan/lan_key_ring.h"

#include <QObject>

namespace corvane::services {

class LanSharedRing final : public QObject {
    Q_OBJECT

public:
    explicit LanSharedRing(QObject* parent = nullptr) : QObject(parent) {}

    const LanKeyRing& ring() const { return _ring; }
    void publish(const LanKeyRing& ring) {
        if (ring.isSameAs(_ring)) return;
        _ring = ring;
        emit changed();
    }

    // Reads that may write back, writes and clears of the stored ring take turns here,
    // so two overlapping writes never lose a key.
    platform::TaskChain& storeTurns() { return _turns; }

signals:
    void changed();

private:
    LanKeyRing _ring;
    platform::TaskChain _turns;
};

}  // namespace corvane::services
