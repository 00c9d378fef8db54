#pragma once

// What the parts around the incoming part do for incoming pages. The desktop
// window's and the floor's parts are made after the incoming part, so they hand
// theirs in once made (`IncomingController::attachViews`).

#include "models/signals/signal_notification.h"

#include <QCoroTask>

#include <functional>

namespace corvane::screens {

// What the floor does for a going answer; each may be left empty.
struct IncomingFloorHooks {
    // The page names one staff member and one room.
    std::function<bool(const models::NotifySignalBroadcasted&)> hasPagedTarget;
    // Carries out a going answer on the floor: picks up, moves the paged staff
    // member to the paged room and marks them in.
    std::function<QCoro::Task<void>(models::NotifySignalBroadcasted)> followTarget;
};

// What the desktop window does for incoming pages; every member may be left empty.
struct IncomingDesktopHooks {
    // The compact panel is showing.
    std::function<bool()> showsPanel;
    // The desktop intent is the full desktop window.
    std::function<bool()> fullDesktop;
    // Leaves the compact panel for an emergency, and returns to it once acknowledged.
    std::function<void(const models::NotifySignalBroadcasted&)> suspendMiniForEmergency;
    std::function<void(const models::NotifySignalBroadcasted&)> resumeMiniAfterEmergency;
};

// What the rest of the main screen tells the controller; every member may be left empty.
struct IncomingHooks {
    IncomingDesktopHooks desktop;
    IncomingFloorHooks floor;
    // The patient undo bar is live (then a sent quick reply shows nothing).
    std::function<bool()> undoBarLive;
    // The signed-in role may edit quick replies.
    std::function<bool()> mayEditQuickReplies;
};

}  // namespace corvane::screens
