// A page sent by one transport until the other transport's delivery coordinator
// publishes it, over loopback (127.0.0.2 to 127.0.0.3), and frames per second
// sustained one way.

#include "services/delivery/delivery_coordinator.h"
#include "services/lan/lan_crypto.h"
#include "services/lan/lan_transport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QUdpSocket>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using corvane::models::NotifySignalBroadcasted;
using corvane::models::SignalFields;
using corvane::models::notifications::LayoutItem;
using corvane::services::DeliveryCoordinator;
using corvane::services::LanCrypto;
using corvane::services::LanKey;
using corvane::services::LanTransport;

namespace {

// Used both as the origin of every page and as the current account of both nodes, so the receiver
// sees pages from its own account.
const QString kAccount = QStringLiteral("aaaaaaaa-0000-4000-8000-00000000000a");

// Writes n as twelve zero-padded digits at the end of the signal id, so 7 becomes 000000000007.
// Callers raise n for each page, which keeps the coordinator from being handed the same id twice.
NotifySignalBroadcasted benchPage(int n) {
    SignalFields f;
    f.messageName = QStringLiteral("NotifySignalBroadcasted");
    f.originAccountId = kAccount;
    f.signalId = QStringLiteral("5b2d9a40-7e0c-4f7a-9d55-%1").arg(n, 12, 10, QLatin1Char('0'));
    f.message = QStringLiteral("Dr. Lee - Patient ready - Room 2");
    f.composedMessage = {LayoutItem(0, QStringLiteral("Dr. Lee"), QStringLiteral("none"), QStringLiteral("is=who;")),
                         LayoutItem(1, QStringLiteral("Patient ready"), QStringLiteral("bell"), QString()),
                         LayoutItem(2, QStringLiteral("Room 2"), QStringLiteral("none"), QString())};
    // Has to be the channel that selectionNow returns in BenchNode.
    f.channels = {QStringLiteral("c1")};
    return NotifySignalBroadcasted(f, f.signalId);
}

// Hands each page to the node's coordinator.
class BenchArrivals final : public corvane::services::LanArrivals {
public:
    explicit BenchArrivals(DeliveryCoordinator& coordinator) : _coordinator(coordinator) {}
    void deliverFromLan(const NotifySignalBroadcasted& p) override { _coordinator.deliverSignal(p); }
    void deliverAckFromLan(const corvane::models::NotifySignalAcknowledged&) override {}

private:
    // Only a reference, so the coordinator must outlive whatever holds this object.
    DeliveryCoordinator& _coordinator;
};

struct BenchNode {
    // Declared before the transport so that it is destroyed after it, because the transport's
    // hooks hold arrivals that refer to this coordinator.
    DeliveryCoordinator coordinator;
    std::unique_ptr<LanTransport> transport;
    int published = 0;

    // Builds one end of the link and starts listening at once. The key is a static, so both nodes
    // share it and either can open what the other seals.
    BenchNode(const QString& address, int port) {
        static const LanKey key = LanCrypto::keyFromPersistedMaterial(1, QByteArray(32, 'k'));
        LanTransport::Hooks hooks;
        hooks.accountIdNow = [] { return kAccount; };
        hooks.arrivals = std::make_shared<BenchArrivals>(coordinator);
        hooks.deviceId = address;
        // Id 1 is the one the key was made with above; any other id finds no key.
        hooks.keyFor = [](int id) { return id == 1 ? std::optional<LanKey>(key) : std::nullopt; };
        hooks.selectionNow = [] { return QSet<QString>{QStringLiteral("c1")}; };
        hooks.sendKeys = [] { return QList<LanKey>{key}; };
        LanTransport::Options options;
        options.port = port;
        options.bindAddress = QHostAddress(address);
        // Reports a single interface holding only this node's address, so the machine's real
        // network cards play no part.
        options.interfaces = [address] { return QList<corvane::services::LanInterface>{{"lo", {address}}}; };
        options.routeText = [] { return std::optional<QString>(); };
        transport = LanTransport::maybeCreate(std::move(hooks), options);
        transport->listen();
        // The lambda keeps a pointer to this node, so the node must stay where it is; Pair holds
        // it through a unique_ptr. The connection ends with the coordinator, which is a member of
        // the same node.
        QObject::connect(&coordinator, &DeliveryCoordinator::pages, [this] { ++published; });
    }
};

// Asking for port 0 lets the system pick one. The probe closes when the function returns, which
// frees the port for the nodes; both use the same number, each on its own address.
int freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0);
    return probe.serverPort();
}

// Tests the condition before the deadline, so a condition already met returns true without
// handling events, and one met in the last pass still counts. Events are handled without sleeping
// when there are none, which keeps the wait from adding a fixed delay to the measured times.
bool spinUntil(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Sender on 127.0.0.2 connected to a receiver on 127.0.0.3; nothing when loopback aliases are missing.
struct Pair {
    std::unique_ptr<BenchNode> sender;
    std::unique_ptr<BenchNode> receiver;
    bool ok = false;
    Pair() {
        const int port = freePort();
        sender = std::make_unique<BenchNode>(QStringLiteral("127.0.0.2"), port);
        receiver = std::make_unique<BenchNode>(QStringLiteral("127.0.0.3"), port);
        sender->transport->useRealSweep();
        QCoro::waitFor(sender->transport->activate());
        ok = sender->transport->senderFor(QStringLiteral("127.0.0.3")) != nullptr &&
             spinUntil([this] { return receiver->transport->inboundCount() == 1; }, 3000);
    }
};

// Sends one page at a time and waits for it, so each sample is the delay of a single page with
// nothing queued ahead of it.
void BM_LanPageToDelivery(benchmark::State& state) {
    Pair pair;
    if (!pair.ok) {
        state.SkipWithError("loopback pair did not connect");
        return;
    }
    constexpr int kPages = 10000;
    std::vector<double> micros;
    micros.reserve(kPages);
    int n = 0;
    for (auto _ : state) {
        micros.clear();
        for (int i = 0; i < kPages; ++i) {
            // Built before the timer starts, so only sending and delivery are measured.
            const NotifySignalBroadcasted page = benchPage(n++);
            // Read before sending, so that any later rise in the count means this page was
            // published.
            const int before = pair.receiver->published;
            QElapsedTimer timer;
            timer.start();
            pair.sender->transport->sendToPeers(page);
            if (!spinUntil([&] { return pair.receiver->published > before; }, 2000)) {
                state.SkipWithError("page not delivered");
                return;
            }
            micros.push_back(double(timer.nsecsElapsed()) / 1000.0);
        }
    }
    // With 10,000 sorted samples, the p50 is at index 5000 and the p99 at index 9900. The list is
    // filled in full whenever this point is reached, since a page that fails to arrive leaves the
    // function early.
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["pages"] = double(micros.size());
}
BENCHMARK(BM_LanPageToDelivery)->Iterations(1)->Unit(benchmark::kMillisecond);

// Queues a whole burst before it runs the event loop again, then waits for all of it, so this
// measures sustained flow and not the delay of one page.
void BM_LanFramesPerSecond(benchmark::State& state) {
    Pair pair;
    if (!pair.ok) {
        state.SkipWithError("loopback pair did not connect");
        return;
    }
    constexpr int kBurst = 500;
    // Starts well above the 0 to 9999 used by BM_LanPageToDelivery, so the two never share a
    // signal id.
    int n = 1'000'000;
    qint64 frames = 0;
    for (auto _ : state) {
        // Relative to the current count, because published keeps growing: after one burst of 500,
        // the next target is 1000.
        const int target = pair.receiver->published + kBurst;
        for (int i = 0; i < kBurst; ++i) pair.sender->transport->sendToPeers(benchPage(n++));
        if (!spinUntil([&] { return pair.receiver->published >= target; }, 10000)) {
            state.SkipWithError("burst not delivered");
            return;
        }
        frames += kBurst;
    }
    // Only bursts that arrived in full are counted, and kIsRate divides the sum by the measured
    // time.
    state.counters["frames_per_s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
// Uses wall-clock time for that rate, so time spent waiting on the sockets counts as well as
// processor time.
BENCHMARK(BM_LanFramesPerSecond)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
