#pragma once

// Soft box shadows for painted controls. Blurring is the costly part, so the
// blurred masks are kept per shape and blur, and animation ticks only draw them.

#include <QHash>
#include <QImage>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace corvane::ui {

struct BoxShadow;

// The gaussian sigma of a shadow's blur radius, by the usual radius-to-sigma rule
// (radius / √3 + 0.5): radius × 0.57735 + 0.5 (none for a zero radius).
double blurSigma(double blurRadius);

// How far a blurred shadow reaches beyond its shape: three sigmas.
double blurExtent(double blurRadius);

// Blurs an 8-bit alpha image in place with three box passes each way, a close
// match for a gaussian of the given sigma.
void blurAlpha(QImage& alpha8, double sigma);

// Blurred rounded-rectangle masks, cached by size, corner radius, blur and
// device pixel ratio. One cache per control: no cross-control state.
class ShadowPixmapCache {
public:
    // Paints the shadow of a rounded rectangle `shape` (logical coordinates),
    // grown by the shadow's spread, moved by its offset and blurred.
    void paint(QPainter& painter, const QRectF& shape, double radius, const BoxShadow& shadow);

    int size() const { return int(_masks.size()); }
    void clear() { _masks.clear(); }

private:
    QImage _mask(QSizeF shapeSize, double radius, double blurRadius, qreal dpr);

    // Blur and size change on every tick of a press; enough entries for one run.
    static constexpr int kMaxEntries = 48;
    QHash<QString, QImage> _masks;
};

}  // namespace corvane::ui
