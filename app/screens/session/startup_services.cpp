#include "screens/session/startup_services.h"

#include "screens/entry_log.h"
#include "screens/session/session_log.h"
#include "services/delivery/signal_store.h"
#include "services/heartbeat/heartbeat_service.h"
#include "services/lan/lan_transport.h"
#include "services/page/page_service.h"
#include "ui/navigator.h"
#include "ui/snack_bar_messenger.h"

#include <QLoggingCategory>

namespace corvane::screens {

void noteWhenSettled(ui::Navigator* navigator, QWidget* screen, const QString& line) {
    if (!navigator || !screen) return;
    auto connection = std::make_shared<QMetaObject::Connection>();
    const QPointer<ui::Navigator> nav = navigator;
    const QPointer<QWidget> shown = screen;
    *connection =
        QObject::connect(navigator, &ui::Navigator::transitionFinished, screen, [connection, nav, shown, line] {
            QObject::disconnect(*connection);
            if (nav && shown && nav->isCurrent(shown)) qCInfo(lcStartup).noquote() << line;
        });
}

bool handOverToMainScreen(QWidget* screen, const MainScreenDepsFor& deps, std::unique_ptr<SessionServices>& set,
                          std::unique_ptr<services::LanTransport>& transport, bool startedWithoutCloud) {
    ui::Navigator* navigator = ui::Navigator::of(screen);
    if (!navigator || !navigator->isCurrent(screen) || !set || !set->pageService || !set->signalStore ||
        !set->heartbeat) {
        qCWarning(lcSession) << "hand-over skipped: the screen is no longer shown";
        return false;
    }
    MainScreenDeps made = deps(navigator, ui::SnackBarMessenger::of(screen));
    std::unique_ptr<SessionServices> handed = std::move(set);
    auto* main = new MainScreen(std::move(handed->pageService), std::move(handed->signalStore), std::move(transport),
                                startedWithoutCloud, std::move(handed->heartbeat), std::move(made));
    navigator->pushReplacement(main);
    noteWhenSettled(navigator, main, QStringLiteral("[Startup] main screen shown"));
    return true;
}

}  // namespace corvane::screens
