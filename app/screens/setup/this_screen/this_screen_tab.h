#pragma once

// The This device only tab: the options of this computer, read from its
// preference store. Each loader reads one option and, while the tab lives,
// shows it; none writes anything.

#include "models/layout/packs.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace corvane::screens::setup {

class SetupContext;

// The device options as last read; the start values are the defaults shown
// until the reads arrive.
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

class ThisScreenTab final : public QWidget {
    Q_OBJECT

public:
    ThisScreenTab(SetupContext& context, QWidget* parent = nullptr);

    const DeviceOptions& options() const { return _options; }
    // Follows the role: the scope line shows only for a role that edits the board.
    void refresh();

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

signals:
    // The room-card options arrived: the account's room timers load next.
    void roomCardPrefsLoaded();
    void optionsChanged();

private:
    template <typename T, typename Read>
    QCoro::Task<void> _loadInto(T DeviceOptions::*field, Read read);
    void _set(const DeviceOptions& options);

    SetupContext& _context;
    DeviceOptions _options;
    QLabel* _scope = nullptr;
    QLabel* _summary = nullptr;
};

}  // namespace corvane::screens::setup
