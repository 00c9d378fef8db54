#pragma once

// What the floor plan's toolbar and panes are drawn with: the theme's colours,
// the side pane's width and the person noun of the theme's pack.

#include "widgets/floor/plan/floor_pane_parts.h"

#include <QString>

namespace corvane::widgets::floor {

class FloorPaneLook {
public:
    virtual PaneKit paneKit() const = 0;
    virtual double paneWidth() const = 0;
    virtual QString noun() const = 0;
    virtual QString nounPlural() const = 0;

protected:
    ~FloorPaneLook() = default;
};

}  // namespace corvane::widgets::floor
