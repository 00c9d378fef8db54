// Reads any bytes as a floor-plan settings layout, writes the plan back and runs
// the plan's geometry over every element it read.

#include "fuzz_input.h"
#include "models/floor/floor_auto_layout.h"
#include "models/floor/floor_geometry.h"
#include "models/floor/floor_hallways.h"
#include "models/floor/floor_plan_layout.h"

using namespace corvane::models;

namespace corvane::fuzz::floor_plan_fuzz {

int run(const uint8_t* data, size_t size) {
    const auto json = parseJson(corvane::fuzz::asText(data, size));
    if (!json) return 0;
    const Layout layout = Layout::fromJson(*json);
    const FloorPlan plan = floorPlanFromLayout(&layout);
    // Each set must also survive being written as text, which dumpAll does in strict mode. The
    // same sets are then wrapped in a new layout and read again; the two plans are not compared,
    // so this pass only shows that reading back completes.
    for (const LayoutItemSet& set : floorPlanToSets(plan)) corvane::fuzz::dumpAll(set.toJson());
    const Layout written("id", "acc", kFloorPlanLayoutName, false, false, floorPlanToSets(plan));
    (void)floorPlanFromLayout(&written);

    const QList<FloorElement>& elements = plan.elements();
    (void)floorPlanBounds(elements);
    (void)freeFloorSpot(elements, 0, 0, 800, 600, 288, 192);
    // Gathered in the loop for the naming and automatic layout calls after it, with duplicates and
    // empty names left in.
    QStringList names;
    // Every element is checked against the full list, which includes the element itself.
    for (const FloorElement& e : elements) {
        names.append(e.name());
        (void)doorHitBoxes(e);
        (void)hallCutsFor(e, elements);
        (void)stretchHallToNeighbors(e, elements);
        (void)tokenSlots(e, 7);
        (void)snapFloorPosition(e, elements, e.x() + 13, e.y() - 13);
        for (auto side : {FloorDoorSide::north, FloorDoorSide::east, FloorDoorSide::south, FloorDoorSide::west}) {
            (void)resizeFloorEdge(e, side, elements, 17, -17);
        }
        // An off-centre point: in a 300 by 200 element it is (100, 40). The door edits that follow
        // use fixed indexes without asking how many doors the element has.
        const FloorDoorSpot spot = doorFromPoint(e, e.w() / 3, e.h() / 5);
        (void)e.withDoor(1, spot.side, spot.at).withAddedDoor().withoutDoor(0).tag();
    }
    (void)uniqueFloorName(names);
    (void)autoFloorLayout(names, plan.staff());
    return 0;
}

}  // namespace corvane::fuzz::floor_plan_fuzz
