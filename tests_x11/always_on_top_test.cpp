// The window channel's always-on-top round trip as the X server and a real
// window manager see it: the runner's window, hosting the real library, floats
// above others, leaves the top again, and is raised without taking focus.

#include "main_window.h"
#include "x11_observer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTest>
#include <QVariantMap>
#include <QWindow>

#include <xcb/xcb.h>

using corvane::engine::MethodResult;
using corvane::runner::MainWindow;
using corvane::x11test::X11Observer;

namespace {

QString libraryPath() { return QDir(QStringLiteral(CORVANE_BIN_DIR)).filePath(QStringLiteral("libcorvane_app.so")); }

MethodResult raiseWithoutFocus(MainWindow& window, bool onTop) {
    MethodResult got = MethodResult::error("none", "none");
    auto* channel = window.host().channel(QStringLiteral("corvane/window"));
    EXPECT_NE(channel, nullptr);
    if (channel)
        channel->invokeMethod(QStringLiteral("raiseWithoutFocus"), QVariantMap{{"onTop", onTop}},
                              [&](const MethodResult& r) { got = r; });
    return got;
}

// Makes sure the server has every request Qt queued so far, so a later window
// manager barrier comes after them.
void syncQtConnection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    xcb_connection_t* connection = x11->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// Returns once the window manager has handled what Qt asked so far and the focus
// events its answers caused: the second barrier queues behind those.
void settle(X11Observer& x) {
    ASSERT_NO_FATAL_FAILURE(syncQtConnection());
    ASSERT_TRUE(x.windowManagerBarrier());
    ASSERT_TRUE(x.windowManagerBarrier());
}

}  // namespace

TEST(X11AlwaysOnTop, ChannelFloatsTheWindowAndRaisesItWithoutTakingFocus) {
    const QString unavailable = qEnvironmentVariable("CORVANE_X11_UNAVAILABLE");
    if (!unavailable.isEmpty()) GTEST_SKIP() << "no X11 session: " << unavailable.toStdString();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QString why;
    std::unique_ptr<X11Observer> x = X11Observer::connect(&why);
    ASSERT_NE(x, nullptr) << why.toStdString();
    if (x->values(x->root(), x->atom("_NET_SUPPORTING_WM_CHECK")).isEmpty())
        GTEST_SKIP() << "no window manager on the display (run under scripts/with-x11-session)";

    const xcb_atom_t wmState = x->atom("WM_STATE");
    const xcb_atom_t netWmState = x->atom("_NET_WM_STATE");
    const xcb_atom_t above = x->atom("_NET_WM_STATE_ABOVE");
    const xcb_atom_t sticky = x->atom("_NET_WM_STATE_STICKY");
    const xcb_atom_t stacking = x->atom("_NET_CLIENT_LIST_STACKING");
    // Sticky is asked for while on top; only a manager that knows the state shows it.
    const bool wmKnowsSticky = x->wmSupports("_NET_WM_STATE_STICKY");
    x->watch(x->root());

    MainWindow window(libraryPath());
    window.setGeometry(60, 60, 640, 480);
    ASSERT_TRUE(window.awake());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.windowHandle()));
    const auto ours = static_cast<xcb_window_t>(window.winId());
    x->watch(ours);
    ASSERT_TRUE(x->waitUntil([&] { return !x->values(ours, wmState).isEmpty(); }))
        << "the window manager took the window";
    EXPECT_FALSE(x->values(ours, netWmState).contains(above));

    // Another window holds the focus and lies over ours.
    const xcb_window_t other = x->createManagedWindow("other");
    ASSERT_TRUE(x->waitUntil([&] { return !x->values(other, wmState).isEmpty(); }));
    x->requestActivation(other);
    ASSERT_TRUE(x->waitUntil([&] {
        return x->activeWindow() == other && x->values(x->root(), stacking).endsWith(other);
    })) << "the other window became active and topmost";

    ASSERT_EQ(raiseWithoutFocus(window, true).kind, MethodResult::Kind::success);
    ASSERT_TRUE(x->waitUntil([&] {
        const QList<quint32> state = x->values(ours, netWmState);
        return state.contains(above) && (!wmKnowsSticky || state.contains(sticky));
    })) << "_NET_WM_STATE gains ABOVE"
        << (wmKnowsSticky ? " and STICKY" : "");
    EXPECT_TRUE(x->waitUntil([&] { return x->values(x->root(), stacking).endsWith(ours); })) << "floats over the other";
    ASSERT_NO_FATAL_FAILURE(settle(*x));
    EXPECT_EQ(x->activeWindow(), other) << "going on top took the focus";
    EXPECT_EQ(x->inputFocus(), other);
    EXPECT_EQ(window.level(), MainWindow::kFloatingLevel);

    ASSERT_EQ(raiseWithoutFocus(window, false).kind, MethodResult::Kind::success);
    ASSERT_TRUE(x->waitUntil([&] {
        const QList<quint32> state = x->values(ours, netWmState);
        return !state.contains(above) && !state.contains(sticky);
    })) << "_NET_WM_STATE loses ABOVE";
    EXPECT_EQ(window.level(), MainWindow::kNormalLevel);

    // Back among normal windows: the other one comes over ours, then the channel
    // raises ours again, still without the focus.
    x->requestActivation(other);
    ASSERT_TRUE(x->waitUntil([&] { return x->values(x->root(), stacking).endsWith(other); }));
    ASSERT_EQ(raiseWithoutFocus(window, false).kind, MethodResult::Kind::success);
    EXPECT_TRUE(x->waitUntil([&] { return x->values(x->root(), stacking).endsWith(ours); })) << "raised over the other";
    ASSERT_NO_FATAL_FAILURE(settle(*x));
    EXPECT_EQ(x->activeWindow(), other) << "raising took the focus";
    EXPECT_EQ(x->inputFocus(), other);

    // Let the application's queued start-up steps finish before the window goes.
    QCoreApplication::processEvents();
}
