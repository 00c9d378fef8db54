// A zoom's border is drawn as a draft whose plain fills go in bands of a few dozen device
// rows (so none reaches the size Qt hands to its worker threads): banded, each fill puts
// the pixels Qt's own unsmoothed fill of the whole box puts, at any scale and pixel ratio,
// under a plain or the frame's rounded clip, translucent or not.

#include "widgets/floor/plan/floor_draft_painter.h"
#include "widgets/floor/plan/floor_frame_border.h"

#include <gtest/gtest.h>

#include <QPainter>

using corvane::widgets::floor::fillFloorDraft;
using corvane::widgets::floor::FloorDraftFills;
using corvane::widgets::floor::floorFramePath;

namespace {

struct DraftFillCase {
    double dpr;
    double zoom;
    QPointF pan;
    bool rounded;
};

QImage draftFillImage(const DraftFillCase& c, const FloorDraftFills& fills, bool banded) {
    const QSize view(300, 260);
    QImage image((QSizeF(view) * c.dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    image.setDevicePixelRatio(c.dpr);
    QPainter p(&image);
    if (c.rounded) p.setClipPath(floorFramePath(QSizeF(view)));
    p.translate(c.pan);
    p.scale(c.zoom, c.zoom);
    p.setOpacity(0.8);
    if (banded) {
        fillFloorDraft(p, fills);
    } else {
        for (const auto& [box, colour] : fills) p.fillRect(box, colour);
    }
    return image;
}

TEST(FloorDraftPainter, BandedFillsPutTheWholeFillsPixels) {
    // Tall and wide boxes at odd offsets, a translucent one over them, thin walls.
    const FloorDraftFills fills{
        {QRectF(-3.3, 2.6, 140.7, 310.2), QColor(0xe8, 0xec, 0xf2)},
        {QRectF(20.25, -10.5, 6, 400), QColor(0x55, 0x60, 0x70)},
        {QRectF(10.4, 30.7, 200.1, 150.35), QColor(200, 40, 40, 90)},
        {QRectF(0, 0, 192, 6), QColor(0x33, 0x3a, 0x44)},
        {QRectF(96.5, 101.5, 0.4, 80), Qt::black},
    };
    const QList<DraftFillCase> cases{
        {1, 1, QPointF(0, 0), false},         {1, 0.77, QPointF(13.4, -7.9), true}, {1.25, 1.37, QPointF(-5, 3), false},
        {1.5, 0.7, QPointF(2.5, 8.25), true}, {2, 2, QPointF(-40.3, -12.7), true},  {2, 0.9633, QPointF(7, 7), false},
    };
    for (const DraftFillCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pixel ratio " << c.dpr << " zoom " << c.zoom << " rounded " << c.rounded);
        EXPECT_EQ(draftFillImage(c, fills, true), draftFillImage(c, fills, false));
    }
}

}  // namespace
