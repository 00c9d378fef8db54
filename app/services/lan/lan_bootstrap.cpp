/*
 * Brings up the local-network transport in a fixed order: the switches, the key ring, the account,
 * the device id, then listening and the beacon. Each condition that rules the transport out writes
 * a log line and returns null. The stores can vanish while a read is awaited, so they are checked
 * again after each such wait. Unexpected errors are collected and handled at the end, where a
 * transport already created is disposed of before null is returned.
 */
#include "services/lan/lan_bootstrap.h"

#include "platform/exception_text.h"
#include "platform/unawaited_task.h"
#include "services/device/device_store.h"
#include "services/lan/lan_log.h"

#include <QLoggingCategory>

#include <exception>
#include <stdexcept>

namespace corvane::services {

namespace {

void bootstrapLine(const QString& text) { qCInfo(lcLan).noquote() << text; }

// The run's end took the stores while the start waited.
void storesWentLine(const char* during) {
    bootstrapLine(QStringLiteral("[LanBootstrap] LAN path absent: the run's stores went during %1.")
                      .arg(QString::fromLatin1(during)));
}

}  // namespace

// The parameters are taken by value because the coroutine outlives the call that starts it;
// references could dangle after the first suspension.
QCoro::Task<std::unique_ptr<LanTransport>> startLanTransport(
    std::function<QString()> accountIdNow, models::AccountSettings settings, std::shared_ptr<LanArrivals> arrivals,
    std::function<std::optional<QString>()> emergencyChannelIdNow, std::function<QSet<QString>()> selectionNow,
    LanStartContext context) {
    // Holds the error until after the catch block, since C++ allows no co_await inside a handler
    // and the cleanup has to await dispose.
    std::exception_ptr unexpected;
    std::unique_ptr<LanTransport> transport;
    try {
        if (!context.prefs || !context.keyStore) throw std::logic_error("the start needs its stores");
        // A QPointer turns null when the store is destroyed, which is what the checks after each
        // wait rely on.
        const QPointer<platform::PreferenceStore> prefs = context.prefs;
        const platform::PrefResult<bool> deviceSwitch = co_await DeviceStore(*prefs).lanEnabled();
        // A switch that cannot be read ends the start; it is taken neither as on nor as off.
        if (!deviceSwitch.ok()) throw std::runtime_error(deviceSwitch.error().message.toStdString());
        // An account that never set the switch counts as on. Both switches must be on, and when
        // both are off the line names the account.
        const bool accountOn = settings.lanEnabled().value_or(true);
        if (!accountOn || !deviceSwitch.value()) {
            bootstrapLine(
                QStringLiteral("[LanBootstrap] LAN path OFF: local delivery is turned off %1. Pages still arrive "
                               "over the internet. Network Health says so, and must, or this is indistinguishable "
                               "from a fault.")
                    .arg(!accountOn ? QStringLiteral("FOR THIS ACCOUNT, on every device")
                                    : QStringLiteral("on this device")));
            co_return std::unique_ptr<LanTransport>();
        }
        // This copy is captured by the hooks below, so they do not depend on this coroutine's
        // frame or on context.
        const LanKeyStore keys = *context.keyStore;
        if (!prefs || !keys.storesThere()) {
            storesWentLine("the device switch's read");
            co_return std::unique_ptr<LanTransport>();
        }
        const LanKeyRing ring = co_await keys.readRing();
        // The ring was read, but the stores may have gone meanwhile, and the device id's read
        // below dereferences prefs.
        if (!prefs || !keys.storesThere()) {
            storesWentLine("the key ring's read");
            co_return std::unique_ptr<LanTransport>();
        }
        if (ring.isEmpty()) {
            bootstrapLine(
                QStringLiteral("[LanBootstrap] LAN path absent: NO KEY on this device. A key is minted at sign-in "
                               "from the account password, or issued by the account at sign-in and on the next "
                               "check-in."));
            co_return std::unique_ptr<LanTransport>();
        }
        const QString accountId = accountIdNow ? accountIdNow() : QString();
        if (accountId.isEmpty()) {
            bootstrapLine(
                QStringLiteral("[LanBootstrap] LAN path absent: NO ACCOUNT on the session. prepareSession() sets "
                               "assertedAccountId on both the connect and the resume path, so this means it was "
                               "called too early or neither ran."));
            co_return std::unique_ptr<LanTransport>();
        }
        const platform::PrefResult<QString> deviceId = co_await DeviceStore(*prefs).deviceId();
        if (!prefs || !keys.storesThere()) {
            storesWentLine("the device id's read");
            co_return std::unique_ptr<LanTransport>();
        }
        if (!deviceId.ok()) throw std::runtime_error(deviceId.error().message.toStdString());

        // The account, channel, selection and keys go in as functions, so later changes can be
        // seen; the device id is a fixed value for this transport.
        LanTransport::Hooks hooks;
        hooks.accountIdNow = accountIdNow;
        hooks.arrivals = arrivals;
        hooks.deviceId = deviceId.value();
        hooks.emergencyChannelIdNow = emergencyChannelIdNow;
        // The ring is looked up at every frame and send, so a key added while running is used at once.
        hooks.keyFor = [keys](int keyId) { return keys.shared().keyFor(keyId); };
        hooks.selectionNow = selectionNow;
        hooks.sendKeys = [keys] { return keys.shared().sendKeys(); };
        transport = LanTransport::maybeCreate(std::move(hooks), context.options);

        // A separate holder for listen and beacon failures, so that the port can be named in the
        // line and dispose awaited outside the handler.
        std::exception_ptr bindError;
        try {
            transport->listen();
            transport->startBeacon();
        } catch (...) {
            bindError = std::current_exception();
        }
        if (bindError) {
            const QString why = platform::exceptionText(bindError);
            bootstrapLine(QStringLiteral("[LanBootstrap] LAN path absent: BIND FAILED on port %1: %2")
                              .arg(transport->options().port)
                              .arg(why));
            co_await transport->dispose();
            // Cleared before the throw, so the cleanup at the end finds no transport and does not
            // dispose of it twice. The throw is caught by the outer handler, so a failed bind
            // writes two lines.
            transport.reset();
            throw std::runtime_error(why.toStdString());
        }
        bootstrapLine(
            QStringLiteral("[LanBootstrap] LAN transport listening on %1.").arg(transport->boundPort().value_or(0)));
        transport->useRealSweep();
        // Not awaited: the caller gets the transport without waiting for the first sweep to end.
        platform::startUnawaited(transport->activate(), QStringLiteral("[LanBootstrap] first sweep"));
    } catch (...) {
        unexpected = std::current_exception();
    }
    if (unexpected) {
        bootstrapLine(QStringLiteral("[LanBootstrap] LAN path absent: UNEXPECTED ") +
                      platform::exceptionText(unexpected));
        // Set only if the failure came after the transport was created; dispose has to finish
        // before the object is destroyed.
        if (transport) {
            co_await transport->dispose();
            transport.reset();
        }
        co_return std::unique_ptr<LanTransport>();
    }
    co_return std::move(transport);
}

}  // namespace corvane::services
