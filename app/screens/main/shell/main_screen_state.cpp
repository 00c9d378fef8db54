/*
 * Holds the values the main screen's parts share and signals when one is written. A setter stores
 * its value before it emits, so a slot that reads the getter already sees the new one. The device
 * options are not copied here but read through the service.
 */
#include "screens/main/shell/main_screen_state.h"

#include "services/device/device_options_service.h"

namespace corvane::screens {

MainScreenState::MainScreenState(services::DeviceOptionsService& deviceOptions, QObject* parent)
    : QObject(parent), _deviceOptions(deviceOptions) {}

MainScreenState::~MainScreenState() = default;

const models::DeviceOptions& MainScreenState::options() const { return _deviceOptions.options(); }

// Emits on each call, even with equal settings, since the signal reports a finished load and not a
// difference.
void MainScreenState::setAccountSettings(const MainAccountSettings& settings) {
    _accountSettings = settings;
    emit accountSettingsLoaded();
}

// An equal value returns early, so repeated reports of the same view do not make the listeners
// redo their work.
void MainScreenState::setMainView(models::MainView view) {
    if (_mainView == view) return;
    _mainView = view;
    emit mainViewChanged(view);
}

void MainScreenState::setConnectionState(services::PageConnectionState state) {
    if (_connectionState == state) return;
    _connectionState = state;
    emit connectionStateChanged(state);
}

void MainScreenState::setReconnectLevel(int level) {
    if (_reconnectLevel == level) return;
    _reconnectLevel = level;
    emit reconnectLevelChanged(level);
}

void MainScreenState::setLongOutage(bool longOutage) {
    if (_longOutage == longOutage) return;
    _longOutage = longOutage;
    emit longOutageChanged(longOutage);
}

void MainScreenState::setWarmingUp(bool warmingUp) {
    if (_warmingUp == warmingUp) return;
    _warmingUp = warmingUp;
    emit warmingUpChanged(warmingUp);
}

}  // namespace corvane::screens
