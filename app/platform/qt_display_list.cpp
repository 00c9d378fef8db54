/*
 * Collects the available geometry of each screen, putting the primary first and skipping it in the
 * loop so that it is not listed twice.
 */
#include "platform/qt_display_list.h"

#include <QGuiApplication>
#include <QScreen>

namespace corvane::platform {

QList<QRectF> QtDisplayList::visibleAreas() const {
    QList<QRectF> areas;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) areas.append(QRectF(primary->availableGeometry()));
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen == primary) continue;
        areas.append(QRectF(screen->availableGeometry()));
    }
    return areas;
}

}  // namespace corvane::platform
