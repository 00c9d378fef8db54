/*
 * Runs the sign-out routine against in-memory stores, a local HTTP server playing the account
 * service, and a real navigator. The test supplies the wake lock release and the login screen
 * factory as callbacks, which record how they were used. The first test follows a complete
 * sign-out with and without a refresh token; the second makes preference writes fail and checks
 * that the user still ends up on the login screen, this time with a message.
 */
#include "screens/sign_out.h"
#include "platform/credential_store.h"
#include "platform/preferences/memory_preference_store.h"
#include "services/auth/account_service.h"
#include "services/auth/token_refresher.h"
#include "services/auth/token_store.h"
#include "services/lan/lan_shared_ring.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"
#include "support/wait_until.h"
#include "ui/navigator.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <stdexcept>

using namespace corvane;
using Server = corvane::testing::LoopbackHttpServer;

namespace {

// The object name is what the tests later use to tell which screen the navigator shows.
QWidget* screen(const QString& name) {
    auto* w = new QWidget;
    w->setObjectName(name);
    return w;
}

}  // namespace

TEST(SignOut, ClearsTheSessionRevokesAndLeavesOnlyTheLoginScreen) {
    // The second row combines two separate conditions: no refresh token, so there is nothing to
    // revoke, and a wake lock release that throws. Sign-out must still report success there.
    struct Row {
        const char* name;
        bool refreshStored;
        bool wakeLockThrows;
        int revokes;
    };
    const Row rows[] = {
        {"with a refresh token", true, false, 1},
        {"without one nothing is revoked", false, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Created anew for each row, so the request count at the end covers this row alone.
        Server accountService;
        accountService.setHandler([](const Server::Request&) { return Server::Response::json(200, "{}"); });
        platform::MemoryCredentialStore credentials;
        platform::MemoryPreferenceStore prefs;
        services::LanSharedRing ring;
        services::AccountCurrent account;
        // An account is set first, so that finding it empty afterwards proves that sign-out
        // cleared it.
        account.set(
            models::AccountMe(QStringLiteral("acc-1"), QStringLiteral("a@b.c"), std::nullopt, models::Role::owner));
        services::TokenRefresher refresher(credentials, prefs, std::make_shared<platform::NetTime>(),
                                           accountService.baseUrl().toString());
        credentials.put(QString::fromLatin1(services::TokenStore::kJwtKey), QStringLiteral("jwt"));
        if (row.refreshStored) credentials.put(QString::fromLatin1(services::TokenStore::kRefreshKey), "r1");

        ui::Navigator nav;
        nav.resize(800, 600);
        nav.show();
        // Three screens are stacked, so a final depth of one shows that the whole stack was
        // replaced and not just the top screen.
        nav.setRoot(screen(QStringLiteral("main")));
        nav.push(screen(QStringLiteral("setup")));
        nav.push(screen(QStringLiteral("account")));
        int wakeLockReleases = 0;
        // The order follows the struct's members. The two empty values at the end are the
        // callbacks, filled in below.
        screens::SignOutDeps deps{&credentials, &prefs, &refresher, &ring, &account, {}, {}};
        const bool throws = row.wakeLockThrows;
        // The captures live in the lambda object and not in the coroutine, so deps has to outlive
        // the task. It does, because the task is awaited within this scope.
        deps.releaseWakeLock = [&wakeLockReleases, throws]() -> QCoro::Task<void> {
            ++wakeLockReleases;
            if (throws) throw std::runtime_error("no session bus");
            // Makes the lambda a coroutine, so the exception above is delivered when the task is
            // awaited and not at the call itself.
            co_return;
        };
        std::optional<QString> shownMessage;
        deps.makeLoginScreen = [&](std::optional<QString> message) {
            shownMessage = message;
            return screen(QStringLiteral("login"));
        };

        const bool done = corvane::testing::awaitTask(
            screens::signOut(QPointer<ui::Navigator>(&nav), deps, QStringLiteral("Session expired. Please sign in")));
        EXPECT_TRUE(done);
        EXPECT_FALSE(credentials.contains(QString::fromLatin1(services::TokenStore::kJwtKey)));
        EXPECT_FALSE(credentials.contains(QString::fromLatin1(services::TokenStore::kRefreshKey)));
        EXPECT_FALSE(account.current().has_value()) << "the account state is cleared";
        EXPECT_EQ(wakeLockReleases, 1);
        EXPECT_EQ(shownMessage, QStringLiteral("Session expired. Please sign in"));
        if (row.revokes > 0) {
            // The revoke request may reach the server after sign-out has returned, so the count is
            // read only once a request has arrived. With none expected there is nothing to wait
            // for, and settling gives a wrong one time to come.
            ASSERT_TRUE(accountService.waitForRequests(1, corvane::testing::kSpyWaitMs));
        } else {
            corvane::testing::settle();
        }
        EXPECT_EQ(accountService.count("/v1/token/revoke"), row.revokes);
        // The depth is checked once the transition has ended, when the replaced screens no longer
        // take part in it.
        ASSERT_TRUE(corvane::testing::waitUntil([&] { return !nav.isAnimating(); }));
        EXPECT_EQ(nav.depth(), 1) << "the login screen is the only one left";
        EXPECT_EQ(nav.current()->objectName(), QStringLiteral("login"));
    }
}

TEST(SignOut, AFailedClearStillLeavesTheEndedSessionAndSaysSo) {
    platform::MemoryCredentialStore credentials;
    platform::MemoryPreferenceStore prefs;
    services::LanSharedRing ring;
    services::AccountCurrent account;
    credentials.put(QString::fromLatin1(services::TokenStore::kJwtKey), QStringLiteral("jwt"));
    // Only preference writes fail; the credential store keeps working, which is why the token is
    // still expected to be gone.
    prefs.setFailWrites(true);
    ui::Navigator nav;
    nav.setRoot(screen(QStringLiteral("main")));
    std::optional<QString> said;
    screens::SignOutDeps deps{&credentials, &prefs, nullptr, &ring, &account, {}, [&](std::optional<QString> message) {
                                  said = message;
                                  return screen(QStringLiteral("login"));
                              }};
    // No message is passed in, so the text that reaches the login screen must come from the
    // sign-out routine itself.
    const bool done = corvane::testing::awaitTask(screens::signOut(QPointer<ui::Navigator>(&nav), deps));
    EXPECT_FALSE(done) << "the caller learns the clear was incomplete";
    EXPECT_FALSE(credentials.contains(QString::fromLatin1(services::TokenStore::kJwtKey)));
    // Not left on a main screen whose session has ended, and not silent about it.
    EXPECT_EQ(nav.current()->objectName(), QStringLiteral("login"));
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(said, screens::kSignOutIncomplete);
}
