// The dot grid leaves out the dots wholly under a room's or hallway's opaque floor (and a
// room's walls), drawn over them with full cover: the frame is the same pixels as one drawn
// over every dot, at any pixel ratio, zoom and pan, whole or in part.

#include "widgets/floor/plan/floor_grid_painter.h"
#include "floor_device_frame.h"
#include "widgets/floor/plan/floor_element_painter.h"
#include "widgets/floor/plan/floor_fit.h"

#include <gtest/gtest.h>

#include <QPainter>

using namespace corvane;
using namespace corvane::testing;
using namespace corvane::widgets::floor;
using models::FloorElement;
using models::FloorElementKind;

namespace {

FloorElementLook gridCoverLook(const FloorElement& element, QColor fill, double opacity = 1.0) {
    FloorElementLook look;
    look.element = element;
    look.fill = fill;
    look.wall = QColor(250, 250, 246);
    look.ink = QColor(40, 44, 52);
    look.opacity = opacity;
    return look;
}

// The view boxes the looks' opaque floors (and walls) fill at `at`, on a device of pixel ratio `dpr`.
QList<QRectF> gridCoversOf(const QList<FloorElementLook>& looks, const FloorTransform& at, double dpr) {
    QList<QRectF> covers;
    for (const FloorElementLook& look : looks)
        if (const auto floor = floorElementOpaqueBox(look, 1, 1 / (at.zoom * dpr))) {
            const QPointF origin(look.element.x(), look.element.y());
            covers.append(QRectF(toView(at, origin + floor->topLeft()), toView(at, origin + floor->bottomRight())));
        }
    return covers;
}

// The grid, then the elements over it, as the view draws its floor.
QImage gridUnder(double dpr, const FloorTransform& at, const QList<FloorElementLook>& looks,
                 const QList<QRectF>& covers, bool draft, const QRegion& part = QRegion()) {
    const GridLayout grid = *gridLayout(at.pan, at.zoom);
    return floorDeviceFrame(
        dpr,
        [&](QPainter& p) {
            paintGridDots(p, gridDots(grid, QRegion(0, 0, 400, 300), covers), QColor(90, 96, 110), draft);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(at.pan);
            p.scale(at.zoom, at.zoom);
            for (const FloorElementLook& look : looks) {
                p.save();
                p.translate(look.element.x(), look.element.y());
                paintFloorElement(p, look, 1);
                p.restore();
            }
        },
        part);
}

TEST(FloorGridPainter, DotsUnderAnOpaqueFloorAreLeftOutAndTheFrameStaysTheSame) {
    const QList<FloorElementLook> looks{
        gridCoverLook(FloorElement("Exam", FloorElementKind::room, 40, 30, 192, 150), QColor(226, 236, 248)),
        gridCoverLook(FloorElement("Hall", FloorElementKind::hall, 0, 180, 420, 96), QColor(238, 240, 236)),
        // Faded or see-through floors let the dots show: theirs are kept.
        gridCoverLook(FloorElement("Other", FloorElementKind::room, 240, 30, 160, 150), QColor(226, 236, 248), 0.45),
        gridCoverLook(FloorElement("Glass", FloorElementKind::room, 420, 30, 160, 150), QColor(226, 236, 248, 120))};
    const struct {
        double zoom;
        QPointF pan;
    } views[] = {{0.7, {13.3, -7.9}}, {0.4, {0, 0}}, {1.37, {-51.25, 20.5}}, {2.2, {-63.1, -4.7}}};
    for (const double dpr : {1.0, 1.25, 1.5, 2.0})
        for (const auto& v : views) {
            SCOPED_TRACE(::testing::Message() << "dpr " << dpr << ", zoom " << v.zoom);
            const FloorTransform at{v.zoom, v.pan};
            const GridLayout grid = *gridLayout(at.pan, at.zoom);
            const QList<QRectF> covers = gridCoversOf(looks, at, dpr);
            ASSERT_EQ(covers.size(), 2) << "the faded and the see-through floor cover nothing";
            EXPECT_LT(gridDots(grid, QRegion(0, 0, 400, 300), covers).size(),
                      gridDots(grid, QRegion(0, 0, 400, 300)).size());
            for (const bool draft : {false, true}) {
                EXPECT_EQ(gridUnder(dpr, at, looks, covers, draft), gridUnder(dpr, at, looks, {}, draft))
                    << (draft ? "draft" : "smoothed");
                const QRegion part = QRegion(30, 20, 90, 60) + QRegion(200, 150, 120, 100);
                EXPECT_EQ(gridUnder(dpr, at, looks, covers, draft, part), gridUnder(dpr, at, looks, {}, draft, part))
                    << (draft ? "draft" : "smoothed") << ", in part";
            }
        }
}

}  // namespace
