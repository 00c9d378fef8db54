/*
 * Drives the toast code over real D-Bus calls against a fake notification server, on a bus started
 * for each fixture test. Signals enter through DesktopToastService, which owns a PluginToastOps;
 * that sends them to the server, whose record of requests, closes and visible toasts the tests
 * then inspect. Clicks travel the other way, from the server to the onTap callback. The service
 * must be initialised before it can show anything, and most checks follow an awaited task or a
 * polled condition because replies arrive through the event loop.
 */
#include "platform/notify/plugin_toast_ops.h"

#include "models/signals/signal_notification.h"
#include "services/alerts/desktop_toast_service.h"
#include "services/window/window_log_capture.h"
#include "support/await_task.h"
#include "support/fake_notification_server.h"
#include "support/private_session_bus.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QDBusError>
#include <QTest>

using corvane::platform::PluginToastOps;
using corvane::services::DesktopToastService;
using corvane::testing::FakeNotificationServer;
using corvane::testing::PrivateSessionBus;

namespace {

// The notification service and the application meet on the test's own session bus.
class PluginToastOpsTest : public ::testing::Test {
protected:
    // The order matters: the server needs the address of a running bus, and the application's
    // connection needs that bus too. A bus that cannot start skips the test, since the machine
    // lacks what it needs, while a failure after that point counts as a real failure.
    void SetUp() override {
        QString reason;
        if (!bus.start(&reason)) GTEST_SKIP() << reason.toStdString();
        ASSERT_TRUE(server.start(bus.address(), &reason)) << reason.toStdString();
        app = bus.connect(QStringLiteral("corvane-app"));
        ASSERT_TRUE(app.isConnected()) << app.lastError().message().toStdString();
    }

    // Ownership passes to the caller, usually on into a DesktopToastService. A test that still
    // needs the ops object must take a raw pointer before the move.
    std::unique_ptr<PluginToastOps> opsForServer() {
        return std::make_unique<PluginToastOps>(app, server.serviceName());
    }

    // Members are destroyed in reverse order, so the bus, declared first, outlives the server and
    // the connection that use it.
    PrivateSessionBus bus;
    FakeNotificationServer server;
    // QDBusConnection has no default constructor, so the member starts as a disconnected handle
    // under an unregistered name until SetUp assigns the real connection.
    QDBusConnection app{QStringLiteral("corvane-app-unset")};
};

// The id serves both as the signal's own id and as the second constructor argument. The channel is
// fixed to c1, which the tests map to "Front desk" to get a readable body.
corvane::models::NotifySignalBroadcasted pageWith(const QString& id, const QString& message) {
    corvane::models::SignalFields f;
    f.signalId = id;
    f.message = message;
    f.channels = {QStringLiteral("c1")};
    return corvane::models::NotifySignalBroadcasted(f, id);
}

TEST_F(PluginToastOpsTest, ShowReplacesThePreviousToastAndClickBringsTheWindowBack) {
    auto owned = opsForServer();
    // Valid for as long as toasts lives, because the moved unique_ptr still owns the same object.
    PluginToastOps* ops = owned.get();
    DesktopToastService toasts(std::move(owned));
    int taps = 0;
    toasts.onTap = [&] { ++taps; };
    ASSERT_TRUE(corvane::testing::awaitTask(toasts.init()));
    ASSERT_TRUE(toasts.ready());

    const QMap<QString, QString> names{{QStringLiteral("c1"), QStringLiteral("Front desk")}};
    corvane::testing::awaitTask(
        toasts.showSignal(pageWith(QStringLiteral("a"), QStringLiteral("Room 2")), names, false, true));
    corvane::testing::awaitTask(
        toasts.showSignal(pageWith(QStringLiteral("b"), QStringLiteral("Room 3")), names, false, true));

    ASSERT_EQ(server.requests().size(), 2);
    const auto& first = server.requests().at(0);
    const auto& second = server.requests().at(1);
    EXPECT_EQ(first.appName, QStringLiteral("Corvane"));
    EXPECT_EQ(first.replacesId, 0u);
    EXPECT_EQ(first.summary, QStringLiteral("Corvane"));
    EXPECT_EQ(first.body, QStringLiteral("New signal on Front desk — Room 2"));
    EXPECT_TRUE(first.hints.value(QStringLiteral("suppress-sound")).toBool());
    EXPECT_TRUE(first.actions.contains(QStringLiteral("default")));
    // The first show asks to replace id 0, meaning a new notification; the second names the id the
    // server gave the first, so one toast remains on screen.
    EXPECT_EQ(second.replacesId, first.givenId);
    ASSERT_EQ(server.onScreen().size(), 1);
    EXPECT_EQ(server.onScreen().first().body, QStringLiteral("New signal on Front desk — Room 3"));

    // A click on another application's notification is not ours.
    server.click(first.givenId + 100);
    server.click(ops->serverIdOf(DesktopToastService::kToastId));
    EXPECT_TRUE(corvane::testing::waitUntil([&] { return taps > 0; }));
    EXPECT_EQ(taps, 1);

    corvane::testing::awaitTask(toasts.clearAll());
    // Two shows need just one close, because the replacement kept the id of the first toast.
    EXPECT_EQ(server.closeRequests(), QList<uint>{first.givenId});
    EXPECT_TRUE(server.onScreen().isEmpty());
    EXPECT_EQ(ops->serverIdOf(DesktopToastService::kToastId), 0u);
}

TEST_F(PluginToastOpsTest, TwoPagesWithinOneRoundTripLeaveOneToastAndClearAllClosesIt) {
    DesktopToastService toasts(opsForServer());
    ASSERT_TRUE(corvane::testing::awaitTask(toasts.init()));
    const QMap<QString, QString> names{{QStringLiteral("c1"), QStringLiteral("Front desk")}};
    // Neither show is answered before the other is sent.
    auto first = toasts.showSignal(pageWith(QStringLiteral("a"), QStringLiteral("Room 2")), names, false, true);
    // QCoro tasks start running when they are called, so both shows are under way before either is
    // awaited. At this point the second cannot yet know the id the server will give the first.
    auto second = toasts.showSignal(pageWith(QStringLiteral("b"), QStringLiteral("Room 3")), names, false, true);
    corvane::testing::awaitTask(std::move(first));
    corvane::testing::awaitTask(std::move(second));
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return server.onScreen().size() == 1; }));
    EXPECT_EQ(server.onScreen().first().body, QStringLiteral("New signal on Front desk — Room 3"));

    // A show still unanswered when clearAll runs does not stay on screen either.
    auto late = toasts.showSignal(pageWith(QStringLiteral("c"), QStringLiteral("Room 4")), names, false, true);
    corvane::testing::awaitTask(toasts.clearAll());
    corvane::testing::awaitTask(std::move(late));
    EXPECT_TRUE(corvane::testing::waitUntil([&] { return server.onScreen().isEmpty(); }));
}

TEST_F(PluginToastOpsTest, BodiesAreEscapedWhenTheServerRendersMarkup) {
    // The body-markup capability is what calls for escaping. This second server shares the bus
    // with the fixture's one and is reached through its own service name.
    FakeNotificationServer markup({QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")});
    QString reason;
    ASSERT_TRUE(markup.start(bus.address(), &reason)) << reason.toStdString();
    PluginToastOps ops(app, markup.serviceName());
    ASSERT_TRUE(corvane::testing::awaitTask(ops.initialise([] {})));
    corvane::testing::awaitTask(ops.show(1, QStringLiteral("Corvane"), QStringLiteral("<b>Room</b> & co")));
    ASSERT_EQ(markup.requests().size(), 1);
    EXPECT_EQ(markup.requests().first().body, QStringLiteral("&lt;b&gt;Room&lt;/b&gt; &amp; co"));
}

TEST_F(PluginToastOpsTest, NoNotificationServiceIsSaidOnceAndToastsStayOff) {
    corvane::testing::WindowLogCapture log;
    // Nobody owns the name with this suffix, so the bus itself answers with ServiceUnknown.
    DesktopToastService toasts(std::make_unique<PluginToastOps>(app, server.serviceName() + QStringLiteral(".nobody")));
    EXPECT_FALSE(corvane::testing::awaitTask(toasts.init()));
    EXPECT_FALSE(toasts.ready());
    corvane::testing::awaitTask(toasts.showSignal(pageWith(QStringLiteral("a"), {}), {}, false, true));
    corvane::testing::awaitTask(toasts.clearAll());
    EXPECT_EQ(log.countStartingWith(QStringLiteral("Corvane: toast init failed (NotificationError): no notification "
                                                   "service: org.freedesktop.DBus.Error.ServiceUnknown")),
              1);
    // The shorter prefix also matches the line counted above, so a total of 1 shows that the later
    // showSignal and clearAll added no toast message of their own.
    EXPECT_EQ(log.countStartingWith(QStringLiteral("Corvane: toast")), 1);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(PluginToastOpsNoBusTest, ADisconnectedBusIsAFailureNotACrash) {
    PluginToastOps ops(QDBusConnection(QStringLiteral("corvane-never-connected")));
    QString failure;
    // The references are passed as parameters rather than captured: parameters are kept in the
    // coroutine frame, whereas captures would die with the temporary lambda at the end of this
    // statement.
    QCoro::Task<void> caught = [](PluginToastOps& o, QString& out) -> QCoro::Task<void> {
        try {
            co_await o.initialise([] {});
        } catch (const corvane::platform::NotificationError& e) {
            out = QString::fromUtf8(e.what());
        }
    }(ops, failure);
    corvane::testing::awaitTask(std::move(caught));
    EXPECT_EQ(failure, QStringLiteral("no D-Bus session bus"));
}

}  // namespace
