// Runs the X11 tests on the real xcb platform. Without a reachable X server the
// program still runs, on the offscreen platform, and the tests skip with the
// reason in CORVANE_X11_UNAVAILABLE.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>

#include <xcb/xcb.h>

namespace {

bool xServerAnswers() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool ok = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("CORVANE_X11_UNAVAILABLE") && !xServerAnswers()) {
        const QByteArray display = qgetenv("DISPLAY");
        qputenv("CORVANE_X11_UNAVAILABLE",
                display.isEmpty() ? QByteArray("DISPLAY is not set") : "no X server answers on DISPLAY=" + display);
    }
    const bool x11 = qEnvironmentVariableIsEmpty("CORVANE_X11_UNAVAILABLE");
    qputenv("QT_QPA_PLATFORM", x11 ? "xcb" : "offscreen");
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", "Europe/Berlin");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    return RUN_ALL_TESTS();
}
