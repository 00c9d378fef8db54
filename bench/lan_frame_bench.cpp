// Sealing and opening local-network frames: a typical page and a full 64 KiB frame.

#include "services/lan/lan_crypto.h"
#include "services/lan/lan_frame.h"
#include "services/lan/lan_key_ring.h"

#include <benchmark/benchmark.h>

using corvane::models::NotifySignalBroadcasted;
using corvane::models::SignalFields;
using corvane::models::Timestamp;
using corvane::models::notifications::LayoutItem;
using corvane::services::LanCrypto;
using corvane::services::LanFrame;
using corvane::services::LanKey;
using corvane::services::LanKeyRing;

namespace {

// Every seal and every open in these benchmarks is given this same value, so a frame made by one
// can be read by the other.
const QByteArray challenge(16, 'c');

// The key is made on the first call and kept for the life of the program, so the calls inside the
// timed loops mostly just return the reference.
const LanKey& benchKey() {
    static const LanKey key = LanCrypto::keyFromPersistedMaterial(2, QByteArray(32, 'k'));
    return key;
}

// Everything in the page is a constant, the creation time included, so its encoded size does not
// vary from run to run.
NotifySignalBroadcasted typicalPage() {
    SignalFields f;
    f.messageName = QStringLiteral("NotifySignalBroadcasted");
    f.originAccountId = QStringLiteral("aaaaaaaa-0000-4000-8000-00000000000a");
    f.originTenantId = QStringLiteral("corvane");
    f.originDeviceId = QStringLiteral("0f3c2a1e-1111-4222-8333-444455556666");
    f.created = Timestamp::fromMSecs(1700000000123);
    f.version = 1;
    f.signalId = QStringLiteral("5b2d9a40-7e0c-4f7a-9d55-0c1a2b3c4d5e");
    f.createdByUser = QStringLiteral("Front desk");
    f.createdOnDevice = QStringLiteral("Reception PC");
    f.message = QStringLiteral("Dr. Lee - Patient ready - Room 2");
    f.composedMessage = {
        LayoutItem(0, QStringLiteral("Dr. Lee"), QStringLiteral("none"), QStringLiteral("is=who;bid=a1b2c3d4;")),
        LayoutItem(1, QStringLiteral("Patient ready"), QStringLiteral("bell"), QStringLiteral("is=what;")),
        LayoutItem(2, QStringLiteral("Room 2"), QStringLiteral("none"), QStringLiteral("is=where;"))};
    // BM_LanReceivePage selects this same channel and sets the same account id as above; change
    // them together.
    f.channels = {QStringLiteral("c0000000-0000-4000-8000-0000000000a2")};
    return NotifySignalBroadcasted(f, f.signalId);
}

// Any size other than 0 gives filler of exactly that many bytes.
QByteArray plaintextOf(int size) {
    return size == 0 ? LanFrame::encodePlaintext(1, typicalPage()) : QByteArray(size, 'p');
}

// The plaintext is made before the loop, so only sealing is timed. Throughput counts plaintext
// bytes, and the counter shows the real size, which matters for argument 0.
void BM_LanSeal(benchmark::State& state) {
    const QByteArray plain = plaintextOf(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(LanCrypto::seal(challenge, benchKey(), plain));
    state.SetBytesProcessed(state.iterations() * plain.size());
    state.counters["plaintext"] = double(plain.size());
}

// Seals one frame up front and opens it again on each pass. Throughput counts the bytes of the
// frame, not of the plaintext, so the full-size case counts 65,536 here against 65,502 in
// BM_LanSeal.
void BM_LanOpen(benchmark::State& state) {
    const QByteArray frame = LanCrypto::seal(challenge, benchKey(), plaintextOf(int(state.range(0))));
    const LanKeyRing ring({benchKey()});
    // The lookup refers to the ring instead of copying it, so the ring must outlive the loop.
    const LanCrypto::KeyLookup keyFor = [&ring](int id) { return ring.keyFor(id); };
    for (auto _ : state) benchmark::DoNotOptimize(LanCrypto::open(challenge, frame, keyFor));
    state.SetBytesProcessed(state.iterations() * frame.size());
}

// Starts from the page object, not from ready bytes, so encoding is part of the measured time. The
// counter is raised before each call, giving 1, 2, 3 and so on.
void BM_LanSealPage(benchmark::State& state) {
    const NotifySignalBroadcasted page = typicalPage();
    qint64 counter = 0;
    for (auto _ : state) benchmark::DoNotOptimize(LanFrame::sealSignal(challenge, ++counter, benchKey(), page));
}

// Takes what passes and does nothing with it.
class IdleArrivals final : public corvane::services::LanArrivals {
public:
    void deliverFromLan(const NotifySignalBroadcasted&) override {}
    void deliverAckFromLan(const corvane::models::NotifySignalAcknowledged&) override {}
};

// Hands the same sealed frame to receiveFrame on each pass. The request is filled in once, and it
// points at the local ring and arrivals, which both have to live until the loop ends.
void BM_LanReceivePage(benchmark::State& state) {
    const QByteArray frame = LanFrame::sealSignal(challenge, 1, benchKey(), typicalPage());
    const LanKeyRing ring({benchKey()});
    LanFrame::Receive r;
    r.accountId = QStringLiteral("aaaaaaaa-0000-4000-8000-00000000000a");
    IdleArrivals arrivals;
    r.arrivals = &arrivals;
    r.challenge = challenge;
    r.frame = frame;
    r.keyFor = [&ring](int id) { return ring.keyFor(id); };
    r.selection = {QStringLiteral("c0000000-0000-4000-8000-0000000000a2")};
    for (auto _ : state) benchmark::DoNotOptimize(LanFrame::receiveFrame(r));
}

}  // namespace

// 0 stands for the plaintext of a typical page; 65502 fills a 65,536-byte frame.
BENCHMARK(BM_LanSeal)->Arg(0)->Arg(65536 - 34);
// The same two sizes as for sealing, so the two results can be set side by side.
BENCHMARK(BM_LanOpen)->Arg(0)->Arg(65536 - 34);
BENCHMARK(BM_LanSealPage);
BENCHMARK(BM_LanReceivePage);
