#pragma once

#include "platform/timers/timer_handle.h"
#include "screens/main/shell/main_screen_deps.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace corvane::platform {
class NetTimeClient;
}

namespace corvane::screens {

class MainShell;

// For a session resumed from cache without the cloud: asks every 30 s (and on
// every return to the foreground) whether the cloud answers, and once it does,
// replaces the main screen with a boot screen for a real connect; during an
// unanswered emergency that waits for the answer. The replaced screen's session and
// transport hear on until the new session hears. A screen resumed because an emergency cut
// the route back short probes again as soon as its takeover is answered.
class MainCloudProbe final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kPeriod{30000};
    static constexpr std::chrono::milliseconds kProbeTimeout{3000};
    // The boot screen's whole connect: 2 attempts of 15 s with 1 s between. A route
    // back no sooner than this after the last one lets that connect end first.
    static constexpr std::chrono::milliseconds kRouteBackSpacing{2 * 15000 + 1000};

    // Lives with the screen (a child of its widget); reaches it through the shell.
    explicit MainCloudProbe(MainShell& screen);
    ~MainCloudProbe() override;

    // Probes every period while the session was resumed without the cloud.
    void armIfResumed();
    // One probe now (a return to the foreground); none while one runs or after the route back.
    QCoro::Task<void> probe();
    bool armed() const { return _timer.isActive(); }
    bool routedBack() const { return _routedBack; }
    // The screen's takeover came up or went.
    void takeoverChanged(bool showing);
    // A route back that found the screen covered after the transport closed goes on
    // once the screen is on top again.
    void resumeRouteBack();
    void stop();

    // A HEAD request to the hub endpoint: any answer below 500 is reachable; a
    // server error, a failure or the time-out is not.
    static QCoro::Task<bool> defaultCloudProbe(services::SessionHttp http, QUrl hubUrl);

private:
    QCoro::Task<void> _probeOnce();
    QCoro::Task<void> _routeBackThroughBoot();

    QPointer<MainShell> _screen;
    platform::TimerHandle _timer;
    bool _probing = false;
    bool _routedBack = false;
    bool _routeBackPending = false;
    bool _routeBackOnceAnswered = false;
    bool _takeoverSeen = false;
};

}  // namespace corvane::screens
