// The floor plan view on a busy day: 200 rooms, 40 hallways, 100 people on the
// plan, 10 of them lit. Measures a still frame (an unchanged view painted again),
// a glow-only frame (what the pulse repaints), one move of a dragged person with
// the frame it causes, a frame that draws the whole plan again (a new plan, a
// resize, a gesture come to rest), the frames of real gestures (a drag of 400 px
// in 20 steps, a pinch from 1x to 2x and back in 20 steps, ten wheel notches with
// Control) with their median and worst step, and a fit. Goals: still frame under
// 8 ms, glow frame under 2 ms, pan step under 4 ms, zoom or pinch step under 8 ms,
// so 60 frames a second hold while the plan glows, people are dragged and the
// plan is moved.

#include "models/people/presence.h"
#include "widgets/floor/plan/floor_fit.h"
#include "widgets/floor/plan/floor_plan_scene.h"
#include "widgets/floor/plan/floor_plan_view.h"
#include "widgets/floor/plan/floor_viewport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using namespace corvane;
using models::FloorElement;
using models::FloorElementKind;
using models::Presence;
using models::PresenceKind;
using models::Timestamp;

Timestamp benchNow() { return Timestamp::fromMSecs(1772445600000); }

// Rows of 20 rooms with a hallway under every second row and halls down the sides.
// `stripStaff` more staff on duty in no room stand in the who's-in strip along the view's bottom.
widgets::FloorViewInputs busyOffice(int stripStaff = 0) {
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
    QList<models::RoomStateButton> buttons{models::RoomStateButton({.id = "ready", .label = "Ready", .tone = 0}),
                                           models::RoomStateButton({.id = "inUse", .label = "In use", .tone = 1}),
                                           models::RoomStateButton({.id = "blocked", .label = "Blocked", .tone = 4})};
    in.stateButtonsFor = [buttons](const QString&) { return buttons; };
    in.patientButtons = {
        models::RoomStateButton({.id = "wait", .label = "Waiting", .tone = 3, .countdown = std::chrono::seconds(600)})};
    for (int i = 0; i < 200; i += 3)
        in.roomStates.insert(rooms.at(i),
                             models::RoomStateEntry(benchNow().addSecs(-600), i % 2 ? "inUse" : "blocked", QString()));
    for (int i = 0; i < 100; ++i) {
        const Timestamp at = benchNow().addSecs(-60 * (i % 30));
        const QString room = rooms.at((i * 7) % 200);
        if (i < 20) {
            const QString name = QStringLiteral("Staff %1").arg(i);
            in.staffNames << name;
            Presence p({.kind = PresenceKind::staff, .name = name, .room = room, .since = at, .movedAt = at});
            in.people.insert(p.key(), p);
        } else {
            // Ten patients are overdue and glow.
            const bool overdue = i < 30;
            Presence p({.kind = PresenceKind::patient,
                        .n = i,
                        .room = room,
                        .since = overdue ? benchNow().addSecs(-900) : at,
                        .movedAt = overdue ? benchNow().addSecs(-900) : at,
                        .state = overdue ? std::optional<QString>(QStringLiteral("wait")) : std::nullopt});
            in.people.insert(p.key(), p);
        }
    }
    for (int i = 0; i < stripStaff; ++i) in.staffNames << QStringLiteral("Staff %1").arg(100 + i);
    return in;
}

struct BusyView {
    std::unique_ptr<widgets::FloorPlanView> view;
    QImage frame{QSize(1600, 1000), QImage::Format_ARGB32_Premultiplied};

    explicit BusyView(int stripStaff = 0) {
        widgets::FloorPlanViewEnv env;
        env.now = [] { return benchNow(); };
        view = std::make_unique<widgets::FloorPlanView>(busyOffice(stripStaff), std::move(env));
        view->resize(1600, 1000);
        view->show();
        QCoreApplication::processEvents();
        // Close enough to read the rooms: about 60 rooms and 30 people in view.
        view->fit();
        view->zoomCenter(0.7 / view->camera().zoom);
        view->setGlowValueForFrame(0.4);
        // The frame a user sees before touching the plan: a gesture starts from it.
        paintAll();
    }
    QWidget* viewport() const { return view->viewport(); }
    void paint(const QRegion& region) {
        QPainter p(&frame);
        viewport()->render(&p, QPoint(), region, QWidget::DrawChildren);
    }
    void paintAll() { paint(QRegion(viewport()->rect())); }
    void mouse(QEvent::Type type, QPointF at) {
        QWidget* vp = viewport();
        QMouseEvent e(type, at, vp->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &e);
    }
    // A point of the view over bare floor (a press there pans), near the middle.
    QPointF bareFloor() const {
        const QSize size = viewport()->size();
        for (int y = size.height() / 2; y < size.height() - 100; y += 8)
            for (int x = size.width() / 2 - 200; x < size.width() / 2 + 200; x += 8) {
                const QPointF world = view->toWorld(QPointF(x, y));
                bool covered = false;
                for (const FloorElement& e : view->data().plan.elements())
                    covered = covered || QRectF(e.x(), e.y(), e.w(), e.h()).contains(world);
                if (!covered) return QPointF(x, y);
            }
        return {};
    }
};

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Wall and CPU time of each step of a gesture, reported as the median and the worst.
class StepTimes {
public:
    explicit StepTimes(int perGesture = 0) : _perGesture(perGesture) {}
    template <typename Step>
    void time(Step step) {
        const auto wall = std::chrono::steady_clock::now();
        const double cpu = threadCpuMs();
        step();
        _cpu.push_back(threadCpuMs() - cpu);
        _wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count());
    }
    void report(benchmark::State& state, const std::string& prefix) {
        auto put = [&](std::vector<double> v, const std::string& name) {
            if (v.empty()) return;
            std::sort(v.begin(), v.end());
            state.counters[prefix + "median_" + name] = v.at(v.size() / 2);
            state.counters[prefix + "worst_" + name] = v.back();
        };
        put(_wall, "ms");
        put(_cpu, "cpu_ms");
        // Which step of its gesture (from 1) and which gesture (from 1) the worst step was.
        if (_perGesture > 0 && !_wall.empty()) {
            const auto worst = std::max_element(_wall.begin(), _wall.end()) - _wall.begin();
            state.counters[prefix + "worst_step"] = double(worst % _perGesture + 1);
            state.counters[prefix + "worst_gesture"] = double(worst / _perGesture + 1);
        }
    }

private:
    int _perGesture;
    std::vector<double> _wall;
    std::vector<double> _cpu;
};

// An unchanged view painted again: one copy of the kept picture and what is drawn on it.
void floorPlanStillFrame(benchmark::State& state) {
    BusyView b;
    const QRegion all(b.viewport()->rect());
    for (auto _ : state) b.paint(all);
}
BENCHMARK(floorPlanStillFrame)->Unit(benchmark::kMillisecond);

// The same with twelve staff in the who's-in strip, as an office's morning has them.
void floorPlanStillFrameWithStrip(benchmark::State& state) {
    BusyView b(12);
    state.counters["strip_people"] = double(b.view->scene().stripPeople().size());
    const QRegion all(b.viewport()->rect());
    for (auto _ : state) b.paint(all);
}
BENCHMARK(floorPlanStillFrameWithStrip)->Unit(benchmark::kMillisecond);

// The whole plan drawn again: a new plan, a resize, a gesture come to rest.
void floorPlanWholeRedraw(benchmark::State& state) {
    BusyView b;
    const QRegion all(b.viewport()->rect());
    for (auto _ : state) {
        b.view->viewport()->dropLayers();
        b.paint(all);
    }
}
BENCHMARK(floorPlanWholeRedraw)->Unit(benchmark::kMillisecond);

// A mouse drag over bare floor, 400 px in 20 steps of 20 px, each with its frame;
// the drags go right and back left. "rest" is the release and its frame.
void floorPlanPan(benchmark::State& state, int stripStaff) {
    BusyView b(stripStaff);
    const QPointF start = b.bareFloor();
    StepTimes steps(20);
    StepTimes rest;
    double direction = 1;
    for (auto _ : state) {
        b.mouse(QEvent::MouseButtonPress, start);
        for (int i = 1; i <= 20; ++i)
            steps.time([&] {
                b.mouse(QEvent::MouseMove, start + QPointF(direction * 20 * i, 0));
                b.paintAll();
            });
        rest.time([&] {
            b.mouse(QEvent::MouseButtonRelease, start + QPointF(direction * 400, 0));
            b.paintAll();
        });
        direction = -direction;
    }
    state.counters["pan_x"] = b.view->camera().pan.x();
    steps.report(state, "");
    rest.report(state, "rest_");
}
void floorPlanPanStep(benchmark::State& state) { floorPlanPan(state, 0); }
void floorPlanPanStepWithStrip(benchmark::State& state) { floorPlanPan(state, 12); }
BENCHMARK(floorPlanPanStep)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(floorPlanPanStepWithStrip)->Unit(benchmark::kMillisecond)->Iterations(10);

QPointingDevice* benchTouchScreen() {
    static QPointingDevice* device = QTest::createTouchDevice();
    return device;
}

}  // namespace

// Qt's hand-over of touch points to a window, as its platform plugins do it (exported for
// its test library): the window turns them into the touch events the widgets get.
Q_GUI_EXPORT bool qt_handleTouchEventv2(QWindow* window, const QPointingDevice* device,
                                        const QList<QEventPoint>& points, Qt::KeyboardModifiers mods);

namespace {

// Two touch points, handed to the viewport's window without turning the event loop,
// so a step's frame is painted once, by the benchmark. The test library's touch
// sequence does the same but first sleeps a millisecond (so that two commits never
// share a timestamp), which a step would count as its own; here the steps lie at least
// a frame apart, and Qt stamps each event with its own clock as it does a device's.
void touch(QWidget* vp, QEventPoint::State state, QPointF a, QPointF b) {
    QList<QEventPoint> points;
    int id = 0;
    for (const QPointF at : {a, b}) {
        const QPointF global = vp->mapToGlobal(at.toPoint());
        points.append(QEventPoint(id++, state, vp->window()->mapFromGlobal(global), global));
    }
    qt_handleTouchEventv2(vp->window()->windowHandle(), benchTouchScreen(), points, Qt::NoModifier);
}

// Counts the touch events the viewport is handed, to check that the pinch reaches it whole.
class TouchCount : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::TouchBegin || type == QEvent::TouchUpdate || type == QEvent::TouchEnd) ++count;
        return false;
    }
};

// Two fingers about the view's middle spread from 200 px apart to 400 (1x to 2x)
// in 20 steps, or close from 400 to 200, each step with its frame; "rest" is the
// lifting of both fingers and its frame. The zoom goes back between gestures, untimed.
void floorPlanPinch(benchmark::State& state, bool spread) {
    BusyView b;
    QWidget* vp = b.viewport();
    const QPointF middle = QRectF(vp->rect()).center();
    const double zoom = b.view->camera().zoom;
    StepTimes steps;
    StepTimes rest;
    TouchCount touches;
    vp->installEventFilter(&touches);
    auto half = [&](int i) { return QPointF(spread ? 100 + 5 * i : 200 - 5 * i, 0); };
    steps = StepTimes(20);
    for (auto _ : state) {
        state.PauseTiming();
        b.view->zoomCenter((spread ? zoom : 2 * zoom) / b.view->camera().zoom);
        b.paintAll();
        state.ResumeTiming();
        touch(vp, QEventPoint::State::Pressed, middle - half(0), middle + half(0));
        for (int i = 1; i <= 20; ++i)
            steps.time([&] {
                touch(vp, QEventPoint::State::Updated, middle - half(i), middle + half(i));
                b.paintAll();
            });
        rest.time([&] {
            touch(vp, QEventPoint::State::Released, middle - half(20), middle + half(20));
            b.paintAll();
        });
    }
    vp->removeEventFilter(&touches);
    state.counters["zoom_ratio"] = b.view->camera().zoom / zoom;
    // 22 a gesture: the press, 20 steps and the lift.
    state.counters["touch_events"] = double(touches.count) / double(state.iterations());
    steps.report(state, "");
    rest.report(state, "rest_");
}
void floorPlanPinchSpreadStep(benchmark::State& state) { floorPlanPinch(state, true); }
void floorPlanPinchCloseStep(benchmark::State& state) { floorPlanPinch(state, false); }
BENCHMARK(floorPlanPinchSpreadStep)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(floorPlanPinchCloseStep)->Unit(benchmark::kMillisecond)->Iterations(10);

// Ten wheel notches with Control about the view's middle, in then out, each with its
// frame; "rest" is the frame once the wheel has stopped (the view's rest, untimed wait).
void floorPlanWheelZoomStep(benchmark::State& state) {
    BusyView b;
    QWidget* vp = b.viewport();
    const QPointF middle = QRectF(vp->rect()).center();
    StepTimes steps;
    int notch = 120;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i)
            steps.time([&] {
                QWheelEvent e(middle, vp->mapToGlobal(middle), QPoint(), QPoint(0, notch), Qt::NoButton,
                              Qt::ControlModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(vp, &e);
                b.paintAll();
            });
        notch = -notch;
    }
    steps.report(state, "");
}
BENCHMARK(floorPlanWheelZoomStep)->Unit(benchmark::kMillisecond)->Iterations(20);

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
    const auto& s = b.view->camera();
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
    state.counters["dragging"] = b.view->gesture().dragPoint ? 1 : 0;
}
BENCHMARK(floorPlanPersonDragMove)->Unit(benchmark::kMillisecond);

void floorPlanFit(benchmark::State& state) {
    BusyView b;
    for (auto _ : state) b.view->fit();
}
BENCHMARK(floorPlanFit)->Unit(benchmark::kMicrosecond);

}  // namespace
