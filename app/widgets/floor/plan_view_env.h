#pragma once

// The floor plan's settings as its hosts give them: the clock, the side pane's
// width kept on this device, and a plan read from a photo by the assistant.

#include "models/core/timestamp.h"
#include "widgets/floor/photo/photo_plan_flow.h"
#include "widgets/floor/plan/floor_plan_view.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

namespace corvane::platform {
class PreferenceStore;
}

namespace corvane::widgets {

// The assistant's reading of a photographed plan, given the office's rooms.
using PhotoDraft = std::function<QCoro::Task<floor::PhotoDraftAnswer>(QByteArray png, QStringList roomNames)>;

struct PlanViewEnvDeps {
    // The device clock; the system's when unset.
    std::function<models::Timestamp()> now;
    // Where the side pane keeps its width; none: the default width, not kept.
    platform::PreferenceStore* prefs = nullptr;
    // The assistant's reading of a photographed plan; unset: no "From a photo".
    PhotoDraft photoDraft;
    // A red note for the photo flow's failures.
    std::function<void(QString text)> note;
};

FloorPlanViewEnv planViewEnv(PlanViewEnvDeps deps);

}  // namespace corvane::widgets
