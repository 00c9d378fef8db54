// The page service's board, channel, settings and history operations: each
// forwards to the collaborator that does the work.

#include "services/page/page_service.h"

namespace corvane::services {

// Passes calls about layouts, channels, settings and history on to the member objects that the
// constructor built over one shared session link. No function here is a coroutine: the
// collaborator's own task goes back to the caller, so its result or exception arrives without
// another frame in between. By-value class arguments are moved along because these parameters are
// gone once the function returns, while the work may still be suspended. Nothing here tests
// _closed or _life; the link gives the collaborators both. The hub wiring reads its channel names
// through the same _layouts, so a change to that cache reaches it too.
QCoro::Task<QList<models::ChannelItem>> SignalRPageService::channelItems() { return _layouts.channelItems(); }

QCoro::Task<QList<models::ChannelItem>> SignalRPageService::fetchChannelItemsUncached() {
    return _layouts.fetchChannelItemsUncached();
}

// The hub wiring was handed this same call by the constructor, so the cache can also be dropped
// from the hub side, between two calls of a screen.
void SignalRPageService::invalidateChannelCache() { _layouts.invalidateChannelCache(); }

QCoro::Task<std::optional<models::Layout>> SignalRPageService::mainLayout() { return _layouts.mainLayout(); }

QCoro::Task<std::optional<models::Layout>> SignalRPageService::layoutForChannel(QString channelId) {
    return _layouts.layoutForChannel(std::move(channelId));
}

QCoro::Task<std::optional<models::Layout>> SignalRPageService::emergencyLayout() { return _layouts.emergencyLayout(); }

QCoro::Task<std::optional<models::Layout>> SignalRPageService::queryLayoutById(QString layoutId) {
    return _layouts.queryLayoutById(std::move(layoutId));
}

// Answers with a LayoutRead where layoutForChannel gives a plain optional, so the two are not
// interchangeable for a caller.
QCoro::Task<LayoutRead> SignalRPageService::layoutForChannelChecked(QString channelId) {
    return _layouts.layoutForChannelChecked(std::move(channelId));
}

QCoro::Task<LayoutRead> SignalRPageService::emergencyLayoutChecked() { return _layouts.emergencyLayoutChecked(); }

QCoro::Task<bool> SignalRPageService::createLayout(QString layoutId, QString name, QList<models::LayoutItemSet> sets) {
    return _layouts.createLayout(std::move(layoutId), std::move(name), std::move(sets));
}

QCoro::Task<bool> SignalRPageService::replaceLayoutItemSets(QString layoutId, QList<models::LayoutItemSet> sets) {
    return _layouts.replaceLayoutItemSets(std::move(layoutId), std::move(sets));
}

// Both ids are plain strings, so swapping them still compiles; the channel comes first here and in
// setLayoutOverride.
QCoro::Task<bool> SignalRPageService::assignLayoutToChannel(QString channelId, QString layoutId) {
    return _layouts.assignLayoutToChannel(std::move(channelId), std::move(layoutId));
}

// Returns no task and no result, unlike assignLayoutToChannel, so a caller has nothing to await or
// test.
void SignalRPageService::setLayoutOverride(const QString& channelId, const QString& layoutId) {
    _layouts.setLayoutOverride(channelId, layoutId);
}

void SignalRPageService::announceLayoutChanged(const QString& layoutId) { _layouts.announceLayoutChanged(layoutId); }

// The name reload that the constructor hooks into _channelAdmin returns void and starts its load
// unawaited, so a finished task here does not mean the hub's channel names are loaded yet.
QCoro::Task<bool> SignalRPageService::createChannel(QString name) {
    return _channelAdmin.createChannel(std::move(name));
}

QCoro::Task<bool> SignalRPageService::renameChannel(QString channelId, QString name) {
    return _channelAdmin.renameChannel(std::move(channelId), std::move(name));
}

QCoro::Task<bool> SignalRPageService::deleteChannel(QString channelId) {
    return _channelAdmin.deleteChannel(std::move(channelId));
}

// An empty optional is passed on as empty; no default is filled in at this level.
QCoro::Task<bool> SignalRPageService::setChannelPreferences(models::ChannelItem channel, std::optional<int> signalSound,
                                                            std::optional<int> signalExpirationInMinutes) {
    return _channelAdmin.setChannelPreferences(std::move(channel), signalSound, signalExpirationInMinutes);
}

// Takes the expiration before the sound, the reverse of setChannelPreferences. Both are optional
// ints, so a swap compiles silently: (channel, 5, 30) means expiration 5 and sound 30 here, but
// sound 5 and expiration 30 there.
models::Json SignalRPageService::setChannelPreferencesFields(const models::ChannelItem& channel,
                                                             std::optional<int> signalExpirationInMinutes,
                                                             std::optional<int> signalSound) {
    return ChannelAdmin::setChannelPreferencesFields(channel, signalExpirationInMinutes, signalSound);
}

// The constructor gave _channelAdmin a callback that writes _deviceName, and the link reads that
// member through a lambda at the time of use. A name set that way therefore reaches the other
// collaborators without rebuilding them.
QCoro::Task<bool> SignalRPageService::renameDevice(QString name) { return _channelAdmin.renameDevice(std::move(name)); }

// There is one slot, so this replaces the reload set in the constructor, together with its check
// that the hub wiring exists and the service is not closed. A replacement has to bring whatever
// checks it needs.
void SignalRPageService::setChannelNameReload(std::function<void()> reload) {
    _channelAdmin.reloadChannelNames = std::move(reload);
}

// Has the same result type as accountSettings, so swapping the two compiles, and no empty value
// can show a failed read as the optional of staffDaysChecked can.
QCoro::Task<models::AccountSettings> SignalRPageService::accountSettingsChecked() {
    return _settingsLayouts.accountSettingsChecked();
}

QCoro::Task<models::AccountSettings> SignalRPageService::accountSettings() {
    return _settingsLayouts.accountSettings();
}

QCoro::Task<models::StaffDays> SignalRPageService::staffDays() { return _settingsLayouts.staffDays(); }

QCoro::Task<models::FloorPlan> SignalRPageService::floorPlan() { return _settingsLayouts.floorPlan(); }

QCoro::Task<QList<models::StatusList>> SignalRPageService::statusLists() { return _settingsLayouts.statusLists(); }

QCoro::Task<models::RoomStateConfig> SignalRPageService::roomStateConfig() {
    return _settingsLayouts.roomStateConfig();
}

QCoro::Task<models::QuickReplySet> SignalRPageService::quickReplySet() { return _settingsLayouts.quickReplySet(); }

QCoro::Task<std::optional<models::StaffDays>> SignalRPageService::staffDaysChecked() {
    return _settingsLayouts.staffDaysChecked();
}

QCoro::Task<std::optional<models::FloorPlan>> SignalRPageService::floorPlanChecked() {
    return _settingsLayouts.floorPlanChecked();
}

QCoro::Task<std::optional<QList<models::StatusList>>> SignalRPageService::statusListsChecked() {
    return _settingsLayouts.statusListsChecked();
}

QCoro::Task<std::optional<models::RoomStateConfig>> SignalRPageService::roomStateConfigChecked() {
    return _settingsLayouts.roomStateConfigChecked();
}

QCoro::Task<std::optional<models::QuickReplySet>> SignalRPageService::quickReplySetChecked() {
    return _settingsLayouts.quickReplySetChecked();
}

QCoro::Task<bool> SignalRPageService::saveAccountSettings(models::AccountSettings settings) {
    return _settingsLayouts.saveAccountSettings(std::move(settings));
}

QCoro::Task<bool> SignalRPageService::saveStaffDays(models::StaffDays days) {
    return _settingsLayouts.saveStaffDays(std::move(days));
}

QCoro::Task<bool> SignalRPageService::saveFloorPlan(models::FloorPlan plan) {
    return _settingsLayouts.saveFloorPlan(std::move(plan));
}

QCoro::Task<bool> SignalRPageService::saveStatusLists(QList<models::StatusList> lists) {
    return _settingsLayouts.saveStatusLists(std::move(lists));
}

QCoro::Task<bool> SignalRPageService::saveRoomStateList(QList<models::RoomStateButton> states,
                                                        std::optional<QString> channelId,
                                                        std::optional<QString> roomColumnTitle) {
    return _settingsLayouts.saveRoomStateList(std::move(states), std::move(channelId), std::move(roomColumnTitle));
}

QCoro::Task<bool> SignalRPageService::saveQuickReplies(QStringList labels, QMap<QString, bool> goingOverrides,
                                                       QSet<QString> read) {
    return _settingsLayouts.saveQuickReplies(std::move(labels), std::move(goingOverrides), std::move(read));
}

// Three of the lists share one type, so their order matters and the compiler cannot check it:
// patient, people, then room states, with the quick replies before the last. Pauses made through
// the wait hook of _settingsSeeding use _waits.delay or timerDelay, so _stopSends does not shorten
// them.
QCoro::Task<void> SignalRPageService::seedSettingsDefaults(QString patientListName,
                                                           QList<models::RoomStateButton> patientStates,
                                                           QList<models::RoomStateButton> peopleStates,
                                                           QStringList quickReplies,
                                                           QList<models::RoomStateButton> roomStates) {
    return _settingsSeeding.seedSettingsDefaults(std::move(patientListName), std::move(patientStates),
                                                 std::move(peopleStates), std::move(quickReplies),
                                                 std::move(roomStates));
}

QCoro::Task<void> SignalRPageService::seedSignalHistory(SignalStore* store) {
    // A reconnect re-seeds into this store from now on; before any seed there is nothing to re-seed.
    if (store && _hubWiring) _hubWiring->hub().setHistorySeed([this] { return _history.reseed(); });
    // Runs after the hook is set, so a reconnect during this first pass already finds it. A null
    // store skips the hook but is still passed on.
    return _history.seedSignalHistory(store);
}

// The count is not checked or clamped here; zero or a negative number reaches _history as given.
QCoro::Task<QList<models::SeededSignal>> SignalRPageService::querySignalList(QString channelId, int count) {
    return _history.querySignalList(std::move(channelId), count);
}

// Works synchronously and takes the records by const reference, so the caller's list stays as it
// was and the outcome is only in the returned one.
QList<models::SeededSignal> SignalRPageService::screenSeededRecords(const QString& channelId,
                                                                    const QList<models::SeededSignal>& records) {
    return _history.screenSeededRecords(channelId, records);
}

QCoro::Task<QList<models::SeededSignal>> SignalRPageService::roomStateHistory(
    std::optional<QString> roomStateChannelId) {
    return _history.roomStateHistory(std::move(roomStateChannelId));
}

}  // namespace corvane::services
