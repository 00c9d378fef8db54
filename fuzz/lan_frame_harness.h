#pragma once

// One hostile input through the local-network receive road: the stream reader
// (chunked as the first byte says), opening, decoding and the receive pipeline.
// Shared by the libFuzzer target and the smoke test of the test program.

#include "services/lan/lan_crypto.h"
#include "services/lan/lan_frame.h"
#include "services/lan/lan_frame_reader.h"
#include "services/lan/lan_key_ring.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <cstdint>

namespace corvane::fuzz {

inline const services::LanKeyRing& lanFuzzRing() {
    static const services::LanKeyRing ring({services::LanCrypto::keyFromPersistedMaterial(1, QByteArray(32, 'k')),
                                            services::LanCrypto::keyFromPersistedMaterial(7, QByteArray(32, 's'))});
    return ring;
}

inline QByteArray lanFuzzChallenge() { return QByteArray(16, 'c'); }

// Touches what it is given, so a page or acknowledgement let through is read whole.
class LanFuzzArrivals final : public services::LanArrivals {
public:
    void deliverFromLan(const models::NotifySignalBroadcasted& page) override { (void)page.composedMessage().size(); }
    void deliverAckFromLan(const models::NotifySignalAcknowledged& ack) override { (void)ack.ackedBy().size(); }
};

inline services::LanFrame::Receive lanFuzzReceive(QByteArray frame, qint64 lastCounter) {
    static LanFuzzArrivals arrivals;
    services::LanFrame::Receive r;
    r.accountId = QStringLiteral("acct");
    r.arrivals = &arrivals;
    r.challenge = lanFuzzChallenge();
    r.emergencyChannelId = QStringLiteral("emergency");
    r.frame = std::move(frame);
    r.keyFor = [](int id) { return lanFuzzRing().keyFor(id); };
    r.lastCounter = lastCounter;
    r.selection = {QStringLiteral("main")};
    return r;
}

inline void lanFrameFuzzOne(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    services::LanFrameReader reader;
    const qsizetype step = input.isEmpty() ? 1 : 1 + std::uint8_t(input[0]) % 64;
    qint64 last = 0;
    for (qsizetype at = 0; at < input.size(); at += step) {
        for (const QByteArray& frame : reader.addChunk(input.sliced(at, std::min(step, input.size() - at)))) {
            const auto outcome = services::LanFrame::receiveFrame(lanFuzzReceive(frame, last));
            if (outcome.counter() && *outcome.counter() > last) last = *outcome.counter();
        }
    }
    (void)services::LanFrame::receiveFrame(lanFuzzReceive(input.toByteArray(), 0));
    (void)services::LanFrame::decodePlaintext(input);
    // Random bytes never authenticate: seal the input so decoding sees it through the whole road.
    const auto key = lanFuzzRing().keyFor(1);
    const QByteArray sealed = services::LanCrypto::seal(lanFuzzChallenge(), *key, input);
    const auto outcome = services::LanFrame::receiveFrame(lanFuzzReceive(sealed, 1));
    if (outcome.page()) (void)services::LanFrame::encodePlaintext(2, *outcome.page());
    if (outcome.ack()) (void)services::LanFrame::encodeAckPlaintext(*outcome.ack(), 2);
}

}  // namespace corvane::fuzz
