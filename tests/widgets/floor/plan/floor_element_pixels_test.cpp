// A room's translucent parts (a blocked room's hatching, its doors' swing arcs, the incoming
// room's glow) put the pixels Qt's plain draw of the room puts, at every zoom and pixel
// ratio, whole or in part. Qt's plain draw is the same painting on a frame of opaque pixels.

#include "widgets/floor/plan/floor_element_painter.h"

#include <gtest/gtest.h>

#include <QPaintEngine>
#include <QPainter>

using namespace corvane;
using namespace corvane::widgets::floor;
using models::FloorDoorSide;
using models::FloorElement;
using models::FloorElementKind;

namespace {

FloorElementLook pixelsLook(bool hatched, bool glowing, FloorDoorSide door) {
    FloorElementLook look;
    look.element = FloorElement("Exam", FloorElementKind::room, 0, 0, 192, 150, door, 0.4);
    look.fill = QColor(226, 236, 248);
    look.wall = QColor(250, 250, 246);
    look.ink = QColor(40, 44, 52);
    look.doorOpenness = 0.8;
    if (hatched) look.hatch = QColor(120, 128, 140);
    if (glowing) look.glow = QColor(240, 120, 20);
    return look;
}

void pixelsFloor(QPainter& p) {
    p.fillRect(QRectF(0, 0, 400, 300), QColor(236, 238, 242));
    p.fillRect(QRectF(0, 120, 400, 50), QColor(30, 90, 200, 110));
}

// The room over the floor, on a frame of premultiplied pixels (which the translucent parts
// draw unblended) or of opaque ones (which Qt blends onto as onto premultiplied opaque pixels,
// and where they are drawn plainly).
QImage pixelsFrame(double dpr, double zoom, QPointF pan, const FloorElementLook& look, bool plain,
                   const QRegion& part = QRegion()) {
    QImage image((QSizeF(400, 300) * dpr).toSize(), plain ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    image.setDevicePixelRatio(dpr);
    QRegion device;
    for (const QRect& r : part) device += QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr).toAlignedRect();
    {
        QPainter p(&image);
        pixelsFloor(p);
    }
    if (!device.isEmpty()) image.paintEngine()->setSystemClip(device);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(pan);
        p.scale(zoom, zoom);
        paintFloorElement(p, look, 0.6);
    }
    image.paintEngine()->setSystemClip(QRegion());
    return image.convertToFormat(QImage::Format_RGB32);
}

TEST(FloorElementPixels, TranslucentPartsPutThePixelsOfAPlainDraw) {
    const struct {
        double zoom;
        QPointF pan;
    } views[] = {{1.0, {40, 30}},
                 {0.7, {60.3, 41.9}},
                 {1.37, {13.25, -7.5}},
                 {2.2, {-63.1, -41.7}},
                 // Hatch lines a device pixel or two apart, which are drawn plainly.
                 {0.33, {80.5, 70.2}},
                 {0.22, {90.1, 80.4}},
                 {0.205, {95.3, 84.6}},
                 {0.212, {93.7, 86.1}},
                 {0.18, {100, 90}}};
    const QRegion part = QRegion(30, 20, 90, 60) + QRegion(150, 100, 120, 90);
    for (const FloorDoorSide door : {FloorDoorSide::south, FloorDoorSide::east})
        for (const bool hatched : {true, false})
            for (const bool glowing : {false, true}) {
                if (!hatched && !glowing) continue;
                const FloorElementLook look = pixelsLook(hatched, glowing, door);
                for (const double dpr : {1.0, 1.25, 2.0})
                    for (const auto& v : views) {
                        SCOPED_TRACE(::testing::Message()
                                     << "door " << int(door) << (hatched ? ", hatched" : "")
                                     << (glowing ? ", glowing" : "") << ", dpr " << dpr << ", zoom " << v.zoom);
                        EXPECT_EQ(pixelsFrame(dpr, v.zoom, v.pan, look, false),
                                  pixelsFrame(dpr, v.zoom, v.pan, look, true));
                        EXPECT_EQ(pixelsFrame(dpr, v.zoom, v.pan, look, false, part),
                                  pixelsFrame(dpr, v.zoom, v.pan, look, true, part))
                            << "in part";
                    }
            }
}

}  // namespace
