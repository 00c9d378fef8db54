#pragma once

// Frames of the floor plan's viewport for tests that hold the kept picture against
// a frame drawn whole, and where two frames part.

#include "models/people/presence_map.h"
#include "widgets/floor/plan/floor_people_layer.h"
#include "widgets/floor/plan/floor_plan_view.h"
#include "widgets/floor/plan/floor_viewport.h"

#include <QImage>
#include <QRegion>
#include <QString>

#include <cstdlib>
#include <cstring>

namespace corvane::testing {

// The viewport's frame (or the `exposed` part of it, where it is in the view),
// through the kept picture or drawn whole.
inline QImage floorLayersFrame(widgets::floor::FloorViewport* viewport, bool cached,
                               const QRegion& exposed = QRegion()) {
    viewport->setCachedPainting(cached);
    QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // A part lands where it is in the view (render puts its top left at the offset).
    const QRegion part = exposed.isEmpty() ? QRegion(viewport->rect()) : exposed;
    viewport->render(&image, part.boundingRect().topLeft(), part);
    viewport->setCachedPainting(true);
    return image;
}

// Where a person's token sits in the plan (its circle's centre).
inline QPointF floorLayersTokenPoint(const widgets::FloorPlanView& view, const QString& key) {
    for (const auto& e : view.data().plan.elements()) {
        QList<models::Presence> inRoom;
        for (const auto& p : view.data().people)
            if (p.room() == e.name()) inRoom.append(p);
        inRoom = models::presentIn(inRoom, e.name());
        for (const auto& slot : widgets::floor::slotsOf(inRoom, e))
            if (slot.person.key() == key) return slot.top + QPointF(0, 20);
    }
    return {};
}

// Where the images part (within `area`, or anywhere), for a readable failure.
inline QString floorLayersFirstDifference(const QImage& a, const QImage& b, const QRegion& area = QRegion()) {
    if (a.size() != b.size()) return QStringLiteral("sizes differ");
    QRect parted;
    QString first;
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.bytesPerLine())) == 0) continue;
        for (int x = 0; x < a.width(); ++x)
            if ((area.isEmpty() || area.contains(QPoint(x, y))) && a.pixel(x, y) != b.pixel(x, y)) {
                if (first.isEmpty())
                    first = QStringLiteral("first at %1,%2: %3 vs %4")
                                .arg(x)
                                .arg(y)
                                .arg(a.pixel(x, y), 8, 16)
                                .arg(b.pixel(x, y), 8, 16);
                parted |= QRect(x, y, 1, 1);
            }
    }
    if (first.isEmpty()) return first;
    return first + QStringLiteral(", within %1,%2 %3x%4")
                       .arg(parted.x())
                       .arg(parted.y())
                       .arg(parted.width())
                       .arg(parted.height());
}

// The share of pixels whose channels differ by more than `tolerance`.
inline double floorLayersMismatch(const QImage& a, const QImage& b, int tolerance) {
    if (a.size() != b.size() || a.isNull()) return 1;
    qint64 parted = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance || std::abs(qAlpha(p) - qAlpha(q)) > tolerance)
                ++parted;
        }
    return double(parted) / (double(a.width()) * a.height());
}

}  // namespace corvane::testing
