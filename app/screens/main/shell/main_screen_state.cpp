#include "screens/main/shell/main_screen_state.h"

#include "platform/preferences/preference_store.h"

namespace corvane::screens {

MainScreenState::MainScreenState(platform::PreferenceStore& prefs, QObject* parent)
    : QObject(parent),
      _deviceStore(prefs),
      _knownEmergencyIdsStore(prefs),
      _presetStore(prefs),
      _layoutCache(prefs),
      _emergencyLayoutCache(prefs) {}

MainScreenState::~MainScreenState() { cancelTimers(); }

void MainScreenState::setConnectionState(services::PageConnectionState state) {
    if (wiring._connectionState == state) return;
    wiring._connectionState = state;
    emit connectionStateChanged(state);
}

void MainScreenState::setReconnectLevel(int level) {
    if (wiring._reconnectLevel == level) return;
    wiring._reconnectLevel = level;
    emit reconnectLevelChanged(level);
}

void MainScreenState::setLongOutage(bool longOutage) {
    if (wiring._longOutage == longOutage) return;
    wiring._longOutage = longOutage;
    emit longOutageChanged(longOutage);
}

void MainScreenState::setMainView(services::MainView view) {
    if (views._mainView == view) return;
    views._mainView = view;
    emit mainViewChanged(view);
}

void MainScreenState::setSendChannelBusy(bool busy) {
    if (header._sendChannelBusy == busy) return;
    header._sendChannelBusy = busy;
    emit sendChannelBusyChanged(busy);
}

void MainScreenState::setWarmingUp(bool warmingUp) {
    if (wiring._warmingUp == warmingUp) return;
    wiring._warmingUp = warmingUp;
    emit warmingUpChanged(warmingUp);
}

void MainScreenState::cancelTimers() {
    for (MainTimer* timer :
         {&wiring._warmUpTimer, &header._accountSettingsTimer, &header._cloudProbeTimer, &incoming._dismissTimer,
          &incoming._alertRepeatTimer, &incoming._readPassTimer, &board._layoutRetryTimer})
        timer->cancel();
}

int MainScreenState::activeTimers() const {
    int count = 0;
    for (const MainTimer* timer :
         {&wiring._warmUpTimer, &header._accountSettingsTimer, &header._cloudProbeTimer, &incoming._dismissTimer,
          &incoming._alertRepeatTimer, &incoming._readPassTimer, &board._layoutRetryTimer})
        if (timer->isActive()) ++count;
    return count;
}

}  // namespace corvane::screens
