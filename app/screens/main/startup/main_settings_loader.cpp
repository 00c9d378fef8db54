#include "screens/main/startup/main_settings_loader.h"

#include "models/board/quick_reply_layout.h"
#include "models/layout/account_settings.h"
#include "models/rooms/room_state_defaults.h"
#include "screens/main/shell/main_shell.h"
#include "screens/main/shell/main_task.h"
#include "services/device/device_store.h"
#include "services/device/pack_stores.h"
#include "services/page/page_service.h"
#include "ui/theme/app_theme_scope.h"

#include <QLoggingCategory>

namespace corvane::screens {

namespace {

Q_LOGGING_CATEGORY(lcLoaders, "corvane.ui.main")

// With the switcher hidden a device listens on the system channels only; a
// selection this large holds more than them.
constexpr int kSystemSelectionSize = 2;

}  // namespace

QCoro::Task<void> MainSettingsLoader::_loadStripTextSize(QPointer<MainShell> screen) {
    if (!screen) co_return;
    services::DeviceStore store(screen->prefs());
    const models::StripTextSize size = co_await store.recentStripTextSize();
    if (!screen || !screen->isShown()) co_return;
    screen->state().header._stripTextSize = size;
    emit screen->state().deviceOptionsLoaded();
}

QCoro::Task<void> MainSettingsLoader::_loadChannelSwitcherHidden(QPointer<MainShell> screen) {
    if (!screen) co_return;
    services::DeviceStore store(screen->prefs());
    const bool hidden = co_await store.channelSwitcherHidden();
    if (!screen || !screen->isShown()) co_return;
    screen->state().header._channelSwitcherHidden = hidden;
    emit screen->state().deviceOptionsLoaded();
    if (!hidden) co_return;
    auto& page = screen->pageService();
    if (page.session().selectedChannels().size() <= kSystemSelectionSize) co_return;
    // Keeps the pinned system channels only.
    const QStringList none;
    const bool done = co_await page.selectChannels(none);
    if (!done) qCDebug(lcLoaders) << "Shrinking the selection of a device without a channel switcher failed.";
}

QCoro::Task<void> MainSettingsLoader::_loadEmergencyHidden(QPointer<MainShell> screen) {
    if (!screen) co_return;
    services::DeviceStore store(screen->prefs());
    const bool hidden = co_await store.emergencyButtonHidden();
    if (!screen || !screen->isShown()) co_return;
    screen->state().header._emergencyHidden = hidden;
    emit screen->state().deviceOptionsLoaded();
}

QCoro::Task<void> MainSettingsLoader::_loadRoomCardPrefs(QPointer<MainShell> screen) {
    if (!screen) co_return;
    services::DeviceStore store(screen->prefs());
    const bool cards = co_await store.roomCardsOnMain();
    const bool lastSignal = co_await store.roomCardShowLastSignal();
    const bool timerFill = co_await store.roomCardTimerFill();
    services::MainView view = co_await store.mainView();
    const bool simple = co_await _resolveSimpleMode(screen);
    if (simple) view = services::MainView::classic;
    const bool replies = co_await store.quickRepliesShown();
    const bool pane = co_await store.historyPaneShown();
    const double paneWidth = co_await store.historyPaneWidth();
    if (!screen || !screen->isShown()) co_return;
    auto& state = screen->state();
    auto& header = state.header;
    header._roomCardsOnMain = cards;
    header._cardShowLastSignal = lastSignal;
    header._cardTimerFill = timerFill;
    header._simpleMode = simple;
    header._quickRepliesShown = replies;
    header._historyPaneShown = pane;
    header._historyPaneWidth = paneWidth;
    if (!cards && view == services::MainView::classic) state.views._pickedRoom.reset();
    state.setMainView(view);
    // The view parts move the pager and load the plan and the register from here.
    emit state.deviceOptionsLoaded();
}

QCoro::Task<bool> MainSettingsLoader::_resolveSimpleMode(QPointer<MainShell> screen) {
    if (!screen) co_return false;
    services::DeviceStore store(screen->prefs());
    const std::optional<bool> stored = co_await store.simpleMode();
    if (stored) co_return *stored;
    if (!screen) co_return false;
    // Settled only from an answer: an unanswered lookup leaves it for the next start.
    const std::optional<models::FloorPlan> plan = co_await screen->pageService().floorPlanChecked();
    if (!plan) co_return false;
    const bool simple = plan->elements().isEmpty();
    if (!screen) co_return simple;
    services::DeviceStore writer(screen->prefs());
    const auto status = co_await writer.setSimpleMode(simple);
    if (!status) qCDebug(lcLoaders) << "Storing the settled simple mode failed.";
    co_return simple;
}

QCoro::Task<void> MainSettingsLoader::_loadSoundPack(QPointer<MainShell> screen) {
    if (!screen) co_return;
    services::SoundStore store(screen->prefs());
    const models::SoundPack pack = co_await store.pack();
    if (!screen || !screen->isShown()) co_return;
    screen->state().header._soundPack = pack;
    emit screen->state().deviceOptionsLoaded();
}

QCoro::Task<void> MainSettingsLoader::_loadAccountSettings(QPointer<MainShell> screen) {
    if (!screen) co_return;
    // Counted from the request, so a slow answer does not shorten the spacing.
    screen->state().header._accountSettingsLoadedAt = screen->now();
    try {
        const models::AccountSettings settings = co_await screen->pageService().accountSettingsChecked();
        if (!screen || !screen->isShown()) co_return;
        auto& header = screen->state().header;
        header._roomTimers = settings.roomTimersOrDefault();
        header._pagesPlacePatients = settings.pagesPlacePatients() == true;
        header._offerReplies = settings.offerReplies() != false;
        header._multipleRooms = settings.multipleRooms() == true;
        emit screen->state().accountSettingsLoaded();
    } catch (...) {
        // Unreachable settings leave the fields as they were.
    }
}

QCoro::Task<void> MainSettingsLoader::_loadMyDeviceId(QPointer<MainShell> screen) {
    if (!screen) co_return;
    services::DeviceStore store(screen->prefs());
    const auto id = co_await store.deviceId();
    if (!id || !screen || !screen->isShown()) co_return;
    screen->state().header._myDeviceId = id.value();
}

void MainSettingsLoader::_refreshAccountSettingsSoon(MainShell& screen) {
    auto& header = screen.state().header;
    if (header._accountSettingsTimer.isActive()) return;
    std::chrono::milliseconds wait{0};
    if (header._accountSettingsLoadedAt)
        wait = kAccountSettingsSpacing - (screen.now() - *header._accountSettingsLoadedAt);
    QPointer<MainShell> guard(&screen);
    if (wait > std::chrono::milliseconds(0)) {
        header._accountSettingsTimer.startOnce(screen.timers(), wait, [guard] {
            if (guard && guard->isShown())
                startUnawaited(_loadAccountSettings(guard), QStringLiteral("Account settings"));
        });
        return;
    }
    startUnawaited(_loadAccountSettings(guard), QStringLiteral("Account settings"));
}

QCoro::Task<void> MainSettingsLoader::_seedAccountDefaults(QPointer<MainShell> screen) {
    if (!screen || !screen->isShown()) co_return;
    const models::ThemePack pack = ui::AppThemeLookup::of(&screen->widget()).pack();
    const QString listName = models::defaultPatientListNameFor(pack);
    const QList<models::RoomStateButton> patientStates = models::defaultPatientStatesFor(pack);
    const QList<models::RoomStateButton> staffStates = models::defaultPeopleStatesFor(pack);
    const QStringList replies = models::defaultQuickRepliesFor(pack);
    const QList<models::RoomStateButton> roomStates = models::defaultRoomStatesFor(pack);
    co_await screen->pageService().seedSettingsDefaults(listName, patientStates, staffStates, replies, roomStates);
    if (!screen || !screen->isShown()) co_return;
    screen->requestQuickReplies();
}

QCoro::Task<void> MainSettingsLoader::reloadDeviceOptions(QPointer<MainShell> screen) {
    co_await _loadEmergencyHidden(screen);
    co_await _loadChannelSwitcherHidden(screen);
    co_await _loadSoundPack(screen);
    co_await _loadStripTextSize(screen);
    co_await _loadRoomCardPrefs(screen);
}

}  // namespace corvane::screens
