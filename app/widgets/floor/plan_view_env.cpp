#include "widgets/floor/plan_view_env.h"

#include "platform/unawaited_task.h"
#include "services/device/main_screen_store.h"

#include <QPointer>

namespace corvane::widgets {

namespace {
QCoro::Task<double> defaultPaneWidth() { co_return services::MainScreenStore::kDefaultFloorPaneWidth; }
}  // namespace

FloorPlanViewEnv planViewEnv(PlanViewEnvDeps deps) {
    FloorPlanViewEnv env;
    env.now = deps.now;
    if (deps.prefs) {
        // The view may outlive the preferences by a moment at a quit: then it reads the
        // default and writes nothing.
        const QPointer<platform::PreferenceStore> prefs(deps.prefs);
        env.loadPaneWidth = [prefs] {
            return prefs ? services::MainScreenStore(*prefs).floorPaneWidth() : defaultPaneWidth();
        };
        env.savePaneWidth = [prefs](double width) {
            if (!prefs) return;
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
