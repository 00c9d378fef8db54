#pragma once

// What a signed-in role may do.

#include "models/core/json_read.h"

#include <QString>

#include <optional>

namespace corvane::models {

// A role the server does not report counts as `unknown`.
enum class Role { owner, admin, member, unknown };

enum class Capability {
    sendPage,
    acknowledgePage,
    chooseListeningChannels,
    chooseSendChannel,
    deviceLocalPrefs,
    accountSettings,
    editBoard,
    editEmergencyLayout,
    manageChannels,
    editChannelPreferences,
    editRooms,
    editQuickReplies,
    applyStarter,
    designFloor,
    resetNumbers,
    manageTeam,
    billing,
};

struct RoleLabel {
    // "owner", "admin", "member"; none for `unknown`.
    static std::optional<QString> wire(Role role);
    // "Owner", "Admin", "Member"; none for `unknown`.
    static std::optional<QString> display(Role role);
    // The value's own name, "unknown" included.
    static QString name(Role role);
};

// Owner: everything. Admin and unknown: everything but billing. Member: sending,
// acknowledging, choosing channels and the device's own preferences.
bool can(Role role, Capability capability);

// Null gives `unknown`; otherwise the value's text form, trimmed and lower-cased,
// names the role, and any other text is `unknown`.
Role parseRole(const Json* value);
Role parseRole(const std::optional<QString>& text);

}  // namespace corvane::models
