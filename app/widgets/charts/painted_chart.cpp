/*
 * Sets up a canvas that stretches in width only and passes its paint events to a stored function.
 */
#include "widgets/charts/painted_chart.h"

namespace corvane::widgets {

PaintedChart::PaintedChart(const QString& objectName, const QString& accessibleName, int height, QWidget* parent)
    : QWidget(parent) {
    setObjectName(objectName);
    setAccessibleName(accessibleName);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PaintedChart::paintEvent(QPaintEvent*) {
    // Counted before the check below, so events without a painter count too.
    ++_paintCount;
    if (!_paint) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    _paint(painter, QSizeF(size()));
}

}  // namespace corvane::widgets
