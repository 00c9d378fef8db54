#pragma once

#include "models/layout/packs.h"
#include "screens/main/shell/main_timer.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace corvane::screens {

// The device options and account settings the screen lays itself out with, and
// the cloud probe of a session started without the cloud.
struct MainHeaderFields {
    // Device options.
    bool _channelSwitcherHidden = false;
    models::StripTextSize _stripTextSize = models::StripTextSize::normal;
    bool _sendChannelBusy = false;
    bool _roomCardsOnMain = false;
    bool _cardShowLastSignal = false;
    bool _cardTimerFill = true;
    bool _simpleMode = false;
    bool _historyPaneShown = false;
    double _historyPaneWidth = 340;
    bool _quickRepliesShown = true;
    bool _emergencyHidden = false;
    models::SoundPack _soundPack = models::SoundPack::classic;
    std::optional<QString> _myDeviceId;

    // Account settings.
    QList<int> _roomTimers = {300, 600, 900, 1200, 1800, 2700, 3600};
    bool _pagesPlacePatients = false;
    bool _offerReplies = true;
    bool _multipleRooms = false;
    // On the screen's monotonic clock.
    std::optional<std::chrono::milliseconds> _accountSettingsLoadedAt;
    MainTimer _accountSettingsTimer;

    // Cloud probe.
    MainTimer _cloudProbeTimer;
    bool _probing = false;
    bool _routedBack = false;
};

}  // namespace corvane::screens
