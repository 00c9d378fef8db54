/*
 * Runs the device's announcements to the backend as one sequence: register the device for the
 * account, sign it in, then send telemetry. registerDevice() lets a single sequence run at a time
 * and repeats it when asked meanwhile. Each step has its own memory of success, stored
 * registration keys, a session flag or a timestamp, which is written only after a successful post,
 * so a failed step stays due for the next run. After each wait the code asks whether the object
 * still lives before it touches a member.
 */
#include "services/hub/device_registration.h"

#include "services/cloud/device_telemetry.h"
#include "services/device/device_store.h"

namespace corvane::services {

using models::Json;

namespace {

QString verdict(bool ok) { return ok ? QStringLiteral("200 ✅") : QStringLiteral("FAILED ❌"); }

}  // namespace

DeviceRegistration::DeviceRegistration(HubSessionPort session, DeviceStore& store, DeviceTelemetry& telemetry,
                                       PostCommand post, TokenSource token, Log log, QObject* parent)
    : QObject(parent),
      _session(std::move(session)),
      _store(store),
      _telemetry(telemetry),
      _post(std::move(post)),
      _token(std::move(token)),
      _log(std::move(log)),
      _clock([] { return QDateTime::currentDateTime(); }) {}

// Extra keys are written last, so one named like a standard key replaces its value. An extra that
// is no JSON object adds nothing.
Json DeviceRegistration::deviceCommand(const QString& messageName, const QString& connectionId, const Json& extra) {
    Json command = Json::object();
    command["MessageName"] = models::toUtf8(messageName);
    command["ConnectionId"] = models::toUtf8(connectionId);
    if (extra.is_object())
        for (auto it = extra.begin(); it != extra.end(); ++it) command[it.key()] = it.value();
    return command;
}

QCoro::Task<void> DeviceRegistration::registerDevice() {
    // Two connects in quick succession must not both post "RegisterDevice" before the
    // first is remembered; the later one runs once the running one ends, so a failure of
    // that one is tried again for the newer connection.
    if (_running) {
        // A flag, not a counter: three calls during one run lead to a single further run.
        _again = true;
        co_return;
    }
    _running = true;
    const platform::LifeWatch life = _life.watch();
    do {
        // Cleared before the run, so a call that arrives during it is seen by the loop condition.
        _again = false;
        co_await _runRegistration();
        // The object is gone here, so not even the running flag may be written.
        if (!life.alive()) co_return;
    } while (_again);
    _running = false;
    emit finished();
}

QCoro::Task<void> DeviceRegistration::_runRegistration() {
    const platform::LifeWatch life = _life.watch();
    const QString token = _token ? _token() : QString();
    const QString device = _session.read(_session.deviceId);
    if (token.isEmpty() || device.isEmpty()) {
        _log(QStringLiteral("Device registration skipped: missing jwt/deviceId."));
        co_return;
    }
    QString failure;
    try {
        const QString connection = _session.read(_session.connectionId);
        const QString account = _session.effectiveAccount();
        if (account.isEmpty()) {
            _log(QStringLiteral("RegisterDevice skipped: no accountId yet — retries next connect."));
        } else {
            // The key joins device and account, so a second account on the same device gets its
            // own registration.
            const QString key = DeviceStore::registrationKey(device, account);
            const auto registered = co_await _store.registeredAccounts();
            if (!life.alive()) co_return;
            // A stored list that could not be read counts as not registered, and the command is
            // posted again.
            if (registered.ok() && registered.value().contains(key)) {
                _log(QStringLiteral("Device already registered for THIS account — skipping RegisterDevice."));
            } else {
                const auto storedName = co_await _store.deviceName();
                if (!life.alive()) co_return;
                const QString name = storedName.valueOr(QString());
                Json extra = Json::object();
                extra["Name"] = models::toUtf8(name);
                extra["LayoutId"] = "";
                extra["ActiveChannelId"] = "";
                extra["AssignedChannels"] = Json::array();
                extra["SelectedChannels"] = Json::array();
                Json command = deviceCommand(QStringLiteral("RegisterDevice"), connection, extra);
                // The local copy keeps the callable alive in the coroutine's frame while the post
                // is awaited, even if this object is destroyed meanwhile.
                PostCommand post = _post;
                const bool ok = co_await post(command, kDeviceMessageType, 0);
                if (!life.alive()) co_return;
                _log(QStringLiteral("RegisterDevice POST %1 (name=\"%2\")").arg(verdict(ok), name));
                // Remembered only on success; otherwise the key stays absent and the next run
                // registers again.
                if (ok) {
                    const auto marked = co_await _store.markRegistered(device);
                    if (!life.alive()) co_return;
                    const auto added = co_await _store.addRegisteredAccount(key);
                    if (!life.alive()) co_return;
                    (void)marked;
                    (void)added;
                }
            }
        }
        // Sign-in does not depend on the step above: it also runs when registration was skipped
        // for want of an account or when its post failed.
        if (_signedInThisSession) {
            _log(QStringLiteral("SignInDevice skipped: already signed in this session."));
        } else {
            Json command = deviceCommand(QStringLiteral("SignInDevice"), connection);
            PostCommand post = _post;
            const bool ok = co_await post(command, kDeviceMessageType, 0);
            if (!life.alive()) co_return;
            _log(QStringLiteral("SignInDevice POST ") + verdict(ok));
            if (ok) _signedInThisSession = true;
        }
        co_await logTelemetry(token);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // The exception may have surfaced after a wait that outlived this object, so the log member is
    // reached only behind another life check.
    if (!failure.isEmpty() && life.alive()) _log(QStringLiteral("Device registration error (skipped): ") + failure);
}

QCoro::Task<void> DeviceRegistration::logTelemetry(QString token) {
    const platform::LifeWatch life = _life.watch();
    if (token.isEmpty()) co_return;
    // With the last success at 10:00:00, a call at 15:59:59 gives 21599 s, less than 21600, and is
    // skipped; at 16:00:00 it goes out. Without an earlier success there is no limit.
    if (_lastTelemetryAt && _lastTelemetryAt->secsTo(_clock()) <
                                std::chrono::duration_cast<std::chrono::seconds>(kTelemetryCooldown).count()) {
        _log(QStringLiteral("telemetry skipped: within 6h cooldown."));
        co_return;
    }
    QString failure;
    try {
        const Json telemetry = co_await _telemetry.gather();
        if (!life.alive()) co_return;
        const int appType = static_cast<int>(models::asInt(models::exact(telemetry, "appType"), 0));
        Json command = Json::object();
        command["MessageName"] = "LogMessage";
        // The telemetry travels as JSON text inside a string field. The replace handler turns
        // invalid UTF-8 into replacement characters, where the default one would throw and lose
        // the whole message.
        command["Message"] = telemetry.dump(-1, ' ', false, Json::error_handler_t::replace);
        PostCommand post = _post;
        const bool ok = co_await post(command, kLogMessageType, appType);
        if (!life.alive()) co_return;
        if (ok) {
            // The cooldown counts from the successful post, not from the attempt, so a failure
            // does not delay the next try.
            _lastTelemetryAt = _clock();
            _log(QStringLiteral("telemetry LogMessage POST 200 ✅ (appType=%1)").arg(appType));
        } else {
            _log(QStringLiteral("telemetry LogMessage POST FAILED ❌ (will retry next connect)"));
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty() && life.alive()) _log(QStringLiteral("telemetry skipped (error): ") + failure);
}

}  // namespace corvane::services
