#pragma once

#include "models/core/timestamp.h"
#include "models/rooms/room_state.h"
#include "platform/preferences/preference_store.h"

#include <QMap>

#include <functional>
#include <optional>

namespace corvane::services {

// Each room's current state and a cached copy of the configured room states.
// Holds nothing itself: every call reads the preference store anew.
class RoomStateStore {
public:
    static constexpr const char* kStatesKey = "room_states_v1";
    static constexpr const char* kListKey = "room_state_list_v1";
    static constexpr const char* kOldColumnPickKey = "room_column_pick_v1";
    using Clock = std::function<models::Timestamp()>;

    explicit RoomStateStore(platform::PreferenceStore& prefs, Clock now = {});

    QMap<QString, models::RoomStateEntry> all() const;
    // Nothing happens for a blank room or state id.
    platform::PrefStatus setRoomState(const QString& room, const QString& stateId, const QString& label,
                                      std::optional<models::Timestamp> at = std::nullopt);
    QList<models::RoomStateButton> cachedList() const;
    platform::PrefStatus setCachedList(const QList<models::RoomStateButton>& buttons);
    platform::PrefStatus clear();

private:
    platform::PreferenceStore& _prefs;
    Clock _now;
};

}  // namespace corvane::services
