#include "widgets/floor/plan_view_env.h"

#include "platform/unawaited_task.h"
#include "services/device/main_screen_store.h"

namespace corvane::widgets {

FloorPlanViewEnv planViewEnv(PlanViewEnvDeps deps) {
    FloorPlanViewEnv env;
    env.now = deps.now;
    if (platform::PreferenceStore* prefs = deps.prefs) {
        env.loadPaneWidth = [prefs] { return services::MainScreenStore(*prefs).floorPaneWidth(); };
        env.savePaneWidth = [prefs](double width) {
            // The write ends before the store goes: it waits on nothing.
            platform::startUnawaited(services::MainScreenStore(*prefs).setFloorPaneWidth(width),
                                     QStringLiteral("floor plan: pane width"));
        };
    }
    if (deps.photoDraft) {
        floor::PhotoPlanFlowDeps photo;
        photo.pick = floor::pickPhotoFile;
        photo.draft = std::move(deps.photoDraft);
        photo.note = std::move(deps.note);
        env.fromPhoto = [photo](QWidget* context, models::FloorPlan plan, FloorPhotoRoomsAndPlan roomsAndPlan,
                                QStringList rooms) {
            return floor::floorPlanFromPhotoFlow(context, std::move(plan), std::move(roomsAndPlan), std::move(rooms),
                                                 photo);
        };
    }
    return env;
}

}  // namespace corvane::widgets
