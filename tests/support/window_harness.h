#pragma once

// The window service over a fake window and an in-memory preference store, as the
// window tests use it: short bounds, the observed states, and waits that wake on
// the fake's calls instead of on the clock.

#include "platform/preferences/memory_preference_store.h"
#include "services/window/window_bounds_listener.h"
#include "services/window/window_service.h"
#include "services/window/window_store.h"
#include "support/fake_window_ops.h"

#include <QList>
#include <QRectF>

#include <functional>
#include <optional>

namespace corvane::testing {

// Bounds short enough that a stalled call, a settle poll, a drop back or a save
// never holds a test for long.
services::WindowTimings fastWindowTimings();

struct WindowHarness {
    explicit WindowHarness(services::WindowTimings timings = fastWindowTimings());

    FakeWindowOps ops;
    platform::MemoryPreferenceStore prefs;
    services::WindowService service;
    // Every state the service announced, in order.
    QList<services::DesktopWindowState> states;

    bool set(services::WindowMode mode);
    std::optional<QRectF> stored(services::WindowMode mode);
    int writes() const { return int(prefs.writeLog().size()); }
    void storeText(const QString& text);

    // Runs the start-up restore and waits for the ready sequence's last step (the
    // read of the bounds after the focus).
    void restore();
    // Installs a bounds listener fed by the fake window's events.
    services::WindowBoundsListener* listenToBounds();

    // Runs the event loop until `done` holds; false when it still does not hold at the
    // tests' common bound.
    bool waitUntil(const std::function<bool()>& done);
};

}  // namespace corvane::testing
