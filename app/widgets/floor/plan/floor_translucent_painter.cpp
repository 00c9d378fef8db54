#include "widgets/floor/plan/floor_translucent_painter.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <vector>

namespace corvane::widgets::floor {

namespace {

// The image the painter's engine writes, when it is one of premultiplied pixels.
QImage* translucentTarget(const QPainter& p) {
    QPaintEngine* engine = p.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    return image->format() == QImage::Format_ARGB32_Premultiplied ? image : nullptr;
}

// Qt's product of a premultiplied pixel and an alpha of 0..255, rounded as its raster engine rounds it.
quint32 translucentByteMul(quint32 x, quint32 a) {
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

}  // namespace

bool paintTranslucent(QPainter& p, const QRectF& reach, double penWidth, const std::function<void()>& draw) {
    QImage* target = translucentTarget(p);
    const QTransform toDevice = p.deviceTransform();
    // Past a device pixel, Qt fills a stroke's outline whole (its own test of a thin pen is the same
    // product of width and scale, which only a plain, even scale makes certain here).
    const bool onePass = toDevice.type() <= QTransform::TxScale && toDevice.m11() == toDevice.m22() &&
                         (penWidth <= 0 || penWidth * std::abs(toDevice.m11()) > 1 + 1e-9);
    QRect area;
    if (target && onePass) {
        // Antialiased edges spill a pixel.
        area = toDevice.mapRect(reach).toAlignedRect().adjusted(-1, -1, 1, 1) & target->rect();
        const QRegion system = p.paintEngine()->systemClip();
        if (!system.isEmpty()) area &= system.boundingRect();
    }
    if (area.isEmpty() || p.compositionMode() != QPainter::CompositionMode_SourceOver) {
        draw();
        return false;
    }
    // Written through the engine's own buffer (the image is detached while it is painted on).
    const int width = area.width();
    const size_t rowBytes = size_t(width) * sizeof(quint32);
    auto row = [target, &area](int y) {
        return reinterpret_cast<quint32*>(const_cast<uchar*>(target->constScanLine(area.top() + y))) + area.left();
    };
    std::vector<quint32> under(size_t(width) * size_t(area.height()));
    for (int y = 0; y < area.height(); ++y) {
        std::memcpy(under.data() + qsizetype(y) * width, row(y), rowBytes);
        std::memset(row(y), 0, rowBytes);
    }
    // Unblended over nothing, each pixel holds what the shape lays over what was there: its colour
    // times its cover (and the painter's opacity and clip).
    p.setCompositionMode(QPainter::CompositionMode_Source);
    draw();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Laid over as Qt lays a translucent colour: the source plus what was there times what it leaves.
    for (int y = 0; y < area.height(); ++y) {
        quint32* out = row(y);
        const quint32* was = under.data() + qsizetype(y) * width;
        for (int x = 0; x < width; ++x) {
            const quint32 s = out[x];
            out[x] = s ? s + translucentByteMul(was[x], 255 - (s >> 24)) : was[x];
        }
    }
    return true;
}

}  // namespace corvane::widgets::floor
