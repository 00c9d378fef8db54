#pragma once

#include <QPainter>
#include <QRectF>

namespace corvane::screens {

// The application's icon, drawn: a blue rounded square with a white bell and
// two signal arcs. Painted rather than loaded so it is sharp at any size.
void paintAppIcon(QPainter& painter, const QRectF& box);

}  // namespace corvane::screens
