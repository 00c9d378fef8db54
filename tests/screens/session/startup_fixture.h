// One computer of the test office running the application root over in-memory
// stores, with its home the boot screen and every set of session services pointed
// at the in-process local backend.
#pragma once

#include "backend/backend_test_support.h"
#include "models/core/json_read.h"
#include "platform/credential_store.h"
#include "platform/last_work.h"
#include "platform/net_time.h"
#include "platform/preferences/memory_preference_store.h"
#include "screens/app_entry.h"
#include "screens/corv_demo_app.h"
#include "screens/entry/boot_screen.h"
#include "screens/main/startup/main_cloud_probe.h"
#include "screens/session/startup_services.h"
#include "services/auth/account_service.h"
#include "services/auth/token_refresher.h"
#include "services/auth/token_store.h"
#include "services/lan/lan_key_store.h"
#include "services/lan/lan_shared_ring.h"
#include "services/lan/lan_test_support.h"
#include "support/await_task.h"
#include "support/manual_timer_source.h"
#include "support/wait_until.h"
#include "ui/navigator.h"

#include <QSet>
#include <QTest>

#include <chrono>
#include <memory>

namespace corvane::testing {

// The in-memory credential store whose reads of the named items fail.
class PartlyLockedCredentialStore final : public platform::MemoryCredentialStore {
public:
    QSet<QString> unreadable;
    QCoro::Task<platform::CredentialRead> read(QString name) override {
        if (unreadable.contains(name)) co_return platform::CredentialRead::failed(QStringLiteral("locked"));
        const platform::CredentialRead value = co_await MemoryCredentialStore::read(name);
        co_return value;
    }
};

struct Tokens {
    QString jwt;
    QString refresh;
};

// Signs in over the account service's HTTP as a sign-in would; empty when refused.
inline Tokens loginOverHttp(const QString& base, const QString& email) {
    backend::testing::Http http(base);
    const auto answer =
        http.postJson(QStringLiteral("/v1/login"), models::Json{{"email", email.toStdString()},
                                                                {"password", backend::testing::TestOffice::password},
                                                                {"refreshable", true}});
    if (answer.status != 200) return {};
    return {models::textOf(models::exact(*answer.json(), "accessToken")),
            models::textOf(models::exact(*answer.json(), "refreshToken"))};
}

struct StartupComputer {
    // The run's last work, as the application's entry keeps it; it outlives the root.
    platform::LastWork lastWork;
    platform::MemoryPreferenceStore prefs;
    PartlyLockedCredentialStore credentials;
    services::AccountCurrent account;
    services::LanSharedRing ring;
    std::shared_ptr<platform::NetTime> netTime = std::make_shared<platform::NetTime>();
    std::unique_ptr<services::TokenRefresher> refresher;
    std::shared_ptr<ManualTimerSource> bootTimers;
    screens::StartupServices startup;
    std::unique_ptr<screens::CorvDemoApp> app;

    // `apiBase`: the hub and the backend's commands; the account service stays `base`.
    void setUp(const QString& base, const QString& apiBase = {}) {
        refresher = std::make_unique<services::TokenRefresher>(credentials, prefs, netTime, base);
        startup.session.prefs = &prefs;
        startup.session.credentials = &credentials;
        startup.session.account = &account;
        startup.session.lanRing = &ring;
        startup.session.refresher = refresher.get();
        startup.session.netTime = netTime;
        startup.session.lastWork = &lastWork;
        startup.session.apiBase = apiBase.isEmpty() ? base : apiBase;
        startup.session.accountBase = base;
        const QString address = QStringLiteral("127.0.0.3");
        startup.session.lanOptions = loopbackOptions(address, freeLoopbackPort({address}));
        startup.brokerUrl = base + QStringLiteral("/api/v1/authentication");
        startup.bootTimers = bootTimers;
        startup.routeBackGate = std::make_shared<screens::CloudRouteBackGate>();
    }

    // Opens the root with the boot screen as its home.
    void open() {
        const screens::StartupServices services = startup;
        screens::AppServices root;
        root.preferences = &prefs;
        app = std::make_unique<screens::CorvDemoApp>(
            models::ThemePack::classicDim, root,
            [services](const screens::AppServices& app, const screens::BootConnectSettings&, QWidget* parent) {
                screens::StartupServices s = services;
                s.messenger = app.messenger;
                s.session.emergencyCarry = app.emergencyCarry;
                return screens::makeBootScreen(s, parent);
            });
        app->resize(1280, 800);
        app->show();
    }

    ui::Navigator* nav() const { return app->navigator(); }
    QWidget* current() const { return app->navigator()->current(); }

    template <typename Screen>
    Screen* waitForScreen() {
        if (!waitUntil([&] { return qobject_cast<Screen*>(current()) != nullptr; })) return nullptr;
        return qobject_cast<Screen*>(current());
    }

    // A stored session as a sign-in leaves it.
    void storeSession(const QString& jwt, const QString& refresh = {}) {
        credentials.put(QString::fromLatin1(services::TokenStore::kJwtKey), jwt);
        if (!refresh.isEmpty()) credentials.put(QString::fromLatin1(services::TokenStore::kRefreshKey), refresh);
    }
    // Key 1 of the test office's account A, as its owner's sign-in leaves it.
    bool storeLanKey() {
        const QString account = QString::fromLatin1(backend::testing::TestOffice::accountA);
        const services::LanKeyStore keys(credentials, &prefs, ring, account);
        return awaitTask(keys.deriveAndPut(account, QString::fromLatin1(backend::testing::TestOffice::password)));
    }
    // A session of account A signed in before this start, with its key: the boot resumes it.
    bool storeSignedIn(const QString& base, const QString& email) {
        const Tokens tokens = loginOverHttp(base, email);
        if (tokens.jwt.isEmpty()) return false;
        storeSession(tokens.jwt, tokens.refresh);
        return storeLanKey();
    }
    bool hasSession() const { return credentials.contains(QString::fromLatin1(services::TokenStore::kJwtKey)); }

    void close() {
        app.reset();
        refresher.reset();
    }

    // The application quits as its entry ends a run: the root goes and the last work
    // gets the event loop, bounded. True when nothing was left running.
    bool quit(std::chrono::milliseconds bound = screens::kLastWorkBound) {
        return screens::finishRun(app.release(), lastWork, bound);
    }

    // A test that stopped at a failure still ends the run before the stores go: its
    // sessions' last work reads them.
    ~StartupComputer() {
        if (app) quit();
    }
};

}  // namespace corvane::testing
