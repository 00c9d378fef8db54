#pragma once

#include "platform/timers/timer_handle.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <optional>

namespace corvane::screens {

class MainShell;

// The loaders that copy the device options and the account's settings into the
// main screen's state. Each reads first and applies only while the screen is
// still shown; a screen that went away meanwhile changes nothing. It lives with
// the screen's widget and touches only the shell after a wait.
class MainSettingsLoader final : public QObject {
    Q_OBJECT

public:
    // Reads of the account settings stand at least this far apart.
    static constexpr std::chrono::milliseconds kAccountSettingsSpacing{30000};

    explicit MainSettingsLoader(MainShell& screen);
    ~MainSettingsLoader() override;

    QCoro::Task<void> loadStripTextSize();
    // Also shrinks the selection to the system channels when the switcher is hidden.
    QCoro::Task<void> loadChannelSwitcherHidden();
    QCoro::Task<void> loadEmergencyHidden();
    QCoro::Task<void> loadRoomCardPrefs();
    // The stored flag, settled once from an answered floor-plan lookup.
    QCoro::Task<bool> resolveSimpleMode();
    QCoro::Task<void> loadSoundPack();
    QCoro::Task<void> loadAccountSettings();
    QCoro::Task<void> loadMyDeviceId();
    // Reads the account settings now, or once the spacing since the last read is over.
    void refreshAccountSettingsSoon();
    // A read of the account settings waits for the spacing.
    bool accountSettingsDeferred() const { return _accountSettingsTimer.isActive(); }
    QCoro::Task<void> seedAccountDefaults();
    // Every device option again, in the order the setup screen's return asks for.
    QCoro::Task<void> reloadDeviceOptions();
    void stop();

private:
    QPointer<MainShell> _screen;
    platform::TimerHandle _accountSettingsTimer;
    // On the screen's monotonic clock.
    std::optional<std::chrono::milliseconds> _accountSettingsLoadedAt;
};

}  // namespace corvane::screens
