/*
 * Paints a line glyph into a transparent pixmap with twice the asked pixels per side, so the icon
 * stays sharp on dense screens.
 */
#include "screens/channels/channel_icons.h"

#include <QPainter>
#include <QPixmap>

namespace corvane::screens {

QIcon channelIcon(ChannelIcon icon, const QColor& colour, int size) {
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    ui::paintLineGlyph(p, icon, QRectF(0, 0, size, size), colour);
    // Painting has to end before the pixmap is copied into the icon.
    p.end();
    return QIcon(pixmap);
}

}  // namespace corvane::screens
