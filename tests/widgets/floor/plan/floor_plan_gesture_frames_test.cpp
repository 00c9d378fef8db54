// The floor plan's frames during a pan, zoom or pinch: each step draws fresh only
// what the last picture does not cover, its frame is close to a frame drawn whole,
// and once the gesture ends or rests the frame is the frame drawn whole, pixel for
// pixel.

#include "floor_layers_frames.h"
#include "floor_plan_view_fixture.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWheelEvent>

#include <functional>
#include <set>

using namespace corvane;
using namespace corvane::testing;
using widgets::floor::FloorViewport;

namespace {

// Between Exam 1 and Exam 2: bare floor, where a press pans.
const QPointF kBareFloor(350, 100);

void floorGestureWheel(FloorViewFixture& f, QPoint notches, Qt::KeyboardModifiers mods) {
    const QPointF at = QRectF(f.viewport()->rect()).center();
    QWheelEvent e(at, f.viewport()->mapToGlobal(at), QPoint(), notches * 120, Qt::NoButton, mods, Qt::NoScrollPhase,
                  false);
    QCoreApplication::sendEvent(f.viewport(), &e);
}

struct FloorGestureCase {
    const char* what;
    std::function<void(FloorViewFixture&)> begin;
    std::function<void(FloorViewFixture&, int step)> step;
    std::function<void(FloorViewFixture&)> end;
    // The most of the view one step may draw fresh, and how close its frame is to one drawn whole:
    // the share of pixels that may differ by more than `tolerance` in a channel.
    double freshShare;
    int tolerance;
    double mismatchShare;
};

QList<FloorGestureCase> floorGestureCases() {
    static QPoint from;
    auto pinchAt = [](FloorViewFixture& f, int half) {
        const QPoint middle = f.viewport()->rect().center();
        return std::pair{middle - QPoint(half, 0), middle + QPoint(half, 0)};
    };
    return {
        {"a mouse drag over bare floor",
         [](FloorViewFixture& f) {
             from = f.at(kBareFloor);
             f.press(from);
         },
         [](FloorViewFixture& f, int i) { f.move(from + QPoint(13 * i, 6 * i)); },
         [](FloorViewFixture& f) { f.release(from + QPoint(13 * 8, 6 * 8)); }, 0.12, 0, 0.002},
        {"a mouse drag straight across",
         [](FloorViewFixture& f) {
             from = f.at(kBareFloor);
             f.press(from);
         },
         [](FloorViewFixture& f, int i) { f.move(from + QPoint(-17 * i, 0)); },
         [](FloorViewFixture& f) { f.release(from + QPoint(-17 * 8, 0)); }, 0.12, 0, 0.002},
        {"two fingers spreading",
         [pinchAt](FloorViewFixture& f) {
             const auto [a, b] = pinchAt(f, 100);
             QTest::touchEvent(f.viewport(), f.touch).press(0, a).press(1, b);
         },
         [pinchAt](FloorViewFixture& f, int i) {
             const auto [a, b] = pinchAt(f, 100 + 12 * i);
             QTest::touchEvent(f.viewport(), f.touch).move(0, a).move(1, b);
         },
         [pinchAt](FloorViewFixture& f) {
             const auto [a, b] = pinchAt(f, 100 + 12 * 8);
             QTest::touchEvent(f.viewport(), f.touch).release(0, a).release(1, b);
         },
         0.02, 96, 0.05},
        {"two fingers closing",
         [pinchAt](FloorViewFixture& f) {
             const auto [a, b] = pinchAt(f, 200);
             QTest::touchEvent(f.viewport(), f.touch).press(0, a).press(1, b);
         },
         [pinchAt](FloorViewFixture& f, int i) {
             const auto [a, b] = pinchAt(f, 200 - 10 * i);
             QTest::touchEvent(f.viewport(), f.touch).move(0, a).move(1, b);
         },
         [pinchAt](FloorViewFixture& f) {
             const auto [a, b] = pinchAt(f, 200 - 10 * 8);
             QTest::touchEvent(f.viewport(), f.touch).release(0, a).release(1, b);
         },
         0.3, 96, 0.05},
        {"the wheel with Control zooming out", [](FloorViewFixture&) {},
         [](FloorViewFixture& f, int) { floorGestureWheel(f, QPoint(0, -1), Qt::ControlModifier); },
         [](FloorViewFixture& f) { f.timers->advance(widgets::kGestureRestMs); }, 0.3, 96, 0.05},
        {"the wheel panning", [](FloorViewFixture&) {},
         [](FloorViewFixture& f, int) { floorGestureWheel(f, QPoint(1, 1), {}); },
         [](FloorViewFixture& f) { f.timers->advance(widgets::kGestureRestMs); }, 0.15, 0, 0.002},
        // Two pans move the picture's origin; the zoom after them scales it from there.
        {"the wheel panning, then zooming", [](FloorViewFixture&) {},
         [](FloorViewFixture& f, int i) {
             if (i % 3 == 0)
                 floorGestureWheel(f, QPoint(0, -1), Qt::ControlModifier);
             else
                 floorGestureWheel(f, QPoint(1, 1), {});
         },
         [](FloorViewFixture& f) { f.timers->advance(widgets::kGestureRestMs); }, 0.3, 96, 0.05},
    };
}

// The plan made and on screen.
bool floorGestureShown(FloorViewFixture& f) {
    f.make(false);
    return QTest::qWaitForWindowExposed(f.view.get(), kSpyWaitMs);
}

// Counts the paint events a widget really gets.
class FloorPaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The frame checks draw the view by hand; this one counts the view's own paints:
// once the gesture rests, the sharp frame is really painted, with no input to ask for it.
TEST(FloorPlanGestureFrames, ARestingGestureRepaintsTheView) {
    FloorViewFixture f;
    ASSERT_TRUE(floorGestureShown(f));
    FloorViewport* viewport = f.view->viewport();
    FloorPaintCounter counter;
    viewport->installEventFilter(&counter);
    floorGestureWheel(f, QPoint(0, -1), Qt::ControlModifier);
    ASSERT_TRUE(viewport->gesturing());
    ASSERT_TRUE(waitUntil([&] { return counter.paints > 0; })) << "the step is painted";
    ASSERT_TRUE(corvane::testing::settle());
    const int beforeRest = counter.paints;
    f.timers->advance(widgets::kGestureRestMs);
    ASSERT_FALSE(viewport->gesturing());
    EXPECT_TRUE(waitUntil([&] { return counter.paints > beforeRest; })) << "the resting frame is painted";
}

TEST(FloorPlanGestureFrames, AStepDrawsOnlyWhatItUncoversAndTheRestingFrameIsTheWholeFrame) {
    for (const FloorGestureCase& c : floorGestureCases()) {
        SCOPED_TRACE(c.what);
        FloorViewFixture f;
        ASSERT_TRUE(floorGestureShown(f));
        FloorViewport* viewport = f.view->viewport();
        f.view->zoomCenter(0.8 / f.view->camera().zoom);
        floorLayersFrame(viewport, true);
        const double view = double(viewport->width()) * viewport->height();
        const widgets::floor::FloorCamera before = f.view->camera();
        c.begin(f);
        for (int i = 1; i <= 8; ++i) {
            SCOPED_TRACE(i);
            c.step(f, i);
            const QImage kept = floorLayersFrame(viewport, true);
            ASSERT_TRUE(viewport->gesturing());
            qint64 fresh = 0;
            for (const QRect& r : viewport->gesturePicture().lastRepaint()) fresh += qint64(r.width()) * r.height();
            EXPECT_LE(fresh, c.freshShare * view) << "drawn fresh";
            EXPECT_LE(floorLayersMismatch(kept, floorLayersFrame(viewport, false), c.tolerance), c.mismatchShare)
                << "close to a frame drawn whole";
        }
        EXPECT_TRUE(f.view->camera().zoom != before.zoom || f.view->camera().pan != before.pan) << "the view moved";
        c.end(f);
        EXPECT_FALSE(viewport->gesturing());
        EXPECT_EQ(floorLayersFirstDifference(floorLayersFrame(viewport, true), floorLayersFrame(viewport, false))
                      .toStdString(),
                  "")
            << "at rest";
    }
}

// A pan straight across keeps the rim along the top and the bottom as it was (it lies where
// it did): each step draws fresh only the strip it uncovers and the corners, and those rows
// still match a frame drawn whole.
TEST(FloorPlanGestureFrames, APanStraightAcrossKeepsTheRimAlongTheTopAndBottom) {
    FloorViewFixture f;
    ASSERT_TRUE(floorGestureShown(f));
    FloorViewport* viewport = f.view->viewport();
    f.view->zoomCenter(0.8 / f.view->camera().zoom);
    floorLayersFrame(viewport, true);
    const QPoint from = f.at(kBareFloor);
    f.press(from);
    const int w = viewport->width();
    const int h = viewport->height();
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        f.move(from + QPoint((i % 2 ? 1 : -1) * 9 * i, 0));
        const QImage kept = floorLayersFrame(viewport, true);
        ASSERT_TRUE(viewport->gesturing());
        const QRegion fresh = viewport->gesturePicture().lastRepaint();
        ASSERT_FALSE(fresh.isEmpty());
        // Between the corners the top and bottom rows are not drawn again.
        const int corner = 16;
        EXPECT_FALSE(fresh.intersects(QRect(w / 2 - 20, 0, 40, 1))) << "top";
        EXPECT_FALSE(fresh.intersects(QRect(w / 2 - 20, h - 1, 40, 1))) << "bottom";
        const QImage whole = floorLayersFrame(viewport, false);
        for (const int y : {0, 1, h - 2, h - 1}) {
            const QRect row(corner, y, w - 2 * corner, 1);
            EXPECT_EQ(floorLayersMismatch(kept.copy(row), whole.copy(row), 0), 0) << "row " << y;
        }
    }
    f.release(from);
    EXPECT_EQ(
        floorLayersFirstDifference(floorLayersFrame(viewport, true), floorLayersFrame(viewport, false)).toStdString(),
        "")
        << "at rest";
}

// The gesture's two images and the kept picture (a pan takes that over and leaves one of
// the two in its place).
std::set<qint64> floorGestureImages(const FloorViewport* viewport) {
    const auto [first, second] = viewport->gesturePicture().imageSerials();
    return {first, second, viewport->layers().picture().cacheKey() >> 32};
}

// A new image's pages are faulted in as it is first written: a gesture's first steps
// draw into images made and written at rest, the same ones every step.
TEST(FloorPlanGestureFrames, AGestureDrawsIntoImagesMadeAtRest) {
    for (const FloorGestureCase& c : floorGestureCases()) {
        SCOPED_TRACE(c.what);
        FloorViewFixture f;
        ASSERT_TRUE(floorGestureShown(f));
        FloorViewport* viewport = f.view->viewport();
        floorLayersFrame(viewport, true);
        const auto serials = viewport->gesturePicture().imageSerials();
        EXPECT_NE(serials.first, 0) << "made at rest";
        EXPECT_NE(serials.second, 0) << "made at rest";
        const std::set<qint64> atRest = floorGestureImages(viewport);
        EXPECT_EQ(atRest.size(), 3u);
        c.begin(f);
        for (int i = 1; i <= 4; ++i) {
            c.step(f, i);
            floorLayersFrame(viewport, true);
            ASSERT_TRUE(viewport->gesturing());
            EXPECT_EQ(floorGestureImages(viewport), atRest) << "step " << i;
        }
        c.end(f);
    }
}

TEST(FloorPlanGestureFrames, AZoomFromTheToolbarEndsAGestureAndIsDrawnSharpAtOnce) {
    FloorViewFixture f;
    f.make(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get(), kSpyWaitMs));
    FloorViewport* viewport = f.view->viewport();
    floorGestureWheel(f, QPoint(0, -1), Qt::ControlModifier);
    floorLayersFrame(viewport, true);
    ASSERT_TRUE(viewport->gesturing());
    f.view->zoomCenter(1.2);
    EXPECT_FALSE(viewport->gesturing());
    EXPECT_EQ(
        floorLayersFirstDifference(floorLayersFrame(viewport, true), floorLayersFrame(viewport, false)).toStdString(),
        "");
}

// A zoom in reads the kept picture where it is: a copy of the whole view would cost a step
// its budget. Once the gesture rests it lets go, so the whole redraw reuses that image.
TEST(FloorPlanGestureFrames, AZoomReadsTheKeptPictureAndLetsGoOfItAtRest) {
    FloorViewFixture f;
    f.make(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get(), kSpyWaitMs));
    FloorViewport* viewport = f.view->viewport();
    floorLayersFrame(viewport, true);
    for (int i = 0; i < 3; ++i) {
        floorGestureWheel(f, QPoint(0, 1), Qt::ControlModifier);
        floorLayersFrame(viewport, true);
        ASSERT_TRUE(viewport->gesturing());
        EXPECT_FALSE(viewport->layers().picture().isDetached()) << "shared, not copied";
    }
    f.timers->advance(widgets::kGestureRestMs);
    ASSERT_FALSE(viewport->gesturing());
    EXPECT_TRUE(viewport->layers().picture().isDetached()) << "let go at rest";
}

}  // namespace
