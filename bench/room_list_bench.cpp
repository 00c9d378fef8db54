// The room list on a busy day: 100 rooms and 400 people (500 rows). Measures
// the first build, a host rebuild with one person changed, a one-second tick
// and a scroll frame. Goals: tick under 1 ms, rebuild under 16 ms, so the list
// keeps a frame's budget while the office changes around it.

#include "hand_timers.h"
#include "models/people/presence.h"
#include "platform/timers/timer_source.h"
#include "widgets/room_list/room_list_view.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>

namespace {

using namespace corvane;
using models::Presence;
using models::PresenceKind;
using models::Timestamp;

// 10:00:00 UTC: ticks stay inside one minute.
Timestamp benchNow() { return Timestamp::fromMSecs(1772445600000); }

// Everything here follows from the loop index and benchNow(), so each call returns the same list.
// Indexes 0 to 39 are staff and 40 to 399 patients, which puts four people in each room.
widgets::FloorViewInputs busyList() {
    widgets::FloorViewInputs in;
    for (int i = 0; i < 100; ++i) in.roomNames << QStringLiteral("Room %1").arg(i + 1);
    QList<models::RoomStateButton> buttons{models::RoomStateButton({.id = "ready", .label = "Ready", .tone = 0}),
                                           models::RoomStateButton({.id = "inUse", .label = "In use", .tone = 1}),
                                           models::RoomStateButton({.id = "blocked", .label = "Blocked", .tone = 4})};
    in.stateButtonsFor = [buttons](const QString&) { return buttons; };
    in.patientButtons = {
        models::RoomStateButton({.id = "wait", .label = "Waiting", .tone = 3, .countdown = std::chrono::seconds(3600)}),
        models::RoomStateButton({.id = "seen", .label = "Seen", .tone = 0})};
    // Every second room has a state, ten minutes old. With i even, i % 4 is 0 or 2, so the states
    // alternate: Room 1 is ready, Room 2 has no entry, Room 3 is in use.
    for (int i = 0; i < 100; i += 2)
        in.roomStates.insert(in.roomNames.at(i),
                             models::RoomStateEntry(benchNow().addSecs(-600), i % 4 ? "inUse" : "ready", QString()));
    for (int i = 0; i < 400; ++i) {
        // Start times spread over 0 to 39 minutes ago. Person 399 waits and came 39 minutes ago,
        // so 21 of its 60 minutes are left.
        const Timestamp at = benchNow().addSecs(-60 * (i % 40));
        const QString room = in.roomNames.at(i % 100);
        if (i < 40) {
            const QString name = QStringLiteral("Staff %1").arg(i);
            in.staffNames << name;
            Presence p({.kind = PresenceKind::staff, .name = name, .room = room, .since = at, .movedAt = at});
            in.people.insert(p.key(), p);
        } else {
            // A third wait on an hour's countdown, far from running out.
            Presence p({.kind = PresenceKind::patient,
                        .n = i,
                        .room = room,
                        .since = at,
                        .movedAt = at,
                        .state = i % 3 ? std::nullopt : std::optional<QString>(QStringLiteral("wait"))});
            in.people.insert(p.key(), p);
        }
    }
    return in;
}

// The view is the last member, so it is destroyed first, while its timers and clock still exist.
struct BusyList {
    std::shared_ptr<bench::HandTimers> timers = std::make_shared<bench::HandTimers>();
    std::shared_ptr<Timestamp> now = std::make_shared<Timestamp>(benchNow());
    std::unique_ptr<widgets::RoomListView> view;

    widgets::RoomListView* make(widgets::FloorViewInputs in) {
        widgets::RoomListViewEnv env;
        env.timers = timers;
        // The lambda gets its own share of the clock and no pointer to this struct; a write
        // through now still changes the time the view reads.
        auto clock = now;
        env.now = [clock] { return *clock; };
        view = std::make_unique<widgets::RoomListView>(std::move(in), std::move(env));
        view->resize(1280, 800);
        view->show();
        // Handles the events posted by show() here, so they count in a first build and stay out of
        // the other benchmarks' timed loops.
        QCoreApplication::processEvents();
        return view.get();
    }
};

void roomListFirstBuild(benchmark::State& state) {
    const widgets::FloorViewInputs in = busyList();
    for (auto _ : state) {
        BusyList b;
        b.make(in);
        // Teardown stays out of the figure. Objects given to deleteLater go only when their
        // DeferredDelete events are delivered, and no event loop runs here to do it, so they are
        // flushed by hand before the next view is built.
        state.PauseTiming();
        b.view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(roomListFirstBuild)->Unit(benchmark::kMillisecond)->Iterations(5);

void roomListHostRebuild(benchmark::State& state) {
    BusyList b;
    widgets::FloorViewInputs in = busyList();
    b.make(in);
    // The key must be one that busyList() made, since value() returns a default person for an
    // unknown key. Person 100 starts in Room 1, and step rises before its first use, so the first
    // pass already moves them to Room 2.
    const Presence person = in.people.value(QStringLiteral("p100"));
    int step = 0;
    for (auto _ : state) {
        // One person moves to the next room; everything else is as before.
        step = (step + 1) % 100;
        in.people.insert(person.key(), person.copyWith({.room = in.roomNames.at(step)}));
        b.view->setInputs(in);
    }
    state.counters["rows"] = double(in.people.size());
}
BENCHMARK(roomListHostRebuild)->Unit(benchmark::kMillisecond);

void roomListTick(benchmark::State& state) {
    BusyList b;
    b.make(busyList());
    // Builds made during set-up are subtracted, so a counter of 0 means that no tick rebuilt the
    // whole list.
    const int builds = b.view->fullBuilds();
    int second = 0;
    for (auto _ : state) {
        second = (second + 1) % 50;
        *b.now = benchNow().addSecs(second);
        b.timers->tick();
    }
    state.counters["full_builds"] = b.view->fullBuilds() - builds;
}
BENCHMARK(roomListTick)->Unit(benchmark::kMicrosecond);

void roomListScrollFrame(benchmark::State& state) {
    BusyList b;
    b.make(busyList());
    QScrollArea* area = b.view->listArea();
    QImage frame(area->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = area->verticalScrollBar();
    int y = 0;
    for (auto _ : state) {
        // The max() avoids a modulo by zero when the whole list fits. With a maximum of 1000, y
        // runs from 40 to 960 and then returns to 0.
        y = (y + 40) % std::max(1, bar->maximum());
        bar->setValue(y);
        QPainter p(&frame);
        area->viewport()->render(&p, QPoint(), QRegion(area->viewport()->rect()), QWidget::DrawChildren);
    }
}
BENCHMARK(roomListScrollFrame)->Unit(benchmark::kMillisecond);

}  // namespace
