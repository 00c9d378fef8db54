#pragma once

// What belongs to this computer only, gathered for callers that need several of its
// parts: who it is and which accounts it knows (DeviceIdentityStore), the channels it
// listens to (ChannelChoiceStore), how its main screen looks (MainScreenStore), and
// how it alerts and its window behaves (AlertStore). Each part is a stateless facade
// over the preference store and can be used on its own; so can this one: create it
// where needed, await one operation, drop it.

#include "services/device/alert_store.h"
#include "services/device/channel_choice_store.h"
#include "services/device/device_identity_store.h"
#include "services/device/main_screen_store.h"

namespace corvane::services {

class DeviceStore : public DeviceIdentityStore, public ChannelChoiceStore, public MainScreenStore, public AlertStore {
public:
    template <typename T>
    using Result = platform::PrefResult<T>;
    using Status = platform::PrefStatus;

    explicit DeviceStore(platform::PreferenceStore& prefs)
        : DeviceIdentityStore(prefs), ChannelChoiceStore(prefs), MainScreenStore(prefs), AlertStore(prefs) {}
};

}  // namespace corvane::services
