/*
 * Times one call through the window channel handler, from method name and argument map to the
 * result callback, against a panel that keeps its level and masks as plain numbers and touches no
 * real window. The panel lives through the whole loop, so what one call stores is what the next
 * one reads.
 */
#include "window_channel_handler.h"

#include <benchmark/benchmark.h>

#include <QVariantMap>

namespace {

class NullPanel final : public corvane::runner::PanelWindow {
public:
    bool isMinimized() const override { return false; }
    void deminimize() override {}
    int level() const override { return _level; }
    void setLevel(int l) override { _level = l; }
    quint32 styleMask() const override { return _mask; }
    void setStyleMask(quint32 m) override { _mask = m; }
    quint32 collectionBehavior() const override { return _behavior; }
    void setCollectionBehavior(quint32 b) override { _behavior = b; }
    quint32 normalCollectionBehavior() const override { return 0; }
    void orderFrontRegardless() override {}

private:
    int _level = 0;
    quint32 _mask = 0;
    quint32 _behavior = 0;
};

void BM_WindowChannelCall(benchmark::State& state) {
    // Declared before the handler, whose callback captures it by reference, so it is destroyed
    // after it.
    NullPanel panel;
    corvane::runner::WindowChannelHandler handler([&] { return &panel; });
    const QVariant args = QVariantMap{{QStringLiteral("onTop"), true}};
    const QString method = QStringLiteral("raiseWithoutFocus");
    for (auto _ : state) {
        handler.invokeMethod(method, args, [](const corvane::engine::MethodResult& r) { benchmark::DoNotOptimize(r); });
    }
}
BENCHMARK(BM_WindowChannelCall);

}  // namespace
