/*
 * Reads and writes the device's settings in the preference store, one entry for each value:
 * identity, accounts, channels, screen layout, alerts and window. Two kinds of getter exist. Those
 * for identity, accounts, channels, the network and the board hand a store failure to the caller,
 * while those for screen, alert and window options replace it with a fixed value, so a screen can
 * always be drawn. Setters return the store's answer. No body here waits, so each read followed by
 * a write runs in one go, and nothing is cached between calls.
 */
#include "services/device/device_store.h"

#include "models/core/json_read.h"
#include "services/app/ids.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace corvane::services {

using platform::PreferenceError;

namespace {

// Turns an entry name into the store's key type; the names must stay Latin-1 for this to keep them
// intact.
QString K(const char* key) { return QString::fromLatin1(key); }

// These texts are what is stored on the computer, so changing one makes the value kept under the
// old text read as absent. The identity and channel texts also appear in DeviceIdentityStore and
// ChannelChoiceStore and must stay equal there, because both sides use the same entries.
constexpr auto kDeviceId = "device_id_v1";
constexpr auto kDeviceName = "device_name_v1";
constexpr auto kChosenAccount = "chosen_account_v1";
constexpr auto kLastAccount = "last_account_v1";
constexpr auto kLastAccountUid = "last_account_uid_v1";
constexpr auto kRegisteredId = "device_registered_id_v1";
constexpr auto kChannelNames = "channel_names_v1";
constexpr auto kSelectedChannels = "selected_channels_v1";
constexpr auto kSelectionOwned = "selection_owned_v1";
constexpr auto kAccountUnpinMigrated = "account_unpin_migrated_v1";
constexpr auto kMutedChannels = "muted_channels_v1";
constexpr auto kRegisteredAccounts = "device_registered_accounts_v1";
constexpr auto kSeededAccounts = "settings_seeded_accounts_v1";
constexpr auto kSeededLists = "settings_seeded_lists_v1";
constexpr auto kLanEnabled = "lan_enabled_v1";
constexpr auto kBoardHideAcked = "board_hide_acked_v1";
constexpr auto kSimpleMode = "simple_mode_v1";
// The view is kept under this name as text; the two flags after it are written along with it and
// read only when the text is missing.
constexpr auto kMainView = "main_view_v1";
constexpr auto kMainFloorPlan = "main_floor_plan_v1";
constexpr auto kMainRoomList = "main_room_list_v1";
constexpr auto kStripTextSize = "recent_strip_text_size_v1";
constexpr auto kHistoryPane = "history_pane_v1";
constexpr auto kHistoryPaneWidth = "history_pane_width_v1";
constexpr auto kFloorPaneWidth = "floor_pane_width_v1";
constexpr auto kQuickRepliesShown = "quick_replies_shown_v1";
constexpr auto kRoomCardTimerFill = "room_card_timer_fill_v1";
constexpr auto kRoomCardLastSignal = "room_card_last_signal_v1";
constexpr auto kRoomCardsOnMain = "room_cards_on_main_v1";
constexpr auto kRoomsFloorPlanView = "rooms_floor_plan_view_v1";
constexpr auto kFirstRunOffered = "first_run_offered_v1";
constexpr auto kScreenAwake = "screen_awake_v1";
constexpr auto kChannelSwitcherHidden = "channel_switcher_hidden_v1";
constexpr auto kEmergencyButtonHidden = "emergency_button_hidden_v1";
constexpr auto kAlertVolume = "alert_volume_v1";
constexpr auto kAlertRepeat = "alert_repeat_v1";
constexpr auto kAlertSoundMuted = "alert_sound_muted_v1";
constexpr auto kButtonSoundsOnly = "alert_button_sounds_only_v1";
constexpr auto kNotificationShowMessage = "notification_show_message_v1";
constexpr auto kBringToFront = "window_bring_to_front_v1";
constexpr auto kMiniWindow = "window_mini_v1";
constexpr auto kMiniAfterSend = "window_mini_after_send_v1";

const QString kDefaultDeviceName = QStringLiteral("Corvane Device");
// Pane widths used when nothing is stored or the read fails. Stored widths are returned as they
// are, without a range check.
constexpr double kDefaultHistoryPaneWidth = 340.0;
constexpr double kDefaultFloorPaneWidth = 264.0;
// Quieter than 0.25 is easy to miss in a busy office; the default sits mid-range.
constexpr double kMinAlertVolume = 0.25;
constexpr double kMaxAlertVolume = 1.0;
constexpr double kDefaultAlertVolume = 0.55;

// Gives 0.25 for 0.1, 1.0 for 1.4, and leaves 0.7 alone. A NaN passes through, since its
// comparisons are false, so alertVolume() tests for it first.
double clampVolume(double volume) { return std::clamp(volume, kMinAlertVolume, kMaxAlertVolume); }

// A JSON value's text form; null reads as the empty text.
QString jsonText(const nlohmann::json& value) {
    // Without these two cases dump() would turn null into a word and put quotes around a string.
    // Numbers, lists and objects keep their JSON text.
    if (value.is_null()) return {};
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

}  // namespace

// Joins the two ids so that a mark belongs to this account on this device id only; another device
// id makes another key.
QString DeviceStore::registrationKey(const QString& deviceId, const QString& accountId) {
    return deviceId + QLatin1Char('.') + accountId;
}

// ---- private helpers

bool DeviceStore::guardedFlag(const char* key, bool absent, bool unreadable) const {
    // Two fallbacks, because a value never set and a store that failed can call for different
    // answers: firstRunOffered() takes false for the first and true for the second.
    auto read = _prefs->readFlag(K(key));
    if (!read) return unreadable;
    return read.value().value_or(absent);
}

// One default serves both a missing and an unreadable value here.
double DeviceStore::guardedReal(const char* key, double absent) const {
    auto read = _prefs->readReal(K(key));
    if (!read) return absent;
    return read.value().value_or(absent);
}

// Keeps a failure apart from a missing value, for callers that must not act on a guess.
DeviceStore::Result<bool> DeviceStore::flagOr(const char* key, bool absent) const {
    auto read = _prefs->readFlag(K(key));
    if (!read) return read.error();
    return read.value().value_or(absent);
}

DeviceStore::Result<QSet<QString>> DeviceStore::textSet(const char* key) const {
    auto read = _prefs->readTextList(K(key));
    if (!read) return read.error();
    const QStringList list = read.value().value_or(QStringList());
    // Repeated entries collapse and the stored order is lost, so setChannelMuted() sorts before it
    // writes a set back.
    return QSet<QString>(list.begin(), list.end());
}

// Reads and writes without a wait between, so two adders cannot interleave.
DeviceStore::Status DeviceStore::addToList(const char* key, const QString& entry) {
    // An empty entry and one already listed both report success without a write. A new one goes to
    // the end, so the list keeps the order of arrival.
    if (entry.isEmpty()) return {};
    auto read = _prefs->readTextList(K(key));
    // A failed read ends the call, as writing a list of one entry would erase the marks kept so
    // far.
    if (!read) return read.error();
    QStringList list = read.value().value_or(QStringList());
    if (list.contains(entry)) return {};
    list.append(entry);
    return _prefs->writeTextList(K(key), list);
}

DeviceStore::Status DeviceStore::removeAll(std::initializer_list<const char*> keys) {
    // Remembers the first failure while the loop goes on, so one stubborn key does not keep the
    // others. With failures at the second and third key, the second's error is returned.
    std::optional<PreferenceError> first;
    for (const char* key : keys) {
        Status removed = _prefs->remove(K(key));
        if (!removed && !first) first = removed.error();
    }
    if (first) return *first;
    return {};
}

// ---- identity and accounts

QCoro::Task<DeviceStore::Result<QString>> DeviceStore::deviceId() {
    auto read = _prefs->readText(K(kDeviceId));
    if (!read) co_return read.error();
    // An empty text is treated like a missing id and replaced.
    if (read.value() && !read.value()->isEmpty()) co_return *read.value();
    const QString id = newGuid();
    Status written = _prefs->writeText(K(kDeviceId), id);
    // The id is returned only once it is stored. Otherwise the caller would use an id that the
    // next call knows nothing of and replaces.
    if (!written) co_return written.error();
    co_return id;
}

QCoro::Task<DeviceStore::Result<QString>> DeviceStore::deviceName() {
    auto read = _prefs->readText(K(kDeviceName));
    if (!read) co_return read.error();
    // The default is only returned, not stored, so a later change of the default reaches computers
    // without a name of their own.
    if (!read.value() || read.value()->isEmpty()) co_return kDefaultDeviceName;
    co_return *read.value();
}

QCoro::Task<DeviceStore::Status> DeviceStore::setDeviceName(QString name) {
    // Trimming can leave the empty text, which deviceName() reads as no name: three spaces bring
    // back the default.
    co_return _prefs->writeText(K(kDeviceName), name.trimmed());
}

QCoro::Task<DeviceStore::Result<std::optional<QString>>> DeviceStore::chosenAccount() {
    auto read = _prefs->readText(K(kChosenAccount));
    if (!read) co_return read.error();
    // Folds a stored empty text into "none", matching setChosenAccount(), which removes the entry
    // for both.
    if (read.value() && read.value()->isEmpty()) co_return std::optional<QString>();
    co_return read.value();
}

QCoro::Task<DeviceStore::Status> DeviceStore::setChosenAccount(std::optional<QString> accountId) {
    if (!accountId || accountId->isEmpty()) co_return _prefs->remove(K(kChosenAccount));
    co_return _prefs->writeText(K(kChosenAccount), *accountId);
}

QCoro::Task<DeviceStore::Result<std::optional<QString>>> DeviceStore::lastAccount() {
    // No folding here: a missing entry gives an empty optional, a stored empty text gives an empty
    // text.
    co_return _prefs->readText(K(kLastAccount));
}

QCoro::Task<DeviceStore::Status> DeviceStore::setLastAccount(QString account) {
    co_return _prefs->writeText(K(kLastAccount), account);
}

QCoro::Task<DeviceStore::Result<std::optional<QString>>> DeviceStore::lastAccountUid() {
    co_return _prefs->readText(K(kLastAccountUid));
}

QCoro::Task<DeviceStore::Status> DeviceStore::setLastAccountUid(QString uid) {
    co_return _prefs->writeText(K(kLastAccountUid), uid);
}

QCoro::Task<DeviceStore::Status> DeviceStore::markRegistered(QString deviceId) {
    co_return _prefs->writeText(K(kRegisteredId), deviceId);
}

// ---- channels

QCoro::Task<DeviceStore::Result<QStringList>> DeviceStore::selectedChannels() {
    auto read = _prefs->readTextList(K(kSelectedChannels));
    if (!read) co_return read.error();
    // Missing reads as empty, so the list alone cannot tell a selection never made from one that
    // was emptied.
    co_return read.value().value_or(QStringList());
}

QCoro::Task<DeviceStore::Status> DeviceStore::setSelectedChannels(QStringList channelIds) {
    // Later repeats are dropped and the first stays in place: c, a, c becomes c, a.
    channelIds.removeDuplicates();
    co_return _prefs->writeTextList(K(kSelectedChannels), channelIds);
}

QCoro::Task<DeviceStore::Result<bool>> DeviceStore::selectionOwned() { co_return flagOr(kSelectionOwned, false); }

QCoro::Task<DeviceStore::Status> DeviceStore::setSelectionOwned() {
    co_return _prefs->writeFlag(K(kSelectionOwned), true);
}

QCoro::Task<DeviceStore::Result<bool>> DeviceStore::accountUnpinMigrated() {
    co_return flagOr(kAccountUnpinMigrated, false);
}

QCoro::Task<DeviceStore::Status> DeviceStore::setAccountUnpinMigrated() {
    co_return _prefs->writeFlag(K(kAccountUnpinMigrated), true);
}

QCoro::Task<DeviceStore::Result<QMap<QString, QString>>> DeviceStore::channelNames() {
    auto read = _prefs->readText(K(kChannelNames));
    if (!read) co_return read.error();
    QMap<QString, QString> names;
    if (!read.value() || read.value()->isEmpty()) co_return names;
    // The shared reader bounds the nesting: printing a value nested deeper would
    // exhaust the stack.
    const auto parsed = models::parseJson(*read.value());
    // Unparsable text or a JSON value that is no object counts as no names, so damaged content
    // does not block the caller; setChannelNames() later writes over it.
    if (!parsed || !parsed->is_object()) co_return names;
    // Plain json, so nested values print with sorted keys as they always have.
    const nlohmann::json doc(*parsed);
    // Every member is kept, whatever its type: {"a":"Desk","b":null,"c":7} gives Desk, the empty
    // text and 7.
    for (const auto& [key, value] : doc.items()) names.insert(QString::fromStdString(key), jsonText(value));
    co_return names;
}

QCoro::Task<DeviceStore::Status> DeviceStore::setChannelNames(QMap<QString, QString> names) {
    // Made an object at once, so an empty map is stored as {} and not as null. Keys arrive sorted
    // from the QMap and keep that order, which makes equal maps print alike.
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
        doc[it.key().toStdString()] = it.value().toStdString();
    }
    co_return _prefs->writeText(K(kChannelNames), QString::fromStdString(doc.dump()));
}

QCoro::Task<DeviceStore::Result<QSet<QString>>> DeviceStore::mutedChannels() { co_return textSet(kMutedChannels); }

QCoro::Task<DeviceStore::Status> DeviceStore::setChannelMuted(QString channelId, bool muted) {
    // Nothing is stored for an empty id, and the call counts as a success.
    if (channelId.isEmpty()) co_return Status();
    auto muted_ = textSet(kMutedChannels);
    // The write below replaces the whole list, so it must not run on a set that could not be read.
    if (!muted_) co_return muted_.error();
    QSet<QString> set = std::move(muted_).value();
    if (muted)
        set.insert(channelId);
    else
        set.remove(channelId);
    // The order of a QSet can differ between runs; sorting gives the same set the same stored
    // list. Muting an id twice or unmuting one not listed changes nothing in it.
    QStringList sorted(set.begin(), set.end());
    std::sort(sorted.begin(), sorted.end());
    co_return _prefs->writeTextList(K(kMutedChannels), sorted);
}

// ---- registration and seeding marks

QCoro::Task<DeviceStore::Result<QSet<QString>>> DeviceStore::registeredAccounts() {
    co_return textSet(kRegisteredAccounts);
}

// Entries are meant to come from registrationKey(). The registered, seeded and list-seeded marks
// are three separate lists, and adding to one leaves the others as they are.
QCoro::Task<DeviceStore::Status> DeviceStore::addRegisteredAccount(QString key) {
    co_return addToList(kRegisteredAccounts, key);
}

QCoro::Task<DeviceStore::Result<QSet<QString>>> DeviceStore::seededAccounts() { co_return textSet(kSeededAccounts); }

QCoro::Task<DeviceStore::Status> DeviceStore::addSeededAccount(QString key) {
    co_return addToList(kSeededAccounts, key);
}

QCoro::Task<DeviceStore::Result<QSet<QString>>> DeviceStore::listsSeededAccounts() { co_return textSet(kSeededLists); }

QCoro::Task<DeviceStore::Status> DeviceStore::addListsSeededAccount(QString key) {
    co_return addToList(kSeededLists, key);
}

// ---- local network and history board

QCoro::Task<DeviceStore::Result<bool>> DeviceStore::lanEnabled() { co_return flagOr(kLanEnabled, true); }

QCoro::Task<DeviceStore::Status> DeviceStore::setLanEnabled(bool on) {
    co_return _prefs->writeFlag(K(kLanEnabled), on);
}

QCoro::Task<DeviceStore::Result<bool>> DeviceStore::boardHideAcked() { co_return flagOr(kBoardHideAcked, false); }

QCoro::Task<DeviceStore::Status> DeviceStore::setBoardHideAcked(bool hide) {
    co_return _prefs->writeFlag(K(kBoardHideAcked), hide);
}

// ---- main screen

QCoro::Task<std::optional<bool>> DeviceStore::simpleMode() {
    auto read = _prefs->readFlag(K(kSimpleMode));
    if (!read) co_return std::optional<bool>(false);
    co_return read.value();
}

QCoro::Task<DeviceStore::Status> DeviceStore::setSimpleMode(bool on) {
    co_return _prefs->writeFlag(K(kSimpleMode), on);
}

QCoro::Task<MainView> DeviceStore::mainView() {
    auto stored = _prefs->readText(K(kMainView));
    if (!stored) co_return MainView::classic;
    // A stored text decides alone, and the older flags are not looked at. They count only while no
    // text is stored.
    if (stored.value()) co_return parseMainView(*stored.value());
    auto roomList = _prefs->readFlag(K(kMainRoomList));
    if (!roomList) co_return MainView::classic;
    // The list flag is asked before the plan flag, so it wins if both are set.
    if (roomList.value().value_or(false)) co_return MainView::list;
    auto floorPlan = _prefs->readFlag(K(kMainFloorPlan));
    if (!floorPlan) co_return MainView::classic;
    if (floorPlan.value().value_or(false)) co_return MainView::plan;
    co_return MainView::classic;
}

QCoro::Task<DeviceStore::Status> DeviceStore::setMainView(MainView view) {
    // The text is written first because mainView() prefers it: if a flag write fails afterwards,
    // the new view is still the one read back, though the error is returned.
    Status status = _prefs->writeText(K(kMainView), mainViewId(view));
    if (!status) co_return status;
    // At most one flag ends up true: plan gives true and false, list gives false and true, classic
    // gives false for both.
    status = _prefs->writeFlag(K(kMainFloorPlan), view == MainView::plan);
    if (!status) co_return status;
    co_return _prefs->writeFlag(K(kMainRoomList), view == MainView::list);
}

QCoro::Task<models::StripTextSize> DeviceStore::recentStripTextSize() {
    auto read = _prefs->readText(K(kStripTextSize));
    // Failure and absence both give the normal size; a stored name is left to the model's own
    // parser.
    if (!read || !read.value()) co_return models::StripTextSize::normal;
    co_return models::stripTextSizeByName(*read.value());
}

QCoro::Task<DeviceStore::Status> DeviceStore::setRecentStripTextSize(models::StripTextSize size) {
    co_return _prefs->writeText(K(kStripTextSize), models::stripTextSizeName(size));
}

// The first false answers a missing value, the second an unreadable one. The same order holds for
// the other guardedFlag() calls below.
QCoro::Task<bool> DeviceStore::historyPaneShown() { co_return guardedFlag(kHistoryPane, false, false); }
QCoro::Task<DeviceStore::Status> DeviceStore::setHistoryPaneShown(bool shown) {
    co_return _prefs->writeFlag(K(kHistoryPane), shown);
}

QCoro::Task<double> DeviceStore::historyPaneWidth() {
    co_return guardedReal(kHistoryPaneWidth, kDefaultHistoryPaneWidth);
}
QCoro::Task<DeviceStore::Status> DeviceStore::setHistoryPaneWidth(double width) {
    co_return _prefs->writeReal(K(kHistoryPaneWidth), width);
}

QCoro::Task<double> DeviceStore::floorPaneWidth() { co_return guardedReal(kFloorPaneWidth, kDefaultFloorPaneWidth); }
QCoro::Task<DeviceStore::Status> DeviceStore::setFloorPaneWidth(double width) {
    co_return _prefs->writeReal(K(kFloorPaneWidth), width);
}

// Shown for a missing and an unreadable value alike, so a store failure does not take the replies
// off the screen.
QCoro::Task<bool> DeviceStore::quickRepliesShown() { co_return guardedFlag(kQuickRepliesShown, true, true); }
QCoro::Task<DeviceStore::Status> DeviceStore::setQuickRepliesShown(bool shown) {
    co_return _prefs->writeFlag(K(kQuickRepliesShown), shown);
}

QCoro::Task<bool> DeviceStore::roomCardTimerFill() { co_return guardedFlag(kRoomCardTimerFill, true, true); }
QCoro::Task<DeviceStore::Status> DeviceStore::setRoomCardTimerFill(bool fill) {
    co_return _prefs->writeFlag(K(kRoomCardTimerFill), fill);
}

QCoro::Task<bool> DeviceStore::roomCardShowLastSignal() { co_return guardedFlag(kRoomCardLastSignal, false, false); }
QCoro::Task<DeviceStore::Status> DeviceStore::setRoomCardShowLastSignal(bool show) {
    co_return _prefs->writeFlag(K(kRoomCardLastSignal), show);
}

QCoro::Task<bool> DeviceStore::roomCardsOnMain() { co_return guardedFlag(kRoomCardsOnMain, false, false); }
QCoro::Task<DeviceStore::Status> DeviceStore::setRoomCardsOnMain(bool show) {
    co_return _prefs->writeFlag(K(kRoomCardsOnMain), show);
}

QCoro::Task<bool> DeviceStore::roomsFloorPlanView() { co_return guardedFlag(kRoomsFloorPlanView, true, true); }
QCoro::Task<DeviceStore::Status> DeviceStore::setRoomsFloorPlanView(bool planView) {
    co_return _prefs->writeFlag(K(kRoomsFloorPlanView), planView);
}

// Unreadable counts as offered, so a broken store never re-offers first-run setup.
QCoro::Task<bool> DeviceStore::firstRunOffered() { co_return guardedFlag(kFirstRunOffered, false, true); }
// There is no way here to set it back to false: the mark only ever goes on.
QCoro::Task<DeviceStore::Status> DeviceStore::setFirstRunOffered() {
    co_return _prefs->writeFlag(K(kFirstRunOffered), true);
}

QCoro::Task<bool> DeviceStore::screenAwake() { co_return guardedFlag(kScreenAwake, true, true); }
QCoro::Task<DeviceStore::Status> DeviceStore::setScreenAwake(bool awake) {
    co_return _prefs->writeFlag(K(kScreenAwake), awake);
}

QCoro::Task<bool> DeviceStore::channelSwitcherHidden() { co_return guardedFlag(kChannelSwitcherHidden, false, false); }
QCoro::Task<DeviceStore::Status> DeviceStore::setChannelSwitcherHidden(bool hidden) {
    co_return _prefs->writeFlag(K(kChannelSwitcherHidden), hidden);
}

QCoro::Task<bool> DeviceStore::emergencyButtonHidden() { co_return guardedFlag(kEmergencyButtonHidden, false, false); }
QCoro::Task<DeviceStore::Status> DeviceStore::setEmergencyButtonHidden(bool hidden) {
    co_return _prefs->writeFlag(K(kEmergencyButtonHidden), hidden);
}

// ---- alerts

QCoro::Task<double> DeviceStore::alertVolume() {
    auto read = _prefs->readReal(K(kAlertVolume));
    // NaN has to be caught before the clamp, which would let it through as a volume.
    if (!read || !read.value() || std::isnan(*read.value())) co_return kDefaultAlertVolume;
    co_return clampVolume(*read.value());
}

QCoro::Task<DeviceStore::Status> DeviceStore::setAlertVolume(double volume) {
    // Clamped on the way in as well as in alertVolume(), so a value out of range neither gets
    // stored by this setter nor leaves the getter if it came from elsewhere.
    co_return _prefs->writeReal(K(kAlertVolume), clampVolume(volume));
}

QCoro::Task<bool> DeviceStore::alertRepeat() { co_return guardedFlag(kAlertRepeat, false, false); }
QCoro::Task<DeviceStore::Status> DeviceStore::setAlertRepeat(bool repeat) {
    co_return _prefs->writeFlag(K(kAlertRepeat), repeat);
}

QCoro::Task<bool> DeviceStore::alertSoundMuted() { co_return guardedFlag(kAlertSoundMuted, false, false); }
QCoro::Task<DeviceStore::Status> DeviceStore::setAlertSoundMuted(bool muted) {
    co_return _prefs->writeFlag(K(kAlertSoundMuted), muted);
}

QCoro::Task<bool> DeviceStore::buttonSoundsOnly() { co_return guardedFlag(kButtonSoundsOnly, false, false); }
QCoro::Task<DeviceStore::Status> DeviceStore::setButtonSoundsOnly(bool only) {
    co_return _prefs->writeFlag(K(kButtonSoundsOnly), only);
}

QCoro::Task<bool> DeviceStore::notificationShowMessage() {
    // The one option here whose fallback turns restrictive on a failure: messages show by default,
    // but when the choice cannot be read the text stays hidden, since the user may have switched
    // it off.
    co_return guardedFlag(kNotificationShowMessage, true, false);
}
QCoro::Task<DeviceStore::Status> DeviceStore::setNotificationShowMessage(bool show) {
    co_return _prefs->writeFlag(K(kNotificationShowMessage), show);
}

// ---- window

QCoro::Task<bool> DeviceStore::bringToFrontOnSignal() { co_return guardedFlag(kBringToFront, false, false); }
QCoro::Task<DeviceStore::Status> DeviceStore::setBringToFrontOnSignal(bool bring) {
    co_return _prefs->writeFlag(K(kBringToFront), bring);
}

QCoro::Task<bool> DeviceStore::miniWindow() { co_return guardedFlag(kMiniWindow, false, false); }
QCoro::Task<DeviceStore::Status> DeviceStore::setMiniWindow(bool mini) {
    co_return _prefs->writeFlag(K(kMiniWindow), mini);
}

// On by default and on a failure, unlike miniWindow(), which is off in both cases.
QCoro::Task<bool> DeviceStore::miniAfterSend() { co_return guardedFlag(kMiniAfterSend, true, true); }
QCoro::Task<DeviceStore::Status> DeviceStore::setMiniAfterSend(bool mini) {
    co_return _prefs->writeFlag(K(kMiniAfterSend), mini);
}

// ---- composite operations

QCoro::Task<DeviceStore::Status> DeviceStore::clearAccountScoped() {
    // The muted channels, the migration mark and the registration marks are not in this list and
    // stay.
    co_return removeAll({kSelectedChannels, kSelectionOwned, kChannelNames});
}

QCoro::Task<DeviceStore::Status> DeviceStore::clearLastAccount() {
    // Device id, name and marks stay, so the same computer is known again at the next sign-in.
    co_return removeAll({kLastAccount, kLastAccountUid, kChosenAccount});
}

// Settles simple mode as off on a computer where the application already ran, told by a stored
// device id. It has to run before deviceId() on a new computer: that call stores an id, and the
// computer would then pass for an old one and lose its open choice.
QCoro::Task<void> DeviceStore::settleSimpleModeForExistingScreen() {
    auto settled = _prefs->contains(K(kSimpleMode));
    // A choice already stored is left alone, and a store that cannot answer counts as settled, so
    // no choice is overwritten by mistake.
    if (!settled || settled.value()) co_return;
    auto ranBefore = _prefs->contains(K(kDeviceId));
    // Without a stored id this is a new computer, and simpleMode() goes on answering an empty
    // optional.
    if (!ranBefore || !ranBefore.value()) co_return;
    (void)_prefs->writeFlag(K(kSimpleMode), false);  // failures are the caller's no-op
}

}  // namespace corvane::services
