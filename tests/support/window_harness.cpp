/*
 * Connects the window service to its fakes and offers the steps window tests share. Tests act
 * through the service or the fake window, then read the collected states, the fake's call log or
 * the preferences.
 */
#include "support/window_harness.h"

#include "services/window/window_restore.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <QCoroTask>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace corvane::testing {

using namespace std::chrono_literals;

services::WindowTimings fastWindowTimings() {
    services::WindowTimings t;
    t.callBound = 300ms;
    t.settlePoll = 5ms;
    t.dropBack = 150ms;
    t.checkInterval = 40ms;
    t.saveDebounce = 30ms;
    return t;
}

// Connected before any test step runs, so `states` misses no change a test causes.
WindowHarness::WindowHarness(services::WindowTimings timings) : service(ops, prefs, timings) {
    QObject::connect(&service, &services::WindowService::windowStateChanged,
                     [this](const services::DesktopWindowState& s) { states.append(s); });
}

bool WindowHarness::set(services::WindowMode mode) { return corvane::testing::awaitTask(service.setWindowMode(mode)); }

// Reads through a new store over the same preferences, so the answer comes from what was written
// there and not from the service.
std::optional<QRectF> WindowHarness::stored(services::WindowMode mode) {
    return services::WindowStore(prefs).boundsOf(mode).value();
}

// Writes the raw text past the store, so a test can plant any content. A failed assertion leaves
// only this function; the calling test goes on.
void WindowHarness::storeText(const QString& text) {
    ASSERT_TRUE(prefs.writeText(QStringLiteral("window_bounds_v1"), text));
}

void WindowHarness::restore() {
    corvane::testing::awaitTask(services::initAndRestoreWindow(service));
    // The fake answers at once, so the log line follows the last read in the same turn.
    EXPECT_TRUE(waitUntil([this] {
        // Only a read after the focus counts. For the calls getBounds, focus, getBounds the focus
        // is at 1 and the search from there finds 2; without the last call it finds -1 and the
        // wait goes on.
        const qsizetype focus = ops.calls.indexOf(QStringLiteral("focus"));
        return focus >= 0 && ops.calls.indexOf(QStringLiteral("getBounds"), focus) > focus;
    })) << ops.calls.join(", ").toStdString();
}

// The service owns the listener and the returned pointer is only borrowed. The connections end
// when the listener is destroyed.
services::WindowBoundsListener* WindowHarness::listenToBounds() {
    service.setBoundsListener(std::make_unique<services::WindowBoundsListener>(service, service.newWindowStore()));
    services::WindowBoundsListener* listener = service.boundsListener();
    QObject::connect(&ops, &FakeWindowOps::windowMoved, listener, &services::WindowBoundsListener::onWindowMoved);
    QObject::connect(&ops, &FakeWindowOps::windowResized, listener, &services::WindowBoundsListener::onWindowResized);
    QObject::connect(&ops, &FakeWindowOps::windowClosing, listener, &services::WindowBoundsListener::onWindowClose);
    return listener;
}

// The qualified name reaches the free function; a plain `waitUntil` would find this member and
// call itself without end.
bool WindowHarness::waitUntil(const std::function<bool()>& done) { return testing::waitUntil(done); }

}  // namespace corvane::testing
