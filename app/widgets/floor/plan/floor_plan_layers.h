#pragma once

// The floor plan's picture kept between frames. Two images the size of the
// viewport (in device pixels): the floor (background, dot grid, rooms and
// hallways with their labels) and the picture (the floor with the people's
// tokens on it). Each frame hands in what it would draw; only the boxes of what
// changed since the last frame are drawn again, in paint order and clipped to
// those boxes, so the picture is what drawing everything would give, pixel for
// pixel. A pan, a zoom, a resize or a new plan draws both images whole.

#include "widgets/floor/plan/floor_element_painter.h"
#include "widgets/floor/plan/floor_token_painter.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <functional>
#include <optional>

class QPainter;

namespace corvane::widgets::floor {

// A room or hallway as drawn this frame, with the view box it may paint.
struct FloorLayerElement {
    FloorElementLook look;
    double pulse = 1;
    QRect bounds;
    bool samePaintAs(const FloorLayerElement& other) const;
};

// A token on the plan as drawn this frame, with the view box it may paint.
struct FloorLayerToken {
    FloorTokenLook look;
    QPointF top;
    std::optional<double> glowValue;
    QRect bounds;
    bool samePaintAs(const FloorLayerToken& other) const;
};

// What makes every pixel move: a kept picture is of no use once one differs.
struct FloorLayerKey {
    QSize size;
    double dpr = 1;
    double zoom = 1;
    QPointF pan;
    quint64 generation = 0;
    QString selection;
    friend bool operator==(const FloorLayerKey&, const FloorLayerKey&) = default;
};

// Copies the image's pixels in `area` (view pixels) into the painter's device, as they are.
void floorLayerCopy(QPainter& painter, const QImage& image, const QRegion& area);
// Paints into `area` (view pixels) of an image of the view (`whole`) as a widget paints an
// exposed part: the area is the engine's system clip, so clips the painter sets replace only their own.
void floorLayerPaint(QImage& image, const QRegion& area, const QRect& whole, double dpr,
                     const std::function<void(QPainter&)>& body);

class FloorPlanLayers {
public:
    // Draw the floor or the tokens into `painter`, clipped to `area` by the caller.
    using PaintFloor = std::function<void(QPainter& painter, const QRegion& area)>;
    using PaintTokens = std::function<void(QPainter& painter, const QRegion& area)>;

    // Brings both images up to this frame's elements and tokens (in paint order)
    // and returns the picture. The painters draw the items last handed in.
    const QImage& update(const FloorLayerKey& key, QList<FloorLayerElement> elements, QList<FloorLayerToken> tokens,
                         const PaintFloor& paintFloor, const PaintTokens& paintTokens);
    // Forgets the images (a hidden view keeps no pictures).
    void clear();
    // Hands the picture over to a pan that draws into it in place, and takes `spare` (an image
    // made ahead, of the same size) instead: the next update draws whole into it.
    QImage takePicture(QImage spare);

    // The key and the picture of the last update; none before one.
    const std::optional<FloorLayerKey>& key() const { return _key; }
    const QImage& picture() const { return _picture; }
    const QList<FloorLayerElement>& elements() const { return _elements; }
    const QList<FloorLayerToken>& tokens() const { return _tokens; }
    // What the last update drew again, in view pixels.
    const QRegion& lastRepaint() const { return _lastRepaint; }

private:
    std::optional<FloorLayerKey> _key;
    QImage _floor;
    QImage _picture;
    QList<FloorLayerElement> _elements;
    QList<FloorLayerToken> _tokens;
    QRegion _lastRepaint;
};

}  // namespace corvane::widgets::floor
