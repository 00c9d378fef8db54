/*
 * Reads and writes the alert and window settings through the preference store, one key per
 * setting. Volume is limited on both reading and writing, while the switches share guardedFlag for
 * reading and writeFlag for writing. Nothing is cached, so each getter asks the store again. No
 * body awaits anything, so each task has already finished when the caller gets it.
 */
#include "services/device/alert_store.h"

#include "services/device/device_prefs.h"

#include <algorithm>
#include <cmath>

namespace corvane::services {

namespace {

using device_prefs::guardedFlag;
using device_prefs::key;

// These names identify stored values: after a rename, a choice saved under the old name is no
// longer found.
constexpr auto kAlertVolume = "alert_volume_v1";
constexpr auto kAlertRepeat = "alert_repeat_v1";
constexpr auto kAlertSoundMuted = "alert_sound_muted_v1";
constexpr auto kButtonSoundsOnly = "alert_button_sounds_only_v1";
constexpr auto kNotificationShowMessage = "notification_show_message_v1";
constexpr auto kBringToFront = "window_bring_to_front_v1";
constexpr auto kMiniWindow = "window_mini_v1";
constexpr auto kMiniAfterSend = "window_mini_after_send_v1";

// Quieter than 0.25 is easy to miss in a busy office; the default sits mid-range.
constexpr double kMinAlertVolume = 0.25;
constexpr double kMaxAlertVolume = 1.0;
constexpr double kDefaultAlertVolume = 0.55;

// Out-of-range values move to the nearest limit: 0.1 becomes 0.25 and 1.4 becomes 1.0.
double clampVolume(double volume) { return std::clamp(volume, kMinAlertVolume, kMaxAlertVolume); }

}  // namespace

QCoro::Task<double> AlertStore::alertVolume() {
    auto read = _prefs->readReal(key(kAlertVolume));
    // A failed read, an unset key and a NaN all give the default of 0.55. NaN needs its own test
    // because clamping does not turn it into a usable number.
    if (!read || !read.value() || std::isnan(*read.value())) co_return kDefaultAlertVolume;
    // Limited again on reading, so a stored value outside the range never reaches the caller.
    co_return clampVolume(*read.value());
}

QCoro::Task<AlertStore::Status> AlertStore::setAlertVolume(double volume) {
    co_return _prefs->writeReal(key(kAlertVolume), clampVolume(volume));
}

QCoro::Task<bool> AlertStore::alertRepeat() { co_return guardedFlag(*_prefs, kAlertRepeat, false, false); }
QCoro::Task<AlertStore::Status> AlertStore::setAlertRepeat(bool repeat) {
    co_return _prefs->writeFlag(key(kAlertRepeat), repeat);
}

QCoro::Task<bool> AlertStore::alertSoundMuted() { co_return guardedFlag(*_prefs, kAlertSoundMuted, false, false); }
QCoro::Task<AlertStore::Status> AlertStore::setAlertSoundMuted(bool muted) {
    co_return _prefs->writeFlag(key(kAlertSoundMuted), muted);
}

QCoro::Task<bool> AlertStore::buttonSoundsOnly() { co_return guardedFlag(*_prefs, kButtonSoundsOnly, false, false); }
QCoro::Task<AlertStore::Status> AlertStore::setButtonSoundsOnly(bool only) {
    co_return _prefs->writeFlag(key(kButtonSoundsOnly), only);
}

QCoro::Task<bool> AlertStore::notificationShowMessage() {
    // The two fallback arguments differ here, so their order matters, unlike in the other getters.
    co_return guardedFlag(*_prefs, kNotificationShowMessage, true, false);
}
QCoro::Task<AlertStore::Status> AlertStore::setNotificationShowMessage(bool show) {
    co_return _prefs->writeFlag(key(kNotificationShowMessage), show);
}

// ---- window

QCoro::Task<bool> AlertStore::bringToFrontOnSignal() { co_return guardedFlag(*_prefs, kBringToFront, false, false); }
QCoro::Task<AlertStore::Status> AlertStore::setBringToFrontOnSignal(bool bring) {
    co_return _prefs->writeFlag(key(kBringToFront), bring);
}

QCoro::Task<bool> AlertStore::miniWindow() { co_return guardedFlag(*_prefs, kMiniWindow, false, false); }
QCoro::Task<AlertStore::Status> AlertStore::setMiniWindow(bool mini) {
    co_return _prefs->writeFlag(key(kMiniWindow), mini);
}

// Both fallbacks are true, whereas the other switches pass false for at least one.
QCoro::Task<bool> AlertStore::miniAfterSend() { co_return guardedFlag(*_prefs, kMiniAfterSend, true, true); }
QCoro::Task<AlertStore::Status> AlertStore::setMiniAfterSend(bool mini) {
    co_return _prefs->writeFlag(key(kMiniAfterSend), mini);
}

}  // namespace corvane::services
