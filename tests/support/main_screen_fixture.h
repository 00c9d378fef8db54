#pragma once

// A main screen over services built here on the test office of the local backend
// (127.0.0.1, in-process): a page service with its session prepared, a signal
// store, a heartbeat service, a navigator with a snack-bar messenger, a fake
// alert player, and timers on a clock the test moves by hand.

#include "backend/backend_test_support.h"
#include "platform/credential_store.h"
#include "platform/preferences/memory_preference_store.h"
#include "screens/main/main_screen.h"
#include "services/auth/account_service.h"
#include "services/lan/lan_shared_ring.h"
#include "support/fake_toast_ops.h"
#include "support/manual_timer_source.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <functional>
#include <memory>

namespace corvane::services {
class EmergencyCarry;
class LanTransport;
class SignalRPageService;
}  // namespace corvane::services
namespace corvane::ui {
class Navigator;
class SnackBarMessenger;
}  // namespace corvane::ui

namespace corvane::testing {

class FakeAlertPlayer;

struct MainScreenFixture : ::testing::Test {
    std::unique_ptr<backend::LocalBackend> backend;
    platform::MemoryPreferenceStore prefs;
    // What a sign-out clears.
    platform::MemoryCredentialStore credentials;
    services::LanSharedRing lanRing;
    services::AccountCurrent account;
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    // What the screen's toasts asked of the notification facility.
    std::shared_ptr<FakeToastOps::Record> toasts = std::make_shared<FakeToastOps::Record>();
    std::unique_ptr<QWidget> window;
    ui::Navigator* navigator = nullptr;
    ui::SnackBarMessenger* messenger = nullptr;
    // Kept by the window across main screens, as the application's root keeps it.
    services::EmergencyCarry* carry = nullptr;
    QString token;
    // The screen, as long as it lives.
    QPointer<screens::MainScreen> screen;
    // The page service, as long as it lives (the screen owns it).
    QPointer<services::SignalRPageService> pageService;
    // Boot screens the route back made.
    int bootScreensMade = 0;
    // Sign-outs asked for, with their message.
    QStringList signOutMessages;
    // The screen's local-network transport; none when empty.
    std::function<std::unique_ptr<services::LanTransport>()> makeLan;

    void SetUp() override;
    void TearDown() override;

    // Deps with the fixture's navigator, messenger, timers, clock and player;
    // tests change them before `open`.
    screens::MainScreenDeps deps();
    // A page service on the test office (account A, signed in as its owner).
    std::unique_ptr<services::SignalRPageService> makePageService();
    // Builds the services and puts a main screen as the navigator's root.
    screens::MainScreen* open(bool startedWithoutCloud = false,
                              std::function<void(screens::MainScreenDeps&)> adjust = {});
    // The hub drops again and again a moment after connecting, as the hub connection
    // reports it, until the reconnect record's level reaches `level`.
    void dropHubUntilLevel(int level);
    // Runs the event loop until `done` holds (false after `timeoutMs`).
    static bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);
};

}  // namespace corvane::testing
