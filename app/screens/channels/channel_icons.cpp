#include "screens/channels/channel_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace corvane::screens {
namespace {

void bell(QPainter& p) {
    QPainterPath path;
    path.moveTo(5, 15);
    path.lineTo(15, 15);
    path.cubicTo(13.5, 13.5, 14, 11, 14, 9);
    path.cubicTo(14, 5.5, 12, 4, 10, 4);
    path.cubicTo(8, 4, 6, 5.5, 6, 9);
    path.cubicTo(6, 11, 6.5, 13.5, 5, 15);
    p.drawPath(path);
    p.drawLine(QPointF(9, 17), QPointF(11, 17));
}

void draw(QPainter& p, ChannelIcon icon) {
    switch (icon) {
        case ChannelIcon::lock:
            p.drawRoundedRect(QRectF(5, 9, 10, 8), 1.5, 1.5);
            p.drawArc(QRectF(7, 4, 6, 9), 0, 180 * 16);
            break;
        case ChannelIcon::tag: {
            QPainterPath path;
            path.moveTo(3, 4);
            path.lineTo(10, 4);
            path.lineTo(17, 11);
            path.lineTo(11, 17);
            path.lineTo(3, 10);
            path.closeSubpath();
            p.drawPath(path);
            p.drawEllipse(QPointF(6.5, 7.5), 1.2, 1.2);
            break;
        }
        case ChannelIcon::bellOn:
            bell(p);
            p.drawArc(QRectF(1.5, 4, 4, 8), 100 * 16, 160 * 16);
            p.drawArc(QRectF(14.5, 4, 4, 8), -80 * 16, 160 * 16);
            break;
        case ChannelIcon::bellOff:
            bell(p);
            p.drawLine(QPointF(3, 3), QPointF(17, 17));
            break;
        case ChannelIcon::note:
            p.drawLine(QPointF(8, 15), QPointF(8, 4));
            p.drawLine(QPointF(8, 4), QPointF(15, 3));
            p.drawLine(QPointF(15, 3), QPointF(15, 13));
            p.setBrush(p.pen().color());
            p.drawEllipse(QPointF(6, 15), 2.2, 1.8);
            p.drawEllipse(QPointF(13, 13), 2.2, 1.8);
            break;
        case ChannelIcon::timer:
            p.drawEllipse(QPointF(10, 11), 6, 6);
            p.drawLine(QPointF(10, 11), QPointF(10, 7.5));
            p.drawLine(QPointF(8, 3), QPointF(12, 3));
            break;
        case ChannelIcon::pencil:
            p.drawLine(QPointF(4, 16), QPointF(5, 12));
            p.drawLine(QPointF(5, 12), QPointF(13, 4));
            p.drawLine(QPointF(13, 4), QPointF(16, 7));
            p.drawLine(QPointF(16, 7), QPointF(8, 15));
            p.drawLine(QPointF(8, 15), QPointF(4, 16));
            break;
        case ChannelIcon::bin:
            p.drawLine(QPointF(4, 6), QPointF(16, 6));
            p.drawLine(QPointF(8, 6), QPointF(8.5, 3.5));
            p.drawLine(QPointF(8.5, 3.5), QPointF(11.5, 3.5));
            p.drawLine(QPointF(11.5, 3.5), QPointF(12, 6));
            p.drawRoundedRect(QRectF(5.5, 6, 9, 11), 1.5, 1.5);
            p.drawLine(QPointF(8.5, 9), QPointF(8.5, 14));
            p.drawLine(QPointF(11.5, 9), QPointF(11.5, 14));
            break;
        case ChannelIcon::discussion:
            p.drawRoundedRect(QRectF(2, 3, 11, 8), 2, 2);
            p.drawLine(QPointF(5, 11), QPointF(4, 14));
            p.drawRoundedRect(QRectF(8, 8, 10, 7), 2, 2);
            p.drawLine(QPointF(15, 15), QPointF(16, 18));
            break;
    }
}

}  // namespace

QIcon channelIcon(ChannelIcon icon, const QColor& colour, int size) {
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 20.0, size / 20.0);
    p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    draw(p, icon);
    p.end();
    return QIcon(pixmap);
}

}  // namespace corvane::screens
