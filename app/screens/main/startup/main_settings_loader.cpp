/*
 * Reads the device options, the starting view, the account settings and the device id, and puts
 * them into the screen's shared state, from where signals reach the parts. Later option changes
 * arrive through the options service and run the same step as the first load. The coroutines keep
 * their own guarded pointer to the screen and test it after a wait before touching the screen
 * again, because this object is a child of the screen's widget and may be gone by then.
 */
#include "screens/main/startup/main_settings_loader.h"

#include "models/board/quick_reply_layout.h"
#include "models/layout/account_settings.h"
#include "models/rooms/room_state_defaults.h"
#include "platform/unawaited_task.h"
#include "screens/main/shell/main_log.h"
#include "screens/main/shell/main_shell.h"
#include "screens/main/startup/main_wake_lock.h"
#include "services/device/device_options_service.h"
#include "services/device/device_store.h"
#include "services/page/channel_selection.h"
#include "services/page/page_service.h"
#include "ui/theme/app_theme_scope.h"

#include <QLoggingCategory>

#include <utility>

namespace corvane::screens {

namespace {

// With the switcher hidden a device listens on the system channels only; a
// selection this large holds more than them.
constexpr int kSystemSelectionSize = 2;

}  // namespace

MainSettingsLoader::MainSettingsLoader(MainShell& screen) : QObject(&screen.widget()), _screen(&screen) {
    setObjectName(QStringLiteral("mainSettingsLoader"));
    connect(&screen.state().deviceOptions(), &services::DeviceOptionsService::changed, this,
            [this] { platform::startUnawaited(_followDeviceOptions(), QStringLiteral("Device options")); });
}

MainSettingsLoader::~MainSettingsLoader() { stop(); }

// Drops only a delayed account settings read; coroutines already waiting end through their own
// screen checks.
void MainSettingsLoader::stop() { _accountSettingsTimer.cancel(); }

QCoro::Task<void> MainSettingsLoader::loadDeviceOptions() {
    // This copy lives in the coroutine frame, so it can be tested after a wait even when the
    // loader and its member are gone.
    const QPointer<MainShell> screen = _screen;
    if (!screen) co_return;
    services::DeviceOptionsService& options = screen->state().deviceOptions();
    if (!options.loaded()) co_await options.load();
    if (!screen) co_return;
    // Applied even when the read changed nothing: the parts start from these.
    co_await _followDeviceOptions();
}

QCoro::Task<void> MainSettingsLoader::settleMainView() {
    const QPointer<MainShell> screen = _screen;
    if (!screen) co_return;
    services::DeviceStore store(screen->prefs());
    models::MainView view = co_await store.mainView();
    // The loader goes with the screen: past this wait only a live screen reaches it.
    if (!screen) co_return;
    const bool simple = co_await resolveSimpleMode();
    if (!screen || screen->isDisposed()) co_return;
    if (simple) view = models::MainView::classic;
    // Set before the view is written: from here on a change of simple mode may move the view,
    // while until now this method alone decides it.
    _viewSettled = true;
    screen->state().setMainView(view);
    // The view parts move the pager and load the plan and the register from here;
    // the rooms part closes a picker the classic view no longer shows.
    screen->state().announceDeviceOptions();
}

QCoro::Task<void> MainSettingsLoader::_followDeviceOptions() {
    const QPointer<MainShell> screen = _screen;
    if (!screen || screen->isDisposed()) co_return;
    // A copy, since the service's options may change during the wait below and the comparisons
    // need one consistent set.
    const models::DeviceOptions options = screen->state().options();
    // Swapped before the first wait, so an overlapping run compares with these options and not
    // with older ones. On the first run there is no earlier set, so neither the view nor the wake
    // lock counts as changed.
    const std::optional<models::DeviceOptions> before = std::exchange(_applied, options);
    if (_viewSettled && before && before->simpleMode != options.simpleMode) {
        // Simple mode shows the classic view; leaving it returns to the stored one.
        services::DeviceStore store(screen->prefs());
        const models::MainView stored = co_await store.mainView();
        if (!screen || screen->isDisposed()) co_return;
        screen->state().setMainView(options.simpleMode ? models::MainView::classic : stored);
    }
    screen->state().announceDeviceOptions();
    if (before && before->screenAwake != options.screenAwake)
        platform::startUnawaited(applyWakeLock(screen), QStringLiteral("Wake lock"));
    // Goes on only when the switcher is hidden now and was not at the last run, or there was no
    // last run. Shown to hidden shrinks the selection; hidden to hidden leaves it alone.
    if (!options.channelSwitcherHidden || (before && before->channelSwitcherHidden)) co_return;
    auto& page = screen->pageService();
    // Two selected channels or fewer stay as they are; a third one starts the shrinking.
    if (page.session().selectedChannels().size() <= kSystemSelectionSize) co_return;
    // Keeps the pinned system channels only: the user's choice to hide the switcher.
    const QStringList none;
    services::UserAction counted = page.userActions().start(services::kPinnedChannelsOnly);
    // The pass is taken while the action is still held here; only then are the action and the
    // running selection both handed to finish.
    QCoro::Task<bool> selecting = page.selectChannels(counted.pass(), none);
    const bool done = co_await services::UserActions::finish(std::move(counted), std::move(selecting));
    if (!done) qCDebug(lcMain) << "Shrinking the selection of a device without a channel switcher failed.";
}

// Answers from the stored choice if there is one, even a stored false, and otherwise derives it
// from the account's floor plan and stores the result.
QCoro::Task<bool> MainSettingsLoader::resolveSimpleMode() {
    const QPointer<MainShell> screen = _screen;
    if (!screen) co_return false;
    services::DeviceStore store(screen->prefs());
    const std::optional<bool> stored = co_await store.simpleMode();
    if (stored) co_return *stored;
    if (!screen) co_return false;
    // Settled only from an answer: an unanswered lookup leaves it for the next start.
    const std::optional<models::FloorPlan> plan = co_await screen->pageService().settingsLayouts().floorPlanChecked();
    if (!plan) co_return false;
    // An answered plan without elements means simple mode, while a single element is enough to
    // turn it off. A missing answer has already returned above without storing anything.
    const bool simple = plan->elements().isEmpty();
    if (!screen) co_return simple;
    // A failed write is only logged; the caller still gets the derived value for this run.
    const auto status = co_await screen->state().deviceOptions().set(&models::DeviceOptions::simpleMode, simple);
    if (!status) qCDebug(lcMain) << "Storing the settled simple mode failed.";
    co_return simple;
}

QCoro::Task<void> MainSettingsLoader::loadAccountSettings() {
    const QPointer<MainShell> screen = _screen;
    if (!screen) co_return;
    // Counted from the request, so a slow answer does not shorten the spacing.
    _accountSettingsLoadedAt = screen->now();
    // The request time is already recorded, so a failed read also holds back the next refresh for
    // the full spacing.
    try {
        const models::AccountSettings settings =
            co_await screen->pageService().settingsLayouts().accountSettingsChecked();
        if (!screen || screen->isDisposed()) co_return;
        MainAccountSettings account;
        account.roomTimers = settings.roomTimersOrDefault();
        // A value the account has not set reads as off here and for multiple rooms, but as on for
        // the replies, which matches the defaults of MainAccountSettings.
        account.pagesPlacePatients = settings.pagesPlacePatients() == true;
        account.offerReplies = settings.offerReplies() != false;
        account.multipleRooms = settings.multipleRooms() == true;
        screen->state().setAccountSettings(account);
    } catch (...) {
        // Unreachable settings leave the fields as they were.
    }
}

QCoro::Task<void> MainSettingsLoader::loadMyDeviceId() {
    const QPointer<MainShell> screen = _screen;
    if (!screen) co_return;
    services::DeviceStore store(screen->prefs());
    const auto id = co_await store.deviceId();
    if (!id || !screen || screen->isDisposed()) co_return;
    screen->state().setMyDeviceId(id.value());
}

// Merges bursts of refresh requests: while a delayed read is pending, further calls return,
// because that read will fetch the newest settings anyway.
void MainSettingsLoader::refreshAccountSettingsSoon() {
    if (!_screen || _accountSettingsTimer.isActive()) return;
    std::chrono::milliseconds wait{0};
    // If the last request was 2 s ago, the wait is the spacing less 2 s. Without an earlier
    // request, or once the spacing has passed, the read starts at once.
    if (_accountSettingsLoadedAt) wait = kAccountSettingsSpacing - (_screen->now() - *_accountSettingsLoadedAt);
    if (wait > std::chrono::milliseconds(0)) {
        const QPointer<MainShell> guard = _screen;
        // Whether the screen is shown is checked when the timer fires, not when it is set, so a
        // screen covered by then skips the read.
        _accountSettingsTimer.startOnce(_screen->timers(), wait, [this, guard] {
            if (guard && guard->isShown())
                platform::startUnawaited(loadAccountSettings(), QStringLiteral("Account settings"));
        });
        return;
    }
    platform::startUnawaited(loadAccountSettings(), QStringLiteral("Account settings"));
}

QCoro::Task<void> MainSettingsLoader::seedAccountDefaults() {
    const QPointer<MainShell> screen = _screen;
    if (!screen || !screen->isShown()) co_return;
    // The theme is looked up through the screen's widget, so the defaults are gathered before the
    // wait, while the widget surely exists.
    const models::ThemePack pack = ui::AppThemeLookup::of(&screen->widget()).pack();
    const QString listName = models::defaultPatientListNameFor(pack);
    const QList<models::RoomStateButton> patientStates = models::defaultPatientStatesFor(pack);
    const QList<models::RoomStateButton> staffStates = models::defaultPeopleStatesFor(pack);
    const QStringList replies = models::defaultQuickRepliesFor(pack);
    const QList<models::RoomStateButton> roomStates = models::defaultRoomStatesFor(pack);
    co_await screen->pageService().settingsSeeding().seedSettingsDefaults(listName, patientStates, staffStates, replies,
                                                                          roomStates);
    if (!screen || screen->isDisposed()) co_return;
    // Asked for only after the seeding has ended, so that the reload can find the seeded replies.
    screen->requestQuickReplies();
}

}  // namespace corvane::screens
