#pragma once

// The floor plan's stored form inside its settings layout ("Corvane Floor Plan"):
// one item set "Floor" tagged "floorplan;", one item per room, hallway or staff name.

#include "models/floor/floor_plan.h"
#include "models/layout/layout.h"
#include "models/layout/layout_item_set.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane::models {

// The settings layout's name and the tag fragment that finds its set.
inline const QString kFloorPlanLayoutName = QStringLiteral("Corvane Floor Plan");
inline const QString kFloorPlanSetMarker = QStringLiteral("floorplan");

// Always exactly one set: the elements (one per name), then the staff names.
QList<LayoutItemSet> floorPlanToSets(const FloorPlan& plan);

// The set tag: "floorplan;" then "locked=1;", "pcolor=<n>;", "scolor=<n>;" when
// they differ from the defaults.
QString floorPlanSetTag(const FloorPlan& plan);

// Reads one stored plan item; none for an item that is not a plan item or lacks a
// usable coordinate.
std::optional<FloorElement> floorElementFromItem(const LayoutItem& item);

// The plan held by the layout; no layout reads as the empty plan. Never fails:
// items that are not plan items or lack a coordinate are skipped.
FloorPlan floorPlanFromLayout(const Layout* layout);

}  // namespace corvane::models
