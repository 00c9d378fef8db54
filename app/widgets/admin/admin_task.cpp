#include "widgets/admin/admin_task.h"

#include "platform/exception_text.h"
#include "ui/navigator.h"

#include <QLoggingCategory>

namespace corvane::widgets {
namespace {

Q_LOGGING_CATEGORY(lcAdmin, "corvane.ui.admin")

QCoro::Task<void> runLogged(QCoro::Task<void> task, QString what) {
    try {
        co_await std::move(task);
    } catch (...) {
        qCDebug(lcAdmin).noquote() << what + QStringLiteral(" failed: ") +
                                          platform::exceptionText(std::current_exception());
    }
}

}  // namespace

void runDetached(QCoro::Task<void> task, QString what) { runLogged(std::move(task), std::move(what)); }

bool isRouteShown(const QWidget* screen) {
    if (!screen) return false;
    const ui::Navigator* navigator = ui::Navigator::of(screen);
    return !navigator || !navigator->contains(screen) || navigator->isCurrent(screen);
}

}  // namespace corvane::widgets
