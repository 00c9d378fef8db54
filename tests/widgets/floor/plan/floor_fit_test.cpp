// Fit and zoom of the floor plan, as a table of plans and views.

#include "widgets/floor/plan/floor_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace corvane::widgets::floor;
using corvane::models::FloorElement;
using corvane::models::FloorElementKind;

namespace {

FloorElement room(const QString& name, double x, double y, double w, double h) {
    return FloorElement(name, FloorElementKind::room, x, y, w, h);
}

// The plan's box is widened by 48 on each side and centred, so pan is (view - box × zoom) / 2 + 48
// × zoom. For the 200 × 200 room in 800 × 600 that is a box of 296, 370 px at zoom 1.25, and a pan
// of 275 and 175.
TEST(FloorFit, FitsPlansIntoTheView) {
    struct Case {
        const char* what;
        QList<FloorElement> elements;
        QSizeF view;
        bool strip;
        double zoom;
        QPointF pan;
        // False when there are no elements or the view has no size; the transform is then zoom 1
        // with no pan.
        bool fitted;
    } cases[] = {
        {"empty plan", {}, {800, 600}, true, 1.0, {0, 0}, false},
        {"no view yet", {room("A", 0, 0, 200, 200)}, {0, 0}, false, 1.0, {0, 0}, false},
        // Bounds (-48, -48, 296, 296): a small plan stops at 1.25.
        {"small plan capped",
         {room("A", 0, 0, 200, 200)},
         {800, 600},
         false,
         1.25,
         {400 - 185 + 60, 300 - 185 + 60},
         true},
        // Bounds 1096 × 496 into 548 × 400: width decides, 0.5.
        {"wide plan", {room("A", 0, 0, 1000, 400)}, {548, 400}, false, 0.5, {24, (400 - 248) / 2.0 + 24}, true},
        // The strip takes 92 px: height 340 of 432 for a 680-high box gives 0.5.
        {"strip height", {room("A", 0, 0, 200, 584)}, {1000, 432}, true, 0.5, {(1000 - 148) / 2.0 + 24, 24}, true},
        // Never below 0.2.
        {"huge plan",
         {room("A", 0, 0, 100000, 100000)},
         {800, 600},
         false,
         0.2,
         {400 - 10009.6 + 9.6, 300 - 10009.6 + 9.6},
         true},
    };
    for (const Case& c : cases) {
        const FloorFit fit = fitPlan(c.elements, c.view, c.strip);
        EXPECT_EQ(fit.fitted, c.fitted) << c.what;
        EXPECT_NEAR(fit.transform.zoom, c.zoom, 1e-9) << c.what;
        EXPECT_NEAR(fit.transform.pan.x(), c.pan.x(), 1e-6) << c.what;
        EXPECT_NEAR(fit.transform.pan.y(), c.pan.y(), 1e-6) << c.what;
    }
}

TEST(FloorFit, HostileElementsAreLeftOutOfTheFit) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QList<FloorElement> elements{room("A", 0, 0, 200, 200), room("NaN", nan, 0, 100, 100),
                                       room("Inf", 0, 0, inf, 100), room("Far", 1e300, 1e300, 10, 10)};
    // Only room A has usable numbers, so the result is the 1.25 of the small plan above. If the
    // others counted, the bounds would be endless or not a number.
    const FloorFit fit = fitPlan(elements, {800, 600}, false);
    EXPECT_TRUE(fit.fitted);
    EXPECT_DOUBLE_EQ(fit.transform.zoom, 1.25);
    // With no usable element left, the plan is treated like an empty one.
    const FloorFit none = fitPlan({room("NaN", nan, nan, nan, nan)}, {800, 600}, false);
    EXPECT_FALSE(none.fitted);
    EXPECT_EQ(none.transform, FloorTransform{});
}

TEST(FloorFit, ZoomKeepsThePointUnderThePointerAndStaysInBounds) {
    struct Case {
        double zoom;
        double factor;
        double expected;
    } cases[] = {{1.0, 1.2, 1.2}, {2.9, 1.2, 3.0}, {0.21, 1 / 1.2, 0.2}, {1.0, std::nan(""), 1.0}};
    for (const Case& c : cases) {
        const FloorTransform t{c.zoom, {30, -40}};
        const QPointF v(250, 130);
        const FloorTransform z = zoomAt(t, v, c.factor);
        EXPECT_NEAR(z.zoom, c.expected, 1e-12);
        // The pan has to be worked out from the zoom after clamping; with the unclamped one, the
        // point under the pointer would drift in the second and third cases.
        const QPointF before = toWorld(t, v);
        const QPointF after = toWorld(z, v);
        EXPECT_NEAR(before.x(), after.x(), 1e-9);
        EXPECT_NEAR(before.y(), after.y(), 1e-9);
    }
}

TEST(FloorFit, WheelNotchesBecomePixelsAndScrollDownZoomsOut) {
    // One notch toward the user (angle -120) scrolls 50 px down; touchpads give pixels.
    EXPECT_EQ(wheelPixels({}, {0, -120}), QPointF(0, 50));
    // A touchpad's pixel delta wins over the angle when both are given. Both have their sign
    // turned, so scrolling down is positive.
    EXPECT_EQ(wheelPixels({0, -7}, {0, -120}), QPointF(0, 7));
    // The exponent is -0.0015 per pixel, so 50 px gives -0.075, and scrolling the same way back
    // undoes the zoom exactly, short of the bounds.
    EXPECT_NEAR(scrollZoomFactor(50), std::exp(-0.075), 1e-12);
    EXPECT_LT(scrollZoomFactor(50), 1.0);
    EXPECT_GT(scrollZoomFactor(-50), 1.0);
}

}  // namespace
