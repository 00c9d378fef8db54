// The raised button's face: its shadows, bevelled body, border, ring and sheen.

#include "widgets/corv_button_paint.h"

#include "ui/shadow_pixmap.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace corvane::widgets {
namespace {

QColor towardBlack(const QColor& c, double amount) {
    return QColor::fromRgbF(float(c.redF() * (1 - amount)), float(c.greenF() * (1 - amount)),
                            float(c.blueF() * (1 - amount)), c.alphaF());
}

}  // namespace

void applyCorvPress(QPainter& painter, const QRectF& face, const ui::ButtonFinish& finish, double t) {
    const double scale = 1.0 - finish.pressShrink * t;
    const QPointF centre = face.center();
    painter.translate(0, finish.pressTravel * t);
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
}

void paintCorvFace(QPainter& painter, const QRectF& face, const ui::CorvButtonStyle& look, double t,
                   const std::optional<QColor>& ring, ui::ShadowPixmapCache& shadows) {
    const ui::ButtonFinish& finish = look.finish;
    // The second layer lies closer to the face, so it is drawn over the first.
    for (const ui::CorvShadow& layer : finish.shadows) shadows.paint(painter, face, finish.radius, layer.at(t));

    QPainterPath outline;
    outline.addRoundedRect(face, finish.radius, finish.radius);
    const double darken = finish.pressDarken * t;
    QLinearGradient gradient(face.topLeft(), face.bottomLeft());
    gradient.setColorAt(0, towardBlack(look.top, darken));
    gradient.setColorAt(1, towardBlack(look.bottom, darken));
    painter.fillPath(outline, gradient);
    const QRectF edge = face.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(look.border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(edge, finish.radius - 0.5, finish.radius - 0.5);

    if (ring) {
        painter.setPen(QPen(*ring, 2));
        painter.drawRoundedRect(face.adjusted(1, 1, -1, -1), finish.radius - 1, finish.radius - 1);
    }

    QLinearGradient gloss(face.topLeft(), QPointF(face.left(), face.center().y()));
    QColor white(255, 255, 255);
    white.setAlphaF(float(std::clamp(finish.sheen * (1 - t), 0.0, 1.0)));
    gloss.setColorAt(0, white);
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillPath(outline, gloss);
}

}  // namespace corvane::widgets
