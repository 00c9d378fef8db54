/*
 * Keeps the main screen's layout current: start() shows the cached copy, asks the page service for
 * a fresh one and prefetches the emergency layout for its own cache. The cache restore and the
 * load run side by side and may finish in either order, so the restore yields to a layout already
 * in place and overlapping loads are told apart by a generation number. A load that returns
 * nothing arms a retry timer, and a successful one cancels it and refreshes the cache. After
 * stop() no load result is applied.
 */
#include "screens/main/board/main_layout_controller.h"

#include "platform/preferences/preference_store.h"
#include "platform/timers/timer_source.h"
#include "platform/unawaited_task.h"
#include "services/cloud/backend_refusal.h"
#include "services/device/device_store.h"
#include "services/page/page_service.h"
#include "services/stores/device_choice_stores.h"

#include <QDebug>

namespace corvane::screens {

namespace {

struct PresetLookup {
    models::LayoutPreset preset = models::LayoutPreset::classic;
    std::optional<models::ButtonArrangement> arrangement;
};

// A store that fails falls back to the classic preset without arrangement.
PresetLookup lookUpPreset(platform::PreferenceStore& prefs, const QString& channelId) {
    PresetLookup out;
    try {
        const services::LayoutPresetStore store(prefs);
        out.preset = store.presetFor(channelId);
        out.arrangement = store.arrangementFor(channelId);
    } catch (...) {
        // The first read may have succeeded before the second threw, so both fields are reset
        // together rather than mixing a stored preset with a missing arrangement.
        out = PresetLookup{};
    }
    return out;
}

}  // namespace

MainLayoutController::MainLayoutController(MainLayoutDeps deps, QObject* parent)
    : QObject(parent), _deps(std::move(deps)), _timers(platform::timerSourceOr(_deps.timers)) {
    Q_ASSERT(_deps.page && _deps.prefs);
    if (_deps.refusal)
        connect(_deps.refusal, &services::BackendRefusal::changed, this,
                [this](bool refuses) { emit refusalChanged(refuses); });
}

MainLayoutController::~MainLayoutController() {
    // Suspended coroutines hold a watch on this token and return once it has ended, before using
    // members.
    _life.end();
    _cancelRetry();
}

void MainLayoutController::stop() {
    _stopped = true;
    _cancelRetry();
}

// Call it once: a second call would connect the handlers again, and each event would then start
// its work twice.
void MainLayoutController::start() {
    platform::startUnawaited(_restoreCachedLayout(), QStringLiteral("main layout controller: _restoreCachedLayout"));
    platform::startUnawaited(loadMainLayout(), QStringLiteral("main layout controller: loadMainLayout"));
    platform::startUnawaited(prefetchEmergencyLayout(),
                             QStringLiteral("main layout controller: prefetchEmergencyLayout"));
    if (!_deps.listenToPageService) return;
    services::SignalRPageService* page = _deps.page;
    connect(&page->events(), &corvane::services::PageEvents::sendChannelRebound, this, [this] {
        if (_alive())
            platform::startUnawaited(loadMainLayout(), QStringLiteral("main layout controller: loadMainLayout"));
    });
    // Updates to other layouts are ignored; only the one on screen is loaded again.
    connect(&page->events(), &corvane::services::PageEvents::layoutUpdates, this, [this](const QString& layoutId) {
        if (_alive() && _layout && _layout->layoutId() == layoutId)
            platform::startUnawaited(loadMainLayout(), QStringLiteral("main layout controller: loadMainLayout"));
    });
    connect(&page->events(), &corvane::services::PageEvents::channelUpdates, this, [this] {
        if (!_alive()) return;
        platform::startUnawaited(prefetchEmergencyLayout(),
                                 QStringLiteral("main layout controller: prefetchEmergencyLayout"));
        // Compared with the channel of the latest request, not of the layout shown. If the last
        // load asked for channel A, an update that leaves A in place loads nothing, while a switch
        // to B starts a load.
        if (channelOrNone(_deps.page->sendChannelId()) != _requestedSendChannelId)
            platform::startUnawaited(loadMainLayout(), QStringLiteral("main layout controller: loadMainLayout"));
    });
}

bool MainLayoutController::_alive() const { return !_stopped && (!_deps.shown || _deps.shown()); }

bool MainLayoutController::refused() const { return _deps.refusal && _deps.refusal->backendRefusesThisLogin(); }

models::Timestamp MainLayoutController::_now() const { return _deps.now ? _deps.now() : models::Timestamp::now(); }

std::optional<QString> MainLayoutController::_currentRoomColumnTitle() const {
    return _deps.roomColumnTitle ? _deps.roomColumnTitle() : std::nullopt;
}

QCoro::Task<void> MainLayoutController::loadMainLayout() {
    if (_stopped) co_return;
    const platform::LifeWatch life = _life.watch();
    // Only the newest load may apply its result. If load 1 is still waiting when load 2 starts,
    // the counter is 2, so load 1 finds 1 != 2 on return and leaves the state alone, whichever of
    // them ends first.
    const int gen = ++_layoutLoadGen;
    // Taken before the wait, so the result, its preset and its cache entry belong to the channel
    // asked for even if the send channel changes meanwhile.
    const std::optional<QString> requested = channelOrNone(_deps.page->sendChannelId());
    _requestedSendChannelId = requested;
    emit loadStarted();
    // Slots can run inside the emit and may delete this controller, hence the check before the
    // next member access.
    if (!life.alive()) co_return;

    std::optional<models::Layout> loaded = co_await _deps.page->layouts().mainLayout();
    if (!life.alive()) co_return;
    const models::Timestamp confirmed = _now();
    std::optional<PresetLookup> lookup;
    if (requested) lookup = lookUpPreset(*_deps.prefs, *requested);

    const ShownLayout shown{_layout, _layoutSendChannelId, _layoutConfirmedAt, _layoutStale};
    const ShownLayout decided = decideShownLayout(loaded, confirmed, requested, shown, _lastGood);
    // Applied also while another screen covers the main screen: it shows it on return.
    if (_stopped || gen != _layoutLoadGen) co_return;

    // Emitted before the fields below change, so a slot that reads the controller here still sees
    // the previous layout.
    if (loaded) emit freshLayout(*loaded);
    if (!life.alive()) co_return;

    _layout = decided.layout;
    _roomColumnTitle = _currentRoomColumnTitle();
    if (_deps.useLayout) _deps.useLayout(_layout, _roomColumnTitle);
    // With no send channel there was no lookup, and the current preset and arrangement stay.
    if (lookup) {
        _preset = lookup->preset;
        _arrangement = lookup->arrangement;
    }
    _layoutStale = decided.stale;
    _layoutConfirmedAt = decided.confirmedAt;
    _layoutSendChannelId = decided.layout ? decided.sendChannelId : std::nullopt;
    // Describes this load's result, not the screen: it is set whenever nothing was loaded,
    // whatever layout was decided on.
    _layoutMissing = !loaded;

    if (!loaded) {
        _armMainLayoutRetry();
    } else {
        if (loaded->itemSets().isEmpty())
            qDebug().noquote() << "mainLayout: layout has no item sets — no columns to render.";
        // A layout without a send channel is shown but not remembered, since a cached one is later
        // checked by its channel.
        if (requested) {
            _lastGood = ShownLayout{loaded, requested, confirmed, false};
            services::LayoutCacheStore(*_deps.prefs).recordSuccess(confirmed, *loaded, *requested);
        }
        // A periodic timer would otherwise keep reloading after the success; the delay also goes
        // back to its starting value for the next outage.
        _cancelRetry();
        _layoutRetryDelay = kLayoutRetryDelay;
    }
    emit applied();
}

void MainLayoutController::_cancelRetry() {
    if (!_layoutRetryTimer) return;
    // The member is emptied before the call, so a nested cancel finds nothing to do. The explicit
    // null is needed because a moved-from callable may still test as set.
    const auto cancel = std::move(_layoutRetryTimer);
    _layoutRetryTimer = nullptr;
    cancel();
}

void MainLayoutController::_armMainLayoutRetry() {
    // A timer already running is left alone, so repeated failures do not stack timers.
    if (_layoutRetryTimer || refused()) return;
    const QPointer<MainLayoutController> self(this);
    if (_deps.startedWithoutCloud) {
        const std::chrono::seconds delay = _layoutRetryDelay;
        // This wait uses the old value and the next failure uses the advanced one. Each one-shot
        // timer is armed anew by the failed load it started.
        _layoutRetryDelay = nextLayoutRetryDelay(delay);
        _layoutRetryTimer = _timers->start(delay, false, [self] {
            if (self) self->_onRetryFired(false);
        });
    } else {
        _layoutRetryTimer = _timers->start(kLayoutRetryDelay, true, [self] {
            if (self) self->_onRetryFired(true);
        });
    }
}

void MainLayoutController::_onRetryFired(bool periodic) {
    if (!periodic) {
        // Must be cleared before loading: a set handle would make _armMainLayoutRetry return
        // early, and the chain of one-shot retries would stop.
        _layoutRetryTimer = nullptr;
        if (_alive() && !refused())
            platform::startUnawaited(loadMainLayout(), QStringLiteral("main layout controller: loadMainLayout"));
        return;
    }
    // A covered screen only skips this tick; the periodic timer runs on and loads again once the
    // screen is shown.
    if (!_alive()) return;
    if (refused()) {
        _cancelRetry();
        return;
    }
    platform::startUnawaited(loadMainLayout(), QStringLiteral("main layout controller: loadMainLayout"));
}

QCoro::Task<std::optional<services::CachedLayout>> MainLayoutController::_readValidatedCache() {
    const platform::LifeWatch life = _life.watch();
    platform::PreferenceStore* prefs = _deps.prefs;
    std::optional<services::CachedLayout> cached;
    try {
        cached = services::LayoutCacheStore(*prefs).read();
    } catch (...) {
        cached.reset();
    }
    if (!cached) co_return std::nullopt;
    services::DeviceStore device(*prefs);
    const platform::PrefResult<QStringList> selected = co_await device.selectedChannels();
    // The cached layout counts only while its channel is still selected on this device: one stored
    // for channel A is dropped when only B is selected. A failed read of the selection drops it
    // too.
    if (!life.alive() || !selected.ok() || !selected.value().contains(cached->sendChannelId)) co_return std::nullopt;
    co_return cached;
}

QCoro::Task<void> MainLayoutController::_restoreCachedLayout() {
    const platform::LifeWatch life = _life.watch();
    std::optional<services::CachedLayout> cached = co_await _readValidatedCache();
    if (!life.alive() || !cached || _stopped) co_return;
    const PresetLookup lookup = lookUpPreset(*_deps.prefs, cached->sendChannelId);
    // Comes before the check below so that a load that already put up a layout without a channel
    // still gains a last good one. An existing entry is kept.
    if (!_lastGood.layout) _lastGood = ShownLayout{cached->layout, cached->sendChannelId, cached->confirmedAt, false};
    // The cache never replaces a layout already in place.
    if (_layout) co_return;
    _layout = cached->layout;
    _roomColumnTitle = _currentRoomColumnTitle();
    if (_deps.useLayout) _deps.useLayout(_layout, _roomColumnTitle);
    _preset = lookup.preset;
    _arrangement = lookup.arrangement;
    _layoutSendChannelId = cached->sendChannelId;
    // Stays marked as stale, with the cache's own confirmation time, until a load decides
    // otherwise.
    _layoutStale = true;
    _layoutConfirmedAt = cached->confirmedAt;
    emit applied();
}

QCoro::Task<void> MainLayoutController::prefetchEmergencyLayout() {
    if (_emergencyPrefetched || _stopped) co_return;
    const platform::LifeWatch life = _life.watch();
    platform::PreferenceStore* prefs = _deps.prefs;
    std::optional<models::Layout> layout = co_await _deps.page->layouts().emergencyLayout();
    if (!life.alive() || !layout) co_return;
    // Set only after a layout arrived, so a failed prefetch is tried again on the next call, such
    // as the one made on a channel update.
    _emergencyPrefetched = true;
    services::EmergencyLayoutCacheStore(*prefs).recordSuccess(*layout);
}

}  // namespace corvane::screens
