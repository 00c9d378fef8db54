// The plan's frame line drawn from its kept corners puts the stroke's pixels, at any
// size and pixel ratio, and a view too small for its corners is stroked.

#include "widgets/floor/plan/floor_frame_border.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <cstdlib>

using corvane::widgets::floor::FloorFrameBorder;
using corvane::widgets::floor::strokeFloorFrame;

namespace {

struct FrameBorderCase {
    QSize size;
    double dpr;
    QColor colour;
    QColor ground;
};

QImage frameBorderImage(const FrameBorderCase& c, FloorFrameBorder* kept) {
    QImage image((QSizeF(c.size) * c.dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(c.ground);
    image.setDevicePixelRatio(c.dpr);
    QPainter p(&image);
    if (kept)
        kept->paint(p, c.size, c.colour);
    else
        strokeFloorFrame(p, QSizeF(c.size), c.colour);
    return image;
}

// The largest difference of a channel between the two images.
int frameBorderDistance(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

TEST(FloorFrameBorder, PutsTheStrokesPixelsAtAnySizeAndPixelRatio) {
    const QColor clear = Qt::transparent;
    const QColor grey(0xd0, 0xd4, 0xdc);
    const QColor translucent(20, 40, 200, 90);
    const QColor floor(0xf4, 0xf6, 0xf8);
    // On a clear image the same pixels; on a picture within a step of rounding.
    const QList<std::pair<FrameBorderCase, int>> cases{
        {{QSize(300, 200), 1, grey, clear}, 0},        {{QSize(1000, 600), 1, translucent, clear}, 0},
        {{QSize(300, 200), 2, grey, clear}, 0},        {{QSize(42, 38), 1.5, translucent, clear}, 0},
        {{QSize(26, 25), 1, grey, clear}, 0},          {{QSize(300, 200), 1, grey, floor}, 1},
        {{QSize(640, 480), 2, translucent, floor}, 1}, {{QSize(300, 200), 1.25, grey, floor}, 1},
    };
    for (const auto& [c, tolerance] : cases) {
        SCOPED_TRACE(::testing::Message() << c.size.width() << "x" << c.size.height() << " at " << c.dpr);
        FloorFrameBorder kept;
        const QImage stroked = frameBorderImage(c, nullptr);
        EXPECT_LE(frameBorderDistance(frameBorderImage(c, &kept), stroked), tolerance);
        // Drawn again from the same kept corners.
        EXPECT_LE(frameBorderDistance(frameBorderImage(c, &kept), stroked), tolerance);
    }
}

TEST(FloorFrameBorder, AViewTooSmallForItsCornersIsStroked) {
    for (const QSize size : {QSize(20, 200), QSize(200, 10), QSize(1, 1)}) {
        const FrameBorderCase c{size, 1, QColor(10, 20, 30), Qt::transparent};
        FloorFrameBorder kept;
        EXPECT_EQ(frameBorderImage(c, &kept), frameBorderImage(c, nullptr));
    }
}

}  // namespace
