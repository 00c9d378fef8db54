/*
 * Checks the wording of desktop toasts and the service that shows them through replaceable
 * platform operations. composeToast turns a page, the channel names and two flags into a title and
 * body; showSignal takes the same four inputs and hands the resulting text to the operations. The
 * service has to be initialised first, and its ready flag tells whether that worked. Errors thrown
 * by the operations end up as log lines, so callers can await each call without catching anything.
 */
#include "services/alerts/desktop_toast_service.h"

#include "services/alerts/toast_content.h"
#include "services/window/window_log_capture.h"
#include "support/await_task.h"
#include "support/fake_toast_ops.h"

#include <gtest/gtest.h>

#include <QCoroTask>

using corvane::models::NotifySignalBroadcasted;
using corvane::services::composeToast;
using corvane::services::DesktopToastService;
using corvane::services::ToastContent;
using corvane::testing::FakeToastOps;
using corvane::testing::WindowLogCapture;

namespace {

NotifySignalBroadcasted toastPageOn(QStringList channels, const QString& message) {
    corvane::models::SignalFields f;
    f.signalId = QStringLiteral("s1");
    f.channels = std::move(channels);
    f.message = message;
    return NotifySignalBroadcasted(f, f.signalId);
}

TEST(ComposeToastTest, TitlesAndBodies) {
    const QMap<QString, QString> names{{QStringLiteral("a"), QStringLiteral("  ")},
                                       {QStringLiteral("b"), QStringLiteral(" Lab ")},
                                       {QStringLiteral("c"), QStringLiteral("Desk")}};
    struct Case {
        QStringList channels;
        QString message;
        bool emergency;
        bool withMessage;
        ToastContent expected;
    };
    // The first channel with a name that is not blank is used, trimmed: "a" is skipped for its
    // spaces, " Lab " becomes "Lab", and "c" is not reached. An id without a name, such as "x",
    // drops the "on" part. The message is trimmed too, and left out when it is blank or the last
    // flag is false. The emergency flag changes both the title and the opening words of the body.
    const Case cases[] = {
        {{"a", "b", "c"}, "Room 2", false, true, {"Corvane", "New signal on Lab — Room 2"}},
        {{"x"}, " Room 2 ", false, true, {"Corvane", "New signal — Room 2"}},
        {{"c"}, "Room 2", false, false, {"Corvane", "New signal on Desk"}},
        {{"c"}, "   ", false, true, {"Corvane", "New signal on Desk"}},
        {{"c"}, "Fire", true, true, {"Corvane — EMERGENCY", "Emergency signal on Desk — Fire"}},
        {{}, "", true, false, {"Corvane — EMERGENCY", "Emergency signal"}},
    };
    for (const auto& c : cases) {
        const ToastContent got = composeToast(toastPageOn(c.channels, c.message), names, c.emergency, c.withMessage);
        EXPECT_EQ(got, c.expected) << got.toString().toStdString();
    }
    EXPECT_EQ((ToastContent{"T", "B"}).toString(), QStringLiteral("ToastContent(title: T, body: B)"));
}

TEST(DesktopToastServiceTest, ReadyServiceShowsEveryToastUnderOneIdAndForwardsTaps) {
    // The operations are moved into the service, so the test keeps this shared record to see what
    // reached them.
    auto record = std::make_shared<FakeToastOps::Record>();
    DesktopToastService toasts(std::make_unique<FakeToastOps>(record));
    int taps = 0;
    toasts.onTap = [&] { ++taps; };
    EXPECT_TRUE(corvane::testing::awaitTask(toasts.init()));
    EXPECT_TRUE(corvane::testing::awaitTask(toasts.init()));
    EXPECT_EQ(record->initialised, 1);
    // The name map is empty, so "c" has no name and the body goes straight from "New signal" to
    // the message.
    corvane::testing::awaitTask(toasts.showSignal(toastPageOn({"c"}, "one"), {}, false, true));
    corvane::testing::awaitTask(toasts.showSignal(toastPageOn({"c"}, "two"), {}, false, true));
    ASSERT_EQ(record->shown.size(), 2);
    EXPECT_EQ(record->shown.at(0).id, DesktopToastService::kToastId);
    EXPECT_EQ(record->shown.at(1).id, DesktopToastService::kToastId);
    EXPECT_EQ(record->shown.at(1).body, QStringLiteral("New signal — two"));
    record->onTap();
    EXPECT_EQ(taps, 1);
    corvane::testing::awaitTask(toasts.clearAll());
    EXPECT_EQ(record->cancels, 1);
}

TEST(DesktopToastServiceTest, FailuresAreLoggedAndNeverThrown) {
    struct Case {
        bool answer;
        bool initThrows;
        bool expectReady;
        QStringList lines;
    };
    // The first row is a plain refusal: not ready, and nothing logged. The second throws during
    // init, which gives one line and also leaves the service not ready. Show and clear are set to
    // throw in all rows, yet only the ready service of the third row logs them; the other two stay
    // silent.
    const Case cases[] = {
        {false, false, false, {}},
        {true, true, false, {"Corvane: toast init failed (NotificationError): no notification service"}},
        {true,
         false,
         true,
         {"Corvane: toast show failed (NotificationError): service went away",
          "Corvane: toast clear failed (NotificationError): service went away"}},
    };
    for (const auto& c : cases) {
        WindowLogCapture log;
        auto record = std::make_shared<FakeToastOps::Record>();
        record->answer = c.answer;
        record->initThrows = c.initThrows;
        record->showThrows = true;
        record->cancelThrows = true;
        DesktopToastService toasts(std::make_unique<FakeToastOps>(record));
        EXPECT_EQ(corvane::testing::awaitTask(toasts.init()), c.expectReady);
        EXPECT_EQ(toasts.ready(), c.expectReady);
        corvane::testing::awaitTask(toasts.showSignal(toastPageOn({"c"}, "x"), {}, false, true));
        corvane::testing::awaitTask(toasts.clearAll());
        // Only toast lines are compared, in order, so anything else the capture picked up cannot
        // fail the test.
        QStringList ours;
        for (const QString& l : log.lines())
            if (l.startsWith(QStringLiteral("Corvane: toast"))) ours.append(l);
        EXPECT_EQ(ours, c.lines);
    }
}

}  // namespace
