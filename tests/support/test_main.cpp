// Runs the tests inside a QApplication on the offscreen platform, with a pinned
// font, so widget and event-loop tests behave the same on every machine; or, inside
// scripts/with-x11-session, on X11 with a window manager (the keyboard tables).

#include <gtest/gtest.h>

#include "support/address_sanitizer.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QTemporaryDir>

#include <cstdio>

#if defined(CORVANE_ADDRESS_SANITIZER)
// A small quarantine keeps freed memory from counting as resident in the tests that
// bound how much a hostile client can make the local backend hold. Freed pages stay with
// the allocator rather than going back to the system every few seconds: each return cost
// a TLB flush on every core and the pages' faults again, a fifth of the tests' system time.
// Freed memory is overwritten (its first 256 bytes): Qt's own code is not instrumented, so a
// QPointer or a connection made from a dangling pointer to a deleted QObject would otherwise
// read its old, still intact fields unseen there, and crash only where the memory was reused.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=32:allocator_release_to_os_interval_ms=-1:max_free_fill_size=256";
}
#endif

int main(int argc, char** argv) {
    // Asked to run under X11 (scripts/with-x11-session) where none could start: nothing to run.
    if (qgetenv("QT_QPA_PLATFORM") == "xcb" && !qEnvironmentVariableIsEmpty("CORVANE_X11_UNAVAILABLE")) {
        std::printf("[  SKIPPED ] X11: %s\n", qgetenv("CORVANE_X11_UNAVAILABLE").constData());
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", "Europe/Berlin");
    // Preferences the tests (and the runners they start) write go to a folder of this process:
    // test processes running side by side never share one, nor touch the user's own.
    QTemporaryDir config;
    if (config.isValid()) qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    return RUN_ALL_TESTS();
}
