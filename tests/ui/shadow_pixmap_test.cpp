/*
 * Checks the blur that softens a shadow's mask and the cache that keeps finished masks. The first
 * test blurs a plain square and compares pixel sums, and the second paints through the cache and
 * then reads the target image.
 */
#include "ui/shadow_pixmap.h"
#include "ui/theme/app_theme.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace corvane::ui;

TEST(ShadowPixmap, BlurSpreadsAndKeepsTheMass) {
    QImage image(41, 41, QImage::Format_Alpha8);
    image.fill(0);
    // An 11 by 11 square centred on pixel 20, with 15 clear pixels on every side so that the blur
    // has room to spread. Its mass is 121 × 255 = 30855, and the 3% tolerance allows for rounding.
    for (int y = 15; y < 26; ++y)
        for (int x = 15; x < 26; ++x) image.scanLine(y)[x] = 255;
    qint64 before = 0;
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x) before += image.constScanLine(y)[x];
    blurAlpha(image, blurSigma(5));
    qint64 after = 0;
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x) after += image.constScanLine(y)[x];
    EXPECT_NEAR(double(after) / double(before), 1.0, 0.03);
    EXPECT_LT(image.constScanLine(20)[20], 255) << "the centre softens";
    EXPECT_GT(image.constScanLine(20)[10], 0) << "the edge spreads";
    // Columns 12 and 28 both lie 8 pixels from the centre.
    EXPECT_NEAR(image.constScanLine(20)[12], image.constScanLine(20)[28], 2) << "symmetric";

    EXPECT_DOUBLE_EQ(blurSigma(0), 0);
    EXPECT_NEAR(blurSigma(12), 7.428, 0.001);
    EXPECT_EQ(blurExtent(12), 23);
}

TEST(ShadowPixmap, MasksAreCachedPerShapeAndBlur) {
    ShadowPixmapCache cache;
    QImage target(200, 120, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    QPainter painter(&target);
    const CorvShadow layer{0.38, 0.19, 5.0, 2.0, 12.0, 6.0, 1.0};
    for (int i = 0; i < 3; ++i) cache.paint(painter, QRectF(40, 30, 120, 56), 9, layer.at(0));
    EXPECT_EQ(cache.size(), 1) << "the same shadow reuses its mask";
    // These 101 steps vary the shadow gradually, as an animation does. Without a limit the cache
    // could keep a mask for every step.
    for (int i = 0; i <= 100; ++i) cache.paint(painter, QRectF(40, 30, 120, 56), 9, layer.at(i / 100.0));
    EXPECT_LE(cache.size(), 48) << "bounded";
    painter.end();
    // Black below the shape, fading out with distance.
    EXPECT_LT(target.pixelColor(100, 95).lightness(), target.pixelColor(100, 110).lightness());
}
