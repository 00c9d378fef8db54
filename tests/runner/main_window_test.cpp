#include "main_window.h"

#include "platform/qt_window_control.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QVariantMap>

using corvane::engine::MethodResult;
using corvane::runner::MainWindow;

namespace {

QString libraryPath() { return QDir(QStringLiteral(CORVANE_BIN_DIR)).filePath(QStringLiteral("libcorvane_app.so")); }

MethodResult raise(MainWindow& window, const QVariant& args) {
    MethodResult got = MethodResult::error("none", "none");
    auto* channel = window.host().channel(QStringLiteral("corvane/window"));
    EXPECT_NE(channel, nullptr);
    if (channel)
        channel->invokeMethod(QStringLiteral("raiseWithoutFocus"), args, [&](const MethodResult& r) { got = r; });
    return got;
}

}  // namespace

TEST(RunnerMainWindow, HostsTheLibraryKeepsItsFrameAndServesTheChannel) {
    MainWindow window(libraryPath());
    window.setGeometry(40, 50, 900, 700);
    const QRect frame = window.geometry();
    ASSERT_TRUE(window.awake());
    EXPECT_EQ(window.geometry(), frame) << "hosting the engine keeps the window's frame";
    // The application's start-up steps run on the next turns, as many as a busy machine needs.
    EXPECT_TRUE(corvane::testing::waitUntil([&] { return window.windowTitle() == QStringLiteral("Corvane"); }))
        << window.windowTitle().toStdString();

    // The home: the boot screen, or the login screen it opened for want of a stored session.
    EXPECT_TRUE(corvane::testing::waitUntil([&] {
        return window.findChild<QWidget*>(QStringLiteral("boot-screen")) ||
               window.findChild<QWidget*>(QStringLiteral("login-screen"));
    }));

    // The library registered its own window control; this test reads the same
    // native window through the test program's copy of the class.
    QObject* registered = window.host().service(QStringLiteral("window_control"));
    ASSERT_NE(registered, nullptr);
    EXPECT_STREQ(registered->metaObject()->className(), "corvane::platform::QtWindowControl");
    window.show();
    auto control = std::make_unique<corvane::platform::QtWindowControl>(window.windowHandle());
    EXPECT_FALSE(control->isAlwaysOnTop());

    EXPECT_EQ(raise(window, QVariantMap{{"onTop", true}}).kind, MethodResult::Kind::success);
    EXPECT_TRUE(control->isAlwaysOnTop()) << "window control reports what the channel did";
    EXPECT_EQ(window.collectionBehavior(), 0x101u);

    EXPECT_EQ(raise(window, QVariantMap{{"onTop", false}}).kind, MethodResult::Kind::success);
    EXPECT_FALSE(control->isAlwaysOnTop());
    EXPECT_EQ(window.collectionBehavior(), window.normalCollectionBehavior());
}

TEST(RunnerMainWindow, MissingLibraryIsShownNotCrashed) {
    MainWindow window(QStringLiteral("/nonexistent/libcorvane_app.so"));
    EXPECT_FALSE(window.awake());
    EXPECT_EQ(window.host().channel(QStringLiteral("corvane/window")), nullptr);
    EXPECT_NE(window.findChild<QLabel*>(), nullptr);
}
