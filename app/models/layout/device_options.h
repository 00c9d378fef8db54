#pragma once

#include "models/layout/packs.h"

namespace corvane::models {

// This computer's own options, set on This device and followed by the screens.
// The start values are the defaults shown until the store has been read.
struct DeviceOptions {
    bool emergencyHidden = false;
    bool channelSwitcherHidden = false;
    bool roomCardShowLastSignal = false;
    bool roomCardsOnMain = false;
    bool quickRepliesShown = true;
    bool roomCardTimerFill = true;
    bool simpleMode = false;
    StripTextSize stripTextSize = StripTextSize::normal;
    bool screenAwake = true;
    bool notificationShowMessage = true;
    SoundPack soundPack = SoundPack::classic;
    bool alertSoundMuted = false;
    bool alertRepeat = false;
    bool bringToFront = false;
    bool miniAfterSend = true;
    bool buttonSoundsOnly = false;
    double alertVolume = 0.55;
    // Chosen on the main screen and the rooms surface themselves.
    bool historyPaneShown = false;
    double historyPaneWidth = 340;
    bool roomsFloorPlanView = true;

    bool operator==(const DeviceOptions&) const = default;
};

}  // namespace corvane::models
