// Runs the tests inside a QApplication on the offscreen platform, with a pinned
// font, so widget and event-loop tests behave the same on every machine.

#include <gtest/gtest.h>

#include "support/address_sanitizer.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QTemporaryDir>

#if defined(CORVANE_ADDRESS_SANITIZER)
// A small quarantine keeps freed memory from counting as resident in the tests that
// bound how much a hostile client can make the local backend hold. Freed pages stay with
// the allocator rather than going back to the system every few seconds: each return cost
// a TLB flush on every core and the pages' faults again, a fifth of the tests' system time.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=32:allocator_release_to_os_interval_ms=-1";
}
#endif

int main(int argc, char** argv) {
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
