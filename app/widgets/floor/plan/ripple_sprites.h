#pragma once

// Kept images of a lit token's ripple rings. The glow is drawn at kGlowSteps steps a
// cycle, so a ring takes one of kGlowSteps looks a colour and scale: each look is drawn
// once at the device's scale and copied unscaled to a whole device pixel in bands, so no
// fill of a glow frame is long enough for Qt to hand it to its threads (a loaded machine
// answers those late). The three rings of a ripple share the looks.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>

#include <chrono>
#include <functional>
#include <optional>

class QPainter;

namespace corvane::widgets::floor {

// A ripple ring reaches (2.4 + 0.6) × 20 from the circle's centre.
inline constexpr double kRippleBase = 20;
// A sprite is copied in pieces of at most this many rows: Qt hands a fill of about 96 rows to its threads.
inline constexpr int kGlowBand = 64;
// Past this scale (plan unit to device pixels) no sprite is made at the device's scale.
inline constexpr double kGlowSpriteScale = 2.5;
// What the ring sprites may hold: two colours' looks at scale 2.5 take about 20 MB.
inline constexpr qsizetype kRippleSpriteBytes = qsizetype(32) * 1024 * 1024;

// The painter's scale from its units to device pixels (the pixel ratio included) when it is a
// plain scale of at most kGlowSpriteScale, so that a sprite made at it can be copied unscaled.
std::optional<double> deviceCopyScale(const QPainter& painter);
// Copies `sprite` unscaled with its centre on the whole device pixel nearest `centre`, in bands of kGlowBand rows.
void copyCentred(QPainter& painter, QPointF centre, const QImage& sprite);

// A ring of a ripple: (radius, fill alpha, stroke width, stroke alpha).
struct RippleRing {
    double radius = 0;
    double fillAlpha = 0;
    double strokeWidth = 0;
    double strokeAlpha = 0;
};
// The ring at phase q (0..1): it grows from the circle and fades out.
RippleRing rippleRingAt(double q);
// The three rings of a ripple at controller value v, a third of a cycle apart.
QList<RippleRing> rippleRings(double v);
// Draws the ripple at controller value v about `centre` as shapes, under any transform (smoothing left on).
void paintRippleShapes(QPainter& painter, QPointF centre, const QColor& colour, double v);

class RippleSprites final {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Holds at most `byteLimit` bytes of sprites; `now` is the steady clock when null.
    explicit RippleSprites(qsizetype byteLimit = kRippleSpriteBytes, Clock now = {});

    // Draws the three rings of a ripple about `centre` in `colour` at glow value `v` from kept
    // sprites. False, having drawn nothing, when the painter's transform or opacity, or a value
    // off the glow's steps, does not allow it, or when a sprite cannot be kept: the caller then
    // draws the rings as shapes.
    bool paint(QPainter& painter, QPointF centre, const QColor& colour, double v);

    int size() const { return int(_sprites.size()); }
    qsizetype bytes() const { return _bytes; }

private:
    using Time = std::chrono::steady_clock::time_point;
    struct Key {
        quint64 colour = 0;
        double scale = 0;
        int phase = 0;
        friend bool operator==(const Key&, const Key&) = default;
        friend size_t qHash(const Key& k, size_t seed = 0) { return qHashMulti(seed, k.colour, k.scale, k.phase); }
    };
    struct Entry {
        QImage sprite;
        Time used;
    };
    const QImage* _sprite(const Key& key, Time now);
    bool _makeRoom(qsizetype bytes, Time now);

    QHash<Key, Entry> _sprites;
    qsizetype _byteLimit;
    qsizetype _bytes = 0;
    Clock _now;
};

}  // namespace corvane::widgets::floor
