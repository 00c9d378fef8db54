#pragma once

#include "screens/main/shell/main_board_fields.h"
#include "screens/main/shell/main_header_fields.h"
#include "screens/main/shell/main_incoming_fields.h"
#include "screens/main/shell/main_views_fields.h"
#include "screens/main/shell/main_wiring_fields.h"
#include "services/device/device_store.h"
#include "services/stores/device_choice_stores.h"
#include "services/stores/layout_cache_store.h"

#include <QObject>

namespace corvane::platform {
class PreferenceStore;
}

namespace corvane::screens {

// The main screen's single state object: every field the screen shows and acts
// on, grouped by area, the device stores made with it, and the changes other
// parts of the screen follow. Construction starts nothing.
//
// Fields are written directly; whoever writes one that others follow calls its
// setter (or emits its signal) so the areas that show it refresh.
class MainScreenState final : public QObject {
    Q_OBJECT

public:
    explicit MainScreenState(platform::PreferenceStore& prefs, QObject* parent = nullptr);
    ~MainScreenState() override;

    MainWiringFields wiring;
    MainHeaderFields header;
    MainIncomingFields incoming;
    MainBoardFields board;
    MainViewsFields views;

    // Made with the state.
    services::DeviceStore _deviceStore;
    services::KnownEmergencyIdsStore _knownEmergencyIdsStore;
    services::LayoutPresetStore _presetStore;
    services::LayoutCacheStore _layoutCache;
    services::EmergencyLayoutCacheStore _emergencyLayoutCache;

    void setConnectionState(services::PageConnectionState state);
    void setReconnectLevel(int level);
    void setLongOutage(bool longOutage);
    void setMainView(services::MainView view);
    void setSendChannelBusy(bool busy);
    void setWarmingUp(bool warmingUp);

    // Every timer field stops.
    void cancelTimers();
    // How many timer fields are pending.
    int activeTimers() const;

signals:
    void connectionStateChanged(corvane::services::PageConnectionState state);
    void reconnectLevelChanged(int level);
    void longOutageChanged(bool longOutage);
    void mainViewChanged(corvane::services::MainView view);
    void sendChannelBusyChanged(bool busy);
    void warmingUpChanged(bool warmingUp);
    // The device options were read again and applied in one go.
    void deviceOptionsLoaded();
    // The account settings fields were applied.
    void accountSettingsLoaded();
    // The page service's channels, selection or send channel changed.
    void channelsChanged();
    // The page in the banner came or went (`incoming._incoming`).
    void incomingChanged();
    // A room-state picker opened or closed (`views._pickedRoom`).
    void pickedRoomChanged();
    // The audio primer's state changed (the sound chip follows it).
    void primerChanged();
};

}  // namespace corvane::screens
