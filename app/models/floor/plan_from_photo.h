#pragma once

// Turning the assistant's reading of a photographed floor plan into a plan: the
// default name of each drafted room and the plan with the Where buttons that
// must change with it.

#include "models/floor/floor_plan.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::models {

// One room or hallway of a draft, in rough draft units.
struct DraftRoom {
    QString name;
    QString label;
    bool hall = false;
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    std::optional<QString> door;
    bool matched = false;
};

struct PlanDraft {
    // Used when the draft gives no proportion (or none above 0).
    static constexpr double kDefaultAspect = 1.4;

    QList<DraftRoom> rooms;
    double aspect = kDefaultAspect;
};

// How the photo's rooms meet the board's rooms: keep the board's, add the new
// ones, or replace them.
enum class PhotoRooms { match, add, replace };

// "Keep my rooms", "Add new rooms", "Replace my rooms".
QString photoRoomsLabel(PhotoRooms way);

struct PhotoPlan {
    FloorPlan plan;
    // The Where buttons to write: none (match), the new rooms (add), all rooms (replace).
    QStringList whereNames;
    PhotoRooms mode = PhotoRooms::match;
    // The board's rooms the new plan lacks; none for replace.
    QStringList notOnPlan;

    const QStringList& roomButtons() const { return whereNames; }
};

// The trimmed text ("Room" when blank), else the first "<text> <n>" (n = 2, 3, ...)
// whose lower-cased form is not taken. `taken` holds lower-cased names.
QString uniqueRoomName(const QString& text, const QSet<QString>& taken);

// One default name per draft room (none: left out; hallways always none).
QList<std::optional<QString>> defaultAssignments(const PlanDraft& draft, const QStringList& boardRooms, PhotoRooms way);

// The plan from the draft with the chosen names (one per draft room), scaled so
// the middle room comes out 288 wide, on the 8-unit grid from (32, 32).
PhotoPlan planFromPhoto(const PlanDraft& draft, const FloorPlan& current, PhotoRooms way,
                        const QList<std::optional<QString>>& chosenNames, const QStringList& boardRooms);

}  // namespace corvane::models
