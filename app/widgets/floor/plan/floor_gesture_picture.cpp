#include "widgets/floor/plan/floor_gesture_picture.h"

#include <QPainter>

#include <cmath>
#include <cstring>

namespace corvane::widgets::floor {

namespace {

// A scaled frame becomes the anchor once this share of the view was drawn fresh (a zoom out):
// each later step then draws only what it adds, at the cost of one more resampling.
constexpr double kGestureAnchorShare = 0.08;
// The view's rounded corners (radius 9 and the border) lie within this box; a
// picture's corners hold the window's colour, not the plan.
constexpr double kGestureCorner = 12;

qint64 gestureArea(const QRegion& region) {
    qint64 sum = 0;
    for (const QRect& r : region) sum += qint64(r.width()) * r.height();
    return sum;
}

// The four corner boxes of `box`, `size` on a side, as whole view pixels.
QRegion gestureCorners(const QRectF& box, double size) {
    QRegion corners;
    const QSizeF side(size, size);
    corners += QRectF(box.topLeft(), side).toAlignedRect();
    corners += QRectF(QPointF(box.right() - size, box.top()), side).toAlignedRect();
    corners += QRectF(QPointF(box.left(), box.bottom() - size), side).toAlignedRect();
    corners += QRectF(QPointF(box.right() - size, box.bottom() - size), side).toAlignedRect();
    return corners;
}

// The whole view pixels inside `box`.
QRect gestureInside(const QRectF& box) {
    const int left = int(std::ceil(box.left()));
    const int top = int(std::ceil(box.top()));
    const int right = int(std::floor(box.right()));
    const int bottom = int(std::floor(box.bottom()));
    if (right <= left || bottom <= top) return {};
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Copies `from` into `to` moved by `by` device pixels, row by row: a plain copy, where a
// painter would hand the rows to its worker threads. What it uncovers keeps old pixels.
void gestureShift(const QImage& from, QImage& to, QPoint by) {
    const int width = from.width() - std::abs(by.x());
    const int height = from.height() - std::abs(by.y());
    if (width <= 0 || height <= 0) return;
    const int fromX = std::max(0, -by.x());
    const int toX = std::max(0, by.x());
    const int pixel = from.depth() / 8;
    for (int y = 0; y < height; ++y) {
        const int fromY = std::max(0, -by.y()) + y;
        const int toY = std::max(0, by.y()) + y;
        std::memcpy(to.scanLine(toY) + toX * pixel, from.constScanLine(fromY) + fromX * pixel, size_t(width) * pixel);
    }
}

}  // namespace

void FloorGesturePicture::prepare(const QImage& picture) {
    for (QImage& image : _images) {
        if (image.size() == picture.size() && image.format() == picture.format() && image.isDetached()) continue;
        image = QImage(picture.size(), picture.format());
        image.fill(0);
    }
}

void FloorGesturePicture::start(const QImage& picture, const FloorLayerKey& key) {
    _source = picture;
    _frameIsAnchor = true;
    _key = key;
    _anchorAt = FloorTransform{key.zoom, key.pan};
    _asked = _anchorAt;
    _lastRepaint = QRegion();
}

bool FloorGesturePicture::fits(const FloorLayerKey& key) const {
    return _key && !_anchor().isNull() && _key->size == key.size && _key->dpr == key.dpr &&
           _key->generation == key.generation && _key->selection == key.selection;
}

void FloorGesturePicture::stop() {
    // The kept picture is drawn again at rest: it must not be shared then.
    _source = QImage();
    _key.reset();
    _asked.reset();
}

void FloorGesturePicture::clear() {
    _source = QImage();
    _images[0] = QImage();
    _images[1] = QImage();
    _key.reset();
    _asked.reset();
    _lastRepaint = QRegion();
}

const QImage& FloorGesturePicture::frame(const FloorTransform& now, const Paint& paint) {
    if (_asked && *_asked == now) return _frameIsAnchor ? _anchor() : _spare();
    _asked = now;
    const QImage& anchor = _anchor();
    const double dpr = anchor.devicePixelRatio();
    const QRect whole(QPoint(0, 0), _key->size);
    // Where the anchor lands: a view point v of it moves to v × scale + offset.
    double scale = now.zoom / _anchorAt.zoom;
    QPointF offset = now.pan - _anchorAt.pan * scale;
    FloorTransform at = now;
    const bool shift = now.zoom == _anchorAt.zoom;
    if (shift) {
        // Whole device pixels: the anchor is copied as it is and stays sharp.
        const QPointF device = (now.pan - _anchorAt.pan) * dpr;
        offset = QPointF(std::round(device.x()), std::round(device.y())) / dpr;
        scale = 1;
        at = FloorTransform{_anchorAt.zoom, _anchorAt.pan + offset};
        if (offset.isNull()) {
            _frameIsAnchor = true;
            _lastRepaint = QRegion();
            return _anchor();
        }
    }
    const QRectF landed(offset, QSizeF(_key->size) * scale);
    // The picture's own edge (the frame's rim, half outside it) is not the plan, and a scaled
    // picture's edge pixels blend with what lies beyond it: both are drawn fresh.
    const double rim = std::ceil(scale) + (shift ? 0 : 1);
    const QRect covered = gestureInside(landed.adjusted(rim, rim, -rim, -rim)) & whole;
    QRegion fresh = QRegion(whole).subtracted(QRegion(covered));
    fresh += gestureCorners(QRectF(whole), kGestureCorner);
    fresh += gestureCorners(landed, kGestureCorner * scale) & whole;

    QImage& target = _spare();
    // A spare shared with the kept picture is replaced, not copied on the first write.
    if (target.size() != anchor.size() || target.format() != anchor.format() || !target.isDetached())
        target = QImage(anchor.size(), anchor.format());
    target.setDevicePixelRatio(dpr);
    if (shift) {
        gestureShift(anchor, target, (offset * dpr).toPoint());
    } else if (!covered.isEmpty()) {
        // The picture is opaque: seen as RGB32 it is drawn by Qt's plain scaler on this thread
        // (a smooth scale goes through the general span code and Qt's worker threads).
        const QImage opaque(anchor.constBits(), anchor.width(), anchor.height(), anchor.bytesPerLine(),
                            QImage::Format_RGB32);
        QPainter p(&target);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setClipRect(covered);
        p.translate(offset);
        p.scale(scale, scale);
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(_key->size)), opaque);
    }
    _lastRepaint = fresh;
    // Each box on its own: the painters work out what to draw from the box they are handed.
    for (const QRect& r : fresh) {
        const QRegion box(r);
        floorLayerPaint(target, box, whole, dpr, [&](QPainter& p) { paint(p, box, at, !shift); });
    }
    _frameIsAnchor = shift || double(gestureArea(fresh)) > kGestureAnchorShare * double(whole.width()) * whole.height();
    if (_frameIsAnchor) {
        _anchorIndex = 1 - _anchorIndex;
        _anchorAt = at;
        _source = QImage();
    }
    return _frameIsAnchor ? _anchor() : _spare();
}

}  // namespace corvane::widgets::floor
