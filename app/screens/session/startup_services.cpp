/*
 * Turns a start-up screen's connected set of services into the main screen that replaces it.
 * handOverToMainScreen checks all it needs first, then takes the set, has makeSessionDesk build
 * the arrivals desk on the set's page service and store, and moves the parts into the new screen.
 * noteWhenSettled then logs one line when the transition to that screen has ended.
 */
#include "screens/session/startup_services.h"

#include "platform/notify/plugin_toast_ops.h"
#include "screens/entry_log.h"
#include "screens/session/session_log.h"
#include "services/alerts/emergency_carry.h"
#include "services/assistant/reply_intent_service.h"
#include "services/delivery/signal_store.h"
#include "services/heartbeat/heartbeat_service.h"
#include "services/incoming/arrivals_desk.h"
#include "services/lan/lan_transport.h"
#include "services/page/page_service.h"
#include "ui/navigator.h"
#include "ui/snack_bar_messenger.h"

#include <QLoggingCategory>

namespace corvane::screens {

void noteWhenSettled(ui::Navigator* navigator, QWidget* screen, const QString& line) {
    if (!navigator || !screen) return;
    // The handler has to disconnect itself, but its handle exists only once connect returns; the
    // shared holder lets the lambda read it later.
    auto connection = std::make_shared<QMetaObject::Connection>();
    const QPointer<ui::Navigator> nav = navigator;
    const QPointer<QWidget> shown = screen;
    *connection =
        QObject::connect(navigator, &ui::Navigator::transitionFinished, screen, [connection, nav, shown, line] {
            // One shot: the first transition to end uses up the handler, even when another screen
            // is on top and nothing is logged.
            QObject::disconnect(*connection);
            if (nav && shown && nav->isCurrent(shown)) qCInfo(lcStartup).noquote() << line;
        });
}

std::unique_ptr<services::ArrivalsDesk> makeSessionDesk(services::SignalRPageService& pageService,
                                                        services::SignalStore* signalStore, MainScreenDeps& deps) {
    // One client for the session, on its page service's clock: the desk's read pass and the screen share it.
    if (!deps.http) deps.http = services::SessionHttp::on(pageService.sharedNetTime());
    services::ArrivalsDeskDeps desk;
    desk.pageService = &pageService;
    desk.signalStore = signalStore;
    desk.prefs = deps.prefs;
    desk.touchLook = deps.touchLook;
    if (!desk.touchLook)
        desk.toastOps = deps.makeToastOps ? deps.makeToastOps() : std::make_unique<platform::PluginToastOps>();
    desk.window = deps.window;
    desk.timers = deps.timers;
    // The application's root outlives the session: an emergency this one cannot answer goes on there.
    desk.carry = deps.emergencyCarry;
    // Without a lookup replyIntents stays unset. The lambda copies what it needs, because the
    // caller moves `deps` into the main screen afterwards.
    if (const services::SessionLookup lookup = deps.sessionLookup) {
        const QString base = deps.accountBase;
        desk.replyIntents = [lookup, base, http = deps.http] { return http.replyIntents(lookup, base); };
    }
    return std::make_unique<services::ArrivalsDesk>(std::move(desk));
}

bool handOverToMainScreen(QWidget* screen, const MainScreenDepsFor& deps, std::unique_ptr<SessionServices>& set,
                          std::unique_ptr<services::LanTransport>& transport, bool startedWithoutCloud) {
    ui::Navigator* navigator = ui::Navigator::of(screen);
    // Every check comes before the first move, so a refusal leaves the caller's set and transport
    // whole. A set already handed over is null and is refused here as well.
    if (!navigator || !navigator->isCurrent(screen) || !set || !set->pageService || !set->signalStore ||
        !set->heartbeat) {
        qCWarning(lcSession) << "hand-over skipped: the screen is no longer shown";
        return false;
    }
    MainScreenDeps made = deps(navigator, ui::SnackBarMessenger::of(screen));
    std::unique_ptr<SessionServices> handed = std::move(set);
    // Made in its own statement: it needs the page service and store before they are moved out of
    // `handed`, and it may still fill in the HTTP client of `made`.
    std::unique_ptr<services::ArrivalsDesk> desk =
        makeSessionDesk(*handed->pageService, handed->signalStore.get(), made);
    auto* main = new MainScreen(std::move(handed->pageService), std::move(handed->signalStore), std::move(transport),
                                startedWithoutCloud, std::move(handed->heartbeat), std::move(desk), std::move(made));
    navigator->pushReplacement(main);
    noteWhenSettled(navigator, main, QStringLiteral("[Startup] main screen shown"));
    return true;
}

}  // namespace corvane::screens
