#pragma once

#include <QCoroTask>
#include <QPointer>

#include <chrono>

namespace corvane::screens {

class MainShell;

// The loaders that copy the device options and the account's settings into the
// main screen's state. Each reads first and applies only while the screen is
// still shown; a screen that went away meanwhile changes nothing. They take
// the screen by a guarded pointer and touch nothing else after a wait.
class MainSettingsLoader {
public:
    // Reads of the account settings stand at least this far apart.
    static constexpr std::chrono::milliseconds kAccountSettingsSpacing{30000};

    static QCoro::Task<void> _loadStripTextSize(QPointer<MainShell> screen);
    // Also shrinks the selection to the system channels when the switcher is hidden.
    static QCoro::Task<void> _loadChannelSwitcherHidden(QPointer<MainShell> screen);
    static QCoro::Task<void> _loadEmergencyHidden(QPointer<MainShell> screen);
    static QCoro::Task<void> _loadRoomCardPrefs(QPointer<MainShell> screen);
    // The stored flag, settled once from an answered floor-plan lookup.
    static QCoro::Task<bool> _resolveSimpleMode(QPointer<MainShell> screen);
    static QCoro::Task<void> _loadSoundPack(QPointer<MainShell> screen);
    static QCoro::Task<void> _loadAccountSettings(QPointer<MainShell> screen);
    static QCoro::Task<void> _loadMyDeviceId(QPointer<MainShell> screen);
    static void _refreshAccountSettingsSoon(MainShell& screen);
    static QCoro::Task<void> _seedAccountDefaults(QPointer<MainShell> screen);
    // Every device option again, in the order the setup screen's return asks for.
    static QCoro::Task<void> reloadDeviceOptions(QPointer<MainShell> screen);
};

}  // namespace corvane::screens
