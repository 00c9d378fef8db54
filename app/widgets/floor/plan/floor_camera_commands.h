#pragma once

// The camera moves the floor plan's toolbar and input ask of the view, which
// owns the camera.

#include "widgets/floor/plan/floor_fit.h"

#include <QPointF>

namespace corvane::widgets::floor {

class FloorCameraCommands {
public:
    // Fits the plan to the viewport.
    virtual void fit() = 0;
    // One zoom step about the viewport's centre, drawn sharp at once.
    virtual void zoomCenter(double factor) = 0;
    // The user moved the camera here: a resize no longer refits.
    virtual void moveCamera(const FloorTransform& to) = 0;
    // Scrolls by `delta` pixels without counting as the user's move, redraws and tells.
    virtual void scrollBy(QPointF delta) = 0;

protected:
    ~FloorCameraCommands() = default;
};

}  // namespace corvane::widgets::floor
