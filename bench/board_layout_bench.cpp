// The board's button grid: laying out a 12-column, 240-button board with label
// fitting from cold caches, from warm ones, and across window resizes.

#include "widgets/board/board_grid_geometry.h"
#include "widgets/board/board_grid_layout.h"
#include "widgets/board/button_set_fitter.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPushButton>
#include <QWidget>

namespace {

using namespace corvane::widgets;

constexpr int kColumns = 12;
// Twelve columns of 20 give the 240 buttons; a change to either count makes new timings
// incomparable with earlier ones.
constexpr int kButtonsPerColumn = 20;

// Builds the same board on each call, with no random input, so runs and benchmarks compare like
// with like.
BoardGridInput realisticBoard() {
    static const QStringList kWords{QStringLiteral("Exam"),       QStringLiteral("Room"),
                                    QStringLiteral("Dr. Adams"),  QStringLiteral("Hygienist"),
                                    QStringLiteral("X-ray"),      QStringLiteral("please"),
                                    QStringLiteral("Front desk"), QStringLiteral("Sterilisation"),
                                    QStringLiteral("needed"),     QStringLiteral("Patient ready")};
    BoardGridInput input;
    for (int c = 0; c < kColumns; ++c) {
        BoardSetInput set;
        // Sizes cycle 1, 2, 3 across the columns, four columns of each.
        set.size = 1 + c % 3;
        for (int i = 0; i < kButtonsPerColumn; ++i) {
            QString label = kWords[(c + i) % kWords.size()];
            // Every third label gets a second word and every fifth a number, which mixes short and
            // long texts. For c = 1, i = 7 both apply: "needed", then word (7 + 7) % 10 = 4, then
            // 7, giving "needed X-ray 7".
            if (i % 3 == 1) label += u' ' + kWords[(c * 7 + i) % kWords.size()];
            if (i % 5 == 2) label += QStringLiteral(" %1").arg(i);
            set.labels.append(label);
            // One flag per label, at the same index; only the last button of columns 0, 4 and 8 is
            // full width.
            set.fullWidth.append(i == kButtonsPerColumn - 1 && c % 4 == 0);
        }
        input.sets.append(set);
    }
    return input;
}

void BM_BoardLayoutCold(benchmark::State& state) {
    const auto input = realisticBoard();
    for (auto _ : state) {
        // Built inside the loop so that no iteration inherits fits from the one before; its
        // construction is timed too.
        ButtonSetFitter fitter(QGuiApplication::font());
        benchmark::DoNotOptimize(layoutBoardGrid(input, QSizeF(1600, 900), fitter));
    }
}
BENCHMARK(BM_BoardLayoutCold)->Unit(benchmark::kMillisecond);

void BM_BoardLayoutWarm(benchmark::State& state) {
    const auto input = realisticBoard();
    ButtonSetFitter fitter(QGuiApplication::font());
    // Untimed pass with the loop's own board and size, so the fitter has already met every label
    // it will be asked for.
    layoutBoardGrid(input, QSizeF(1600, 900), fitter);
    for (auto _ : state) benchmark::DoNotOptimize(layoutBoardGrid(input, QSizeF(1600, 900), fitter));
}
BENCHMARK(BM_BoardLayoutWarm)->Unit(benchmark::kMillisecond);

// A window dragged between sizes; the fitter is warm from earlier frames.
void BM_BoardLayoutResize(benchmark::State& state) {
    const auto input = realisticBoard();
    ButtonSetFitter fitter(QGuiApplication::font());
    int frame = 0;
    for (auto _ : state) {
        // Runs from 0 to 1 over 64 frames, then jumps back: frame 0 gives 900 x 500, frame 63
        // gives 1900 x 1000, frame 64 is 900 x 500 again.
        const double t = (frame++ % 64) / 63.0;
        benchmark::DoNotOptimize(layoutBoardGrid(input, QSizeF(900 + 1000 * t, 500 + 500 * t), fitter));
    }
}
BENCHMARK(BM_BoardLayoutResize)->Unit(benchmark::kMillisecond);

// Other presets at the same size, warm.
void BM_BoardLayoutPresets(benchmark::State& state) {
    auto input = realisticBoard();
    // The argument is the preset's numeric value, so renumbering the enum changes what each
    // reported row measures. Set before the warm-up, which must use the same preset.
    input.preset = static_cast<corvane::models::LayoutPreset>(state.range(0));
    ButtonSetFitter fitter(QGuiApplication::font());
    layoutBoardGrid(input, QSizeF(1600, 900), fitter);
    for (auto _ : state) benchmark::DoNotOptimize(layoutBoardGrid(input, QSizeF(1600, 900), fitter));
}
BENCHMARK(BM_BoardLayoutPresets)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

// The whole board widget: 240 buttons moved on every resize of the window.
void BM_BoardWidgetResize(benchmark::State& state) {
    const auto input = realisticBoard();
    // Declared before the window, so it is destroyed after the widgets and the layout that was
    // given it.
    ButtonSetFitter fitter(QGuiApplication::font());
    QWidget window;
    auto* host = new QWidget(&window);
    auto* layout = new BoardGridLayout(fitter, host);
    layout->setBoard(input);
    for (int s = 0; s < input.sets.size(); ++s)
        for (int i = 0; i < input.sets[s].labels.size(); ++i)
            layout->setButton(s, i, new QPushButton(input.sets[s].labels[i], host));
    // Shown before timing, because Qt holds back resize events for hidden widgets.
    window.show();
    int frame = 0;
    for (auto _ : state) {
        const double t = (frame++ % 64) / 63.0;
        // Each frame is about 16 px wider than the last, so the resize is never a no-op.
        host->resize(int(900 + 1000 * t), int(500 + 500 * t));
        // Settles any pending layout at once, as the loop never processes posted events; repaints
        // therefore stay out of the time.
        layout->activate();
    }
}
BENCHMARK(BM_BoardWidgetResize)->Unit(benchmark::kMillisecond);

}  // namespace
