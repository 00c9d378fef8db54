#pragma once

// The raised button's face without its label: the press transform and the drawing.

#include "ui/theme/app_theme.h"

#include <QColor>
#include <QRectF>

#include <optional>

class QPainter;

namespace corvane::ui {
class ShadowPixmapCache;
}

namespace corvane::widgets {

// Moves and shrinks the painter about the face's centre as a press of amount `t` (0..1) does.
void applyCorvPress(QPainter& painter, const QRectF& face, const ui::ButtonFinish& finish, double t);

// Draws the face at pressed amount `t`: shadows, body, border, the 2 px `ring` if any, and the sheen.
void paintCorvFace(QPainter& painter, const QRectF& face, const ui::CorvButtonStyle& look, double t,
                   const std::optional<QColor>& ring, ui::ShadowPixmapCache& shadows);

}  // namespace corvane::widgets
