// The gesture picture keeps a pan's frame as a ring whose origin moves: its frames,
// copied out, are the plan at the step's pan, and a zoom after pans reads the ring
// where each piece of it lies.

#include "widgets/floor/plan/floor_gesture_picture.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>

using corvane::widgets::floor::FloorGesturePicture;
using corvane::widgets::floor::FloorLayerKey;
using corvane::widgets::floor::FloorPlanLayers;
using corvane::widgets::floor::FloorRingFrame;
using corvane::widgets::floor::FloorTransform;

namespace {

const QSize kRingView(200, 120);

// A plan whose every unit square has a colour of its own, drawn at `at`.
QImage ringPlan(const FloorTransform& at) {
    QImage image(kRingView, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int u = int(std::floor((x - at.pan.x()) / at.zoom));
            const int v = int(std::floor((y - at.pan.y()) / at.zoom));
            image.setPixel(x, y, qRgb((u * 37) & 255, (v * 53) & 255, ((u + v) * 11) & 255));
        }
    return image;
}

QImage ringCopied(const FloorRingFrame& frame) {
    QImage out(kRingView, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::black);
    QPainter p(&out);
    corvane::widgets::floor::floorRingCopy(p, frame, QRegion(QRect(QPoint(0, 0), kRingView)));
    return out;
}

// With the view's kept picture's owner at hand, the first pan takes the picture over
// (the owner draws whole next) instead of copying it; without, it copies.
TEST(FloorGesturePicture, PansMoveTheRingAndAZoomReadsItWhereItLies) {
    for (const bool owned : {false, true}) {
        SCOPED_TRACE(owned ? "taken from its owner" : "copied");
        const FloorTransform rest{1, QPointF(5, 7)};
        const FloorLayerKey key{kRingView, 1, rest.zoom, rest.pan, 1, QString()};
        FloorPlanLayers layers;
        const auto paintRest = [&](QPainter& p, const QRegion&) { p.drawImage(0, 0, ringPlan(rest)); };
        const QImage& picture = layers.update(key, {}, {}, paintRest, [](QPainter&, const QRegion&) {});
        const qint64 restSerial = picture.cacheKey() >> 32;
        FloorGesturePicture gesture;
        gesture.prepare(picture);
        gesture.start(picture, key, owned ? &layers : nullptr);
        const FloorGesturePicture::Paint paint = [](QPainter& p, const QRegion&, const FloorTransform& at, bool) {
            p.drawImage(0, 0, ringPlan(at));
        };
        // Pans that wrap the ring both ways, a zoom from the wrapped ring, then pans at that zoom.
        const QList<FloorTransform> steps{
            {1, QPointF(18, 13)},  {1, QPointF(-22, 38)}, {1, QPointF(128, -52)},
            {1, QPointF(61, 100)}, {1, QPointF(40, 100)}, {1, QPointF(40, 77)},
            {2, QPointF(40, 90)},  {2, QPointF(10, 60)},  {2, QPointF(-150, 5)},
        };
        bool wrapped = false;
        for (const FloorTransform& at : steps) {
            SCOPED_TRACE(::testing::Message() << "zoom " << at.zoom << " pan " << at.pan.x() << "," << at.pan.y());
            const FloorRingFrame frame = gesture.frame(at, paint);
            wrapped = wrapped || !frame.origin.isNull();
            EXPECT_EQ(ringCopied(frame), ringPlan(at));
            if (at.pan == steps.first().pan) {
                EXPECT_EQ(frame.image.cacheKey() >> 32 == restSerial, owned) << "the kept picture itself";
                EXPECT_EQ(layers.key().has_value(), !owned) << "the owner draws whole next";
            }
        }
        EXPECT_TRUE(wrapped) << "a pan moved the ring's origin";
    }
}

}  // namespace
