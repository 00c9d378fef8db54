#pragma once

// What belongs to this computer only: its identity and name, the account it last
// signed in to, the channels it listens to, how its main screen looks, how it
// alerts and how its window behaves. A stateless facade over the preference
// store: create one where needed, await one operation, drop it.
//
// Guarded getters answer a fixed value when the store fails or a key holds a
// value of another kind; unguarded getters (PrefResult) and every setter hand the
// failure to the caller.

#include "models/core/main_view.h"
#include "models/layout/packs.h"
#include "platform/preferences/preference_store.h"

#include <QCoroTask>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::services {

class DeviceStore {
public:
    template <typename T>
    using Result = platform::PrefResult<T>;
    using Status = platform::PrefStatus;

    explicit DeviceStore(platform::PreferenceStore& prefs) : _prefs(&prefs) {}

    // Device id + "." + account id.
    static QString registrationKey(const QString& deviceId, const QString& accountId);

    // Identity and accounts (unguarded).
    QCoro::Task<Result<QString>> deviceId();  // made once with newGuid, never empty
    QCoro::Task<Result<QString>> deviceName();
    QCoro::Task<Status> setDeviceName(QString name);  // stored trimmed
    QCoro::Task<Result<std::optional<QString>>> chosenAccount();
    QCoro::Task<Status> setChosenAccount(std::optional<QString> accountId);  // null or empty removes
    QCoro::Task<Result<std::optional<QString>>> lastAccount();
    QCoro::Task<Status> setLastAccount(QString account);
    QCoro::Task<Result<std::optional<QString>>> lastAccountUid();
    QCoro::Task<Status> setLastAccountUid(QString uid);
    QCoro::Task<Status> markRegistered(QString deviceId);

    // Channels (unguarded).
    QCoro::Task<Result<QStringList>> selectedChannels();
    // Written in the given order, each id once.
    QCoro::Task<Status> setSelectedChannels(QStringList channelIds);
    QCoro::Task<Result<bool>> selectionOwned();
    QCoro::Task<Status> setSelectionOwned();  // sets true
    QCoro::Task<Result<bool>> accountUnpinMigrated();
    QCoro::Task<Status> setAccountUnpinMigrated();  // sets true
    // Channel id to display name; bad stored content reads as the empty map.
    QCoro::Task<Result<QMap<QString, QString>>> channelNames();
    QCoro::Task<Status> setChannelNames(QMap<QString, QString> names);
    QCoro::Task<Result<QSet<QString>>> mutedChannels();
    QCoro::Task<Status> setChannelMuted(QString channelId, bool muted);

    // Registration and seeding marks (unguarded), keyed by registrationKey.
    QCoro::Task<Result<QSet<QString>>> registeredAccounts();
    QCoro::Task<Status> addRegisteredAccount(QString key);
    QCoro::Task<Result<QSet<QString>>> seededAccounts();
    QCoro::Task<Status> addSeededAccount(QString key);
    QCoro::Task<Result<QSet<QString>>> listsSeededAccounts();
    QCoro::Task<Status> addListsSeededAccount(QString key);

    // Local network and history board (unguarded).
    QCoro::Task<Result<bool>> lanEnabled();
    QCoro::Task<Status> setLanEnabled(bool on);
    QCoro::Task<Result<bool>> boardHideAcked();
    QCoro::Task<Status> setBoardHideAcked(bool hide);

    // Main screen (guarded).
    QCoro::Task<std::optional<bool>> simpleMode();  // null until settled
    QCoro::Task<Status> setSimpleMode(bool on);
    QCoro::Task<MainView> mainView();
    QCoro::Task<Status> setMainView(MainView view);
    QCoro::Task<models::StripTextSize> recentStripTextSize();
    QCoro::Task<Status> setRecentStripTextSize(models::StripTextSize size);
    QCoro::Task<bool> historyPaneShown();
    QCoro::Task<Status> setHistoryPaneShown(bool shown);
    QCoro::Task<double> historyPaneWidth();
    QCoro::Task<Status> setHistoryPaneWidth(double width);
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
    QCoro::Task<bool> screenAwake();
    QCoro::Task<Status> setScreenAwake(bool awake);
    QCoro::Task<bool> channelSwitcherHidden();
    QCoro::Task<Status> setChannelSwitcherHidden(bool hidden);
    QCoro::Task<bool> emergencyButtonHidden();
    QCoro::Task<Status> setEmergencyButtonHidden(bool hidden);

    // Alerts (guarded).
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

    // Window (guarded).
    QCoro::Task<bool> bringToFrontOnSignal();
    QCoro::Task<Status> setBringToFrontOnSignal(bool bring);
    QCoro::Task<bool> miniWindow();
    QCoro::Task<Status> setMiniWindow(bool mini);
    QCoro::Task<bool> miniAfterSend();
    QCoro::Task<Status> setMiniAfterSend(bool mini);

    // Composite operations. The clears remove every key they can and report the
    // first failure.
    QCoro::Task<Status> clearAccountScoped();
    QCoro::Task<Status> clearLastAccount();
    // Start-up rule: an existing install without a simple-mode choice gets false.
    // Never fails.
    QCoro::Task<void> settleSimpleModeForExistingScreen();

private:
    bool guardedFlag(const char* key, bool absent, bool unreadable) const;
    double guardedReal(const char* key, double absent) const;
    Result<bool> flagOr(const char* key, bool absent) const;
    Result<QSet<QString>> textSet(const char* key) const;
    Status addToList(const char* key, const QString& entry);
    Status removeAll(std::initializer_list<const char*> keys);

    platform::PreferenceStore* _prefs;
};

}  // namespace corvane::services
