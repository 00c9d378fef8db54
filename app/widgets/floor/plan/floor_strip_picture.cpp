#include "widgets/floor/plan/floor_strip_picture.h"

#include "widgets/floor/plan/floor_fit.h"
#include "widgets/floor/plan/floor_frame_border.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <functional>

namespace corvane::widgets::floor {

namespace {

// Captions are 9.5 px: a 10 px font drawn at 0.95, as pixel sizes are whole.
constexpr double kCaptionScale = 0.95;

bool whole(double value) { return std::isfinite(value) && value == std::round(value); }

void paintFloorStripTokens(QPainter& p, const FloorStripContent& content, GlowPixmaps& glows,
                           const std::function<bool(const QRectF&)>& reaches);

// The strip, only what may reach `area` (all without it), under the painter's clip.
void paintFloorStripIn(QPainter& p, const FloorStripContent& content, GlowPixmaps& glows,
                       const std::optional<QRegion>& area) {
    const double width = content.size.width();
    const double top = content.size.height() - kStripHeight;
    const auto reaches = [&area](const QRectF& box) { return !area || area->intersects(box.toAlignedRect()); };
    p.fillRect(QRectF(0, top, width, kStripHeight), content.row);
    p.fillRect(QRectF(0, top, width, content.lineHeight), content.line);
    if (!reaches(QRectF(16, top + 14, kStripLabelWidth, kStripLabelHeight).adjusted(-4, -4, 4, 4))) {
        paintFloorStripTokens(p, content, glows, reaches);
        return;
    }
    // The label block, scaled down to fit 160 × 64.
    const QFontMetricsF tm(content.titleFont), sm(content.subFont), nm(content.nobodyFont);
    const QString nobody = QStringLiteral("Nobody here");
    const double blockW = std::max({tm.horizontalAdvance(content.title), sm.horizontalAdvance(content.subtitle),
                                    content.nobody ? nm.horizontalAdvance(nobody) : 0.0});
    const double blockH = tm.height() + sm.height() + (content.nobody ? 6 + nm.height() : 0);
    const double scale = std::min({1.0, kStripLabelWidth / std::max(blockW, 1.0), kStripLabelHeight / blockH});
    p.save();
    p.translate(16, top + 14);
    p.scale(scale, scale);
    p.setFont(content.titleFont);
    p.setPen(content.ink);
    p.drawText(QPointF(0, tm.ascent()), content.title);
    p.setFont(content.subFont);
    p.setPen(content.mutedText);
    p.drawText(QPointF(0, tm.height() + sm.ascent()), content.subtitle);
    if (content.nobody) {
        p.setFont(content.nobodyFont);
        p.setPen(content.faintText);
        p.drawText(QPointF(0, tm.height() + sm.height() + 6 + nm.ascent()), nobody);
    }
    p.restore();
    paintFloorStripTokens(p, content, glows, reaches);
}

void paintFloorStripTokens(QPainter& p, const FloorStripContent& content, GlowPixmaps& glows,
                           const std::function<bool(const QRectF&)>& reaches) {
    const double top = content.size.height() - kStripHeight;
    const QFontMetricsF cm(content.captionFont);
    for (const FloorStripToken& token : content.tokens) {
        // An unlit token stays in its box; a pixel more for smoothed edges.
        const QRectF box = token.look.lit
                               ? tokenPaintBounds(token.top, true)
                               : QRectF(token.top.x() - kTokenWidth / 2, token.top.y(), kTokenWidth, kTokenHeight)
                                     .adjusted(-1, -1, 1, 1);
        const QRectF captionBox(token.top.x() - 37, top + 1, 74, cm.height());
        if (!reaches(box.united(captionBox.adjusted(-1, -1, 1, 1)))) continue;
        if (token.caption) {
            p.save();
            p.translate(token.top.x() - 37, top + 1);
            p.scale(kCaptionScale, kCaptionScale);
            p.setFont(content.captionFont);
            p.setPen(token.caption->colour);
            const double captionWidth = 74 / kCaptionScale;
            p.drawText(QRectF(0, 0, captionWidth, cm.height()), Qt::AlignHCenter | Qt::AlignTop,
                       cm.elidedText(token.caption->text, Qt::ElideRight, captionWidth));
            p.restore();
        }
        paintToken(p, token.look, token.top, content.glowValue, glows);
    }
}

}  // namespace

void paintFloorStrip(QPainter& p, const FloorStripContent& content, GlowPixmaps& glows) {
    paintFloorStripIn(p, content, glows, std::nullopt);
}

bool floorStripKeepable(const QPainter& p, const FloorStripContent& content) {
    const QPaintDevice* device = p.device();
    if (!device || device->devicePixelRatio() != content.dpr) return false;
    // A halo reaches above the band, over the floor: that part blends with what lies there.
    if (std::any_of(content.tokens.begin(), content.tokens.end(), [](const auto& t) { return t.look.lit; }))
        return false;
    const double dpr = content.dpr;
    const double top = content.size.height() - kStripHeight;
    // The band covers each of its device pixels whole, so nothing under it shows through.
    return content.row.alpha() == 255 && top >= kFrameRadius + 2 && content.size.width() > 0 && whole(top * dpr) &&
           whole(content.size.width() * dpr) && whole(content.size.height() * dpr) && p.transform().isIdentity() &&
           p.opacity() == 1.0 && p.compositionMode() == QPainter::CompositionMode_SourceOver;
}

void FloorStripPicture::paint(QPainter& p, const FloorStripContent& content, GlowPixmaps& glows) {
    ++_draws;
    if (!floorStripKeepable(p, content)) {
        clear();
        paintFloorStrip(p, content, glows);
        return;
    }
    const double dpr = content.dpr;
    const double top = content.size.height() - kStripHeight;
    if (holds(content)) {
        --_draws;
    } else {
        const QSize pixels(int(std::lround(content.size.width() * dpr)), int(std::lround(kStripHeight * dpr)));
        if (_image.size() != pixels || !_image.isDetached())
            _image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        _image.setDevicePixelRatio(dpr);
        // Texts are laid out at the view's resolution; where the image cannot take it, drawn directly.
        _image.setDotsPerMeterX(int(std::lround(p.device()->logicalDpiX() / 0.0254)));
        _image.setDotsPerMeterY(int(std::lround(p.device()->logicalDpiY() / 0.0254)));
        if (_image.logicalDpiX() != p.device()->logicalDpiX() || _image.logicalDpiY() != p.device()->logicalDpiY()) {
            clear();
            paintFloorStrip(p, content, glows);
            return;
        }
        _image.fill(Qt::transparent);
        {
            QPainter ip(&_image);
            ip.setRenderHints(p.renderHints());
            ip.translate(0, -top);
            paintFloorStrip(ip, content, glows);
        }
        _content = content;
    }
    // Along the view's rounded frame the clip's edge blends the band with the floor: there
    // it is drawn as it is (the band's fills and what reaches the rim), inside copied.
    const int rim = int(std::ceil((kFrameRadius + 1) * dpr));
    const QRect device(QPoint(0, int(std::lround(top * dpr))), QSize(_image.width(), _image.height()));
    // The bottom edge is straight: only the row it cuts through is blended.
    const int bottom = int(std::floor((content.size.height() - 0.5) * dpr));
    const QRect inner(QPoint(rim, device.top()), QPoint(device.right() - rim, bottom - 1));
    const auto logical = [dpr](double x0, double y0, double x1, double y1) {
        return QRectF(QPointF(x0, y0) / dpr, QPointF(x1, y1) / dpr).toAlignedRect();
    };
    QRegion logicalRim(logical(0, device.top(), inner.left(), device.bottom() + 1));
    logicalRim += logical(inner.right() + 1, device.top(), device.right() + 1, device.bottom() + 1);
    logicalRim += logical(0, inner.bottom() + 1, device.right() + 1, device.bottom() + 1);
    paintFloorStripIn(p, content, glows, logicalRim);
    if (inner.isEmpty()) return;
    p.save();
    // World units are device pixels: the copy is one pixel for one.
    p.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    p.setClipRect(inner);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QRectF(inner), _image, QRectF(inner.translated(0, -device.top())));
    p.restore();
}

void FloorStripPicture::clear() {
    _content.reset();
    _image = QImage();
}

}  // namespace corvane::widgets::floor
