#include "widgets/floor/plan/ripple_sprites.h"

#include "widgets/floor/plan/floor_plan_tickers.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace corvane::widgets::floor {

namespace {

// A sprite unused this long (two glow cycles) may give way to a new one; one in use never does,
// so a set of sprites larger than the limit is drawn as shapes rather than made again each frame.
constexpr std::chrono::milliseconds kRippleSpriteIdle(2 * kGlowCycleMs);

QColor withAlpha(QColor c, double a) {
    c.setAlphaF(float(std::clamp(a, 0.0, 1.0) * c.alphaF()));
    return c;
}

// The square a ring fits at `scale`, antialiased edge included, in device pixels; even, so that
// its centre falls on a pixel corner as a whole device pixel's does.
int ringSide(const RippleRing& ring, double scale) {
    return 2 * int(std::ceil((ring.radius + ring.strokeWidth / 2 + 1) * scale));
}

void paintRing(QPainter& p, QPointF centre, const QColor& colour, const RippleRing& ring) {
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(colour, ring.fillAlpha));
    p.drawEllipse(centre, ring.radius, ring.radius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(colour, ring.strokeAlpha), ring.strokeWidth));
    p.drawEllipse(centre, ring.radius, ring.radius);
}

QImage ringSprite(const RippleRing& ring, const QColor& colour, double scale) {
    const int side = ringSide(ring, scale);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(side / 2, side / 2);
    p.scale(scale, scale);
    paintRing(p, QPointF(), colour, ring);
    return image;
}

}  // namespace

std::optional<double> deviceCopyScale(const QPainter& p) {
    const QTransform t = p.combinedTransform();
    const double scale = t.m11();
    if (t.type() <= QTransform::TxScale && !p.viewTransformEnabled() && scale > 0 && scale == t.m22() &&
        scale <= kGlowSpriteScale)
        return scale;
    return std::nullopt;
}

void copyCentred(QPainter& p, QPointF centre, const QImage& sprite) {
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QPointF device = p.combinedTransform().map(centre);
    const QPoint at(int(std::lround(device.x() - sprite.width() / 2.0)),
                    int(std::lround(device.y() - sprite.height() / 2.0)));
    p.save();
    p.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    // Unscaled, a copy cut into bands puts the pixels it puts whole (a scaled draw would not).
    for (int y = 0; y < sprite.height(); y += kGlowBand)
        p.drawImage(QPoint(at.x(), at.y() + y), sprite,
                    QRect(0, y, sprite.width(), std::min(kGlowBand, sprite.height() - y)));
    p.restore();
}

RippleRing rippleRingAt(double q) {
    const double fade = (1 - q) * (1 - q);
    return {(2.4 * q + 0.6) * kRippleBase, 0.18 * fade, 3 - 1.5 * q, 0.85 * fade};
}

QList<RippleRing> rippleRings(double v) {
    QList<RippleRing> rings;
    for (int i = 0; i < 3; ++i) rings.append(rippleRingAt(std::fmod(v + i / 3.0, 1.0)));
    return rings;
}

void paintRippleShapes(QPainter& p, QPointF centre, const QColor& colour, double v) {
    p.setRenderHint(QPainter::Antialiasing);
    for (const RippleRing& ring : rippleRings(v)) paintRing(p, centre, colour, ring);
}

RippleSprites::RippleSprites(qsizetype byteLimit, Clock now) : _byteLimit(byteLimit), _now(std::move(now)) {
    if (!_now) _now = [] { return std::chrono::steady_clock::now(); };
}

bool RippleSprites::paint(QPainter& p, QPointF centre, const QColor& colour, double v) {
    const std::optional<double> scale = deviceCopyScale(p);
    // A sprite holds fill and stroke together: a painter's opacity would fade them apart.
    if (!scale || p.opacity() != 1.0 || p.compositionMode() != QPainter::CompositionMode_SourceOver) return false;
    const double steps = v * kGlowSteps;
    const long step = std::lround(steps);
    if (step < 0 || std::abs(steps - double(step)) > 1e-6) return false;
    const Time now = _now();
    const QImage* sprites[3];
    for (int i = 0; i < 3; ++i) {
        const int phase = int((step + i * kGlowSteps / 3) % kGlowSteps);
        sprites[i] = _sprite(Key{quint64(colour.rgba64()), *scale, phase}, now);
        if (!sprites[i]) return false;
    }
    for (const QImage* sprite : sprites) copyCentred(p, centre, *sprite);
    return true;
}

const QImage* RippleSprites::_sprite(const Key& key, Time now) {
    auto it = _sprites.find(key);
    if (it == _sprites.end()) {
        const RippleRing ring = rippleRingAt(double(key.phase) / kGlowSteps);
        const int side = ringSide(ring, key.scale);
        if (!_makeRoom(qsizetype(side) * side * 4, now)) return nullptr;
        QImage sprite = ringSprite(ring, QColor::fromRgba64(QRgba64::fromRgba64(key.colour)), key.scale);
        _bytes += sprite.sizeInBytes();
        it = _sprites.insert(key, Entry{std::move(sprite), now});
    }
    it->used = now;
    return &it->sprite;
}

bool RippleSprites::_makeRoom(qsizetype bytes, Time now) {
    while (_bytes + bytes > _byteLimit) {
        auto idlest = _sprites.end();
        for (auto it = _sprites.begin(); it != _sprites.end(); ++it)
            if (idlest == _sprites.end() || it->used < idlest->used) idlest = it;
        if (idlest == _sprites.end() || now - idlest->used < kRippleSpriteIdle) return false;
        _bytes -= idlest->sprite.sizeInBytes();
        _sprites.erase(idlest);
    }
    return true;
}

}  // namespace corvane::widgets::floor
