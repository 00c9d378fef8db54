// A short, deterministic run of the fuzz harness inside the test program, so every
// test run pushes hostile bytes through the reader, opening and decoding.

#include "fuzz/lan_frame_harness.h"

#include <gtest/gtest.h>

#include <random>

using corvane::fuzz::lanFrameFuzzOne;
using corvane::services::LanFrame;
using corvane::services::LanFrameReader;

namespace {

// Builds the seed for the mutations: a length prefix, the sealed frame, and then the same JSON in
// the clear. The prefix counts only the frame, so the readable text lies beyond it, where cuts and
// splices can hit it.
QByteArray validStream() {
    const QByteArray plain =
        R"({"c":1,"s":{"signalId":"x","id":"x","messageName":"m","originAccountId":"acct","originTenantId":"t",)"
        R"("originDeviceId":"d","createdOnDevice":"o","createdByUser":"u","created":null,"message":"msg",)"
        R"("composed":[{"SortOrder":1,"Value":"V","Sound":"s","Tag":"t"}],"channels":["main"],"version":1}})";
    // Sealed with the harness's own challenge and a key from its ring, so the untouched seed is a
    // genuine frame for it.
    const QByteArray frame = corvane::services::LanCrypto::seal(corvane::fuzz::lanFuzzChallenge(),
                                                                *corvane::fuzz::lanFuzzRing().keyFor(7), plain);
    return LanFrameReader::lengthPrefix(quint32(frame.size())) + frame + plain;
}

void run(const QByteArray& bytes) {
    lanFrameFuzzOne(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
}

}  // namespace

TEST(LanFrameFuzzSmoke, HostileBytesNeverCrash) {
    std::mt19937 random(20261214);
    const QByteArray seed = validStream();
    run(seed);
    run({});
    for (int round = 0; round < 1500; ++round) {
        QByteArray bytes = seed;
        // Each kind of damage gets 375 of the 1500 rounds, always starting from a fresh copy of
        // the seed.
        switch (round % 4) {
            case 0:  // random bytes
                bytes.resize(qsizetype(random() % 200));
                for (auto& b : bytes) b = char(random());
                break;
            case 1:  // a few flipped bytes
                // The bound is drawn again on every pass, but it lies between 1 and 4, so one to
                // four bytes are overwritten.
                for (int i = 0; i < 1 + int(random() % 4); ++i)
                    bytes[qsizetype(random() % bytes.size())] = char(random());
                break;
            case 2:  // cut short or grown
                // Keeps at most all but the last byte, then adds zero to seven copies of one
                // random byte.
                bytes = bytes.left(qsizetype(random() % bytes.size())) +
                        QByteArray(qsizetype(random() % 8), char(random()));
                break;
            case 3:  // spliced JSON text
                bytes = seed.mid(qsizetype(random() % seed.size()));
                break;
        }
        run(bytes);
    }
    // No result is compared; getting here without a crash is the pass.
    SUCCEED();
}
