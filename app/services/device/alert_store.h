#pragma once

// How this computer alerts: the sound, the notification, and the window coming
// forward or shrinking. A stateless facade over the preference store. Getters are
// guarded (a fixed answer when the store fails or a key holds a value of another
// kind); setters hand the failure to the caller.

#include "platform/preferences/preference_store.h"

#include <QCoroTask>

namespace corvane::services {

class AlertStore {
public:
    using Status = platform::PrefStatus;

    explicit AlertStore(platform::PreferenceStore& prefs) : _prefs(&prefs) {}

    QCoro::Task<double> alertVolume();  // within 0.25 to 1.0
    QCoro::Task<Status> setAlertVolume(double volume);
    QCoro::Task<bool> alertRepeat();
    QCoro::Task<Status> setAlertRepeat(bool repeat);
    QCoro::Task<bool> alertSoundMuted();
    QCoro::Task<Status> setAlertSoundMuted(bool muted);
    QCoro::Task<bool> buttonSoundsOnly();
    QCoro::Task<Status> setButtonSoundsOnly(bool only);
    QCoro::Task<bool> notificationShowMessage();
    QCoro::Task<Status> setNotificationShowMessage(bool show);

    // The window.
    QCoro::Task<bool> bringToFrontOnSignal();
    QCoro::Task<Status> setBringToFrontOnSignal(bool bring);
    QCoro::Task<bool> miniWindow();
    QCoro::Task<Status> setMiniWindow(bool mini);
    QCoro::Task<bool> miniAfterSend();
    QCoro::Task<Status> setMiniAfterSend(bool mini);

private:
    platform::PreferenceStore* _prefs;
};

}  // namespace corvane::services
