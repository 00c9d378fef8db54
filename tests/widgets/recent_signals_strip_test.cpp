// The recent signals strip: its rows, the channel label and text rules, its
// stored collapsed state, no space without pages, and no redraws while collapsed.

#include "widgets/recent_signals_strip.h"
#include "platform/preferences/memory_preference_store.h"
#include "services/delivery/delivery_coordinator.h"
#include "services/delivery/signal_fixtures.h"
#include "services/delivery/signal_store.h"
#include "support/await_task.h"
#include "support/manual_timer_source.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QToolButton>

using corvane::models::NotifySignalBroadcasted;
using corvane::models::SeededSignal;
using corvane::models::SignalFields;
using corvane::models::StripTextSize;
using corvane::models::Timestamp;
using corvane::platform::MemoryPreferenceStore;
using corvane::services::DeliveryCoordinator;
using corvane::services::SignalStore;
using corvane::testing::ManualTimerSource;
using namespace corvane::widgets;

namespace {

// The strip's clock is pinned to this instant and page times are set back from it, so texts such
// as "5m" come out the same on any day.
constexpr qint64 kNowMs = 1772445600000;

// The first callback tells whether a channel still exists, false just for "deleted"; the second
// turns an id into its label, so "b" becomes "Channel b".
StripChannels channels() {
    return StripChannels{[](const QString& id) { return id != u"deleted"; },
                         [](const QString& id) { return QStringLiteral("Channel ") + id; }};
}

// The store takes the coordinator's address, so the coordinator is declared first and outlives it.
// Strips get pointers to the store and preferences, so a test declares its fixture before its
// strips and they are destroyed first.
struct StripFixture {
    DeliveryCoordinator coordinator;
    SignalStore store{&coordinator, [] { return QStringLiteral("emergency"); }};
    MemoryPreferenceStore prefs;
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    int boards = 0;
    int showAll = 0;

    // Each call builds a separate strip over the same store, preferences and timers, which is how
    // a test plays a restart. The callbacks count into the fixture, whichever strip made the call.
    std::unique_ptr<RecentSignalsStrip> make(StripTextSize size = StripTextSize::normal) {
        auto strip = std::make_unique<RecentSignalsStrip>(
            &store, channels(), [this] { ++boards; }, [this] { ++showAll; }, size, &prefs, timers);
        strip->setClock([] { return Timestamp::fromMSecs(kNowMs); });
        strip->resize(800, strip->height());
        strip->show();
        return strip;
    }
    // Awaited in the destructor's body because members are destroyed only after it, so the store
    // and coordinator still exist while dispose() runs.
    ~StripFixture() { corvane::testing::awaitTask(coordinator.dispose()); }
};

// Takes a copy of a fixture page's fields, sent ageMs before the pinned clock, swaps in the text
// and layout items, and builds a new signal from them.
NotifySignalBroadcasted withItems(const QString& id, QStringList channels, qint64 ageMs, QString message,
                                  QList<corvane::models::notifications::LayoutItem> items) {
    SignalFields f = corvane::testing::page(id, std::move(channels), kNowMs - ageMs).fields();
    f.message = std::move(message);
    f.composedMessage = std::move(items);
    return NotifySignalBroadcasted(f, id);
}

}  // namespace

TEST(RecentSignalsStrip, ListsTheLastFourWithAgeChannelTextAndAcknowledgement) {
    StripFixture f;
    using Item = corvane::models::notifications::LayoutItem;
    QList<SeededSignal> seed;
    // These are an hour and up to 5 ms old, old0 being the newest. The two pages below make eight,
    // so four must be left out and rows[2] is one of the hour-old ones.
    for (int i = 0; i < 6; ++i)
        seed << SeededSignal(corvane::testing::page(QString("old%1").arg(i), {"a"}, kNowMs - 3600000 - i), false, {});
    // The items arrive as 2 then 1, so sorting by that number is what gives "Room 1 Exam", and the
    // plain message "ignored" must lose to them.
    seed << SeededSignal(withItems("sorted", {"deleted", "b"}, 300000, "ignored",
                                   {Item(2, "Exam", "none", {}), Item(1, "Room 1", "none", {})}),
                         true, "Desk");
    // Neither the blank message nor the empty item list yields words, so this row falls back to
    // "(signal)".
    seed << SeededSignal(withItems("blank", {"a"}, 1000, "  ", {}), false, {});
    f.store.seed(seed);
    auto strip = f.make();
    const auto rows = strip->rows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].signalId, "blank");
    EXPECT_EQ(rows[0].text, "(signal)");
    EXPECT_EQ(rows[0].age, "now");
    EXPECT_FALSE(rows[0].acked);
    EXPECT_EQ(rows[1].signalId, "sorted");
    EXPECT_EQ(rows[1].text, "Room 1 Exam") << "composed items in their sort order";
    EXPECT_EQ(rows[1].channel, "Channel b") << "the deleted first channel gives way to the live second";
    EXPECT_EQ(rows[1].age, "5m");
    EXPECT_TRUE(rows[1].acked);
    EXPECT_EQ(rows[2].age, "1h");
    EXPECT_EQ(strip->rowFont(12), 12);
    EXPECT_DOUBLE_EQ(f.make(StripTextSize::large)->rowFont(11), 11 * 1.3);
    strip->setTextSize(StripTextSize::extraLarge);
    EXPECT_DOUBLE_EQ(strip->rowFont(12), 12 * 1.48);
}

TEST(RecentSignalsStrip, CollapsedStateIsStoredAndRestored) {
    StripFixture f;
    f.store.seed({SeededSignal(corvane::testing::page("p1", {"a"}, kNowMs), false, {})});
    auto strip = f.make();
    EXPECT_FALSE(strip->expanded());
    EXPECT_EQ(strip->wantedHeight(), 24);
    auto* toggle = strip->findChild<QToolButton*>("recent-strip-toggle");
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->text(), "Recent Signals");
    toggle->click();
    EXPECT_TRUE(strip->expanded());
    EXPECT_EQ(toggle->text(), "Hide Recent Signals");
    EXPECT_EQ(f.prefs.readFlag(RecentSignalsStrip::kExpandedKey).value(), std::optional<bool>(true))
        << "written at once";
    EXPECT_GT(strip->wantedHeight(), 24);

    auto again = f.make();
    EXPECT_TRUE(again->expanded()) << "a restart opens in the same state";
    strip->findChild<QToolButton*>("recent-strip-show-all")->click();
    EXPECT_EQ(f.showAll, 1);

    // An unreadable preference reads as collapsed; a failed write is ignored.
    f.prefs.setFailReads(true);
    // The stored flag is still true here, so the collapsed state comes from the failed read and
    // not from the value.
    EXPECT_FALSE(f.make()->expanded());
    f.prefs.setFailReads(false);
    f.prefs.setFailWrites(true);
    again->toggle();
    EXPECT_FALSE(again->expanded());
}

TEST(RecentSignalsStrip, TakesNoSpaceWithoutPagesAndDoesNotRedrawWhileCollapsed) {
    StripFixture f;
    auto strip = f.make();
    EXPECT_TRUE(strip->rows().isEmpty());
    EXPECT_EQ(strip->wantedHeight(), 0);
    strip->toggle();
    EXPECT_EQ(strip->wantedHeight(), 0) << "expanded takes none either";
    strip->toggle();

    f.store.seed({SeededSignal(corvane::testing::page("p1", {"a"}, kNowMs), false, {})});
    // Read after seeding, so a redraw caused by the new page is not blamed on the timer. The 90 s
    // that follow span three 30 s refresh periods.
    const int before = strip->redraws();
    f.timers->advance(90000);
    EXPECT_EQ(strip->redraws(), before) << "collapsed: the timer draws nothing";
    strip->toggle();
    // Counted again after the toggle, which may redraw by itself, so the one redraw added below is
    // the timer's.
    const int expanded = strip->redraws();
    f.timers->advance(30000);
    EXPECT_EQ(strip->redraws(), expanded + 1) << "expanded: ages refresh every 30 s";
}
