// Pages arriving by both paths, through the coordinator into the signal store.
// Reports pages per second and the resident memory afterwards: the duplicate
// windows and the store are bounded, so memory must stay flat as pages grow.

#include "services/delivery/delivery_coordinator.h"
#include "services/delivery/signal_store.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>

namespace {

using corvane::models::NotifySignalBroadcasted;
using corvane::models::SignalFields;

long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

NotifySignalBroadcasted makePage(int i) {
    SignalFields f;
    f.messageName = QStringLiteral("NotifySignalBroadcasted");
    f.signalId = QStringLiteral("sig-%1").arg(i);
    f.channels = {QStringLiteral("ch-%1").arg(i % 4)};
    f.message = QStringLiteral("Doctor · Room 2");
    f.created = corvane::models::Timestamp::fromMSecs(1'700'000'000'000 + i);
    return NotifySignalBroadcasted(f, f.signalId);
}

void BM_PagesByBothPaths(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    long rssAfter = 0;
    for (auto _ : state) {
        corvane::services::DeliveryCoordinator coordinator;
        corvane::services::SignalStore store(&coordinator, [] { return QStringLiteral("emergency"); });
        for (int i = 0; i < pages; ++i) {
            const NotifySignalBroadcasted page = makePage(i);
            coordinator.deliverSignal(page);  // from the hub
            coordinator.deliverSignal(page);  // the same page from a peer
            if (i % 256 == 0) QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(store.recent(5));
        rssAfter = residentKb();
    }
    state.SetItemsProcessed(state.iterations() * pages);
    state.counters["pages_per_s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
    state.counters["rss_kb"] = static_cast<double>(rssAfter);
}
BENCHMARK(BM_PagesByBothPaths)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
