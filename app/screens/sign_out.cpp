#include "screens/sign_out.h"

#include "platform/preferences/preference_store.h"
#include "platform/unawaited_task.h"
#include "screens/entry_log.h"
#include "services/auth/account_service.h"
#include "services/auth/account_state.h"
#include "services/auth/token_refresher.h"
#include "services/auth/token_store.h"
#include "services/lan/lan_shared_ring.h"
#include "ui/navigator.h"
#include "ui/overlay_hold.h"

#include <QLoggingCategory>

#include <exception>

namespace corvane::screens {

const QString kSignOutIncomplete =
    QStringLiteral("Signed out, but some of the account’s data could not be removed from this computer.");

namespace {

QCoro::Task<void> whenEmergencyAnswered(QPointer<ui::Navigator> navigator) {
    // Also while the page that waited behind it shows: the login screen would take it away.
    if (!navigator || !navigator->overlayHold()->routesWait()) co_return;
    qCInfo(lcSignOut) << "sign-out waits until the emergency on screen is answered";
    // False only when the navigator goes (the application quits): the sign-out goes on.
    const bool free = co_await ui::Navigator::whenRoutesFree(navigator, navigator.data());
    Q_UNUSED(free);
}

bool storesLive(const SignOutDeps& deps) { return deps.credentials && deps.prefs && deps.lanRing && deps.account; }

}  // namespace

QCoro::Task<bool> signOut(QPointer<ui::Navigator> navigator, SignOutDeps deps, std::optional<QString> message) {
    if (!storesLive(deps)) {
        qCWarning(lcSignOut) << "sign-out skipped: services missing";
        co_return false;
    }
    // An unanswered emergency keeps the session whole until someone answers it, here or
    // on another computer (its acknowledgement still travels on the local network).
    co_await whenEmergencyAnswered(navigator);
    // The wait ends with a quit too, which may have taken the run's stores.
    if (!storesLive(deps)) {
        qCWarning(lcSignOut) << "sign-out ended: the run's stores are gone";
        co_return false;
    }
    // Each step's token store is made anew once the stores were looked at: none is kept across a wait.
    const services::TokenResult<std::optional<QString>> refresh =
        co_await services::TokenStore(*deps.credentials, *deps.prefs).refreshToken();
    const std::optional<QString> refreshToken = refresh.ok() ? refresh.value() : std::nullopt;
    if (!storesLive(deps)) {
        qCWarning(lcSignOut) << "sign-out ended: the run's stores are gone";
        co_return false;
    }
    const services::TokenStatus cleared = co_await services::TokenStore(*deps.credentials, *deps.prefs).clear();
    if (!cleared.ok()) {
        // The user asked to leave: go on, but a stored session may resume at the next start.
        qCWarning(lcSignOut).noquote() << "stored tokens not cleared:" << cleared.error().message;
    }

    if (deps.refresher) {
        deps.refresher->forget();
        // Not awaited: a slow or failed revoke only lets the session lapse on its own.
        platform::startUnawaited(deps.refresher->revoke(refreshToken), QStringLiteral("sign out: revoke"));
    }

    if (!storesLive(deps)) {
        qCWarning(lcSignOut) << "sign-out ended: the run's stores are gone";
        co_return false;
    }
    const services::AccountStateStores stores{*deps.prefs, *deps.credentials, *deps.lanRing, *deps.account};
    const platform::PrefStatus state = co_await services::clearAccountState(stores);
    // The tokens are gone whatever happened here: staying on a screen whose session has
    // ended helps nobody, so the login screen comes anyway and says what was left behind.
    // The next sign-in reconciles what is left.
    if (!state.ok()) {
        qCWarning(lcSignOut).noquote() << "account data not cleared at sign-out:" << state.error().message;
        message = kSignOutIncomplete;
    }

    if (deps.releaseWakeLock) {
        std::exception_ptr failure;
        try {
            co_await deps.releaseWakeLock();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                qCWarning(lcSignOut).noquote() << "Wakelock disable failed: " + QString::fromUtf8(e.what());
            } catch (...) {
                qCWarning(lcSignOut).noquote() << "Wakelock disable failed: unknown error";
            }
        }
    }

    const bool complete = state.ok();
    // One that came while the sign-out cleared is answered before the login screen comes.
    co_await whenEmergencyAnswered(navigator);
    if (!navigator || !deps.makeLoginScreen) co_return complete;
    QWidget* login = deps.makeLoginScreen(message);
    navigator->pushAndRemoveUntil(login, [](QWidget*) { return false; });
    co_return complete;
}

}  // namespace corvane::screens
