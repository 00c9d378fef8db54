#include "services/window/window_restore.h"

#include "platform/unawaited_task.h"
#include "platform/window_log.h"
#include "platform/window_ops.h"
#include "services/window/window_bounds_listener.h"
#include "services/window/window_errors.h"
#include "services/window/window_geometry.h"
#include "services/window/window_service.h"

#include <QLoggingCategory>
#include <QPointer>

namespace corvane::services {
namespace {

const QString kWindowTitle = QStringLiteral("Corvane");

void logSkipped(std::exception_ptr failure) {
    qCWarning(lcWindow).noquote() << "window restore skipped (non-fatal):" << describeError(failure).message;
}

// Ends a connection with the coroutine that made it, at any of its returns.
struct ScopedConnection {
    QMetaObject::Connection connection;
    ~ScopedConnection() { QObject::disconnect(connection); }
};

// Runs on its own once the window is ready to be shown.
QCoro::Task<void> readySequence(QPointer<WindowService> service, std::optional<QRectF> stored) {
    std::exception_ptr failure;
    // A close during start-up (the user's, or a logout's SIGTERM) is final: showing the
    // window again would undo the quit it started, and the run would go on unseen.
    const auto closed = std::make_shared<bool>(false);
    const ScopedConnection watch{
        QObject::connect(&service->ops(), &platform::WindowOps::windowClosing, [closed] { *closed = true; })};
    try {
        platform::FirstShowOptions options;
        options.size = stored ? stored->size() : defaultSizeOf(WindowMode::normal);
        options.center = !stored;
        options.title = kWindowTitle;
        co_await service->ops().waitUntilReadyToShow(options);
        if (!service) co_return;
        co_await service->ops().setMinimumSize(minimumSizeOf(WindowMode::normal));
        if (!service) co_return;
        const QList<QRectF> areas = co_await service->visibleAreas();
        if (!service) co_return;
        if (!stored) {
            // Without displays the window keeps its centred start size.
            if (const auto first = firstRunWindowBounds(areas)) co_await service->ops().setBounds(*first);
        } else {
            co_await service->ops().setBounds(atLeastMinimum(fitToVisibleArea(*stored, areas), WindowMode::normal));
        }
        if (!service || *closed) co_return;
        co_await service->ops().show();
        if (!service) co_return;
        co_await service->ops().focus();
        if (!service) co_return;
        const QRectF applied = co_await service->ops().getBounds();
        qCInfo(lcWindow).noquote()
            << QStringLiteral("window restore: requested=%1 applied=%2").arg(describe(stored), describe(applied));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    logSkipped(failure);
}

}  // namespace

QCoro::Task<void> initAndRestoreWindow(WindowService& service) {
    QPointer<WindowService> guard(&service);
    std::exception_ptr failure;
    try {
        platform::WindowOps& ops = service.ops();
        co_await ops.initialize();
        if (!guard) co_return;
        WindowStore store = service.newWindowStore();
        const auto stored = store.bounds();
        if (!stored) throw WindowStoreError(stored.error().message);

        platform::startUnawaited(readySequence(guard, stored.value()), QStringLiteral("window restore: readySequence"));

        auto listener = std::make_unique<WindowBoundsListener>(service, store);
        WindowBoundsListener* l = listener.get();
        QObject::connect(&ops, &platform::WindowOps::windowMoved, l, &WindowBoundsListener::onWindowMoved);
        QObject::connect(&ops, &platform::WindowOps::windowResized, l, &WindowBoundsListener::onWindowResized);
        QObject::connect(&ops, &platform::WindowOps::windowClosing, l, &WindowBoundsListener::onWindowClose);
        service.setBoundsListener(std::move(listener));
        l->start();

        // Closing the window closes it, and ends the application.
        co_await ops.setPreventClose(false);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    logSkipped(failure);
}

}  // namespace corvane::services
