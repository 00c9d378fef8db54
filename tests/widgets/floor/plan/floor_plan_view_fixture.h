#pragma once

// A floor plan view over a fake host: the host's data, a record of every
// callback, a clock and timers the test moves by hand, and helpers that press,
// drag and release with real mouse and touch events on the viewport.

#include "support/manual_timer_source.h"
#include "widgets/floor/plan/floor_fit.h"
#include "widgets/floor/plan/floor_plan_view.h"
#include "widgets/floor/plan/floor_viewport.h"

#include <gtest/gtest.h>

#include <QPointingDevice>
#include <QTest>

#include <memory>
#include <optional>

namespace corvane::testing {

struct FakeFloorHost {
    struct Move {
        QString key;
        std::optional<QString> room;
    };
    QList<models::FloorPlan> saved;
    QList<Move> moves;
    QList<double> paneWidths;
    int listLoads = 0;
    // The panes' and the toolbar's calls, each as one line of text.
    QStringList calls;
};

// 2026-03-02 10:00 UTC.
inline models::Timestamp floorTestNow() { return models::Timestamp::fromMSecs(1772445600000); }

inline models::Presence floorPatient(int n, std::optional<QString> room) {
    const models::Timestamp at = floorTestNow().addSecs(-120);
    return models::Presence(
        {.kind = models::PresenceKind::patient, .n = n, .room = std::move(room), .since = at, .movedAt = at});
}

inline models::Presence floorStaff(const QString& name, std::optional<QString> room) {
    const models::Timestamp at = floorTestNow().addSecs(-120);
    return models::Presence(
        {.kind = models::PresenceKind::staff, .name = name, .room = std::move(room), .since = at, .movedAt = at});
}

// Exam 1 and Exam 2 side by side, a hallway below.
inline models::FloorPlan twoRoomPlan(bool locked) {
    using models::FloorElement;
    using models::FloorElementKind;
    return models::FloorPlan({FloorElement("Exam 1", FloorElementKind::room, 0, 0, 300, 200),
                              FloorElement("Exam 2", FloorElementKind::room, 400, 0, 300, 200),
                              FloorElement("Hallway", FloorElementKind::hall, 0, 240, 700, 96)},
                             locked);
}

struct FloorViewFixture {
    std::shared_ptr<FakeFloorHost> host = std::make_shared<FakeFloorHost>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    std::shared_ptr<models::Timestamp> now = std::make_shared<models::Timestamp>(floorTestNow());
    std::unique_ptr<widgets::FloorPlanView> view;
    // Qt keeps a registered touch device for the life of the process: one for all tests.
    QPointingDevice* touch = sharedTouchDevice();

    static QPointingDevice* sharedTouchDevice() {
        static QPointingDevice* device = QTest::createTouchDevice();
        return device;
    }

    widgets::FloorViewInputs data(bool design) {
        widgets::FloorViewInputs in;
        in.plan = twoRoomPlan(!design);
        in.canDesign = true;
        in.roomNames = {"Exam 1", "Exam 2"};
        in.staffNames = {"Ana"};
        in.people.insert("p1", floorPatient(1, QStringLiteral("Exam 1")));
        std::weak_ptr<FakeFloorHost> weak = host;
        in.onSavePlan = [weak](models::FloorPlan plan) -> QCoro::Task<void> {
            if (auto h = weak.lock()) h->saved.append(plan);
            co_return;
        };
        in.onMovePerson = [weak](models::Presence person, std::optional<QString> room) -> QCoro::Task<void> {
            if (auto h = weak.lock()) h->moves.append({person.key(), room});
            co_return;
        };
        in.loadStatusLists = [weak]() -> QCoro::Task<QList<models::StatusList>> {
            if (auto h = weak.lock()) ++h->listLoads;
            co_return QList<models::StatusList>{};
        };
        return in;
    }

    widgets::FloorPlanViewEnv env() {
        widgets::FloorPlanViewEnv e;
        e.timers = timers;
        auto clock = now;
        e.now = [clock] { return *clock; };
        std::weak_ptr<FakeFloorHost> weak = host;
        e.savePaneWidth = [weak](double w) {
            if (auto h = weak.lock()) h->paneWidths.append(w);
        };
        return e;
    }

    widgets::FloorPlanView& make(widgets::FloorViewInputs in, widgets::FloorPlanViewEnv e) {
        view = std::make_unique<widgets::FloorPlanView>(std::move(in), std::move(e));
        view->resize(1000, 700);
        view->show();
        return *view;
    }
    widgets::FloorPlanView& make(bool design) { return make(data(design), env()); }

    QWidget* viewport() const { return view->viewport(); }
    QPoint at(QPointF world) const {
        const auto& s = view->camera();
        return widgets::floor::toView({s.zoom, s.pan}, world).toPoint();
    }

    void press(QPoint p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {}) {
        QTest::mousePress(viewport(), button, mods, p);
    }
    void move(QPoint p) { QTest::mouseMove(viewport(), p); }
    void release(QPoint p, Qt::MouseButton button = Qt::LeftButton) { QTest::mouseRelease(viewport(), button, {}, p); }
    // A press, a walk in a few steps and a release.
    void drag(QPoint from, QPoint to) {
        press(from);
        for (int i = 1; i <= 4; ++i) move(from + (to - from) * i / 4);
        release(to);
    }
    // Taps the middle of the named room, which selects it.
    void selectRoom(const QString& name) {
        const auto e = view->data().plan.byName(name);
        ASSERT_TRUE(e);
        const QPoint room = at(QPointF(e->x() + e->w() / 2, e->y() + 20));
        press(room);
        release(room);
        ASSERT_EQ(view->selection().selectedName, name);
    }
};

}  // namespace corvane::testing
