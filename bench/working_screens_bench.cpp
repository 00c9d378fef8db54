// The working screens under load. One page arriving on a board of 12 channels
// holding 30 pages each: every column is offered its pages again, only the
// column that got the page rebuilds its cards (goal: under 4 ms). One
// one-second tick of 60 room cards with running timers (goal: under 2 ms).

#include "hand_timers.h"
#include "models/rooms/room_state.h"
#include "platform/timers/timer_source.h"
#include "screens/history_board/board_area.h"
#include "widgets/rooms/room_state_card.h"
#include "widgets/rooms/second_ticker.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>
#include <vector>

namespace {

using corvane::models::NotifySignalBroadcasted;
using corvane::models::SignalFields;

// Everything in a page follows from channel and n, so building the same page again gives equal
// content. A higher n is a later page: each step adds one second to the creation time.
NotifySignalBroadcasted page(int channel, int n) {
    SignalFields f;
    f.messageName = QStringLiteral("NotifySignalBroadcasted");
    f.signalId = QStringLiteral("c%1-p%2").arg(channel).arg(n);
    f.channels = {QStringLiteral("ch-%1").arg(channel)};
    f.message = QStringLiteral("Dr. Lee Patient ready Op %1").arg(n % 9);
    f.created = corvane::models::Timestamp::fromMSecs(1'700'000'000'000 + n * 1000);
    return NotifySignalBroadcasted(f, f.signalId);
}

// Lists 30 pages, newest first. With newest at 30 they are 30 to 1, with 31 they are 31 to 2: one
// page enters at the front and the oldest drops out.
QList<corvane::screens::BoardCardState> cards(int channel, int newest) {
    QList<corvane::screens::BoardCardState> out;
    for (int n = newest; n > newest - 30; --n) {
        corvane::screens::BoardCardState card;
        card.page = page(channel, n);
        card.sender = QStringLiteral("Front desk");
        // Depends on n alone, so a page keeps its acknowledged state when the list is built again
        // and the 29 pages that stay are unchanged.
        card.acked = n % 3 == 0;
        out << card;
    }
    return out;
}

void BM_BoardPageArrives(benchmark::State& state) {
    using namespace corvane::screens;
    QList<corvane::models::ChannelItem> channels;
    for (int c = 0; c < 12; ++c)
        channels << corvane::models::ChannelItem::fromJson(corvane::models::Json{
            {"ChannelId", QStringLiteral("ch-%1").arg(c).toStdString()}, {"Name", "Channel"}, {"Type", 5}});
    BoardArea area(boardMetrics(false), {});
    area.resize(1280, 720);
    area.setChannels(channels);
    // Keeps the lists last given to the columns, so that the loop can offer the other eleven
    // columns exactly what they already show.
    std::vector<QList<BoardCardState>> shown;
    for (int c = 0; c < 12; ++c) {
        shown.push_back(cards(c, 30));
        area.columns().at(c)->setCards(shown.back());
    }
    int newest = 30;
    for (auto _ : state) {
        // Never wraps, so each pass brings a page the column has not had before. Building the 30
        // card states of channel 5 is part of the measured time.
        ++newest;
        shown[5] = cards(5, newest);
        // The store's change offers every column its pages; only channel 5 changed.
        for (int c = 0; c < 12; ++c) area.columns().at(c)->setCards(shown[size_t(c)]);
    }
}
BENCHMARK(BM_BoardPageArrives)->Unit(benchmark::kMillisecond);

void BM_RoomCardsTick(benchmark::State& state) {
    auto timers = std::make_shared<corvane::bench::HandTimers>();
    auto ticker = std::make_shared<corvane::widgets::SecondTicker>(timers);
    QWidget host;
    host.resize(1280, 2000);
    // Declared after host so that the cards go first. They are also children of host, which would
    // delete them itself if it were destroyed earlier, and the unique_ptrs would then delete them
    // again.
    std::vector<std::unique_ptr<corvane::widgets::RoomStateCard>> cards;
    const auto now = corvane::models::Timestamp::now();
    for (int i = 0; i < 60; ++i) {
        auto card = std::make_unique<corvane::widgets::RoomStateCard>(ticker, &host);
        corvane::widgets::RoomStateCardInputs in;
        in.room = QStringLiteral("Op %1").arg(i);
        in.entry = corvane::models::RoomStateEntry(now, QStringLiteral("turning~t600"), QStringLiteral("Turning"));
        card->setInputs(in);
        // Six cards to a row, ten rows. The last card, i = 59, sits at (1000, 1620) and ends at
        // 1790, inside the host's 2000, so every card lies in the area that is painted.
        card->setGeometry((i % 6) * 200, (i / 6) * 180, 193, 170);
        cards.push_back(std::move(card));
    }
    host.show();
    // The first layout and paint happen here, ahead of the loop. Inside it, events are processed
    // after each tick so that the repaints a tick asks for are measured with it.
    QApplication::processEvents();
    for (auto _ : state) {
        timers->tick();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_RoomCardsTick)->Unit(benchmark::kMillisecond);

}  // namespace
