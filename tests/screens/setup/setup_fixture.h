#pragma once

// A setup screen pushed over a plain root on the test office of the local
// backend (127.0.0.1, in-process), with a navigator, the window's messenger
// and a signed-in member whose role the test sets.

#include "backend/backend_test_support.h"
#include "platform/preferences/memory_preference_store.h"
#include "screens/setup/setup_screen.h"
#include "services/auth/account_service.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <functional>
#include <memory>

namespace corvane::services {
class SignalRPageService;
}
namespace corvane::ui {
class Navigator;
class SnackBarMessenger;
}  // namespace corvane::ui

namespace corvane::testing {

struct SetupFixture : ::testing::Test {
    std::unique_ptr<backend::LocalBackend> backend;
    platform::MemoryPreferenceStore prefs;
    services::AccountCurrent account;
    std::unique_ptr<QWidget> window;
    ui::Navigator* navigator = nullptr;
    ui::SnackBarMessenger* messenger = nullptr;
    std::unique_ptr<services::SignalRPageService> pageService;
    QPointer<screens::SetupScreen> screen;

    void SetUp() override;
    void TearDown() override;

    void setRole(std::optional<models::Role> role);
    // Pushes a setup screen; with `settle`, waits until its first loads arrived.
    screens::SetupScreen* open(bool settle = true, std::function<void(screens::SetupScreenDeps&)> adjust = {});
    // Whether every first load has landed (ready or error).
    bool loadsLanded() const;
    // The "ReplaceLayoutItemSets" commands the backend took, in order.
    QList<backend::RecordedRequest> replaces() const;
    int commandCount() const;
    static bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);
};

}  // namespace corvane::testing
