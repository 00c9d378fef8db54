/*
 * Feeds window and application state changes into Qt through its platform interface. Delivery is
 * synchronous, so Qt has handled each report before the next one is sent and before the function
 * returns.
 */
#include "support/window_activation.h"

#include <qpa/qwindowsysteminterface.h>
#include <QWindow>

namespace corvane::testing {

void leaveAndReturnToForeground(QWindow* window) {
    using Now = QWindowSystemInterface::SynchronousDelivery;
    // Active first: a focus window that went without a report leaves none behind to lose.
    QWindowSystemInterface::handleWindowActivated<Now>(window, Qt::ActiveWindowFocusReason);
    // A null window means that no window of the application is active any more.
    QWindowSystemInterface::handleWindowActivated<Now>(nullptr, Qt::ActiveWindowFocusReason);
    QWindowSystemInterface::handleWindowActivated<Now>(window, Qt::ActiveWindowFocusReason);
}

void leaveApplication() {
    QWindowSystemInterface::handleApplicationStateChanged<QWindowSystemInterface::SynchronousDelivery>(
        Qt::ApplicationInactive);
}

void returnToApplication() {
    QWindowSystemInterface::handleApplicationStateChanged<QWindowSystemInterface::SynchronousDelivery>(
        Qt::ApplicationActive);
}

}  // namespace corvane::testing
