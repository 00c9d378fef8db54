#pragma once

// The floor plan's viewport: paints the dot grid, the elements, the tokens, the
// resize handles, the who's-in strip, the lifted token and the empty message in
// one transformed pass, and turns raw mouse, touch, wheel and key events into
// the view's pointer handlers. Synthesised mouse events (from touch) are left
// alone, so a finger is handled once.

#include "widgets/floor/plan/floor_colors.h"
#include "widgets/floor/plan/floor_token_painter.h"

#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <optional>

namespace corvane::widgets {
class FloorPlanView;
}

namespace corvane::widgets::floor {

// The dots sit at the centres of the plan's 32-unit cells; below a 12 px step none are drawn.
inline constexpr double kGridCell = 32;
inline constexpr double kGridMinStep = 12;
inline constexpr double kGridDotRadius = 1.1;
// The strip's label block.
inline constexpr double kStripLabelWidth = 160;
inline constexpr double kStripLabelHeight = 64;

// The grid's step in pixels and its first dot in the view, or none when too dense.
struct GridLayout {
    double step = 0;
    QPointF origin;
};
std::optional<GridLayout> gridLayout(QPointF pan, double zoom);

// The empty plan's message.
QString emptyPlanText(bool design);

class FloorViewport final : public QWidget {
    Q_OBJECT

public:
    explicit FloorViewport(FloorPlanView& view);

    // The pointer id mouse events use; touch points use their own ids from 1 up.
    static constexpr int kMousePointer = 0;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void _paintGrid(QPainter& p, const QRect& exposed, const FloorColors& c);
    void _paintPlan(QPainter& p, const QRegion& exposed, const FloorColors& c);
    void _paintStrip(QPainter& p, const FloorColors& c);
    void _paintLifted(QPainter& p, const FloorColors& c);
    void _paintEmpty(QPainter& p, const FloorColors& c);
    const FloorColors& _colors();

    FloorPlanView& _view;
    GlowPixmaps _glows;
    std::optional<FloorColors> _colorCache;
    QColor _colorKey;
    int _colorPack = -1;
};

}  // namespace corvane::widgets::floor
