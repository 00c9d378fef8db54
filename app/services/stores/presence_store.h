#pragma once

#include "models/core/timestamp.h"
#include "models/people/presence.h"
#include "models/people/presence_map.h"
#include "platform/preferences/preference_store.h"

#include <functional>
#include <optional>

namespace corvane::services {

// Everyone's presence as this computer last heard of it. Holds nothing itself:
// every call reads the preference store anew.
class PresenceStore {
public:
    static constexpr const char* kKey = "presence_v1";
    using Clock = std::function<models::Timestamp()>;

    explicit PresenceStore(platform::PreferenceStore& prefs, Clock now = {});

    // Keyed by each presence's own key; people gone long ago are pruned.
    models::PresenceMap all() const;
    platform::PrefStatus put(const models::Presence& presence);
    // Stores a move heard from another computer when it is newer than what is
    // held (and, for a patient, after any numbers reset). Whether it stored.
    platform::PrefResult<bool> apply(const models::Presence& presence);
    // Whether the store holds this very move: after `apply` answered false
    // because another reader of the same store had stored it first.
    bool holds(const models::Presence& presence) const;
    // Stores a move heard from another computer and says whether a view now
    // showing |shown| for that person should show it: when the store took it,
    // or when another reader of the store took it first and it is newer.
    platform::PrefResult<bool> accept(const models::Presence& move, const std::optional<models::Presence>& shown);
    platform::PrefStatus clear();

private:
    platform::PrefStatus _write(const models::PresenceMap& map);

    platform::PreferenceStore& _prefs;
    Clock _now;
};

}  // namespace corvane::services
