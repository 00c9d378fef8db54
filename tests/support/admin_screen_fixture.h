#pragma once

// A window with a navigator and a snack-bar messenger, in-memory preferences and
// a signed-in page service against the in-process local backend: what the
// administration and diagnostics screens are opened with.

#include "backend/backend_test_support.h"
#include "platform/preferences/memory_preference_store.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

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

struct AdminScreenFixture : ::testing::Test {
    std::unique_ptr<backend::LocalBackend> backend;
    QString token;
    platform::MemoryPreferenceStore prefs;
    std::unique_ptr<QWidget> window;
    ui::Navigator* navigator = nullptr;
    ui::SnackBarMessenger* messenger = nullptr;
    std::unique_ptr<services::SignalRPageService> service;

    // Out of line: the page service is only declared here.
    ~AdminScreenFixture() override;
    void SetUp() override;
    void TearDown() override;

    // Signs the page service in as the login (owner by default) without a hub.
    void signIn(const char* email = backend::testing::TestOffice::ownerA);
    // Puts the screen on top of a placeholder root.
    void push(QWidget* screen);
    static bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);
};

}  // namespace corvane::testing
