// The board's data model: reading and writing a realistic layout, the grid
// arithmetic and the tag operations.

#include "models/board/grid_arrangement.h"
#include "models/layout/layout.h"
#include "models/layout/layout_purposes.h"
#include "models/layout/tag_grammar.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace corvane::models;

// The last column's name below is tied to index 11, so changing this number also means changing
// that test.
constexpr int kColumns = 12;
constexpr int kButtonsPerColumn = 20;  // 240 buttons

// A 12-column board as the backend sends it, with ids, purposes and some flags.
std::string realisticLayoutText() {
    Json sets = Json::array();
    for (int c = 0; c < kColumns; ++c) {
        Json items = Json::array();
        for (int i = 0; i < kButtonsPerColumn; ++i) {
            // Gives each button its own id: column 3, button 7 becomes 10000307. Ids stay distinct
            // as long as a column has no more than 100 buttons.
            std::string tag = "bid=" + std::to_string(10000000 + c * 100 + i) + ";";
            // Buttons 0, 5, 10 and 15 are marked as detail and 0, 7 and 14 as hidden, so button 0
            // carries both and each column has tags of different lengths.
            if (i % 5 == 0) tag += "is=detail;";
            if (i % 7 == 0) tag += "hidden;";
            // SortOrder runs from 20 down to 1 while the buttons are listed from 0 to 19, so the
            // list arrives in the reverse of its sort order.
            items.push_back(Json{{"MessageName", "LayoutItem"},
                                 {"Value", "Button " + std::to_string(i)},
                                 {"SortOrder", kButtonsPerColumn - i},
                                 {"Sound", std::to_string(i % 6)},
                                 {"Tag", tag},
                                 {"Active", true},
                                 {"MessageType", 5}});
        }
        sets.push_back(Json{{"MessageName", "LayoutItemSet"},
                            {"Name", c == 0 ? "Who" : (c == 11 ? "Where" : "What")},
                            {"Size", 1 + c % 3},
                            {"ForegroundColor", "white"},
                            {"BackgroundColor", "black"},
                            {"Tag", ""},
                            {"Items", items},
                            {"Active", true},
                            {"MessageType", 5}});
    }
    Json layout{{"LayoutId", "0f8fad5b-d9cb-469f-a165-70867728950e"},
                {"AccountId", "acc"},
                {"Name", "Board"},
                {"IsDefault", true},
                {"HorizontalControlButtons", false},
                {"ItemSets", sets}};
    return layout.dump();
}

// Times parsing and building the model together. The parse result is used without a test because
// the text was just written by dump(). Throughput is in bytes of that text.
void BM_ReadLayoutFromText(benchmark::State& state) {
    const std::string text = realisticLayoutText();
    for (auto _ : state) {
        const auto json = parseJson(std::string_view(text));
        benchmark::DoNotOptimize(Layout::fromJson(*json));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ReadLayoutFromText);

// Parses once before the loop, so the difference from BM_ReadLayoutFromText is roughly the cost of
// parsing.
void BM_ReadLayoutFromJson(benchmark::State& state) {
    const Json json = *parseJson(std::string_view(realisticLayoutText()));
    for (auto _ : state) benchmark::DoNotOptimize(Layout::fromJson(json));
}
BENCHMARK(BM_ReadLayoutFromJson);

// Covers both steps of writing, building the JSON tree and turning it into text.
void BM_WriteLayout(benchmark::State& state) {
    const Layout layout = Layout::fromJson(*parseJson(std::string_view(realisticLayoutText())));
    for (auto _ : state) benchmark::DoNotOptimize(layout.toCacheJson().dump());
}
BENCHMARK(BM_WriteLayout);

// The filtering of hidden sets is inside the loop, so its cost is part of the result along with
// working out the purposes.
void BM_BoardPurposes(benchmark::State& state) {
    const Layout layout = Layout::fromJson(*parseJson(std::string_view(realisticLayoutText())));
    for (auto _ : state) {
        const auto visible = visibleItemSets(layout.itemSets());
        benchmark::DoNotOptimize(LayoutPurposes::of(visible, std::nullopt));
    }
}
BENCHMARK(BM_BoardPurposes);

void BM_ArrangeGrid(benchmark::State& state) {
    QList<qint64> counts;
    QList<qint64> sizes;
    for (int c = 0; c < kColumns; ++c) {
        // Spreads the button counts unevenly: the first columns get 5, 12, 6 and 13, and all
        // twelve values differ, within 5 to 17.
        counts << 5 + (c * 7) % 13;
        sizes << 1 + c % 3;
    }
    for (auto _ : state) {
        // One iteration arranges the board three times, once for each preset, so the time shown is
        // the sum of the three.
        for (auto preset : {LayoutPreset::twoColumn, LayoutPreset::threeColumn, LayoutPreset::fiveColumn})
            benchmark::DoNotOptimize(arrangeGrid(preset, counts, sizes));
    }
}
BENCHMARK(BM_ArrangeGrid);

// The minimums add up to 960 and the preferred widths to 1380, so both fit in the 1600 available
// and there is space left to share out. Columns 4 and 8 have a minimum of 140 above their
// preferred 80, which brings in that conflict too.
void BM_DistributeColumnWidths(benchmark::State& state) {
    QList<double> weights;
    QList<double> minimums;
    QList<double> preferred;
    for (int c = 0; c < kColumns; ++c) {
        weights << 1 + c % 3;
        minimums << (c % 4 == 0 ? 140 : 60);
        preferred << (c % 5 == 0 ? 220 : 80);
    }
    for (auto _ : state) benchmark::DoNotOptimize(distributeColumnWidths(weights, minimums, 1600, preferred));
}
BENCHMARK(BM_DistributeColumnWidths);

void BM_TagOperations(benchmark::State& state) {
    // The spaces around one entry and the capital in its value make the lookups deal with an
    // untidy tag.
    const QString tag = QStringLiteral("bid=a1b2c3d4; is=Who ;hidden;pickup=1;sound=12;states=people;");
    for (auto _ : state) {
        benchmark::DoNotOptimize(tagValue(tag, QStringLiteral("is")));
        benchmark::DoNotOptimize(hasTagToken(tag, QStringLiteral("hidden;")));
        // The result is thrown away and the tag itself is never changed, so each pass starts from
        // the same text. The time shown covers all three operations.
        benchmark::DoNotOptimize(tagWithKeyValue(tag, QStringLiteral("is"), QStringLiteral("what")));
    }
}
BENCHMARK(BM_TagOperations);

}  // namespace
