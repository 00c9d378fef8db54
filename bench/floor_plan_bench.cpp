// The floor plan view on a busy day: 200 rooms, 40 hallways, 100 people on the
// plan, 10 of them lit. Measures a full frame, a glow-only frame (what the
// pulse repaints), one move of a dragged person with the frame it causes, a
// frame that draws the kept picture whole (after a pan or zoom), and a fit. Goals: full frame under 8 ms, glow frame
// under 2 ms, so 60 frames a second hold while the plan glows and people are dragged.

#include "models/people/presence.h"
#include "widgets/floor/plan/floor_fit.h"
#include "widgets/floor/plan/floor_plan_view.h"
#include "widgets/floor/plan/floor_viewport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <memory>

namespace {

using namespace corvane;
using models::FloorElement;
using models::FloorElementKind;
using models::Presence;
using models::PresenceKind;
using models::Timestamp;

Timestamp benchNow() { return Timestamp::fromMSecs(1772445600000); }

// Rows of 20 rooms with a hallway under every second row and halls down the sides.
widgets::FloorViewInputs busyOffice() {
    widgets::FloorViewInputs in;
    QList<FloorElement> elements;
    QStringList rooms;
    for (int i = 0; i < 200; ++i) {
        const int row = i / 20;
        const int col = i % 20;
        const QString name = QStringLiteral("Room %1").arg(i + 1);
        elements.append(FloorElement(name, FloorElementKind::room, col * 192.0, row * 288.0, 192, 192));
        rooms << name;
    }
    for (int i = 0; i < 40; ++i) {
        const int row = i % 10;
        const bool across = i < 20;
        elements.append(across ? FloorElement(QStringLiteral("Hall %1").arg(i), FloorElementKind::hall,
                                              (i % 2) * 1920.0, row * 288.0 + 192, 1920, 96)
                               : FloorElement(QStringLiteral("Side %1").arg(i), FloorElementKind::hall,
                                              (i % 2) ? -96.0 : 3840.0, row * 288.0, 96, 288));
    }
    in.plan = models::FloorPlan(elements, true);
    in.roomNames = rooms;
    QList<models::RoomStateButton> buttons{models::RoomStateButton("ready", "Ready", 0),
                                           models::RoomStateButton("inUse", "In use", 1),
                                           models::RoomStateButton("blocked", "Blocked", 4)};
    in.stateButtonsFor = [buttons](const QString&) { return buttons; };
    in.patientButtons = {models::RoomStateButton("wait", "Waiting", 3, false, std::chrono::seconds(600))};
    for (int i = 0; i < 200; i += 3)
        in.roomStates.insert(rooms.at(i),
                             models::RoomStateEntry(benchNow().addSecs(-600), i % 2 ? "inUse" : "blocked", QString()));
    for (int i = 0; i < 100; ++i) {
        const Timestamp at = benchNow().addSecs(-60 * (i % 30));
        const QString room = rooms.at((i * 7) % 200);
        if (i < 20) {
            const QString name = QStringLiteral("Staff %1").arg(i);
            in.staffNames << name;
            Presence p(PresenceKind::staff, 0, name, room, at, at);
            in.people.insert(p.key(), p);
        } else {
            // Ten patients are overdue and glow.
            const bool overdue = i < 30;
            Presence p(PresenceKind::patient, i, QString(), room, overdue ? benchNow().addSecs(-900) : at,
                       overdue ? benchNow().addSecs(-900) : at, false,
                       overdue ? std::optional<QString>(QStringLiteral("wait")) : std::nullopt);
            in.people.insert(p.key(), p);
        }
    }
    return in;
}

struct BusyView {
    std::unique_ptr<widgets::FloorPlanView> view;
    QImage frame{QSize(1600, 1000), QImage::Format_ARGB32_Premultiplied};

    BusyView() {
        widgets::FloorPlanViewEnv env;
        env.now = [] { return benchNow(); };
        view = std::make_unique<widgets::FloorPlanView>(busyOffice(), std::move(env));
        view->resize(1600, 1000);
        view->show();
        QCoreApplication::processEvents();
        // Close enough to read the rooms: about 60 rooms and 30 people in view.
        view->fit();
        view->zoomCenter(0.7 / view->state().zoom);
        view->setGlowValueForFrame(0.4);
    }
    QWidget* viewport() const { return view->viewport(); }
    void paint(const QRegion& region) {
        QPainter p(&frame);
        viewport()->render(&p, QPoint(), region, QWidget::DrawChildren);
    }
};

void floorPlanFullFrame(benchmark::State& state) {
    BusyView b;
    const QRegion all(b.viewport()->rect());
    for (auto _ : state) b.paint(all);
}
BENCHMARK(floorPlanFullFrame)->Unit(benchmark::kMillisecond);

// A frame after a pan, a zoom or a new plan: the kept picture is drawn whole.
void floorPlanColdFrame(benchmark::State& state) {
    BusyView b;
    const QRegion all(b.viewport()->rect());
    for (auto _ : state) {
        b.view->viewport()->dropLayers();
        b.paint(all);
    }
}
BENCHMARK(floorPlanColdFrame)->Unit(benchmark::kMillisecond);

void floorPlanGlowFrame(benchmark::State& state) {
    BusyView b;
    const QRegion lit = b.view->litRegion();
    state.counters["lit_px"] = lit.boundingRect().width() * lit.boundingRect().height();
    double v = 0;
    for (auto _ : state) {
        v = v > 0.9 ? 0 : v + 0.05;
        b.view->setGlowValueForFrame(v);
        b.paint(lit);
    }
}
BENCHMARK(floorPlanGlowFrame)->Unit(benchmark::kMillisecond);

void floorPlanPersonDragMove(benchmark::State& state) {
    BusyView b;
    QWidget* vp = b.viewport();
    // The first person on the plan, pressed and held.
    const auto& s = b.view->state();
    const FloorElement first = b.view->data().plan.byName("Room 1").value();
    const QPointF token =
        widgets::floor::toView({s.zoom, s.pan}, QPointF(first.x() + 44, first.y() + first.h() - 88 + 20));
    auto send = [vp](QEvent::Type type, QPointF at) {
        QMouseEvent e(type, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &e);
    };
    send(QEvent::MouseButtonPress, token);
    send(QEvent::MouseMove, token + QPointF(20, 0));
    int step = 0;
    const QRegion all(vp->rect());
    for (auto _ : state) {
        step = (step + 1) % 200;
        send(QEvent::MouseMove, token + QPointF(20 + step * 3, step));
        b.paint(all);
    }
    state.counters["dragging"] = b.view->state().dragPoint ? 1 : 0;
}
BENCHMARK(floorPlanPersonDragMove)->Unit(benchmark::kMillisecond);

void floorPlanFit(benchmark::State& state) {
    BusyView b;
    for (auto _ : state) b.view->fit();
}
BENCHMARK(floorPlanFit)->Unit(benchmark::kMicrosecond);

}  // namespace
