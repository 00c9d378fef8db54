#pragma once

// How this computer's main screen looks: simple mode, the main view, panes, room
// cards, the history board and the screen's small switches. A stateless facade over
// the preference store. Getters are guarded (a fixed answer when the store fails or
// a key holds a value of another kind) except boardHideAcked; setters hand the
// failure to the caller.

#include "models/core/main_view.h"
#include "models/layout/packs.h"
#include "platform/preferences/preference_store.h"

#include <QCoroTask>

#include <optional>

namespace corvane::services {

class MainScreenStore {
public:
    template <typename T>
    using Result = platform::PrefResult<T>;
    using Status = platform::PrefStatus;

    explicit MainScreenStore(platform::PreferenceStore& prefs) : _prefs(&prefs) {}

    QCoro::Task<std::optional<bool>> simpleMode();  // null until settled
    QCoro::Task<Status> setSimpleMode(bool on);
    QCoro::Task<models::MainView> mainView();
    QCoro::Task<Status> setMainView(models::MainView view);
    QCoro::Task<models::StripTextSize> recentStripTextSize();
    QCoro::Task<Status> setRecentStripTextSize(models::StripTextSize size);
    QCoro::Task<bool> historyPaneShown();
    QCoro::Task<Status> setHistoryPaneShown(bool shown);
    QCoro::Task<double> historyPaneWidth();
    QCoro::Task<Status> setHistoryPaneWidth(double width);
    // The floor's pane width when none is stored.
    static constexpr double kDefaultFloorPaneWidth = 264.0;
    QCoro::Task<double> floorPaneWidth();
    QCoro::Task<Status> setFloorPaneWidth(double width);
    QCoro::Task<bool> quickRepliesShown();
    QCoro::Task<Status> setQuickRepliesShown(bool shown);
    QCoro::Task<bool> roomCardTimerFill();
    QCoro::Task<Status> setRoomCardTimerFill(bool fill);
    QCoro::Task<bool> roomCardShowLastSignal();
    QCoro::Task<Status> setRoomCardShowLastSignal(bool show);
    QCoro::Task<bool> roomCardsOnMain();
    QCoro::Task<Status> setRoomCardsOnMain(bool show);
    QCoro::Task<bool> roomsFloorPlanView();
    QCoro::Task<Status> setRoomsFloorPlanView(bool planView);
    QCoro::Task<bool> firstRunOffered();
    QCoro::Task<Status> setFirstRunOffered();  // sets true
    // A first-run starter cut short after its buttons: what it was ("Dental office") and
    // the buttons it wrote (a key of their columns), so the next start offers it again to
    // finish while the board still holds them. Nothing when none is left unfinished.
    struct UnfinishedStarter {
        QString name;
        QString boardKey;
    };
    QCoro::Task<std::optional<UnfinishedStarter>> unfinishedStarter();
    QCoro::Task<Status> setUnfinishedStarter(std::optional<UnfinishedStarter> starter);
    QCoro::Task<bool> screenAwake();
    QCoro::Task<Status> setScreenAwake(bool awake);
    QCoro::Task<bool> channelSwitcherHidden();
    QCoro::Task<Status> setChannelSwitcherHidden(bool hidden);
    QCoro::Task<bool> emergencyButtonHidden();
    QCoro::Task<Status> setEmergencyButtonHidden(bool hidden);

    // History board (unguarded).
    QCoro::Task<Result<bool>> boardHideAcked();
    QCoro::Task<Status> setBoardHideAcked(bool hide);

    // Start-up rule: an existing install without a simple-mode choice gets false.
    // Never fails.
    QCoro::Task<void> settleSimpleModeForExistingScreen();

private:
    platform::PreferenceStore* _prefs;
};

}  // namespace corvane::services
