// Stores a signed-in session on this device as the login screen leaves it (tokens
// in the keyring, key 1 of the local network, the last account in the
// preferences), so the next start of the application resumes it. Used by
// scripts/bench-startup against the local backend.
//   corvane_session_seed <email> <password>

#include "platform/credential_store.h"
#include "platform/net_time.h"
#include "platform/preferences/file_preference_store.h"
#include "platform/unawaited_task.h"
#include "services/auth/auth_service.h"
#include "services/auth/token_store.h"
#include "services/device/device_store.h"
#include "services/lan/lan_key_store.h"
#include "services/lan/lan_shared_ring.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTimer>

#include <cstdio>

using namespace corvane;

namespace {

QCoro::Task<int> seed(QString email, QString password) {
    platform::FilePreferenceStore prefs(platform::FilePreferenceStore::defaultFilePath());
    platform::KeychainCredentialStore credentials;
    services::LanSharedRing ring;
    services::DeviceStore devices(prefs);
    const platform::PrefResult<QString> deviceId = co_await devices.deviceId();
    if (!deviceId.ok()) {
        std::fprintf(stderr, "device id unreadable\n");
        co_return 1;
    }
    services::AuthService auth(std::make_shared<platform::NetTime>());
    const QString id = deviceId.value();
    services::SignInResult result;
    try {
        result = co_await auth.signIn(email, password, id);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sign-in failed: %s\n", e.what());
        co_return 1;
    }
    services::TokenStore tokens(credentials, prefs);
    const services::TokenStatus stored = co_await tokens.setSession(result.jwt, result.refreshToken);
    if (!stored.ok()) {
        std::fprintf(stderr, "session not stored: %s\n", qPrintable(stored.error().message));
        co_return 1;
    }
    const QString account = result.accountUid.value_or(QString());
    const services::LanKeyStore keys(credentials, &prefs, ring, account);
    bool derived = false;
    try {
        derived = co_await keys.deriveAndPut(account, password);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "key not stored: %s\n", e.what());
    }
    // Without a key the next start stops at the one-time sign-in.
    if (!derived) {
        std::fprintf(stderr, "no local-network key derived\n");
        co_return 1;
    }
    if (!account.isEmpty()) {
        const auto lastAccount = co_await devices.setLastAccount(account);
        const auto lastUid = co_await devices.setLastAccountUid(account);
        if (!lastAccount.ok() || !lastUid.ok()) {
            std::fprintf(stderr, "last account not stored\n");
            co_return 1;
        }
    }
    std::printf("session stored for %s\n", qPrintable(email));
    co_return 0;
}

// Seeds the session and ends the program with the outcome.
QCoro::Task<void> seedAndQuit(QString email, QString password, int* out) {
    *out = co_await seed(std::move(email), std::move(password));
    QCoreApplication::quit();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: corvane_session_seed <email> <password>\n");
        return 2;
    }
    int code = 1;
    QTimer::singleShot(
        0, [&] { platform::startUnawaited(seedAndQuit(args[1], args[2], &code), QStringLiteral("session seed")); });
    app.exec();
    return code;
}
