/*
 * Builds the sample offices by joining each industry's starter words with its sample's own people,
 * rooms and screens, and draws a floor plan for one. The seeds are made once, on first use, from
 * industries() and ordered by the sample's place, which also decides the fallback seed.
 * demoFloorLayout works from a seed alone and sets two rows of rooms on either side of a hallway.
 */
#include "models/layout/demo_seed.h"

#include "models/layout/industry_list.h"

#include <algorithm>

namespace corvane::models {

namespace {

QList<DemoSeed> buildSeeds() {
    QList<const Industry*> offices;
    // The pointers stay valid because industries() returns a static list that is never changed.
    for (const Industry& industry : industries())
        if (industry.sample) offices.append(&industry);
    std::stable_sort(offices.begin(), offices.end(),
                     [](const Industry* a, const Industry* b) { return a->sample->place < b->sample->place; });
    QList<DemoSeed> seeds;
    for (const Industry* industry : std::as_const(offices)) {
        const StarterSet& starter = industry->starter;
        const SampleOffice& office = *industry->sample;
        // Filled by position, so the values must follow the field order of DemoSeed. States,
        // replies and messages come from the starter; people, rooms, channel, plan rows and
        // devices from the office.
        seeds.append(DemoSeed{industry->kind, office.who, starter.what(), office.where, starter.roomStates(),
                              starter.peopleStates(), starter.patientStates(), starter.patientListName(),
                              starter.quickReplies(), office.emergencyButtons, office.channelName, office.planTopRow,
                              office.planBottomRow, office.devices});
    }
    return seeds;
}

// Sample-plan room and hallway sizes and rows, as in the automatic layout.
constexpr double kSeedRoomWidth = 288;
constexpr double kSeedRoomHeight = 192;
constexpr double kSeedMargin = 32;
// Top margin 32 plus room height 192 puts the hallway at 224; its height of 72 puts the bottom row
// at 296. Change one and the others must follow.
constexpr double kSeedBottomRowY = 296;
constexpr double kSeedHallY = 224;
constexpr double kSeedHallHeight = 72;

}  // namespace

QString DemoScreenRoleInfo::label(DemoScreenRole role) {
    switch (role) {
        case DemoScreenRole::frontDesk: return QStringLiteral("Front desk");
        case DemoScreenRole::roomTablet: return QStringLiteral("Room tablet");
        case DemoScreenRole::hallwayScreen: return QStringLiteral("Hallway or lounge screen");
        case DemoScreenRole::staffPhone: return QStringLiteral("Staff phone");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

StarterSet DemoSeed::starter() const {
    return StarterSet(StarterSetData{
        starterKind, {who, what, where}, roomStates, quickReplies, peopleStates, patientStates, patientListName});
}

const QList<DemoSeed>& demoSeeds() {
    static const QList<DemoSeed> seeds = buildSeeds();
    return seeds;
}

const DemoSeed& demoSeedFor(StarterKind kind) {
    for (const DemoSeed& seed : demoSeeds()) {
        if (seed.starterKind == kind) return seed;
    }
    // Needs at least one sample office in the industry list; the first is the one with the lowest
    // place.
    return demoSeeds().first();
}

FloorPlan demoFloorLayout(const DemoSeed& seed) {
    QStringList top = seed.planTopRow;
    QStringList bottom = seed.planBottomRow;
    for (const QString& label : seed.where) {
        // Labels already on the plan are skipped. Others join the shorter row, and a tie goes to
        // the top: with rows of 5 and 4, the first extra goes below, the next above.
        if (top.contains(label) || bottom.contains(label)) continue;
        (bottom.size() < top.size() ? bottom : top).append(label);
    }
    QList<FloorElement> elements;
    bool waitingTaken = false;
    auto addRow = [&](const QStringList& row, double y, FloorDoorSide door) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            // The flag is shared by both rows, so only the first "Lobby" becomes the waiting room.
            const bool waiting = !waitingTaken && row[i] == QLatin1String("Lobby");
            waitingTaken = waitingTaken || waiting;
            elements.append(FloorElement(row[i], FloorElementKind::room,
                                         kSeedMargin + kSeedRoomWidth * static_cast<double>(i), y, kSeedRoomWidth,
                                         kSeedRoomHeight, door, 0.5, {}, waiting));
        }
    };
    // Doors face the hallway: south from the top row, north from the bottom one.
    addRow(top, kSeedMargin, FloorDoorSide::south);
    addRow(bottom, kSeedBottomRowY, FloorDoorSide::north);
    if (!top.isEmpty() || !bottom.isEmpty()) {
        // The hallway spans the longer row: six rooms make it 6 * 288 = 1728 wide.
        const double longest = static_cast<double>(std::max(top.size(), bottom.size()));
        elements.append(FloorElement(QStringLiteral("Hallway"), FloorElementKind::hall, kSeedMargin, kSeedHallY,
                                     kSeedRoomWidth * longest, kSeedHallHeight, FloorDoorSide::south, 1.0));
    }
    return FloorPlan(elements, true, {}, FloorPlan::kDefaultPatientColor, FloorPlan::kDefaultStaffColor);
}

}  // namespace corvane::models
