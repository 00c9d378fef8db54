// A translucent shape drawn unblended over its emptied box and then laid over what was
// there puts the pixels a plain draw puts, over any floor, at any pixel ratio, scale,
// opacity and clip, whole or in part; a stroke too thin to be filled in one pass is
// drawn plainly.

#include "widgets/floor/plan/floor_translucent_painter.h"
#include "floor_device_frame.h"

#include <gtest/gtest.h>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <functional>

using namespace corvane;
using namespace corvane::testing;
using namespace corvane::widgets::floor;

namespace {

// Draws each shape twice over the same floor, once plainly and once through paintTranslucent, and
// requires equal images. A TranslucentShape splits the drawing in two: prepare sets the painter
// up, and draw is handed to paintTranslucent as a callback together with the reach and pen width.
// translucentFrame runs both ways through one function, so the floor, clip, transform and opacity
// are the same for each. The test goes through every mix of shape, ratio, view, opacity and frame,
// and also checks which way paintTranslucent chose.
struct TranslucentShape {
    const char* what;
    // Sets the pen, brush and clip, then the shape is drawn within `reach`.
    std::function<void(QPainter&)> prepare;
    std::function<void(QPainter&)> draw;
    // Holds all that the shape paints, pen included: the outline around (30, 25, 120, 80) with a
    // pen of 24 reaches 12 further on each side, which gives (18, 13, 144, 104).
    QRectF reach;
    // In the shape's own units, before the view's scale, and equal to the pen that prepare sets; 0
    // stands for a fill without a pen.
    double penWidth;
};

QList<TranslucentShape> translucentShapes() {
    return {
        {"wide lines apart, clipped to a box",
         [](QPainter& p) {
             // The lines run far outside this box, so the clip is what makes the reach true.
             p.setClipRect(QRectF(16, 12, 150, 110));
             p.setPen(QPen(QColor(120, 40, 160, 89), 5));
         },
         [](QPainter& p) {
             QList<QLineF> lines;
             // The lines slope at 45 degrees and start 16 apart, about 11.3 across, so strokes 5
             // wide never overlap.
             for (double x0 = -120; x0 < 180; x0 += 16) lines.append(QLineF(x0, 130, x0 + 130, 0));
             p.drawLines(lines);
         },
         QRectF(16, 12, 150, 110), 5},
        {"a dashed arc",
         [](QPainter& p) {
             QPen dashed(QColor(30, 30, 40, 170), 1);
             // Qt counts dashes in pen widths, so with a pen of 1 this is 3 on and 3 off, growing
             // with the view's scale.
             dashed.setDashPattern({3, 3});
             p.setPen(dashed);
         },
         [](QPainter& p) {
             QPainterPath arc;
             arc.arcMoveTo(QRectF(40, 20, 72, 72), 20);
             arc.arcTo(QRectF(40, 20, 72, 72), 20, 80);
             p.drawPath(arc);
         },
         QRectF(39, 19, 74, 74), 1},
        {"a wide rounded outline", [](QPainter& p) { p.setPen(QPen(QColor(250, 160, 20, 120), 24)); },
         [](QPainter& p) { p.drawRoundedRect(QRectF(30, 25, 120, 80), 10, 10); }, QRectF(18, 13, 144, 104), 24},
        {"a filled ellipse",
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(20, 140, 200, 100));
         },
         [](QPainter& p) { p.drawEllipse(QRectF(20, 30, 130, 70)); }, QRectF(20, 30, 130, 70), 0},
    };
}

// A floor that shows every blend: colours running both ways, a see-through band over them.
void translucentFloor(QPainter& p) {
    QLinearGradient across(0, 0, 400, 300);
    across.setColorAt(0, QColor(250, 240, 200));
    across.setColorAt(0.5, QColor(40, 90, 70));
    across.setColorAt(1, QColor(200, 30, 60));
    p.fillRect(QRectF(0, 0, 400, 300), across);
    p.fillRect(QRectF(0, 100, 400, 60), QColor(0, 0, 255, 90));
}

QImage translucentFrame(double dpr, const QTransform& at, double opacity, bool framed, const TranslucentShape& shape,
                        bool unblended, bool* drewUnblended = nullptr, const QRegion& part = QRegion()) {
    return floorDeviceFrame(
        dpr,
        [&](QPainter& p) {
            translucentFloor(p);
            p.setRenderHint(QPainter::Antialiasing);
            if (framed) {
                QPainterPath frame;
                frame.addRoundedRect(QRectF(0.5, 0.5, 399, 299), 9, 9);
                p.setClipPath(frame);
            }
            // The transform comes after the floor and the rounded frame, which stay in frame
            // coordinates, and before prepare, whose clip and pen have to scale with the shape.
            p.setWorldTransform(at);
            p.setOpacity(opacity);
            shape.prepare(p);
            if (!unblended) {
                shape.draw(p);
                return;
            }
            // The result says whether the unblended way was taken; when it was not, the shape has
            // still been drawn, plainly.
            const bool drew = paintTranslucent(p, shape.reach, shape.penWidth, [&] { shape.draw(p); });
            if (drewUnblended) *drewUnblended = drew;
        },
        part);
}

TEST(FloorTranslucentPainter, ItPutsThePixelsAPlainDrawPuts) {
    // The scales enlarge and shrink, and the fractional offsets put the shape's edges between
    // device pixels, where partly covered pixels have to blend alike too.
    const QTransform views[] = {QTransform(1.37, 0, 0, 1.37, 13.3, -7.9), QTransform(2, 0, 0, 2, -41.25, 3.5),
                                QTransform(0.7, 0, 0, 0.7, 160.6, 91.1)};
    // Two separate rectangles, so a partial repaint is tried with a region that is not one box.
    const QRegion part = QRegion(30, 20, 90, 60) + QRegion(150, 100, 120, 90);
    for (const TranslucentShape& shape : translucentShapes())
        for (const double dpr : {1.0, 1.25, 2.0})
            for (const QTransform& at : views)
                for (const double opacity : {1.0, 0.45})
                    for (const bool framed : {false, true}) {
                        SCOPED_TRACE(::testing::Message() << shape.what << ", dpr " << dpr << ", scale " << at.m11()
                                                          << ", opacity " << opacity << (framed ? ", framed" : ""));
                        bool drew = false;
                        const QImage unblended = translucentFrame(dpr, at, opacity, framed, shape, true, &drew);
                        EXPECT_EQ(unblended, translucentFrame(dpr, at, opacity, framed, shape, false));
                        // Wider than a device pixel, or a fill, it is drawn unblended.
                        EXPECT_EQ(drew, shape.penWidth == 0 || shape.penWidth * at.m11() * dpr > 1);
                        EXPECT_EQ(translucentFrame(dpr, at, opacity, framed, shape, true, nullptr, part),
                                  translucentFrame(dpr, at, opacity, framed, shape, false, nullptr, part))
                            << "in part";
                    }
}

}  // namespace
