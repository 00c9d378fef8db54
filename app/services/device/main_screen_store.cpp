/*
 * Turns the main screen's settings into reads and writes of the preference store, one key per
 * setting except the main view, which spans three. Nothing is cached, so a getter sees what the
 * store holds at the call. The bodies contain no co_await, so their store work is done before the
 * call hands back its task. Apart from boardHideAcked, getters fold a failed read into a usable
 * answer, so whether a change was kept shows in the setter's Status. At start-up,
 * settleSimpleModeForExistingScreen decides a simple mode that simpleMode would otherwise report
 * as empty.
 */
#include "services/device/main_screen_store.h"

#include "services/device/device_identity_store.h"
#include "services/device/device_prefs.h"

namespace corvane::services {

namespace {

using device_prefs::guardedFlag;
using device_prefs::guardedReal;
using device_prefs::key;

// Values are found again by these names, so renaming one leaves the earlier choice unread and its
// getter answers as if nothing were stored.
constexpr auto kBoardHideAcked = "board_hide_acked_v1";
constexpr auto kSimpleMode = "simple_mode_v1";
constexpr auto kMainView = "main_view_v1";
// This flag and the next carry the main view a second time: setMainView keeps them in step with
// the text, and mainView falls back on them when no text is stored.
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
constexpr auto kFirstRunUnfinished = "first_run_unfinished_v1";
constexpr auto kScreenAwake = "screen_awake_v1";
constexpr auto kChannelSwitcherHidden = "channel_switcher_hidden_v1";
constexpr auto kEmergencyButtonHidden = "emergency_button_hidden_v1";

constexpr double kDefaultHistoryPaneWidth = 340.0;

}  // namespace

// Three outcomes: the stored choice, empty when none was made, and false when the read fails. A
// failed read thus looks like a settled choice, not an open one.
QCoro::Task<std::optional<bool>> MainScreenStore::simpleMode() {
    auto read = _prefs->readFlag(key(kSimpleMode));
    if (!read) co_return std::optional<bool>(false);
    co_return read.value();
}

QCoro::Task<MainScreenStore::Status> MainScreenStore::setSimpleMode(bool on) {
    co_return _prefs->writeFlag(key(kSimpleMode), on);
}

// The text decides whenever it is present, even if the flags disagree. Without it the flags are
// asked, list before plan, so two true flags give list. A failed read at any step ends in classic
// without trying the remaining keys.
QCoro::Task<models::MainView> MainScreenStore::mainView() {
    auto stored = _prefs->readText(key(kMainView));
    if (!stored) co_return models::MainView::classic;
    if (stored.value()) co_return models::parseMainView(*stored.value());
    auto roomList = _prefs->readFlag(key(kMainRoomList));
    if (!roomList) co_return models::MainView::classic;
    // A flag that was never written counts as off, so the search moves on to the floor plan flag.
    if (roomList.value().value_or(false)) co_return models::MainView::list;
    auto floorPlan = _prefs->readFlag(key(kMainFloorPlan));
    if (!floorPlan) co_return models::MainView::classic;
    if (floorPlan.value().value_or(false)) co_return models::MainView::plan;
    co_return models::MainView::classic;
}

// Writes the text first, then both flags, and stops at the first failure. For plan that is the
// plan id, true, false; for classic both flags become false, which clears an earlier choice. A
// failure on a flag comes after the text is stored, so mainView already answers with the new view.
QCoro::Task<MainScreenStore::Status> MainScreenStore::setMainView(models::MainView view) {
    Status status = _prefs->writeText(key(kMainView), models::mainViewId(view));
    if (!status) co_return status;
    status = _prefs->writeFlag(key(kMainFloorPlan), view == models::MainView::plan);
    if (!status) co_return status;
    co_return _prefs->writeFlag(key(kMainRoomList), view == models::MainView::list);
}

QCoro::Task<models::StripTextSize> MainScreenStore::recentStripTextSize() {
    auto read = _prefs->readText(key(kStripTextSize));
    // A failed read and an absent name end alike; a stored name is left to stripTextSizeByName to
    // interpret.
    if (!read || !read.value()) co_return models::StripTextSize::normal;
    co_return models::stripTextSizeByName(*read.value());
}

QCoro::Task<MainScreenStore::Status> MainScreenStore::setRecentStripTextSize(models::StripTextSize size) {
    co_return _prefs->writeText(key(kStripTextSize), models::stripTextSizeName(size));
}

// Of the two fixed answers, the first is for a key never written and the second for a failed read.
// Here both leave the pane closed.
QCoro::Task<bool> MainScreenStore::historyPaneShown() { co_return guardedFlag(*_prefs, kHistoryPane, false, false); }
QCoro::Task<MainScreenStore::Status> MainScreenStore::setHistoryPaneShown(bool shown) {
    co_return _prefs->writeFlag(key(kHistoryPane), shown);
}

QCoro::Task<double> MainScreenStore::historyPaneWidth() {
    co_return guardedReal(*_prefs, kHistoryPaneWidth, kDefaultHistoryPaneWidth);
}
QCoro::Task<MainScreenStore::Status> MainScreenStore::setHistoryPaneWidth(double width) {
    co_return _prefs->writeReal(key(kHistoryPaneWidth), width);
}

QCoro::Task<double> MainScreenStore::floorPaneWidth() {
    co_return guardedReal(*_prefs, kFloorPaneWidth, kDefaultFloorPaneWidth);
}
QCoro::Task<MainScreenStore::Status> MainScreenStore::setFloorPaneWidth(double width) {
    co_return _prefs->writeReal(key(kFloorPaneWidth), width);
}

// Both fixed answers are true, so the replies disappear only after a stored false.
QCoro::Task<bool> MainScreenStore::quickRepliesShown() {
    co_return guardedFlag(*_prefs, kQuickRepliesShown, true, true);
}
QCoro::Task<MainScreenStore::Status> MainScreenStore::setQuickRepliesShown(bool shown) {
    co_return _prefs->writeFlag(key(kQuickRepliesShown), shown);
}

QCoro::Task<bool> MainScreenStore::roomCardTimerFill() {
    co_return guardedFlag(*_prefs, kRoomCardTimerFill, true, true);
}
QCoro::Task<MainScreenStore::Status> MainScreenStore::setRoomCardTimerFill(bool fill) {
    co_return _prefs->writeFlag(key(kRoomCardTimerFill), fill);
}

QCoro::Task<bool> MainScreenStore::roomCardShowLastSignal() {
    co_return guardedFlag(*_prefs, kRoomCardLastSignal, false, false);
}
QCoro::Task<MainScreenStore::Status> MainScreenStore::setRoomCardShowLastSignal(bool show) {
    co_return _prefs->writeFlag(key(kRoomCardLastSignal), show);
}

QCoro::Task<bool> MainScreenStore::roomCardsOnMain() { co_return guardedFlag(*_prefs, kRoomCardsOnMain, false, false); }
QCoro::Task<MainScreenStore::Status> MainScreenStore::setRoomCardsOnMain(bool show) {
    co_return _prefs->writeFlag(key(kRoomCardsOnMain), show);
}

QCoro::Task<bool> MainScreenStore::roomsFloorPlanView() {
    co_return guardedFlag(*_prefs, kRoomsFloorPlanView, true, true);
}
QCoro::Task<MainScreenStore::Status> MainScreenStore::setRoomsFloorPlanView(bool planView) {
    co_return _prefs->writeFlag(key(kRoomsFloorPlanView), planView);
}

// Unreadable counts as offered, so a broken store never re-offers first-run setup.
QCoro::Task<bool> MainScreenStore::firstRunOffered() { co_return guardedFlag(*_prefs, kFirstRunOffered, false, true); }
// Works one way: no method here writes false, so an offer once recorded stays recorded.
QCoro::Task<MainScreenStore::Status> MainScreenStore::setFirstRunOffered() {
    co_return _prefs->writeFlag(key(kFirstRunOffered), true);
}

// Undoes the joining in setUnfinishedStarter. "Dental office", a newline and "k" give that name
// and boardKey "k"; text with no newline, with two of them, or with an empty name gives nothing.
// An empty boardKey is accepted.
QCoro::Task<std::optional<MainScreenStore::UnfinishedStarter>> MainScreenStore::unfinishedStarter() {
    auto read = _prefs->readText(key(kFirstRunUnfinished));
    if (!read || !read.value()) co_return std::nullopt;
    const QStringList parts = read.value()->split(u'\n');
    if (parts.size() != 2 || parts.first().isEmpty()) co_return std::nullopt;
    co_return UnfinishedStarter{parts.first(), parts.last()};
}
QCoro::Task<MainScreenStore::Status> MainScreenStore::setUnfinishedStarter(std::optional<UnfinishedStarter> starter) {
    // No starter means removing the key, so the getter finds it absent rather than having to
    // reject an empty text.
    if (!starter) co_return _prefs->remove(key(kFirstRunUnfinished));
    // The newline is the separator, so neither field may contain one: a third part makes the
    // getter answer nothing.
    co_return _prefs->writeText(key(kFirstRunUnfinished), starter->name + u'\n' + starter->boardKey);
}

QCoro::Task<bool> MainScreenStore::screenAwake() { co_return guardedFlag(*_prefs, kScreenAwake, true, true); }
QCoro::Task<MainScreenStore::Status> MainScreenStore::setScreenAwake(bool awake) {
    co_return _prefs->writeFlag(key(kScreenAwake), awake);
}

QCoro::Task<bool> MainScreenStore::channelSwitcherHidden() {
    co_return guardedFlag(*_prefs, kChannelSwitcherHidden, false, false);
}
QCoro::Task<MainScreenStore::Status> MainScreenStore::setChannelSwitcherHidden(bool hidden) {
    co_return _prefs->writeFlag(key(kChannelSwitcherHidden), hidden);
}

QCoro::Task<bool> MainScreenStore::emergencyButtonHidden() {
    co_return guardedFlag(*_prefs, kEmergencyButtonHidden, false, false);
}
QCoro::Task<MainScreenStore::Status> MainScreenStore::setEmergencyButtonHidden(bool hidden) {
    co_return _prefs->writeFlag(key(kEmergencyButtonHidden), hidden);
}

// ---- history board

QCoro::Task<MainScreenStore::Result<bool>> MainScreenStore::boardHideAcked() {
    // The Result goes out as it is, so a caller can tell a failed read from a stored false.
    co_return device_prefs::flagOr(*_prefs, kBoardHideAcked, false);
}

QCoro::Task<MainScreenStore::Status> MainScreenStore::setBoardHideAcked(bool hide) {
    co_return _prefs->writeFlag(key(kBoardHideAcked), hide);
}

// Has to run before this start stores a device id: with the id already there, a fresh install
// would pass for an existing one and get false instead of staying undecided.
QCoro::Task<void> MainScreenStore::settleSimpleModeForExistingScreen() {
    // Asks whether the key exists, not what it holds, so a choice of true or false is never
    // overwritten. If the store cannot tell, nothing is written.
    auto settled = _prefs->contains(key(kSimpleMode));
    if (!settled || settled.value()) co_return;
    auto ranBefore = _prefs->contains(key(DeviceIdentityStore::kDeviceIdKey));
    if (!ranBefore || !ranBefore.value()) co_return;
    (void)_prefs->writeFlag(key(kSimpleMode), false);  // failures are the caller's no-op
}

}  // namespace corvane::services
