#include "widgets/floor/plan/floor_fit.h"

#include "models/floor/floor_geometry.h"

#include <algorithm>
#include <cmath>

namespace corvane::widgets::floor {

namespace {
// Far beyond any office (a kilometre at a centimetre a unit), still exact in painting.
constexpr double kFarthest = 1e6;

bool sane(double v, double limit) { return std::isfinite(v) && std::abs(v) <= limit; }
}  // namespace

bool drawableElement(const models::FloorElement& e) {
    return sane(e.x(), kFarthest) && sane(e.y(), kFarthest) && sane(e.w(), kFarthest) && sane(e.h(), kFarthest) &&
           e.w() >= 0 && e.h() >= 0;
}

QPointF toWorld(const FloorTransform& t, QPointF v) { return (v - t.pan) / t.zoom; }

QPointF toView(const FloorTransform& t, QPointF world) { return world * t.zoom + t.pan; }

double clampZoom(double zoom) { return std::isfinite(zoom) ? std::clamp(zoom, kMinZoom, kMaxZoom) : 1.0; }

FloorFit fitPlan(const QList<models::FloorElement>& elements, QSizeF view, bool stripShown) {
    QList<models::FloorElement> drawable;
    drawable.reserve(elements.size());
    for (const auto& e : elements)
        if (drawableElement(e)) drawable.append(e);
    const std::optional<models::FloorBox> b = models::floorPlanBounds(drawable);
    const double height = stripShown ? view.height() - kStripHeight : view.height();
    if (!b || !(view.width() > 0) || !(view.height() > 0) || !(b->width > 0) || !(b->height > 0))
        return FloorFit{FloorTransform{}, false};
    // A view shorter than the strip still fits into what little it has.
    const double available = std::max(height, 1.0);
    const double z = std::clamp(std::min(view.width() / b->width, available / b->height), kMinZoom, kMaxFitZoom);
    const QPointF pan((view.width() - b->width * z) / 2 - b->left * z, (available - b->height * z) / 2 - b->top * z);
    return FloorFit{FloorTransform{z, pan}, true};
}

FloorTransform zoomAt(const FloorTransform& t, QPointF v, double factor) {
    const double z = clampZoom(t.zoom * factor);
    const QPointF w = toWorld(t, v);
    return FloorTransform{z, v - w * z};
}

double scrollZoomFactor(double dy) { return std::exp(-kScrollZoomRate * dy); }

QPointF wheelPixels(QPointF pixelDelta, QPointF angleDelta) {
    // Qt's deltas are positive when the wheel turns away from the user (content
    // moves down); a scroll delta grows the other way.
    if (!pixelDelta.isNull()) return -pixelDelta;
    return -angleDelta / kWheelUnitsPerNotch * kPixelsPerWheelNotch;
}

}  // namespace corvane::widgets::floor
