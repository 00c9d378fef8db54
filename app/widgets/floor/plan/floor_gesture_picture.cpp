#include "widgets/floor/plan/floor_gesture_picture.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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

// The device pixels of view box `box`.
QRect gestureDevice(const QRect& box, double dpr) {
    return QRectF(QPointF(box.topLeft()) * dpr, QSizeF(box.size()) * dpr).toAlignedRect();
}

// The pieces of `device` (view device pixels) as they lie in a ring of `ring`'s size with
// `origin`: each piece in ring pixels with the shift that takes view pixels there.
template <typename Piece>
void gestureRingPieces(const QRect& device, const QRect& ring, QPoint origin, const Piece& piece) {
    const QRect at = device.translated(origin);
    for (const int wy : {0, -ring.height()})
        for (const int wx : {0, -ring.width()}) {
            const QRect part = at.translated(wx, wy) & ring;
            if (!part.isEmpty()) piece(part, origin + QPoint(wx, wy));
        }
}

// Copies the pixels of `from` in `box` to `to` moved by `by`, row by row.
void gestureCopy(const QImage& from, const QRect& box, QImage& to, QPoint by) {
    const int pixel = from.depth() / 8;
    for (int y = box.top(); y <= box.bottom(); ++y)
        std::memcpy(to.scanLine(y + by.y()) + (box.left() + by.x()) * pixel, from.constScanLine(y) + box.left() * pixel,
                    size_t(box.width()) * pixel);
}

// Paints device region `device` (its bounding box at `bounds`) into `target`, whose pixel (0, 0) is
// that box's top left: a shift by whole device pixels, as a ring's piece is drawn.
void gesturePaintAt(QImage& target, const QRegion& device, const QRect& bounds, double dpr,
                    const std::function<void(QPainter&)>& body) {
    target.setDevicePixelRatio(dpr);
    QPaintEngine* engine = target.paintEngine();
    engine->setSystemClip(device.translated(-bounds.topLeft()));
    {
        QPainter p(&target);
        p.translate(-QPointF(bounds.topLeft()) / dpr);
        body(p);
    }
    engine->setSystemClip(QRegion());
}

// Paints view area `area` into a ring with `origin`, as floorLayerPaint paints it into a plain image.
void gestureRingPaint(QImage& image, QPoint origin, const QRegion& area, const QRect& whole, double dpr,
                      QImage& scratch, const std::function<void(QPainter&)>& body) {
    if (origin.isNull()) {
        floorLayerPaint(image, area, whole, dpr, body);
        return;
    }
    QRegion device;
    for (const QRect& r : area) device += gestureDevice(r, dpr);
    const QRect bounds = device.boundingRect();
    QList<std::pair<QRect, QPoint>> parts;
    gestureRingPieces(bounds, image.rect(), origin, [&](const QRect& part, QPoint by) { parts.append({part, by}); });
    if (parts.size() == 1) {
        // Drawn in place through an image of just its box: the frame's clip is rasterized over
        // the box's rows, not the whole view's.
        const QRect part = parts.first().first;
        const int pixel = image.depth() / 8;
        QImage box(image.bits() + qsizetype(part.top()) * image.bytesPerLine() + qsizetype(part.left()) * pixel,
                   part.width(), part.height(), image.bytesPerLine(), image.format());
        gesturePaintAt(box, device, bounds, dpr, body);
        return;
    }
    // Across the ring's edge (a first pan's strip and the rim beside it): drawn once, into a
    // scratch image, and copied where its pieces lie, as a pass a piece lays out every room it
    // reaches. The strip is drawn whole over an opaque fill (as every repaint of the view is):
    // nothing of the ring need be read into the scratch image first.
    if (scratch.width() < bounds.width() || scratch.height() < bounds.height() || scratch.format() != image.format()) {
        scratch = QImage(bounds.size().expandedTo(scratch.size()), image.format());
        scratch.fill(0);
    }
    gesturePaintAt(scratch, device, bounds, dpr, body);
    for (const auto& [part, by] : parts)
        for (const QRect& r : device.translated(by) & part)
            gestureCopy(scratch, r.translated(-by - bounds.topLeft()), image, by + bounds.topLeft());
}

int gestureWrap(int value, int size) { return size > 0 ? ((value % size) + size) % size : 0; }

}  // namespace

void floorRingCopy(QPainter& p, const FloorRingFrame& frame, const QRegion& area) {
    if (frame.origin.isNull()) {
        floorLayerCopy(p, frame.image, area);
        return;
    }
    const double dpr = frame.image.devicePixelRatio();
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : area) {
        // One plain rectangle clip a piece, as floorLayerCopy copies: whole rows, on this thread.
        p.setClipRect(r);
        gestureRingPieces(gestureDevice(r, dpr), frame.image.rect(), frame.origin, [&](const QRect& part, QPoint by) {
            const QRectF target(QPointF(part.topLeft() - by) / dpr, QSizeF(part.size()) / dpr);
            p.drawImage(target, frame.image, QRectF(part));
        });
    }
    p.restore();
}

void FloorGesturePicture::prepare(const QImage& picture) {
    _origins[0] = _origins[1] = QPoint();
    for (QImage& image : _images) {
        if (image.size() == picture.size() && image.format() == picture.format() && image.isDetached()) continue;
        image = QImage(picture.size(), picture.format());
        image.fill(0);
    }
}

void FloorGesturePicture::start(const QImage& picture, const FloorLayerKey& key, FloorPlanLayers* owner) {
    _source = picture;
    _owner = owner;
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
    _owner = nullptr;
    _key.reset();
    _asked.reset();
}

void FloorGesturePicture::clear() {
    _source = QImage();
    _owner = nullptr;
    _images[0] = QImage();
    _images[1] = QImage();
    _scratch = QImage();
    _origins[0] = _origins[1] = QPoint();
    _key.reset();
    _asked.reset();
    _lastRepaint = QRegion();
}

FloorRingFrame FloorGesturePicture::_frame() const {
    if (_frameIsAnchor) return {_anchor(), _anchorOrigin()};
    return {_images[1 - _anchorIndex], QPoint()};
}

void FloorGesturePicture::_scale(QImage& target, const QRect& covered, QPointF offset, double scale) const {
    const QImage& anchor = _anchor();
    const double dpr = anchor.devicePixelRatio();
    const QPoint origin = _anchorOrigin();
    if (anchor.depth() != 32 || target.depth() != 32) {
        // Not a picture of ours: Qt's plain scaler, piece by piece where the ring lies.
        QPainter p(&target);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setClipRect(covered);
        p.translate(offset);
        p.scale(scale, scale);
        gestureRingPieces(anchor.rect(), anchor.rect(), origin, [&](const QRect& part, QPoint by) {
            p.drawImage(QRectF(QPointF(part.topLeft() - by) / dpr, QSizeF(part.size()) / dpr), anchor, QRectF(part));
        });
        return;
    }
    // The device pixels wholly inside `covered`; those it cuts are drawn fresh after.
    const QRectF exact(QPointF(covered.topLeft()) * dpr, QSizeF(covered.size()) * dpr);
    const QRect device = QRect(QPoint(int(std::ceil(exact.left())), int(std::ceil(exact.top()))),
                               QPoint(int(std::floor(exact.right())) - 1, int(std::floor(exact.bottom())) - 1)) &
                         target.rect();
    if (device.isEmpty()) return;
    // Nearest pixel: each device pixel's centre taken back into the anchor, then to where that
    // pixel lies in its ring. Worked out once a column and once a row, the rows are plain gathers
    // (a painter's scaled draw works the position out pixel by pixel).
    const auto source = [&](int at, double shift, int size, int ringOrigin) {
        const int pixel = std::clamp(int(std::floor((at + 0.5 - shift * dpr) / scale)), 0, size - 1);
        return gestureWrap(pixel + ringOrigin, size);
    };
    std::vector<int> columns(size_t(device.width()));
    for (int i = 0; i < device.width(); ++i)
        columns[size_t(i)] = source(device.left() + i, offset.x(), anchor.width(), origin.x());
    const int* column = columns.data();
    const int width = device.width();
    int lastRow = -1;
    for (int y = device.top(); y <= device.bottom(); ++y) {
        auto* to = reinterpret_cast<quint32*>(target.scanLine(y)) + device.left();
        const int row = source(y, offset.y(), anchor.height(), origin.y());
        if (row == lastRow) {
            // Zooming in, rows repeat: the row above is this one.
            std::memcpy(to, reinterpret_cast<const quint32*>(target.constScanLine(y - 1)) + device.left(),
                        size_t(width) * sizeof(quint32));
            continue;
        }
        const auto* from = reinterpret_cast<const quint32*>(anchor.constScanLine(row));
        for (int i = 0; i < width; ++i) to[i] = from[column[i]];
        lastRow = row;
    }
}

FloorRingFrame FloorGesturePicture::frame(const FloorTransform& now, const Paint& paint) {
    if (_asked && *_asked == now) return _frame();
    _asked = now;
    const double dpr = _anchor().devicePixelRatio();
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
            return _frame();
        }
    }
    const QRectF landed(offset, QSizeF(_key->size) * scale);
    // The picture's own edge (the frame's rim, half outside it) is not the plan, and a scaled
    // picture's edge pixels blend with what lies beyond it: both are drawn fresh.
    const double rim = std::ceil(scale) + (shift ? 0 : 1);
    // A shift leaves an edge that stays where it was as it is (a pan across keeps the rim
    // along the top and the bottom, but for the corners).
    const auto rimAt = [&](double landedAt, double viewAt) { return shift && landedAt == viewAt ? 0 : rim; };
    const QRect covered =
        gestureInside(landed.adjusted(rimAt(landed.left(), 0), rimAt(landed.top(), 0),
                                      -rimAt(landed.right(), whole.width()), -rimAt(landed.bottom(), whole.height()))) &
        whole;
    QRegion fresh = QRegion(whole).subtracted(QRegion(covered));
    fresh += gestureCorners(QRectF(whole), kGestureCorner);
    fresh += gestureCorners(landed, kGestureCorner * scale) & whole;

    // A first pan takes the kept picture over from its owner, which gets the spare: a copy of
    // the whole view would cost the step a millisecond or more.
    if (shift && !_source.isNull() && _owner && _owner->picture().cacheKey() == _source.cacheKey() &&
        _spare().size() == _source.size() && _spare().format() == _source.format()) {
        _source = QImage();
        _spare() = _owner->takePicture(std::move(_spare()));
        _anchorIndex = 1 - _anchorIndex;
        _origins[_anchorIndex] = QPoint();
    }
    // A pan of a picture of our own moves the ring's origin: nothing is copied.
    const bool inPlace = shift && _source.isNull();
    QImage& target = inPlace ? _images[_anchorIndex] : _spare();
    QPoint& origin = _origins[inPlace ? _anchorIndex : 1 - _anchorIndex];
    if (inPlace) {
        const QPoint by = (offset * dpr).toPoint();
        origin =
            QPoint(gestureWrap(origin.x() - by.x(), target.width()), gestureWrap(origin.y() - by.y(), target.height()));
    } else {
        const QImage& anchor = _anchor();
        // A spare shared with the kept picture is replaced, not copied on the first write.
        if (target.size() != anchor.size() || target.format() != anchor.format() || !target.isDetached())
            target = QImage(anchor.size(), anchor.format());
        target.setDevicePixelRatio(dpr);
        origin = QPoint();
        if (shift)
            gestureShift(anchor, target, (offset * dpr).toPoint());
        else if (!covered.isEmpty())
            _scale(target, covered, offset, scale);
    }
    _lastRepaint = fresh;
    // Each box on its own: the painters work out what to draw from the box they are handed.
    for (const QRect& r : fresh)
        gestureRingPaint(target, origin, QRegion(r), whole, dpr, _scratch,
                         [&](QPainter& p) { paint(p, QRegion(r), at, !shift); });
    _frameIsAnchor = shift || double(gestureArea(fresh)) > kGestureAnchorShare * double(whole.width()) * whole.height();
    if (_frameIsAnchor) {
        if (!inPlace) _anchorIndex = 1 - _anchorIndex;
        _anchorAt = at;
        _source = QImage();
    }
    return _frame();
}

}  // namespace corvane::widgets::floor
