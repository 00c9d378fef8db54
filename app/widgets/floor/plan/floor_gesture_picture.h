#pragma once

// The floor plan's frames while a pan, zoom or pinch runs. Drawing the whole
// plan at every step costs several frames' time on a large office, so a step
// reuses the last picture (the anchor): a pan shifts it by whole device pixels
// and draws only the strips it uncovers; a zoom scales it (nearest pixel, on this
// thread) and draws only what it leaves uncovered.
// A shifted frame is as good as the anchor and becomes the next one (the anchor
// is a ring: a pan moves its origin and draws the strips, copying nothing); a scaled
// frame does once its fresh border grows past a share of the view. Frames are
// close, not exact (a scaled picture is coarse, a pan lands within half a device
// pixel), so the view draws whole once the gesture rests.

#include "widgets/floor/plan/floor_fit.h"
#include "widgets/floor/plan/floor_plan_layers.h"

#include <QImage>
#include <QRegion>

#include <functional>
#include <optional>
#include <utility>

class QPainter;

namespace corvane::widgets::floor {

// A frame of the view: view device pixel (x, y) lies at ((x + origin.x) mod width,
// (y + origin.y) mod height) of the image.
struct FloorRingFrame {
    const QImage& image;
    QPoint origin;
};

// Copies the frame's pixels in `area` (view pixels) into the painter's device, as they are.
void floorRingCopy(QPainter& painter, const FloorRingFrame& frame, const QRegion& area);

class FloorGesturePicture {
public:
    // Draws the floor with its tokens into `area` (view pixels, already the
    // painter's clip) as the view shows them at `at`; a draft leaves out the
    // detail (the border a zoom uncovers, soon scaled away).
    using Paint = std::function<void(QPainter& painter, const QRegion& area, const FloorTransform& at, bool draft)>;

    // Makes the two images a gesture draws into for a view the size of `picture` and writes
    // them once, ahead of the gesture: a new image's pages are faulted in as it is first
    // written, which cost a gesture's first steps their budget. Not during a gesture.
    void prepare(const QImage& picture);
    // The serial numbers of the two images (a gesture that reuses them keeps them).
    std::pair<qint64, qint64> imageSerials() const {
        return {_images[0].cacheKey() >> 32, _images[1].cacheKey() >> 32};
    }
    // Starts over from a kept picture drawn whole under `key`. When `owner` holds it, a pan
    // takes it over (the owner gets a spare image and draws whole next) instead of copying it.
    void start(const QImage& picture, const FloorLayerKey& key, FloorPlanLayers* owner = nullptr);
    // Whether a frame under `key` can come from the anchor: all but its zoom and pan are the anchor's.
    bool fits(const FloorLayerKey& key) const;
    // The frame for `now` (drawn again only when `now` moved).
    FloorRingFrame frame(const FloorTransform& now, const Paint& paint);
    // Ends the gesture: the next one starts from a new picture (the images are kept for it).
    void stop();
    // Forgets the pictures.
    void clear();

    // Where the frame's picture stands (a pan's is rounded to whole device pixels).
    const FloorTransform& anchorAt() const { return _anchorAt; }
    // What the last frame drew fresh, in view pixels (while it draws, what it draws fresh).
    const QRegion& lastRepaint() const { return _lastRepaint; }

private:
    const QImage& _anchor() const { return _source.isNull() ? _images[_anchorIndex] : _source; }
    QPoint _anchorOrigin() const { return _source.isNull() ? _origins[_anchorIndex] : QPoint(); }
    QImage& _spare() { return _images[1 - _anchorIndex]; }
    FloorRingFrame _frame() const;
    void _scale(QImage& target, const QRect& covered, QPointF offset, double scale) const;

    // Until the first step draws into one of the two images, the anchor is the kept
    // picture itself, shared: a copy of the whole view would cost the first step its budget.
    QImage _source;
    FloorPlanLayers* _owner = nullptr;
    QImage _images[2];
    // Where a pan draws a strip that lies across the ring's edge, kept for the next.
    QImage _scratch;
    // Each image's ring origin in device pixels (a scaled frame is drawn at 0).
    QPoint _origins[2];
    int _anchorIndex = 0;
    // The last frame is the anchor itself (a shift, or a scale that became it), or the spare.
    bool _frameIsAnchor = true;
    std::optional<FloorLayerKey> _key;
    FloorTransform _anchorAt;
    std::optional<FloorTransform> _asked;
    QRegion _lastRepaint;
};

}  // namespace corvane::widgets::floor
