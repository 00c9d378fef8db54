#pragma once

// Two complete sessions of the sample office in one test process (see
// OfficeHarness): the owner's computer on 127.0.0.2 and the front desk's on
// 127.0.0.3. A step that fails is a test failure.

#include "support/office_harness.h"

namespace corvane::testing {

class TwoSessionHarness {
public:
    using Options = OfficeHarness::Options;

    TwoSessionHarness();
    ~TwoSessionHarness();

    // Starts the backend and both sessions; false (with a test failure) when any step fails.
    bool start(Options options) { return _office.start(std::move(options)); }
    bool start() { return start(Options{}); }
    // Stops, then restarts, the hub's push: negotiations fail and live connections drop.
    void stopHub() { _office.stopHub(); }
    // Lets the hub take connections again; the sessions reconnect on their own.
    void restartHub() { _office.restartHub(); }
    bool lanPaired() const { return _office.lanPaired(); }

    backend::LocalBackend& backend() { return _office.backend(); }
    OfficeSession& first() { return _office.session(0); }
    OfficeSession& second() { return _office.session(1); }

    // Sends a page from `from` on its send channel; its signal id once posted, empty on failure.
    QString sendPage(OfficeSession& from, const QString& text) { return _office.sendPage(from, text); }
    QString sendEmergency(OfficeSession& from, const QString& text) { return _office.sendEmergency(from, text); }

    static bool waitFor(const std::function<bool()>& done, int timeoutMs = 8000) {
        return OfficeHarness::waitFor(done, timeoutMs);
    }

private:
    OfficeHarness _office;
};

}  // namespace corvane::testing
