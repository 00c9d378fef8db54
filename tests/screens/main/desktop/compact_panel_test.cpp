// The compact panel: which pages become rows, each acknowledgement state's
// line and button, sent rows, the status line, the bottom bar, and the
// emergency button's way out of the panel.

#include "widgets/compact_panel.h"
#include "platform/unawaited_task.h"
#include "screens/main/desktop/compact_panel_host.h"
#include "screens/main/desktop/compact_rows.h"
#include "screens/main/desktop/desktop_intents.h"
#include "services/delivery/delivery_coordinator.h"
#include "services/delivery/signal_fixtures.h"
#include "services/delivery/signal_store.h"
#include "support/await_task.h"
#include "support/wait_until.h"
#include "support/window_harness.h"
#include "ui/theme/app_theme.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace corvane::screens;
using corvane::models::CompactAckDelivery;
using corvane::models::NotifySignalBroadcasted;
using corvane::models::SignalFields;
using corvane::models::Timestamp;
using corvane::widgets::CompactPanel;
using corvane::widgets::CompactPanelContent;

namespace {

// Checks the compact panel in three steps: plain functions that turn pages and acknowledgement
// attempts into rows and a status, the panel widget fed with content made by hand, and the host
// that gets its rows through rowInputs and passes button presses on to the desktop intents. The
// helpers date pages against this one fixed moment, so ages come out the same on each run. The
// last test joins store, attempts and host and follows one page from a failed acknowledgement to
// its echo.
constexpr qint64 kNowMs = 1772445600000;

// Takes the shared page fixture and rebuilds it with changed fields. The page is dated 120,000 ms
// before kNowMs, which is why the rows below expect the age "2m".
NotifySignalBroadcasted panelPageOn(const QString& id, QStringList channels, const QString& fromDevice = {},
                                    const QString& message = {}, QString tag = {}) {
    NotifySignalBroadcasted base = corvane::testing::page(id, std::move(channels), kNowMs - 120000, tag);
    SignalFields f = base.fields();
    f.originDeviceId = fromDevice;
    // A null message keeps the fixture's own text. A blank one such as "   " is not null and does
    // replace it, which the sent-row test relies on.
    if (!message.isNull()) f.message = message;
    return NotifySignalBroadcasted(f, id);
}

// Ids and channels carry the meaning here: an id starting with "acked" counts as answered, and the
// channel "emergency" marks an emergency page. "front" is selected and visible, "gone" is selected
// but not visible, and "back" is not selected. Tests can replace single fields afterwards.
CompactRowInputs inputs(QList<NotifySignalBroadcasted> recent) {
    CompactRowInputs in;
    in.recent = std::move(recent);
    in.isAcked = [](const QString& id) { return id.startsWith(u"acked"); };
    in.isEmergency = [](const NotifySignalBroadcasted& p) { return p.channels().contains(u"emergency"); };
    in.myDeviceId = QStringLiteral("me");
    in.selectedChannels = {QStringLiteral("front"), QStringLiteral("gone")};
    in.isChannelVisible = [](const QString& id) { return id != u"gone"; };
    in.senderLabel = [](const NotifySignalBroadcasted&) { return QStringLiteral("Desk 2"); };
    in.quickReplyLabels = {QStringLiteral("On my way")};
    in.now = Timestamp::fromMSecs(kNowMs);
    return in;
}

QStringList idsOf(const QList<corvane::widgets::CompactSignalRow>& rows) {
    QStringList out;
    for (const auto& r : rows) out << r.id;
    return out;
}

}  // namespace

TEST(CompactRows, WaitingPagesAreListenedUnansweredAndNotOurOwn) {
    CompactRowInputs in = inputs({
        panelPageOn("wait", {"front"}),
        panelPageOn("acked1", {"front"}),
        panelPageOn("sos", {"front", "emergency"}),
        panelPageOn("mine", {"front"}, "me"),
        panelPageOn("other", {"back"}),
        panelPageOn("deleted", {"gone"}),
        panelPageOn("state", {"front"}, {}, {}, "status;room=Room 1;state=ready;"),
        panelPageOn("alerting", {"front"}, {}, {}, "status;alert;room=Room 1;state=ready;"),
    });
    const auto rows = compactRows(in);
    // The others drop out for one reason each: acked1 is answered, sos is an emergency, mine was
    // sent from this device, other is on a channel not selected, deleted is on one no longer
    // visible, and state is a status page. alerting has the same tag as state plus the alert part,
    // and that alone gives it a row.
    EXPECT_EQ(idsOf(rows), (QStringList{"wait", "alerting"}));
    EXPECT_EQ(rows[0].label, "Desk 2");
    EXPECT_EQ(rows[0].age, "2m");
    EXPECT_EQ(rows[0].text, "Page wait");
    EXPECT_FALSE(rows[0].delivery);
}

TEST(CompactRows, AttemptsAndSentRows) {
    CompactRowInputs in = inputs({
        panelPageOn("wait", {"front"}),
        panelPageOn("sent", {"front"}, "me", QStringLiteral("   ")),
        panelPageOn("reply", {"front"}, "me", QStringLiteral("On my way")),
        panelPageOn("ackedSent", {"front"}, "me"),
    });
    // A quick reply has no composed items.
    SignalFields reply = in.recent[2].fields();
    // With no composed items and a text equal to one of quickReplyLabels, this page counts as a
    // quick reply and gets no sent row.
    reply.composedMessage.clear();
    in.recent[2] = NotifySignalBroadcasted(reply, "reply");
    // The attempts end up in different places. The one for "wait" shows on that page's own row;
    // sosAck and otherAck have no waiting row and get rows of their own, even though "back" is not
    // selected; acked9 is already answered and disappears.
    in.attempts = {{in.recent[0], CompactAckDelivery::sending},
                   {panelPageOn("sosAck", {"emergency"}), CompactAckDelivery::failed},
                   {panelPageOn("otherAck", {"back"}), CompactAckDelivery::awaitingEcho},
                   {panelPageOn("acked9", {"front"}), CompactAckDelivery::awaitingEcho}};
    const auto waiting = compactRows(in);
    ASSERT_EQ(idsOf(waiting), QStringList{"wait"});
    EXPECT_EQ(waiting[0].delivery, CompactAckDelivery::sending);
    // Takes the waiting rows as input, so that an attempt already shown on one of them is not
    // listed twice. compactRows therefore has to run first.
    const auto attempts = compactAttemptRows(in, waiting);
    EXPECT_EQ(idsOf(attempts), (QStringList{"sosAck", "otherAck"}));
    EXPECT_EQ(attempts[0].label, "Emergency acknowledgement");
    EXPECT_EQ(attempts[1].label, "Acknowledgement");
    const auto sent = compactSentRows(in);
    // Of the three pages sent from this device, reply is a quick reply and ackedSent is already
    // answered, which leaves one.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].id, "sent");
    EXPECT_EQ(sent[0].text, "Room 1") << "a blank message shows the composed values";
    EXPECT_EQ(sent[0].age, "2m");
}

TEST(CompactRows, StatusFollowsTheConnectionAndItsHealth) {
    using S = corvane::services::PageConnectionState;
    // The same palette goes into compactStatus and into the expected values, so the cases check
    // which role is chosen and not a fixed colour.
    const auto& c = corvane::ui::classicDimTheme().status();
    struct Case {
        S state;
        int level;
        bool longOutage;
        QString label;
        bool emphasised;
        QColor colour;
    };
    // While connected, level 1 is fine, and levels 3 and 4 are both "Unstable" but differ in
    // colour. A long outage turns "Reconnecting" into the same label and colour as a failed
    // connection.
    const Case cases[] = {
        {S::idle, 0, false, "Idle", false, c.idle},
        {S::connecting, 0, false, "Connecting", false, c.warn},
        {S::connected, 1, false, "Connected", false, c.ok},
        {S::connected, 3, false, "Unstable", true, c.warn},
        {S::connected, 4, false, "Unstable", true, c.bad},
        {S::reconnecting, 0, true, "Disconnected", true, c.bad},
        {S::reconnecting, 0, false, "Reconnecting", true, c.warn},
        {S::failed, 0, false, "Disconnected", true, c.bad},
    };
    for (const Case& k : cases) {
        const auto s = compactStatus(k.state, k.level, k.longOutage, c);
        EXPECT_EQ(s.label, k.label);
        EXPECT_EQ(s.emphasised, k.emphasised) << k.label.toStdString();
        EXPECT_EQ(s.dot, k.colour) << k.label.toStdString();
    }
}

TEST(CompactPanelView, RowsShowEachAcknowledgementState) {
    CompactPanel panel;
    CompactPanelContent content;
    int acked = 0;
    auto row = [&](const QString& id, std::optional<CompactAckDelivery> d) {
        return corvane::widgets::CompactSignalRow{id, "Desk 2", "Text " + id, "now", d, [&] { ++acked; }};
    };
    // The four rows cover the button's cases: no attempt, sending, waiting for the echo and
    // failed. a and b go in as waiting pages, c and d as attempts, which the count checked below
    // leaves out.
    content.signalRows = {row("a", std::nullopt), row("b", CompactAckDelivery::sending)};
    content.attempts = {row("c", CompactAckDelivery::awaitingEcho), row("d", CompactAckDelivery::failed)};
    content.sent = {{"s", "Sent text", "2m"}};
    content.status = {true, Qt::red, "Unstable"};
    content.soundLocked = true;
    panel.setContent(content);
    panel.show();

    struct Case {
        QString id;
        QString line;
        bool enabled;
        QString tooltip;
    };
    const Case cases[] = {
        {"a", "", true, "Acknowledge"},
        {"b", "Sending acknowledgement…", false, "Sending acknowledgement…"},
        {"c", "Waiting for confirmation", false, "Waiting for confirmation"},
        {"d", "Not recorded. Retry", true, "Retry acknowledgement"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(panel.findChild<QWidget*>("compact-row-" + c.id)) << c.id.toStdString();
        // Row a has no line to show, so a label that does not exist is read as an empty text.
        auto* state = panel.findChild<QLabel*>("compact-state-" + c.id);
        EXPECT_EQ(state ? state->text() : QString(), c.line) << c.id.toStdString();
        auto* button = panel.findChild<QToolButton*>("compact-ack-" + c.id);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->isEnabled(), c.enabled) << c.id.toStdString();
        EXPECT_EQ(button->toolTip(), c.tooltip);
        // The accessible name adds the row's text, so two buttons with the same tooltip can still
        // be told apart.
        EXPECT_EQ(button->accessibleName(), c.tooltip + ": Text " + c.id);
    }
    // Only the enabled buttons are clicked, since click() does nothing on a disabled one. A failed
    // attempt and a page without one both lead to the row's callback, hence 2.
    panel.findChild<QToolButton*>("compact-ack-d")->click();
    panel.findChild<QToolButton*>("compact-ack-a")->click();
    EXPECT_EQ(acked, 2);
    ASSERT_TRUE(panel.findChild<QWidget*>("compact-sent-s"));
    EXPECT_EQ(panel.findChild<QLabel*>("compact-count")->text(), "2") << "waiting pages only";
    EXPECT_EQ(panel.findChild<QLabel*>("compact-count")->toolTip(), "2 pending signals");
    EXPECT_TRUE(panel.findChild<QWidget*>("compact-signals"));
    EXPECT_FALSE(panel.findChild<QWidget*>("compact-emergency")) << "hidden on this device";
    EXPECT_TRUE(panel.findChild<QPushButton*>("compact-open-to-send"));

    // Setting empty content on a filled panel must replace the old rows with the empty line, not
    // just leave the list blank.
    panel.setContent(CompactPanelContent{});
    QCoreApplication::processEvents();
    auto* empty = panel.findChild<QLabel*>("compact-empty");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text(), "No pending signals");
}

TEST(CompactPanelView, HeaderDragMovesTheWindowAndButtonsReachTheIntents) {
    corvane::testing::WindowHarness window;
    DesktopIntentsDeps deps;
    deps.window = &window.service;
    deps.prefs = &window.prefs;
    DesktopIntents intents(deps);
    // Starts in mini mode, so that finding the window in normal mode later proves a real switch.
    ASSERT_TRUE(corvane::testing::awaitTask(intents.chooseDesktopMode(corvane::services::WindowMode::mini)));
    bool emergencyIncoming = false;
    int pushes = 0;
    CompactPanelHostDeps hostDeps;
    hostDeps.desktop = &intents;
    hostDeps.rowInputs = [] { return inputs({panelPageOn("wait", {"front"})}); };
    hostDeps.startDragging = [&] {
        // startDragging() returns a task and the callback cannot await it, so it is handed to
        // startUnawaited; the call is still counted by the window operations.
        corvane::platform::startUnawaited(window.ops.startDragging(), QStringLiteral("test: start dragging"));
    };
    // Reads the local by reference, so flipping it below takes effect without building a new host.
    hostDeps.emergencyIncoming = [&] { return emergencyIncoming; };
    hostDeps.pushEmergencyScreen = [&]() -> QCoro::Task<void> {
        ++pushes;
        co_return;
    };
    CompactPanelHost host(hostDeps);
    host.show();
    ASSERT_TRUE(host.findChild<QWidget*>("compact-row-wait"));

    // A left press on the header is enough to start the drag; no mouse move follows.
    QTest::mousePress(host.findChild<QWidget*>("compact-header"), Qt::LeftButton);
    EXPECT_EQ(window.ops.countOf("startDragging"), 1);

    // The emergency button: full window, then the emergency screen, unless one is incoming.
    emergencyIncoming = true;
    corvane::testing::awaitTask(host.openPanelEmergency());
    EXPECT_EQ(pushes, 0);
    EXPECT_TRUE(std::holds_alternative<FullDesktop>(intents.intent()));
    // Even when no screen is pushed, the window has settled in normal mode by the time the task
    // ends.
    EXPECT_TRUE(window.service.windowState().isSettledIn(corvane::services::WindowMode::normal));
    emergencyIncoming = false;
    // The first call left the window in normal mode, so it goes back to mini before the second
    // one.
    ASSERT_TRUE(corvane::testing::awaitTask(intents.chooseDesktopMode(corvane::services::WindowMode::mini)));
    ASSERT_TRUE(host.findChild<QWidget*>("compact-emergency"));
    corvane::testing::awaitTask(host.openPanelEmergency());
    EXPECT_EQ(pushes, 1);

    // "Open to send" opens the full window to send.
    ASSERT_TRUE(corvane::testing::awaitTask(intents.chooseDesktopMode(corvane::services::WindowMode::mini)));
    host.findChild<QPushButton*>("compact-open-to-send")->click();
    // click() returns without a task to await, so the test waits for the window to settle before
    // reading the intent.
    EXPECT_TRUE(window.waitUntil(
        [&] { return window.service.windowState().isSettledIn(corvane::services::WindowMode::normal); }));
    // Both ways out end in the normal window; the intent tells them apart, SendingFromPanel here
    // against FullDesktop after the emergency button.
    EXPECT_TRUE(std::holds_alternative<SendingFromPanel>(intents.intent()));
}

// A failed acknowledgement retried from the panel: "Sending…", then "Waiting for
// confirmation", and the row leaves once the store shows the acknowledgement.
TEST(CompactPanelView, RetriedAcknowledgementWalksItsStatesAndLeavesOnTheEcho) {
    // Declared before the store, which is given its address, so it is destroyed after it.
    corvane::services::DeliveryCoordinator coordinator;
    corvane::services::SignalStore store(&coordinator, [] { return QStringLiteral("emergency"); });
    const NotifySignalBroadcasted waiting = panelPageOn("w1", {"front"});
    store.seed({corvane::models::SeededSignal(waiting, false, {})});
    corvane::models::AckAttempts attempts;
    const corvane::models::AckCommand command{"w1", "front", 1};
    auto first = attempts.begin(command);
    ASSERT_TRUE(first);
    // Ending the first attempt without success puts w1 in the failed state, where the panel
    // starts.
    attempts.finish(*first, false, false);
    std::optional<corvane::models::AckTicket> retry;

    CompactPanelHostDeps deps;
    deps.store = &store;
    // The host needs rowInputs to be built and the acknowledge callback needs the host, so this
    // pointer is filled in once the host exists.
    CompactPanelHost* hostPtr = nullptr;
    // Called anew for a refresh, so the rows come from the present state of the store and the
    // attempts. The helper's rule on ids is replaced by the store's own answer.
    deps.rowInputs = [&] {
        CompactRowInputs in = inputs(store.recent());
        in.isAcked = [&](const QString& id) { return store.isAcked(id); };
        if (const auto state = attempts.stateOf("w1")) in.attempts = {{waiting, *state}};
        in.acknowledge = [&](const NotifySignalBroadcasted&) {
            // A retry is a new attempt with the same command. Its ticket is kept, because finish()
            // below needs it to report on this attempt and not on the first.
            retry = attempts.begin(command);
            if (hostPtr) hostPtr->refresh();
        };
        return in;
    };
    CompactPanelHost host(deps);
    hostPtr = &host;
    host.show();
    // Finds the label again on each call, since a refresh may have replaced the widgets. The
    // button is looked up again after the click for the same reason.
    auto line = [&] {
        auto* label = host.findChild<QLabel*>("compact-state-w1");
        return label ? label->text() : QString();
    };
    EXPECT_EQ(line(), "Not recorded. Retry");
    auto* button = host.findChild<QToolButton*>("compact-ack-w1");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->toolTip(), "Retry acknowledgement");
    button->click();
    EXPECT_EQ(line(), "Sending acknowledgement…");
    EXPECT_FALSE(host.findChild<QToolButton*>("compact-ack-w1")->isEnabled());
    ASSERT_TRUE(retry);
    // Success here does not end the story: the attempt now waits for the echo, and the row stays
    // until that arrives.
    attempts.finish(*retry, true, false);
    // Nothing connects the attempts to the host, so a change in them needs this call. Changes in
    // the store reach the panel without it.
    host.refresh();
    EXPECT_EQ(line(), "Waiting for confirmation");

    // Connected before the delivery, so the store's change cannot slip by.
    QSignalSpy changed(&store, &corvane::services::SignalStore::changed);
    coordinator.deliverAck(corvane::testing::ack("w1", "Desk 2"));
    ASSERT_TRUE(corvane::testing::waitForCount(changed, 1));
    // The panel follows the store on the event loop.
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return host.panel()->content().signalRows.isEmpty(); }));
    EXPECT_TRUE(store.isAcked("w1"));
    EXPECT_EQ(host.panel()->content().signalRows.size(), 0);
    // Nothing here tells the attempts about the echo. The row leaves because store.isAcked("w1")
    // is now true, the same rule that dropped acked9 earlier.
    EXPECT_EQ(host.panel()->content().attempts.size(), 0);
    // Awaited so that the coordinator has finished before the locals are destroyed.
    corvane::testing::awaitTask(coordinator.dispose());
}
