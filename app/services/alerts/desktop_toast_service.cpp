/*
 * Shows and clears desktop notifications through ToastOps once init() has succeeded. Until then
 * showSignal() and clearAll() return without doing anything. Each operation catches its failure,
 * logs it under lcToast and lets the caller carry on.
 */
#include "services/alerts/desktop_toast_service.h"

#include "services/alerts/alert_errors.h"
#include "services/alerts/alerts_log.h"
#include "services/alerts/toast_content.h"

#include <QLoggingCategory>

namespace corvane::services {

namespace {

void logFailure(const char* what, std::exception_ptr error) {
    const AlertErrorText e = describeAlertError(error);
    qCWarning(lcToast).noquote()
        << QStringLiteral("Corvane: %1 failed (%2): %3").arg(QString::fromLatin1(what), e.type, e.message);
}

}  // namespace

DesktopToastService::DesktopToastService(std::unique_ptr<platform::ToastOps> ops) : _ops(std::move(ops)) {}

DesktopToastService::~DesktopToastService() { _life.end(); }

QCoro::Task<bool> DesktopToastService::init() {
    if (_ready) co_return true;
    const platform::LifeWatch life = _life.watch();
    // The tap handler can be called long after init(), so it checks that the service still lives.
    // It reads onTap at the tap, which lets the owner set or change it after init().
    auto tap = [this, life] {
        if (life.alive() && onTap) onTap();
    };
    bool answer = false;
    std::exception_ptr failure;
    try {
        QCoro::Task<bool> pending = _ops->initialise(tap);
        answer = co_await std::move(pending);
    } catch (...) {
        failure = std::current_exception();
    }
    // Checked ahead of the failure, because both outcomes write _ready.
    if (!life.alive()) co_return false;
    if (failure) {
        logFailure("toast init", failure);
        _ready = false;
        co_return false;
    }
    // An answer of false leaves the service not ready, so a later init() asks again.
    _ready = answer;
    co_return answer;
}

QCoro::Task<void> DesktopToastService::showSignal(models::NotifySignalBroadcasted signal,
                                                  QMap<QString, QString> channelNames, bool isEmergency,
                                                  bool withMessage) {
    if (!_ready) co_return;
    const ToastContent content = composeToast(signal, channelNames, isEmergency, withMessage);
    std::exception_ptr failure;
    try {
        QCoro::Task<void> pending = _ops->show(kToastId, content.title, content.body);
        co_await std::move(pending);
    } catch (...) {
        failure = std::current_exception();
    }
    // Only locals are used after the wait, so this needs no life check.
    if (failure) logFailure("toast show", failure);
}

QCoro::Task<void> DesktopToastService::clearAll() {
    if (!_ready) co_return;
    std::exception_ptr failure;
    try {
        QCoro::Task<void> pending = _ops->cancelAll();
        co_await std::move(pending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) logFailure("toast clear", failure);
}

}  // namespace corvane::services
