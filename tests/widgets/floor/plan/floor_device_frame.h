#pragma once

// A white 400 × 300 view at a device pixel ratio, painted whole or only in a part of
// it (as a repaint of some boxes is), for tests of what lands on device pixels.

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <functional>

namespace corvane::testing {

inline QImage floorDeviceFrame(double dpr, const std::function<void(QPainter&)>& paint,
                               const QRegion& part = QRegion()) {
    QImage image((QSizeF(400, 300) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    image.setDevicePixelRatio(dpr);
    if (!part.isEmpty()) {
        QRegion device;
        for (const QRect& r : part)
            device += QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr).toAlignedRect();
        image.paintEngine()->setSystemClip(device);
    }
    {
        QPainter p(&image);
        paint(p);
    }
    image.paintEngine()->setSystemClip(QRegion());
    return image;
}

}  // namespace corvane::testing
