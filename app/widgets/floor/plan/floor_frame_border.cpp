#include "widgets/floor/plan/floor_frame_border.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace corvane::widgets::floor {

namespace {

// A side is drawn in pieces of at most this many rows: Qt hands a fill of about 96 rows to its threads.
constexpr int kFrameBand = 64;

}  // namespace

QPainterPath floorFramePath(QSizeF size) {
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5), kFrameRadius, kFrameRadius);
    return rounded;
}

void strokeFloorFrame(QPainter& p, QSizeF size, const QColor& colour) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5), kFrameRadius, kFrameRadius);
    p.restore();
}

void FloorFrameBorder::paint(QPainter& p, QSize size, const QColor& colour) {
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const int corner = int(std::ceil(kFrameCorner * dpr));
    const QSizeF exact = QSizeF(size) * dpr;
    const int w = int(std::lround(exact.width()));
    const int h = int(std::lround(exact.height()));
    // The pieces land on whole device pixels only when the view does, and need room for two corners.
    if (w != exact.width() || h != exact.height() || w < 2 * corner + 1 || h < 2 * corner + 1 ||
        !p.transform().isIdentity()) {
        strokeFloorFrame(p, size, colour);
        return;
    }
    const int side = 2 * corner + 1;
    if (_piece.isNull() || _colour != colour || _dpr != dpr || _piece.width() != side) {
        _piece = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        _piece.fill(Qt::transparent);
        _piece.setDevicePixelRatio(dpr);
        {
            QPainter pp(&_piece);
            strokeFloorFrame(pp, QSizeF(side, side) / dpr, colour);
        }
        _piece.setDevicePixelRatio(1);
        _colour = colour;
        _dpr = dpr;
    }
    p.save();
    // World units are device pixels: each piece is copied as it is.
    p.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const int c = corner;
    p.drawImage(QPoint(0, 0), _piece, QRect(0, 0, c, c));
    p.drawImage(QPoint(w - c, 0), _piece, QRect(c + 1, 0, c, c));
    p.drawImage(QPoint(0, h - c), _piece, QRect(0, c + 1, c, c));
    p.drawImage(QPoint(w - c, h - c), _piece, QRect(c + 1, c + 1, c, c));
    // The top and bottom: one column stretched along (nearest pixel, so every column is that column).
    p.drawImage(QRect(c, 0, w - 2 * c, c), _piece, QRect(c, 0, 1, c));
    p.drawImage(QRect(c, h - c, w - 2 * c, c), _piece, QRect(c, c + 1, 1, c));
    // The left and right: one row stretched down, a band at a time.
    for (int y = c; y < h - c; y += kFrameBand) {
        const int rows = std::min(kFrameBand, h - c - y);
        p.drawImage(QRect(0, y, c, rows), _piece, QRect(0, c, c, 1));
        p.drawImage(QRect(w - c, y, c, rows), _piece, QRect(c + 1, c, c, 1));
    }
    p.restore();
}

}  // namespace corvane::widgets::floor
