// A lit token's glow is copied from a sprite made at the device's scale, to a whole
// device pixel: drawn in parts (the lit boxes of a glow frame) it puts the pixels it
// puts drawn whole, and it stays centred on its token within half a device pixel.

#include "floor_device_frame.h"
#include "widgets/floor/plan/floor_token_painter.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>

using corvane::widgets::floor::GlowPixmaps;

namespace {

struct GlowSpriteCase {
    double dpr;
    double zoom;
    QPointF pan;
};

// A glow about (100, 80) in plan units, drawn into `part` of a 400 × 300 view (all of it when empty).
QImage glowSpriteFrame(const GlowSpriteCase& c, GlowPixmaps& glows, const QRegion& part = QRegion()) {
    return corvane::testing::floorDeviceFrame(
        c.dpr,
        [&](QPainter& p) {
            p.translate(c.pan);
            p.scale(c.zoom, c.zoom);
            glows.paintCircle(p, QPointF(100, 80), 20, QColor(220, 40, 40), 24, 8, 0.8);
        },
        part);
}

// The centre of what the glow darkened, in device pixels.
QPointF glowSpriteCentre(const QImage& image) {
    double sum = 0, x = 0, y = 0;
    for (int j = 0; j < image.height(); ++j)
        for (int i = 0; i < image.width(); ++i) {
            const double w = 255 - qGreen(image.pixel(i, j));
            sum += w;
            x += w * (i + 0.5);
            y += w * (j + 0.5);
        }
    return sum > 0 ? QPointF(x / sum, y / sum) : QPointF();
}

const QList<GlowSpriteCase> kGlowSpriteCases{
    {1, 0.7, QPointF(13.4, 7.8)},
    {1, 1.37, QPointF(-20.25, 3.5)},
    {2, 0.55, QPointF(30.3, 11.1)},
    {1.5, 1.1, QPointF(2.2, 40.7)},
};

TEST(FloorGlowSprite, DrawnInPartsItPutsThePixelsItPutsDrawnWhole) {
    for (const GlowSpriteCase& c : kGlowSpriteCases) {
        SCOPED_TRACE(::testing::Message() << "dpr " << c.dpr << " zoom " << c.zoom);
        GlowPixmaps glows;
        const QImage whole = glowSpriteFrame(c, glows);
        // Bands and boxes across the glow, as a glow frame's lit boxes cut it.
        const QRegion parts = QRegion(0, 0, 400, 101) + QRegion(0, 101, 97, 199) + QRegion(97, 101, 303, 199);
        EXPECT_EQ(glowSpriteFrame(c, glows, parts), whole);
        // One box of it: the same pixels there, nothing elsewhere.
        const QRect box(60, 40, 90, 57);
        const QImage part = glowSpriteFrame(c, glows, QRegion(box));
        const QRect device = QRectF(QPointF(box.topLeft()) * c.dpr, QSizeF(box.size()) * c.dpr).toAlignedRect();
        EXPECT_EQ(part.copy(device), whole.copy(device));
        EXPECT_EQ(glowSpriteCentre(part.copy(QRect(0, 0, part.width(), device.top()))), QPointF()) << "above the box";
    }
}

TEST(FloorGlowSprite, StaysCentredOnItsTokenWithinHalfADevicePixel) {
    for (const GlowSpriteCase& c : kGlowSpriteCases) {
        SCOPED_TRACE(::testing::Message() << "dpr " << c.dpr << " zoom " << c.zoom);
        GlowPixmaps glows;
        const QPointF expected = (c.pan + QPointF(100, 80) * c.zoom) * c.dpr;
        const QPointF centre = glowSpriteCentre(glowSpriteFrame(c, glows));
        EXPECT_LE(std::abs(centre.x() - expected.x()), 0.55);
        EXPECT_LE(std::abs(centre.y() - expected.y()), 0.55);
    }
}

}  // namespace
