#pragma once

// Which layout the main screen's board shows and keeping it current: loads the
// send channel's layout, applies this device's preset and arrangement of that
// channel, remembers the last confirmed layout (in memory and in the device's
// layout cache), shows the cached copy at start, keeps a known copy when a load
// fails, retries on a timer and prefetches the emergency layout.

#include "models/board/button_arrangement.h"
#include "models/board/layout_preset.h"
#include "models/core/timestamp.h"
#include "models/layout/layout.h"
#include "platform/life_token.h"
#include "screens/main/board/main_layout_rules.h"
#include "services/stores/layout_cache_store.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvane::platform {
class PreferenceStore;
class TimerSource;
}  // namespace corvane::platform
namespace corvane::services {
class BackendRefusal;
class SignalRPageService;
}  // namespace corvane::services

namespace corvane::screens {

struct MainLayoutDeps {
    services::SignalRPageService* page = nullptr;  // required
    platform::PreferenceStore* prefs = nullptr;    // required
    // The backend-refusal flag; null: never refused.
    services::BackendRefusal* refusal = nullptr;
    bool startedWithoutCloud = false;
    // Null: timers on the event loop.
    std::shared_ptr<platform::TimerSource> timers;
    // Null: the local clock.
    std::function<models::Timestamp()> now;
    // The room-state recorder's room column title; null: none.
    std::function<std::optional<QString>()> roomColumnTitle;
    // Told every applied layout with that title (the activity recorder); may be null.
    std::function<void(const std::optional<models::Layout>&, const std::optional<QString>&)> useLayout;
    // Whether the screen is still shown; null: as long as the controller lives.
    std::function<bool()> shown;
    // Off when the screen forwards the page service's events itself (it calls
    // `loadMainLayout` and `prefetchEmergencyLayout`).
    bool listenToPageService = true;
};

class MainLayoutController final : public QObject {
    Q_OBJECT

public:
    explicit MainLayoutController(MainLayoutDeps deps, QObject* parent = nullptr);
    ~MainLayoutController() override;

    // Start: the cached layout and the first load side by side, then the
    // emergency prefetch; none awaited. Also listens to the page service.
    void start();
    // The screen is going: the retry stops and nothing applies any more.
    void stop();

    QCoro::Task<void> loadMainLayout();
    QCoro::Task<void> prefetchEmergencyLayout();

    const std::optional<models::Layout>& layout() const { return _layout; }
    bool layoutMissing() const { return _layoutMissing; }
    bool layoutStale() const { return _layoutStale; }
    const std::optional<QString>& layoutSendChannelId() const { return _layoutSendChannelId; }
    const std::optional<QString>& requestedSendChannelId() const { return _requestedSendChannelId; }
    const std::optional<models::Timestamp>& layoutConfirmedAt() const { return _layoutConfirmedAt; }
    const std::optional<models::Layout>& lastGoodLayout() const { return _lastGood.layout; }
    const std::optional<QString>& lastGoodSendChannelId() const { return _lastGood.sendChannelId; }
    models::LayoutPreset preset() const { return _preset; }
    const std::optional<models::ButtonArrangement>& arrangement() const { return _arrangement; }
    const std::optional<QString>& roomColumnTitle() const { return _roomColumnTitle; }
    int layoutLoadGen() const { return _layoutLoadGen; }
    bool retryArmed() const { return bool(_layoutRetryTimer); }
    std::chrono::seconds layoutRetryDelay() const { return _layoutRetryDelay; }
    bool emergencyPrefetched() const { return _emergencyPrefetched; }

    BoardAreaKind area() const { return boardAreaKind(_layout.has_value(), _layoutMissing, _layoutStale); }
    bool refused() const;
    QString staleLine() const { return staleLineText(refused(), _layoutConfirmedAt); }

signals:
    // A load began (its generation and requested channel are set).
    void loadStarted();
    // The shown layout, its preset or its state changed (one apply).
    void applied();
    // A layout fresh from the backend was applied (the first-run offer looks at it).
    void freshLayout(const corvane::models::Layout& layout);
    // The refusal flag moved: the cards and the stale line follow it.
    void refusalChanged(bool refused);

private:
    void _armMainLayoutRetry();
    QCoro::Task<void> _restoreCachedLayout();
    QCoro::Task<std::optional<services::CachedLayout>> _readValidatedCache();
    bool _alive() const;
    models::Timestamp _now() const;
    std::optional<QString> _currentRoomColumnTitle() const;
    void _cancelRetry();
    void _onRetryFired(bool periodic);

    MainLayoutDeps _deps;
    std::shared_ptr<platform::TimerSource> _timers;

    std::optional<models::Layout> _layout;
    int _layoutLoadGen = 0;
    std::optional<QString> _requestedSendChannelId;
    bool _layoutMissing = false;
    std::optional<QString> _layoutSendChannelId;
    bool _layoutStale = false;
    std::optional<models::Timestamp> _layoutConfirmedAt;
    ShownLayout _lastGood;
    std::function<void()> _layoutRetryTimer;  // the armed timer's cancel
    std::chrono::seconds _layoutRetryDelay = kLayoutRetryDelay;
    models::LayoutPreset _preset = models::LayoutPreset::classic;
    std::optional<models::ButtonArrangement> _arrangement;
    std::optional<QString> _roomColumnTitle;
    bool _emergencyPrefetched = false;
    bool _stopped = false;
    platform::LifeToken _life;
};

}  // namespace corvane::screens
