#pragma once

// Zoom, pan and fit of the floor plan as pure functions: a plan point p is drawn
// at p × zoom + pan.

#include "models/floor/floor_plan.h"

#include <QList>
#include <QPointF>
#include <QSizeF>

namespace corvane::widgets::floor {

// Pinch, wheel, keys and the toolbar all stay within these.
inline constexpr double kMinZoom = 0.2;
inline constexpr double kMaxZoom = 3.0;
// A small plan is not blown up past this when fitted.
inline constexpr double kMaxFitZoom = 1.25;
// The who's-in strip along the bottom of the viewport.
inline constexpr double kStripHeight = 92;
// Zoom per pixel of scroll with Control held: e^(-0.0015 × dy).
inline constexpr double kScrollZoomRate = 0.0015;
// A wheel reports 120 eighths of a degree per notch; one notch scrolls this many
// pixels, as a line-scrolling wheel does on the desktop (3 lines of about 16 px).
// With Control held a notch then zooms by e^(-0.0015 × 50) ≈ 0.93, so about
// ten notches halve the zoom. Touchpads report pixels and are taken as they are.
inline constexpr double kPixelsPerWheelNotch = 50;
inline constexpr double kWheelUnitsPerNotch = 120;
// The keys' and the toolbar's zoom step.
inline constexpr double kZoomStep = 1.2;

struct FloorTransform {
    double zoom = 1.0;
    QPointF pan;

    friend bool operator==(const FloorTransform& a, const FloorTransform& b) {
        return a.zoom == b.zoom && a.pan == b.pan;
    }
};

// An element the view can draw: finite, and within reach of a plan an office
// could have. Others (unreadable or hostile) are left out of drawing, hits and fit.
bool drawableElement(const models::FloorElement& element);

// The plan point under view point `v`.
QPointF toWorld(const FloorTransform& t, QPointF v);
QPointF toView(const FloorTransform& t, QPointF world);

// The zoom clamped to 0.2..3.0 (a non-finite zoom gives 1).
double clampZoom(double zoom);

// The fit of the elements into a view; with the strip shown it keeps the bottom
// 92 px free. Without drawable elements or without a view size: zoom 1, pan 0.
struct FloorFit {
    FloorTransform transform;
    bool fitted = false;
};
FloorFit fitPlan(const QList<models::FloorElement>& elements, QSizeF view, bool stripShown);

// Zooms by `factor` about view point `v`: the plan point under it stays there.
FloorTransform zoomAt(const FloorTransform& t, QPointF v, double factor);

// The zoom factor of a scroll of `dy` pixels with Control held; down zooms out.
double scrollZoomFactor(double dy);
// Scroll pixels from a wheel event's pixel delta (touchpads) or angle delta (wheels).
QPointF wheelPixels(QPointF pixelDelta, QPointF angleDelta);

}  // namespace corvane::widgets::floor
