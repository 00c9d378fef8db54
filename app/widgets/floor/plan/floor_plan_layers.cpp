#include "widgets/floor/plan/floor_plan_layers.h"

#include <QHash>
#include <QPaintEngine>
#include <QPainter>

#include <utility>

namespace corvane::widgets::floor {

namespace {

// Past this share of the view changed, drawing whole is cheaper than clipping.
constexpr double kFloorLayerWholeShare = 0.6;

qint64 floorLayerArea(const QRegion& region) {
    qint64 sum = 0;
    for (const QRect& r : region) sum += qint64(r.width()) * r.height();
    return sum;
}

// The boxes of items that appeared, went or paint otherwise than last frame.
// Items are matched by id; ids seen twice make the whole view changed.
template <typename Item, typename IdOf>
std::optional<QRegion> floorLayerChanges(const QList<Item>& before, const QList<Item>& now, IdOf idOf) {
    QHash<QString, qsizetype> old;
    old.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) old.insert(idOf(before.at(i)), i);
    if (old.size() != before.size()) return std::nullopt;
    QRegion changed;
    QHash<QString, bool> seen;
    seen.reserve(now.size());
    for (const Item& item : now) {
        const QString id = idOf(item);
        if (seen.contains(id)) return std::nullopt;
        seen.insert(id, true);
        const auto it = old.constFind(id);
        if (it == old.constEnd()) {
            changed += item.bounds;
            continue;
        }
        const Item& was = before.at(*it);
        if (!was.samePaintAs(item)) changed += item.bounds.united(was.bounds);
    }
    for (const Item& item : before)
        if (!seen.contains(idOf(item))) changed += item.bounds;
    return changed;
}

// An image for the key, reusing `image` when it fits: it is drawn whole next, and a new
// image of the view's size costs more (its pages are faulted in as it is first drawn).
void floorLayerImage(QImage& image, const FloorLayerKey& key) {
    const QSize pixels = (QSizeF(key.size) * key.dpr).toSize();
    if (image.size() != pixels || image.format() != QImage::Format_ARGB32_Premultiplied || !image.isDetached())
        image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(key.dpr);
}

}  // namespace

void floorLayerCopy(QPainter& p, const QImage& image, const QRegion& area) {
    // One rectangle at a time: under a plain rectangle clip Qt copies whole rows
    // instead of handing span lists of a complex clip to its worker threads.
    const double dpr = image.devicePixelRatio();
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : area) {
        p.setClipRect(r);
        p.drawImage(QRectF(r), image, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
    }
    p.restore();
}

void floorLayerPaint(QImage& image, const QRegion& area, const QRect& whole, double dpr,
                     const std::function<void(QPainter&)>& body) {
    QPaintEngine* engine = image.paintEngine();
    const bool part = area != QRegion(whole);
    if (part) {
        QRegion device;
        for (const QRect& r : area)
            device += QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr).toAlignedRect();
        engine->setSystemClip(device);
    }
    {
        QPainter p(&image);
        body(p);
    }
    if (part) engine->setSystemClip(QRegion());
}

bool FloorLayerElement::samePaintAs(const FloorLayerElement& other) const {
    // The pulse matters only to a glowing room.
    return bounds == other.bounds && look == other.look && (!look.glow || pulse == other.pulse);
}

bool FloorLayerToken::samePaintAs(const FloorLayerToken& other) const {
    return bounds == other.bounds && top == other.top && look == other.look &&
           (!look.lit || glowValue == other.glowValue);
}

const QImage& FloorPlanLayers::update(const FloorLayerKey& key, QList<FloorLayerElement> elements,
                                      QList<FloorLayerToken> tokens, const PaintFloor& paintFloor,
                                      const PaintTokens& paintTokens) {
    const QRect whole(QPoint(0, 0), key.size);
    std::optional<QRegion> floorChanged;
    std::optional<QRegion> tokensChanged;
    if (_key == key && !_floor.isNull()) {
        floorChanged = floorLayerChanges(_elements, elements,
                                         [](const FloorLayerElement& e) -> QString { return e.look.element.name(); });
        tokensChanged = floorLayerChanges(_tokens, tokens, [](const FloorLayerToken& t) { return t.look.key; });
    }
    _elements = std::move(elements);
    _tokens = std::move(tokens);
    if (!floorChanged || !tokensChanged) {
        _key = key;
        floorLayerImage(_floor, key);
        floorLayerImage(_picture, key);
        floorChanged = QRegion(whole);
        tokensChanged = QRegion();
    }
    // A changed floor shows through the tokens above it.
    QRegion pictureChanged = (*tokensChanged + *floorChanged) & whole;
    QRegion floorArea = *floorChanged & whole;
    const qint64 wholeArea = qint64(whole.width()) * whole.height();
    if (floorLayerArea(pictureChanged) > kFloorLayerWholeShare * wholeArea) pictureChanged = whole;
    if (floorLayerArea(floorArea) > kFloorLayerWholeShare * wholeArea) floorArea = whole;
    _lastRepaint = pictureChanged;
    if (!floorArea.isEmpty())
        floorLayerPaint(_floor, floorArea, whole, key.dpr, [&](QPainter& p) { paintFloor(p, floorArea); });
    if (!pictureChanged.isEmpty())
        floorLayerPaint(_picture, pictureChanged, whole, key.dpr, [&](QPainter& p) {
            floorLayerCopy(p, _floor, pictureChanged);
            paintTokens(p, pictureChanged);
        });
    return _picture;
}

QImage FloorPlanLayers::takePicture(QImage spare) {
    QImage taken = std::exchange(_picture, std::move(spare));
    _key.reset();
    _lastRepaint = QRegion();
    return taken;
}

void FloorPlanLayers::clear() {
    _key.reset();
    _floor = QImage();
    _picture = QImage();
    _elements.clear();
    _tokens.clear();
    _lastRepaint = QRegion();
}

}  // namespace corvane::widgets::floor
