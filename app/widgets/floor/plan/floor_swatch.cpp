/*
 * Sets up a fixed 36 px checkable button and paints it as a filled disc whose ring and white tick
 * follow isChecked(), so the look needs no state beyond the colour.
 */
#include "widgets/floor/plan/floor_swatch.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane::widgets::floor {

FloorSwatch::FloorSwatch(QColor colour, bool chosen, const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent), _colour(std::move(colour)) {
    setObjectName(QStringLiteral("floor-swatch"));
    setFixedSize(36, 36);
    setCheckable(true);
    setChecked(chosen);
    // A tap chooses; it never unchooses: the host's next plan decides.
    setAutoExclusive(false);
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    setCursor(Qt::PointingHandCursor);
}

void FloorSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool chosen = isChecked();
    const double ring = chosen ? 3 : 1;
    // The pen straddles the ellipse's edge, so the disc is inset by half the ring and the stroke
    // stays inside the widget: a 3 px ring runs the ellipse from 1.5 to 34.5.
    const QRectF disc = QRectF(rect()).adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2);
    p.setBrush(_colour);
    p.setPen(QPen(chosen ? palette().color(QPalette::WindowText) : _colour.darker(140), ring));
    p.drawEllipse(disc);
    if (!chosen) return;
    QPainterPath tick;
    tick.moveTo(11, 18.5);
    tick.lineTo(16, 23.5);
    tick.lineTo(25, 13);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
}

}  // namespace corvane::widgets::floor
