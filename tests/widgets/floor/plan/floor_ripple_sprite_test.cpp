// A lit token's ripple rings are copied from kept sprites, one a look: the glow is drawn
// at its steps, so the three rings share the looks. Drawn from sprites the ripple is the
// ripple drawn as shapes about the same whole device pixel, in bands or whole; the sprites
// stay within their bytes without being made again each frame; and a glow tick within a
// step draws nothing.

#include "floor_device_frame.h"
#include "support/manual_timer_source.h"
#include "widgets/floor/plan/floor_plan_tickers.h"
#include "widgets/floor/plan/floor_token_painter.h"
#include "widgets/floor/plan/ripple_sprites.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QPainter>

#include <chrono>
#include <cmath>

using namespace corvane::widgets::floor;
using corvane::widgets::kGlowCycleMs;

namespace {

struct RippleSpriteCase {
    double dpr;
    double zoom;
};

const QList<RippleSpriteCase> kRippleSpriteCases{
    {1, 1}, {1, 0.7}, {1.25, 1}, {1.25, 1.37}, {2, 0.55}, {2, 1.2},
};

// The ripple's centre, (100, 80) in plan units, falls on this device pixel corner.
constexpr QPoint kRippleDevice(257, 203);
const QColor kRippleColour(220, 40, 40);

// A 400 × 300 view with a ripple about (100, 80), from sprites or as shapes (or what `paint` draws), in `part`
// (all when empty).
QImage rippleFrame(const RippleSpriteCase& c, double v, RippleSprites* sprites, const QRegion& part = QRegion(),
                   const std::function<void(QPainter&)>& paint = {}) {
    return corvane::testing::floorDeviceFrame(
        c.dpr,
        [&](QPainter& p) {
            p.translate(QPointF(kRippleDevice) / c.dpr - QPointF(100, 80) * c.zoom);
            p.scale(c.zoom, c.zoom);
            if (paint)
                paint(p);
            else if (sprites)
                EXPECT_TRUE(sprites->paint(p, QPointF(100, 80), kRippleColour, v));
            else
                paintRippleShapes(p, QPointF(100, 80), kRippleColour, v);
        },
        part);
}

int largestDifference(const QImage& a, const QImage& b) {
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            most = std::max(
                {most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

TEST(FloorRippleSprite, FromSpritesItIsTheRippleDrawnAsShapes) {
    for (const RippleSpriteCase& c : kRippleSpriteCases)
        for (const int step : {0, 7, 20, 33, 59}) {
            SCOPED_TRACE(::testing::Message() << "dpr " << c.dpr << " zoom " << c.zoom << " step " << step);
            RippleSprites sprites;
            const double v = double(step) / kGlowSteps;
            const QImage shapes = rippleFrame(c, v, nullptr);
            QImage blank = shapes;
            blank.fill(Qt::white);
            ASSERT_NE(shapes, blank) << "the ripple shows";
            EXPECT_LE(largestDifference(rippleFrame(c, v, &sprites), shapes), 3);
        }
}

TEST(FloorRippleSprite, ALitTokenDrawsItsRippleFromSprites) {
    FloorTokenLook look;
    look.lit = true;
    look.rippling = true;
    look.glow = kRippleColour;
    look.fill = Qt::darkGray;
    look.border = Qt::black;
    look.face = Qt::white;
    for (const RippleSpriteCase& c : kRippleSpriteCases) {
        SCOPED_TRACE(::testing::Message() << "dpr " << c.dpr << " zoom " << c.zoom);
        GlowPixmaps glows;
        auto token = [&](double v) {
            return rippleFrame(c, v, nullptr, QRegion(),
                               [&](QPainter& p) { paintToken(p, look, QPointF(100, 80 - kCircle / 2), v, glows); });
        };
        const double v = 13.0 / kGlowSteps;
        const QImage fromSprites = token(v);
        EXPECT_EQ(glows.ripples().size(), 3);
        // Off the glow's steps by a hair the rings are drawn as shapes.
        EXPECT_LE(largestDifference(fromSprites, token(v + 1e-5)), 3);
        EXPECT_EQ(glows.ripples().size(), 3);
    }
}

TEST(FloorRippleSprite, DrawnInPartsItPutsThePixelsItPutsDrawnWhole) {
    for (const RippleSpriteCase& c : kRippleSpriteCases) {
        SCOPED_TRACE(::testing::Message() << "dpr " << c.dpr << " zoom " << c.zoom);
        RippleSprites sprites;
        const double v = 40.0 / kGlowSteps;
        const QImage whole = rippleFrame(c, v, &sprites);
        const QRegion parts = QRegion(0, 0, 400, 101) + QRegion(0, 101, 97, 199) + QRegion(97, 101, 303, 199);
        EXPECT_EQ(rippleFrame(c, v, &sprites, parts), whole);
    }
}

TEST(FloorRippleSprite, CopiedInBandsItIsTheSpriteCopiedWhole) {
    // Taller than several bands, with a different pixel on every row.
    QImage sprite(150, 3 * kGlowBand + 21, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < sprite.height(); ++y)
        for (int x = 0; x < sprite.width(); ++x)
            sprite.setPixel(x, y, qPremultiply(qRgba(x % 256, y % 256, (x * y) % 256, (x + 3 * y) % 256)));
    for (const double dpr : {1.0, 1.25, 2.0}) {
        SCOPED_TRACE(::testing::Message() << "dpr " << dpr);
        QImage banded((QSizeF(300, 200) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        banded.fill(Qt::white);
        banded.setDevicePixelRatio(dpr);
        QImage whole = banded;
        const QPointF centre(140.3, 101.6);
        {
            QPainter p(&banded);
            copyCentred(p, centre, sprite);
        }
        {
            QPainter p(&whole);
            p.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
            const QPointF device = centre * dpr;
            p.drawImage(QPoint(int(std::lround(device.x() - sprite.width() / 2.0)),
                               int(std::lround(device.y() - sprite.height() / 2.0))),
                        sprite);
        }
        EXPECT_EQ(banded, whole);
    }
}

TEST(FloorRippleSprite, TheGlowIsDrawnAtItsSteps) {
    struct Case {
        double value;
        int step;
    };
    for (const Case& c : QList<Case>{{0, 0}, {0.4, 24}, {0.405, 24}, {0.41, 25}, {0.99, 59}, {0.995, 60}, {1, 60}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(glowStep(c.value), c.step / double(kGlowSteps));
    }
    EXPECT_EQ(kGlowSteps % 3, 0) << "the three rings share their looks";
    // The ripple's rings a third of a cycle apart: at every step, each ring is the look of a step.
    for (int step = 0; step < kGlowSteps; ++step) {
        const QList<RippleRing> rings = rippleRings(double(step) / kGlowSteps);
        ASSERT_EQ(rings.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const RippleRing look = rippleRingAt(double((step + i * kGlowSteps / 3) % kGlowSteps) / kGlowSteps);
            EXPECT_NEAR(rings[i].radius, look.radius, 1e-9) << step << " ring " << i;
            EXPECT_NEAR(rings[i].strokeAlpha, look.strokeAlpha, 1e-9) << step << " ring " << i;
        }
    }
}

// Paints a ripple at each of `steps` at `scale` device pixels a unit; counts those drawn from sprites.
int paintSteps(RippleSprites& sprites, const QList<int>& steps, double scale, const QColor& colour = kRippleColour) {
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.scale(scale, scale);
    int drawn = 0;
    for (const int step : steps) drawn += sprites.paint(p, QPointF(50, 50), colour, double(step) / kGlowSteps);
    return drawn;
}

QList<int> allSteps() {
    QList<int> steps;
    for (int step = 0; step < kGlowSteps; ++step) steps.append(step);
    return steps;
}

TEST(FloorRippleSprite, TheThreeRingsShareTheirSprites) {
    RippleSprites sprites;
    EXPECT_EQ(paintSteps(sprites, {0}, 1), 1);
    EXPECT_EQ(sprites.size(), 3);
    EXPECT_EQ(paintSteps(sprites, {kGlowSteps / 3, 2 * kGlowSteps / 3, kGlowSteps}, 1), 3);
    EXPECT_EQ(sprites.size(), 3) << "the same three looks, each on another ring";
    EXPECT_EQ(paintSteps(sprites, allSteps(), 1), kGlowSteps);
    EXPECT_EQ(sprites.size(), kGlowSteps);
    // Another scale (a zoom, or a token shrunk to fit its badge) has its own.
    EXPECT_EQ(paintSteps(sprites, {0}, 1.5), 1);
    EXPECT_EQ(sprites.size(), kGlowSteps + 3);
}

TEST(FloorRippleSprite, OffItsStepsOrUnderAnyOtherTransformTheRippleIsDrawnAsShapes) {
    RippleSprites sprites;
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    EXPECT_FALSE(sprites.paint(p, QPointF(50, 50), kRippleColour, 0.5 / kGlowSteps));
    p.save();
    p.rotate(10);
    EXPECT_FALSE(sprites.paint(p, QPointF(50, 50), kRippleColour, 0));
    p.restore();
    p.save();
    p.scale(kGlowSpriteScale * 1.1, kGlowSpriteScale * 1.1);
    EXPECT_FALSE(sprites.paint(p, QPointF(50, 50), kRippleColour, 0));
    p.restore();
    p.setOpacity(0.45);
    EXPECT_FALSE(sprites.paint(p, QPointF(50, 50), kRippleColour, 0));
    EXPECT_EQ(sprites.size(), 0);
}

TEST(FloorRippleSprite, TheSpritesStayWithinTheirBytesAndAreNotMadeAgainEachFrame) {
    auto now = std::chrono::steady_clock::time_point();
    const qsizetype limit = 2 * 1024 * 1024;
    RippleSprites sprites(limit, [&now] { return now; });
    // Two cycles at scale 2.5 take more than the limit: what is kept is kept, the rest is drawn as shapes.
    const int first = paintSteps(sprites, allSteps(), kGlowSpriteScale);
    EXPECT_GT(first, 0);
    EXPECT_LT(first, kGlowSteps);
    EXPECT_LE(sprites.bytes(), limit);
    const int kept = sprites.size();
    now += std::chrono::milliseconds(kGlowCycleMs);
    EXPECT_EQ(paintSteps(sprites, allSteps(), kGlowSpriteScale), first) << "the same ripples from sprites";
    EXPECT_EQ(sprites.size(), kept) << "none made again";
    // Sprites in use do not give way to another colour's.
    EXPECT_EQ(paintSteps(sprites, {0, 1, 2}, kGlowSpriteScale, Qt::blue), 0);
    EXPECT_LE(sprites.bytes(), limit);
    EXPECT_EQ(paintSteps(sprites, allSteps(), kGlowSpriteScale), first);
    // Sprites unused for a while do.
    now += std::chrono::milliseconds(3 * kGlowCycleMs);
    EXPECT_EQ(paintSteps(sprites, {0, 1, 2}, kGlowSpriteScale, Qt::blue), 3);
    EXPECT_LE(sprites.bytes(), limit);
    // A sprite larger than the limit is never made.
    RippleSprites tiny(1024, [&now] { return now; });
    EXPECT_EQ(paintSteps(tiny, {0}, 1), 0);
    EXPECT_EQ(tiny.bytes(), 0);
}

TEST(FloorRippleSprite, AGlowTickWithinAStepDrawsNothing) {
    QObject owner;
    int drawn = 0;
    FloorTickerHooks hooks;
    hooks.shown = [] { return true; };
    hooks.clocksShown = [] { return false; };
    hooks.somethingLit = [] { return true; };
    hooks.tick = [] {};
    hooks.glowChanged = [&drawn] { ++drawn; };
    hooks.refusalEnded = [] {};
    hooks.gesturing = [](bool) {};
    hooks.tickersSwitched = [] {};
    FloorPlanTickers tickers(owner, std::make_shared<corvane::testing::ManualTimerSource>(), hooks);
    tickers.syncShown();
    ASSERT_TRUE(tickers.glowRunning());
    tickers.setGlowValueForFrame(0.4);
    EXPECT_EQ(tickers.glowValue(), 0.4);
    const int before = drawn;
    tickers.setGlowValueForFrame(0.405);
    EXPECT_EQ(drawn, before) << "the same step";
    EXPECT_EQ(tickers.glowValue(), 0.4);
    tickers.setGlowValueForFrame(0.41);
    EXPECT_EQ(drawn, before + 1) << "the next step";
    EXPECT_EQ(tickers.glowValue(), 25.0 / kGlowSteps);
}

}  // namespace
