#pragma once

// The floor plan's viewport: paints the dot grid, the elements, the tokens, the
// resize handles, the who's-in strip, the lifted token and the empty message,
// and turns raw mouse, touch, wheel and key events into the view's pointer
// handlers. The grid, the elements and the tokens come from a kept picture that
// each frame brings up to date where something changed, or, while a pan, zoom or
// pinch runs, from the gesture's picture; the rest is drawn on it. Synthesised
// mouse events (from touch) are left alone, so a finger is handled once.

#include "widgets/floor/plan/floor_colors.h"
#include "widgets/floor/plan/floor_fit.h"
#include "widgets/floor/plan/floor_frame_border.h"
#include "widgets/floor/plan/floor_gesture_picture.h"
#include "widgets/floor/plan/floor_grid_painter.h"
#include "widgets/floor/plan/floor_plan_layers.h"
#include "widgets/floor/plan/floor_strip_picture.h"
#include "widgets/floor/plan/floor_token_painter.h"
#include "widgets/floor/plan/floor_viewport_input.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <optional>

namespace corvane::widgets::floor {

class FloorPlanState;

// How far beyond its box a room or hallway may paint (glow halo, outline, door arcs), plan units.
inline constexpr double kElementReach = 40;

// The empty plan's message.
QString emptyPlanText(bool design);

class FloorViewport final : public QWidget {
    Q_OBJECT

public:
    // A child of `owner` (whose background it clears to) that draws what `state` shows
    // and hands its input to `input`.
    FloorViewport(QWidget& owner, const FloorPlanState& state, FloorViewportInput& input);

    // The pointer id mouse events use; touch points use their own ids from 1 up.
    static constexpr int kMousePointer = 0;

    // Whether frames come from the kept picture (on) or are drawn whole (tests compare the two).
    void setCachedPainting(bool on);
    bool cachedPainting() const { return _cached; }
    // Draws the kept picture again on the next frame: the plan or the look changed.
    void dropLayers();
    const FloorPlanLayers& layers() const { return _layers; }
    // While a gesture runs, frames come from its picture; at rest the plan is drawn as it is.
    void setGesturing(bool on);
    bool gesturing() const { return _gesturing; }
    const FloorGesturePicture& gesturePicture() const { return _gesture; }
    const FloorStripPicture& stripPicture() const { return _strip; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPainterPath _framePath() const;
    // The view pixels a box of the plan grown by `reach` (plan units) may touch; empty when out of view.
    QRect _viewBox(const QRectF& world, double reach) const;
    // The items in view, or only those that reach `within` (view pixels) when it is given.
    QList<FloorLayerElement> _elementItems(const QList<models::FloorElement>& shown, const FloorColors& c,
                                           const QRegion& within = QRegion()) const;
    QList<FloorLayerToken> _tokenItems(const QList<models::FloorElement>& shown, const FloorColors& c,
                                       const QRegion& within = QRegion()) const;
    // The kept or the gesture's picture for this frame.
    FloorRingFrame _picture(const FloorColors& c, const QList<models::FloorElement>& shown);
    // Without `detail`, a draft: the border a zoom uncovers.
    // With `tokens`, draws them too, on the floor as _paintTokens clipped to the frame would.
    void _paintFloor(QPainter& p, const QRegion& area, const FloorColors& c, const QList<FloorLayerElement>& elements,
                     const FloorTransform& at, bool detail = true, const QList<FloorLayerToken>* tokens = nullptr);
    void _paintTokens(QPainter& p, const QRegion& area, const QList<FloorLayerToken>& tokens, bool clipToFrame,
                      const FloorTransform& at, bool detail = true);
    // The tokens in `area`, the painter already at the plan's scale.
    void _paintTokenItems(QPainter& p, const QRegion& area, const QList<FloorLayerToken>& tokens, bool detail);
    // The dots in `exposed`, but for those under the opaque floors of `over` (drawn next).
    void _paintGrid(QPainter& p, const QRegion& exposed, const FloorColors& c, const FloorTransform& at,
                    const QList<FloorLayerElement>& over, bool detail = true);
    void _paintHandles(QPainter& p, const FloorColors& c);
    void _paintStrip(QPainter& p, const FloorColors& c);
    FloorStripContent _stripContent(const FloorColors& c) const;
    void _paintLifted(QPainter& p, const FloorColors& c);
    void _paintEmpty(QPainter& p, const FloorColors& c);
    // The ring round the room or person the arrow keys are on, while the keys come here.
    void _paintKeyRing(QPainter& p);
    const FloorColors& _colors();

    QWidget& _owner;
    const FloorPlanState& _state;
    FloorViewportInput& _input;
    GlowPixmaps _glows;
    FloorFrameBorder _border;
    std::optional<FloorColors> _colorCache;
    QColor _colorKey;
    int _colorPack = -1;
    bool _cached = true;
    quint64 _layerGeneration = 0;
    FloorPlanLayers _layers;
    bool _gesturing = false;
    FloorGesturePicture _gesture;
    FloorStripPicture _strip;
};

}  // namespace corvane::widgets::floor
