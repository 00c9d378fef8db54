#pragma once

#include "models/layout/device_options.h"
#include "platform/timers/timer_handle.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <optional>

namespace corvane::screens {

class MainShell;

// The loaders of the main screen's state: the device options (read once by their
// service, then followed), the view they settle and the account's settings. Each
// reads first and applies only while the screen is still shown; a screen that went
// away meanwhile changes nothing. It lives with the screen's widget and touches
// only the shell after a wait.
class MainSettingsLoader final : public QObject {
    Q_OBJECT

public:
    // Reads of the account settings stand at least this far apart.
    static constexpr std::chrono::milliseconds kAccountSettingsSpacing{30000};

    explicit MainSettingsLoader(MainShell& screen);
    ~MainSettingsLoader() override;

    // Reads the device options unless their service has, and has the parts apply them;
    // from then on every change of the options is applied at once.
    QCoro::Task<void> loadDeviceOptions();
    // Settles simple mode and the main view it allows, then has the parts apply the options.
    QCoro::Task<void> settleMainView();
    // The stored flag, settled once from an answered floor-plan lookup.
    QCoro::Task<bool> resolveSimpleMode();
    QCoro::Task<void> loadAccountSettings();
    QCoro::Task<void> loadMyDeviceId();
    // Reads the account settings now, or once the spacing since the last read is over.
    void refreshAccountSettingsSoon();
    // A read of the account settings waits for the spacing.
    bool accountSettingsDeferred() const { return _accountSettingsTimer.isActive(); }
    QCoro::Task<void> seedAccountDefaults();
    void stop();

private:
    // A changed option: the view simple mode allows, the selection a hidden switcher
    // allows and the wake lock follow it, then the parts apply it.
    QCoro::Task<void> _followDeviceOptions();

    QPointer<MainShell> _screen;
    platform::TimerHandle _accountSettingsTimer;
    // On the screen's monotonic clock.
    std::optional<std::chrono::milliseconds> _accountSettingsLoadedAt;
    // The options the screen applied last.
    std::optional<models::DeviceOptions> _applied;
    // The main view has been settled once: from then on simple mode moves it.
    bool _viewSettled = false;
};

}  // namespace corvane::screens
