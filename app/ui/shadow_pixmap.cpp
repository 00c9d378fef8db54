/*
 * Paints a shadow in two stages, so that a repeated one costs a lookup and one image draw. `paint`
 * works out the grown rectangle, takes its alpha mask from `_mask` and places it so that the
 * mask's padding falls outside the shape. On a miss `_mask` fills a rounded rectangle and has
 * `blurAlpha` soften it. Both take the padding from `blurExtent`; if they differed, the shadow
 * would shift.
 */
#include "ui/shadow_pixmap.h"

#include "ui/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace corvane::ui {
namespace {

// Widths of three box filters whose sum of variances matches the gaussian.
std::array<int, 3> boxSizes(double sigma) {
    // The ideal width is brought down to an odd one, so that a box has a centre pixel, and `m` is
    // how many of the three take the narrower width. Sigma 2 gives ideal 4.12, lower 3, upper 5
    // and m = round(1.5) = 2, so 3, 3, 5. Sigma 0.5 gives 1, 1, 1, which changes nothing.
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const double m =
        std::round((12.0 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9.0) / (-4.0 * lower - 4.0));
    std::array<int, 3> sizes{};
    for (int i = 0; i < 3; ++i) sizes[i] = i < m ? lower : upper;
    return sizes;
}

// One running-sum box pass over `count` values spaced `stride` apart.
void boxPass(uchar* data, int count, int stride, int radius, std::vector<int>& scratch) {
    if (radius <= 0 || count <= 0) return;
    scratch.resize(std::size_t(count));
    // Through a plain pointer: unoptimised builds call a function for each indexing of a vector.
    int* const line = scratch.data();
    // The pass overwrites `data` while the sum still has to drop old values, so it reads them from
    // this copy.
    for (int i = 0; i < count; ++i) line[i] = data[i * stride];
    const int window = 2 * radius + 1;
    int sum = 0;
    // Outside the image counts as transparent.
    for (int i = 0; i <= radius && i < count; ++i) sum += line[i];
    for (int i = 0; i < count; ++i) {
        // Half the window is added to round to nearest. With radius 1, the values 0, 255, 0 sum to
        // 255 at each position, and (255 + 1) / 3 makes all three 85.
        data[i * stride] = uchar((sum + window / 2) / window);
        const int add = i + radius + 1;
        const int drop = i - radius;
        if (add < count) sum += line[add];
        if (drop >= 0) sum -= line[drop];
    }
}

}  // namespace

double blurSigma(double blurRadius) { return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0.0; }

double blurExtent(double blurRadius) { return std::ceil(3.0 * blurSigma(blurRadius)); }

void blurAlpha(QImage& alpha8, double sigma) {
    if (sigma <= 0 || alpha8.isNull() || alpha8.format() != QImage::Format_Alpha8) return;
    const int w = alpha8.width();
    const int h = alpha8.height();
    std::vector<int> scratch;
    uchar* const bits = alpha8.bits();
    // Rows can be padded, so a step down a column is the line's byte length, not the width.
    const int stride = int(alpha8.bytesPerLine());
    for (int box : boxSizes(sigma)) {
        const int radius = (box - 1) / 2;
        for (int y = 0; y < h; ++y) boxPass(bits + qsizetype(y) * stride, w, 1, radius, scratch);
        for (int x = 0; x < w; ++x) boxPass(bits + x, h, stride, radius, scratch);
    }
}

QImage ShadowPixmapCache::_mask(QSizeF shapeSize, double radius, double blurRadius, qreal dpr) {
    // Quarter pixels are finer than the eye sees and keep the cache small.
    const auto q = [](double v) { return std::round(v * 4.0) / 4.0; };
    // Only the key is rounded; the mask is drawn at the first caller's exact size. Widths 10.1 and
    // 10.12 both round to 10 and share it.
    const QString key = QStringLiteral("%1x%2 r%3 b%4 d%5")
                            .arg(q(shapeSize.width()))
                            .arg(q(shapeSize.height()))
                            .arg(q(radius))
                            .arg(q(blurRadius))
                            .arg(dpr);
    if (const auto it = _masks.constFind(key); it != _masks.cend()) return *it;
    if (_masks.size() >= kMaxEntries) _masks.clear();

    const double extent = blurExtent(blurRadius);
    const QSizeF logical(shapeSize.width() + 2 * extent, shapeSize.height() + 2 * extent);
    QImage image(std::max(1, int(std::ceil(logical.width() * dpr))),
                 std::max(1, int(std::ceil(logical.height() * dpr))), QImage::Format_Alpha8);
    image.fill(0);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(QPointF(extent, extent), shapeSize), radius, radius);
    }
    blurAlpha(image, blurSigma(blurRadius) * dpr);
    // Set after painting: the painter above scales by `dpr` itself and would otherwise scale
    // twice.
    image.setDevicePixelRatio(dpr);
    _masks.insert(key, image);
    return image;
}

void ShadowPixmapCache::paint(QPainter& painter, const QRectF& shape, double radius, const BoxShadow& shadow) {
    if (shadow.color.alpha() == 0) return;
    const QRectF grown =
        shape.adjusted(-shadow.spreadRadius, -shadow.spreadRadius, shadow.spreadRadius, shadow.spreadRadius);
    if (grown.width() <= 0 || grown.height() <= 0) return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage alpha = _mask(grown.size(), radius + shadow.spreadRadius, shadow.blurRadius, dpr);
    // The mask is black; its strength is the shadow's alpha.
    const double extent = blurExtent(shadow.blurRadius);
    // The size comes from the mask's whole pixels, not from `grown`, so the mask is drawn without
    // resampling in scale.
    const QRectF target(grown.topLeft() + shadow.offset - QPointF(extent, extent), QSizeF(alpha.size()) / dpr);
    painter.save();
    painter.setOpacity(painter.opacity() * shadow.color.alphaF());
    painter.drawImage(target, alpha);
    painter.restore();
}

}  // namespace corvane::ui
