#pragma once

#include "models/signals/signal_notification.h"
#include "platform/life_token.h"
#include "platform/notify/toast_ops.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>

namespace corvane::services {

// The desktop notification for an arriving page: silent, always replacing the
// one before, bringing the window back when tapped. Never throws to its caller:
// failures become one console line each.
class DesktopToastService {
public:
    // Every toast uses this id, so each replaces the one before.
    static constexpr int kToastId = 1;

    explicit DesktopToastService(std::unique_ptr<platform::ToastOps> ops);
    ~DesktopToastService();
    DesktopToastService(const DesktopToastService&) = delete;
    DesktopToastService& operator=(const DesktopToastService&) = delete;

    // True once initialisation answered true; stays so.
    bool ready() const { return _ready; }
    // Run when the user taps a toast.
    std::function<void()> onTap;

    QCoro::Task<bool> init();
    QCoro::Task<void> showSignal(models::NotifySignalBroadcasted signal, QMap<QString, QString> channelNames,
                                 bool isEmergency, bool withMessage);
    QCoro::Task<void> clearAll();

private:
    std::unique_ptr<platform::ToastOps> _ops;
    bool _ready = false;
    // Cleared on destruction; work resuming after a wait checks it.
    platform::LifeToken _life;
};

}  // namespace corvane::services
