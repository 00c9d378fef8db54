#pragma once

// This device's options, read from its preference store and written back
// there. Each loader reads one option and, while the tab lives, shows it; none
// writes anything. Each handler shows the new value at once and writes it
// without waiting; a failed write is not reported (the value stays as chosen
// until the tab is opened again).

#include "models/layout/packs.h"

#include <QCoroTask>
#include <QObject>

namespace corvane::services {
class DeviceStore;
}

namespace corvane::screens::setup {

class SetupContext;

// The device options as last read or chosen; the start values are the
// defaults shown until the reads arrive.
struct DeviceOptions {
    bool emergencyHidden = false;
    bool channelSwitcherHidden = false;
    bool roomCardShowLastSignal = false;
    bool roomCardsOnMain = false;
    bool quickRepliesShown = true;
    bool roomCardTimerFill = true;
    bool simpleMode = false;
    models::StripTextSize stripTextSize = models::StripTextSize::normal;
    bool screenAwake = true;
    bool notificationShowMessage = true;
    models::SoundPack soundPack = models::SoundPack::classic;
    bool alertSoundMuted = false;
    bool alertRepeat = false;
    bool bringToFront = false;
    bool miniAfterSend = true;
    bool buttonSoundsOnly = false;
    double alertVolume = 0.55;

    bool operator==(const DeviceOptions&) const = default;
};

class DeviceSettings final : public QObject {
    Q_OBJECT

public:
    DeviceSettings(SetupContext& context, QObject* parent = nullptr);

    const DeviceOptions& options() const { return _options; }

    // The loaders, each started without waiting by the screen's opening.
    QCoro::Task<void> loadEmergencyHidden();
    QCoro::Task<void> loadChannelSwitcherHidden();
    QCoro::Task<void> loadRoomCardPrefs();
    QCoro::Task<void> loadStripTextSize();
    QCoro::Task<void> loadScreenAwake();
    QCoro::Task<void> loadNotificationShowMessage();
    QCoro::Task<void> loadSoundPack();
    QCoro::Task<void> loadAlertSoundMuted();
    QCoro::Task<void> loadAlertRepeat();
    QCoro::Task<void> loadBringToFront();
    QCoro::Task<void> loadMiniAfterSend();
    QCoro::Task<void> loadButtonSoundsOnly();
    QCoro::Task<void> loadAlertVolume();

    // The handlers, each given the new value.
    void toggleSimpleMode(bool on);
    void toggleRoomCardsOnMain(bool on);
    void toggleRoomCardLastSignal(bool on);
    void toggleQuickRepliesShown(bool on);
    void toggleRoomCardTimerFill(bool fill);
    void toggleEmergencyHidden(bool hidden);
    void toggleChannelSwitcherHidden(bool hidden);
    void pickStripTextSize(models::StripTextSize size);
    void toggleScreenAwake(bool awake);
    void toggleNotificationShowMessage(bool show);
    void toggleBringToFront(bool bring);
    void toggleMiniAfterSend(bool mini);
    void toggleAlertSoundMuted(bool muted);
    void toggleAlertRepeat(bool repeat);
    void toggleButtonSoundsOnly(bool only);
    void setAlertVolume(double volume);
    QCoro::Task<void> pickSoundPack(models::SoundPack pack);

signals:
    // The room-card options arrived: the account's room timers load next.
    void roomCardPrefsLoaded();
    void optionsChanged();

private:
    template <typename T, typename Read>
    QCoro::Task<void> _loadInto(T DeviceOptions::*field, Read read);
    template <typename Write>
    void _write(Write write, const char* what);
    void _set(const DeviceOptions& options);

    SetupContext& _context;
    DeviceOptions _options;
};

}  // namespace corvane::screens::setup
