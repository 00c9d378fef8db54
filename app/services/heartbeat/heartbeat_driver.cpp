/*
 * Turns connection events and a repeating timer into heartbeat reports. Each trigger starts
 * sendHeartbeat unawaited; it gathers the token, self hash, telemetry, stored name and chosen
 * account in turn, hands them to the service and then starts the follow-up hooks. The driver may
 * go during a wait, so a life watch taken before the first one tells the resumed code whether
 * members may still be used.
 */
#include "services/heartbeat/heartbeat_driver.h"

#include "platform/preferences/preference_store.h"
#include "platform/timers/timer_source.h"
#include "platform/unawaited_task.h"
#include "services/device/device_store.h"
#include "services/heartbeat/heartbeat_log.h"
#include "services/heartbeat/heartbeat_service.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

namespace corvane::services {

namespace {

// The driver (and its session) or the run's preferences went while a report waited:
// nothing of them is touched again.
void givenUp() {
    qCInfo(lcHeartbeat).noquote() << "heartbeat given up: its session or the preferences went while it waited";
}

}  // namespace

HeartbeatDriver::HeartbeatDriver(HeartbeatService& service, platform::PreferenceStore& prefs, Hooks hooks, Clock clock,
                                 std::shared_ptr<platform::TimerSource> timers, QObject* parent)
    : QObject(parent),
      _service(service),
      _prefs(&prefs),
      _hooks(std::move(hooks)),
      _clock(std::move(clock)),
      _timers(platform::timerSourceOr(std::move(timers))) {
    // Without a given clock, time counts from construction; the shared pointer lets copies of the
    // function read the same running timer.
    if (!_clock) {
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        _clock = [started] { return started->elapsed(); };
    }
}

HeartbeatDriver::~HeartbeatDriver() {
    // A report still suspended needs the dead watch to learn of the end, since _disposed goes with
    // the driver.
    _life.end();
    dispose();
}

void HeartbeatDriver::dispose() {
    _disposed = true;
    _stopInterval();
}

void HeartbeatDriver::_stopInterval() {
    // The member is emptied before the cancel function runs, so a second stop finds nothing to
    // call.
    if (_cancelInterval) std::exchange(_cancelInterval, nullptr)();
}

void HeartbeatDriver::_log(const QString& line) const {
    if (_hooks.log)
        _hooks.log(line);
    else
        qCInfo(lcHeartbeat).noquote() << line;
}

void HeartbeatDriver::onConnected() {
    if (_disposed) return;
    // Two connects with no disconnect between them would otherwise leave two timers running.
    _stopInterval();
    // The callback holds a bare this, so the interval must be cancelled before the driver goes;
    // the destructor does that through dispose.
    _cancelInterval = _timers->start(kInterval, true, [this] {
        platform::startUnawaited(sendHeartbeat(), QStringLiteral("heartbeat driver: sendHeartbeat"));
    });
    platform::startUnawaited(sendHeartbeat(), QStringLiteral("heartbeat driver: sendHeartbeat"));
}

// Leaves the interval alone, so its 6 h still count from the last connect.
void HeartbeatDriver::onReconnected() {
    if (_disposed) return;
    platform::startUnawaited(sendHeartbeat(), QStringLiteral("heartbeat driver: sendHeartbeat"));
}

void HeartbeatDriver::onDisconnected() { _stopInterval(); }

QCoro::Task<void> HeartbeatDriver::sendHeartbeat() {
    if (_disposed) co_return;
    const platform::LifeWatch life = _life.watch();
    // The copy in the coroutine's frame keeps the callables and their captures alive during the
    // waits, even if the driver goes.
    const Hooks hooks = _hooks;

    std::optional<QString> token;
    if (hooks.freshToken) {
        try {
            token = co_await hooks.freshToken();
        } catch (...) {
            // The refresh is best effort; the token held stays in use.
        }
        if (!life.alive() || _disposed) {
            givenUp();
            co_return;
        }
    }
    const std::optional<QString> hash = hooks.selfHash ? hooks.selfHash() : std::nullopt;
    // Tested before the spacing, so an incomplete attempt does not use up the 60 s and a report
    // can follow as soon as the identity is there.
    if (!token || token->isEmpty() || !hash || hash->isEmpty()) {
        _log(QStringLiteral("heartbeat skipped: identity incomplete."));
        co_return;
    }
    const qint64 now = _clock();
    const qint64 spacing = std::chrono::duration_cast<std::chrono::milliseconds>(kMinSpacing).count();
    // No wait lies between this test and the assignment below, so of two overlapping calls the
    // later one sees the earlier. With the last at 100000 ms, a call at 159999 is skipped and one
    // at 160000 goes on.
    if (_lastHeartbeatAt && now - *_lastHeartbeatAt < spacing) {
        _log(QStringLiteral("heartbeat skipped: within 60s of the last."));
        co_return;
    }
    // Also when the attempt then fails: the next heartbeat is the retry.
    _lastHeartbeatAt = now;

    try {
        models::Json telemetry = models::Json::object();
        if (hooks.telemetry) telemetry = co_await hooks.telemetry();
        if (!life.alive() || _disposed) {
            givenUp();
            co_return;
        }
        const QString platformWord = heartbeatPlatformFor(telemetry);
        const QString version = models::textOf(models::exact(telemetry, "appVersion")).trimmed();
        // The life watch covers the driver but not the store, so the store gets its own weak
        // pointer, tested before each of the two reads.
        const QPointer<platform::PreferenceStore> prefs = _prefs;
        if (!prefs) {
            givenUp();
            co_return;
        }
        const auto storedName = co_await DeviceStore(*prefs).deviceName();
        if (!life.alive() || _disposed || !prefs) {
            givenUp();
            co_return;
        }
        const auto chosen = co_await DeviceStore(*prefs).chosenAccount();
        if (!life.alive() || _disposed) {
            givenUp();
            co_return;
        }
        // A failed read does not stop the report: the name falls back to the platform word below,
        // and the account to none.
        const QString name = storedName.ok() ? storedName.value().trimmed() : QString();
        const std::optional<QString> account = chosen.ok() ? chosen.value() : std::nullopt;

        _log(QStringLiteral("heartbeat POST (platform=%1, appVersion=%2)").arg(platformWord, version));
        const QString sentVersion = version.isEmpty() ? QStringLiteral("unknown") : version;
        const QString sentName = name.isEmpty() ? platformWord : name;
        const QString jwt = *token;
        const QString selfHash = *hash;
        // send logs a failed post and returns normally, so the hooks below also run when the
        // report did not arrive.
        co_await _service.send(account, sentVersion, selfHash, jwt, sentName, platformWord);
        if (!life.alive() || _disposed) {
            givenUp();
            co_return;
        }

        if (hooks.refreshAccount) hooks.refreshAccount(account, jwt);
        if (hooks.needsIssuedKey && hooks.provisionKey && hooks.needsIssuedKey()) hooks.provisionKey(account, jwt);
    } catch (const std::exception& e) {
        _log(QStringLiteral("heartbeat skipped (error): %1").arg(QString::fromUtf8(e.what())));
    }
}

}  // namespace corvane::services
