// A page becoming the incoming banner: its safe display text, the banner's new
// state (which refits the text) and one paint, for 1,000 different pages of
// every length, hostile ones included. Reports p50 and p99 per page; the goal
// is well under one frame (16 ms). The last benchmark goes the whole way: from
// the page's arrival at the delivery coordinator, through the incoming
// controller, to the banner painted on a shown window and the sound started.

#include "models/signals/signal_display_text.h"
#include "platform/audio/alert_player.h"
#include "platform/preferences/memory_preference_store.h"
#include "screens/main/incoming/incoming_overlay.h"
#include "services/delivery/delivery_coordinator.h"
#include "services/incoming/arrivals_desk.h"
#include "widgets/alerts/classic_incoming_banner.h"
#include "widgets/alerts/compact_incoming_banner.h"
#include "widgets/alerts/countdown_bar.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

using corvane::models::NotifySignalBroadcasted;
using corvane::models::SignalFields;

// Five kinds of page take turns, so 1,000 pages hold 200 of each, and the same `i` always gives
// the same page, which keeps runs comparable.
NotifySignalBroadcasted makePage(int i) {
    SignalFields f;
    f.signalId = QStringLiteral("sig-%1").arg(i);
    switch (i % 5) {
        case 0: f.message = QStringLiteral("Doctor · Room %1").arg(i); break;
        case 1:
            // Repeated before `arg`, which replaces every %1 at once: page 6 says its sentence 1 +
            // 6 % 4 = 3 times, each with room 6.
            f.message = QStringLiteral("Please come to room %1, the patient is waiting ").repeated(1 + i % 4).arg(i);
            break;
        case 2:
            // `message` stays empty here, so the text has to come from the composed parts.
            f.composedMessage = {
                corvane::models::notifications::LayoutItem(0, QStringLiteral("Anna"), {}, {}),
                corvane::models::notifications::LayoutItem(1, QStringLiteral("Room %1").arg(i), {}, {})};
            break;
        // One unbroken run of a single Hebrew letter: right-to-left text with no space to wrap at.
        case 3: f.message = QString(100000, QChar(0x05D0 + i % 20)); break;
        default: {
            QString hostile;
            // A right-to-left override, a control character, a right-to-left mark and half a
            // surrogate pair, which is not valid UTF-16. The chunk has 11 units, so the loop stops
            // at 100,001.
            const QString chunk =
                QStringLiteral("\u202E\x01\u200F") + QChar(char16_t(0xD800)) + QStringLiteral("Zimmer ");
            while (hostile.size() < 100000) hostile += chunk;
            f.message = hostile;
        }
    }
    f.channels = {QStringLiteral("channel-%1").arg(i % 3)};
    return NotifySignalBroadcasted(f, f.signalId);
}

template <typename Banner>
void runBanner(benchmark::State& state, QSize size) {
    // Built before any timer starts, so making the long strings is not measured.
    std::vector<NotifySignalBroadcasted> pages;
    for (int i = 0; i < 1000; ++i) pages.push_back(makePage(i));
    Banner banner;
    banner.resize(size);
    // One image serves all pages, which keeps its allocation out of the samples.
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> micros;
    micros.reserve(pages.size());
    for (auto _ : state) {
        micros.clear();
        for (const NotifySignalBroadcasted& page : pages) {
            // A timer per page gives the spread; the benchmark's own time covers the whole pass.
            QElapsedTimer timer;
            timer.start();
            banner.setState({corvane::models::incomingBannerText(page), true, false, false});
            banner.setProgress(0);
            // Paints at once into the image, so neither a shown window nor the event loop is
            // needed.
            banner.render(&target);
            micros.push_back(double(timer.nsecsElapsed()) / 1000.0);
        }
    }
    // Percentiles are read by position: of 1,000 sorted samples, p50 is index 500 and p99 index
    // 990, with nine slower ones above it.
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.SetItemsProcessed(state.iterations() * int64_t(pages.size()));
}

void BM_ClassicBannerPerPage(benchmark::State& state) {
    runBanner<corvane::widgets::ClassicIncomingBanner>(state, QSize(1280, 140));
}
// One iteration is enough, as it already yields 1,000 samples.
BENCHMARK(BM_ClassicBannerPerPage)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CompactBannerPerPage(benchmark::State& state) {
    runBanner<corvane::widgets::CompactIncomingBanner>(state, QSize(1280, 70));
}
BENCHMARK(BM_CompactBannerPerPage)->Unit(benchmark::kMillisecond)->Iterations(1);

// Notes when a sound starts; plays nothing.
class StartClock final : public corvane::platform::AlertPlayer {
public:
    // The task runs as soon as it is called, so the flag is set even if nobody awaits it.
    QCoro::Task<void> play(QString) override {
        started = true;
        co_return;
    }
    // Goes through `play`, so an alarm tone counts as a started sound too.
    QCoro::Task<void> playAlarmTone() override { return play({}); }
    bool keepReady(QString) override { return true; }
    void stop() override {}
    void setLooping(bool) override {}
    void setVolume(double) override {}
    bool started = false;
};

// Notes the paint of the banner's countdown bar, drawn last, over the rest of the banner.
class PaintClock final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter sees the event before the bar paints, but the flag is tested only after
        // `processEvents` returns, so the bar's own painting is still timed.
        if (event->type() == QEvent::Paint) painted = true;
        return QObject::eventFilter(watched, event);
    }
    bool painted = false;
};

void BM_ArrivalToBannerPaintedAndSound(benchmark::State& state) {
    std::vector<NotifySignalBroadcasted> pages;
    for (int i = 0; i < 1000; ++i) pages.push_back(makePage(i));
    // Declared before the controller, which gets pointers to both, so they outlive it.
    corvane::platform::MemoryPreferenceStore prefs;
    StartClock player;
    corvane::services::ArrivalsDeskDeps deps;
    deps.prefs = &prefs;
    deps.player = &player;
    deps.touchLook = true;
    corvane::services::ArrivalsDesk controller(std::move(deps));
    corvane::services::DeliveryCoordinator coordinator;
    QObject::connect(&coordinator, &corvane::services::DeliveryCoordinator::pages, &controller,
                     &corvane::services::ArrivalsDesk::onIncomingPage);
    QWidget window;
    window.resize(1280, 800);
    auto* overlay = new corvane::screens::IncomingOverlay(controller, &window);
    PaintClock paints;
    overlay->classicBanner()->countdownBar()->installEventFilter(&paints);
    window.show();
    // Gets the window's first layout and paint done before the first page is timed.
    QCoreApplication::processEvents();
    std::vector<double> micros;
    micros.reserve(pages.size());
    for (auto _ : state) {
        micros.clear();
        for (const NotifySignalBroadcasted& page : pages) {
            // Cleared before delivery, because the sound may start inside `deliverSignal` itself.
            player.started = false;
            paints.painted = false;
            QElapsedTimer timer;
            timer.start();
            // Whatever this call leaves to the event loop is done by the loop below. It gives up
            // after 1,000 ms, so a page that never sounds or paints shows as a sample of about a
            // second instead of hanging the run.
            coordinator.deliverSignal(page);
            while (!(player.started && paints.painted) && timer.elapsed() < 1000) QCoreApplication::processEvents();
            micros.push_back(double(timer.nsecsElapsed()) / 1000.0);
            // Comes after the sample is taken, so clearing the banner for the next page costs the
            // percentiles nothing.
            controller.dismissIncoming();
        }
    }
    controller.dispose();
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.SetItemsProcessed(state.iterations() * int64_t(pages.size()));
}
// The reported time includes the dismissals; the two counters do not.
BENCHMARK(BM_ArrivalToBannerPaintedAndSound)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
