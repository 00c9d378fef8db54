// The incoming part mounted in a constructed main screen: a page from the
// coordinator shows in the frame's banner slot and in the screen's state, an
// emergency takes the overlay slot and blocks going back, and the
// acknowledgement's echo takes either down.

#include "screens/main/incoming/main_incoming.h"

#include "screens/main/incoming/incoming_banner_view.h"
#include "screens/main/incoming/incoming_reply_grid_view.h"
#include "screens/main/incoming/incoming_takeover_view.h"
#include "screens/main/main_screen.h"
#include "screens/main/shell/main_shell.h"
#include "services/delivery/signal_fixtures.h"
#include "services/incoming/arrivals_desk.h"
#include "services/incoming/incoming_quick_replies.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/main_screen_fixture.h"
#include "support/test_pass.h"
#include "support/wait_until.h"
#include "ui/bottom_bars.h"
#include "ui/navigator.h"
#include "widgets/alerts/banner_compose_field.h"
#include "widgets/alerts/classic_incoming_banner.h"
#include "widgets/alerts/fitted_text.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace corvane::testing {
namespace {

using backend::testing::TestOffice;
using MainIncomingTest = MainScreenFixture;

models::NotifySignalBroadcasted pageOn(const QString& id, const char* channel, const QString& message) {
    models::SignalFields f = page(id, {QString::fromLatin1(channel)}).fields();
    f.message = message;
    f.originDeviceId = QStringLiteral("dev-other");
    return models::NotifySignalBroadcasted(f, id);
}

TEST_F(MainIncomingTest, PagesReachTheFrameAndTheAcknowledgementTakesThemDown) {
    screens::MainScreen* main = open();
    ASSERT_TRUE(main->incoming());
    screens::MainIncoming& incoming = *main->incoming();
    EXPECT_EQ(main->frame()->bannerSlot()->content(), incoming.bannerView());
    EXPECT_EQ(main->overlaySlot()->content(), incoming.takeoverView());
    EXPECT_EQ(incoming.replyGridView()->parentWidget(), main->frame());

    main->pageService().coordinator().deliverSignal(pageOn(QStringLiteral("m1"), TestOffice::masterA, "Room 3"));
    ASSERT_TRUE(waitUntil([&] { return main->incoming()->desk().incoming().has_value(); }));
    EXPECT_EQ(main->incoming()->desk().incoming()->signalId(), u"m1");
    EXPECT_TRUE(incoming.bannerView()->isVisible());
    EXPECT_EQ(incoming.bannerView()->classicBanner()->body()->text(), u"Room 3");
    EXPECT_FALSE(incoming.takeoverView()->isVisible());
    // Quick replies answer it: the grid lies below the banner.
    ASSERT_TRUE(incoming.desk().quickReplyMode());
    EXPECT_TRUE(incoming.replyGridView()->isVisible());
    const QWidget* bannerSlot = main->frame()->bannerSlot();
    EXPECT_GE(incoming.replyGridView()->geometry().top(),
              bannerSlot->mapTo(main->frame(), QPoint(0, 0)).y() + bannerSlot->height());

    main->pageService().coordinator().deliverAck(ack(QStringLiteral("m1"), QStringLiteral("Back PC")));
    ASSERT_TRUE(waitUntil([&] { return !main->incoming()->desk().incoming(); }));
    // The banner is the board's compose field again.
    EXPECT_FALSE(incoming.bannerView()->banner());
    EXPECT_TRUE(incoming.bannerView()->composeField()->isVisible());

    // An emergency covers the screen and cannot be left by going back.
    auto* above = new QWidget;
    navigator->push(above);
    ASSERT_TRUE(waitUntil([&] { return navigator->current() == above && !navigator->isAnimating(); }));
    main->pageService().coordinator().deliverSignal(pageOn(QStringLiteral("e1"), TestOffice::emergencyA, "Fire"));
    ASSERT_TRUE(waitUntil([&] { return incoming.takeoverView()->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] { return navigator->current() == main; }));
    EXPECT_FALSE(navigator->canPop());
    EXPECT_EQ(incoming.takeoverView()->geometry(), main->rect());
    main->pageService().coordinator().deliverAck(ack(QStringLiteral("e1"), QStringLiteral("Back PC")));
    ASSERT_TRUE(waitUntil([&] { return !incoming.takeoverView()->isVisible(); }));
}

// By keyboard, with a message half typed: Acknowledge by Space, the echo takes the page
// down and the compose field comes back; the focus does not fall into the field, and
// Space, Enter, Space, Enter send nothing: the half-typed message stays unsent.
TEST_F(MainIncomingTest, AcknowledgeBySpaceLeavesAHalfTypedMessageUnsent) {
    screens::MainScreen* main = open();
    screens::MainIncoming& incoming = *main->incoming();
    auto* compose = qobject_cast<widgets::BannerComposeField*>(incoming.bannerView()->composeField());
    ASSERT_TRUE(compose);
    ASSERT_TRUE(waitUntil([&] { return compose->isVisible(); }));
    QApplication::setActiveWindow(main->window());
    compose->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return compose->hasFocus(); }));
    QTest::keyClicks(compose, QStringLiteral("Room 4"));
    QSignalSpy submitted(compose, &widgets::BannerComposeField::submitted);

    // Without quick replies on this device a page offers Acknowledge.
    incoming.desk().replies().setQuickRepliesShown(false);
    main->pageService().coordinator().deliverSignal(pageOn(QStringLiteral("m9"), TestOffice::masterA, "Room 3"));
    QWidget* ackButton = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (auto* b : main->findChildren<QWidget*>(QStringLiteral("incoming-banner-ack")))
            if (b->isVisible() && b->isEnabled()) ackButton = b;
        return ackButton != nullptr;
    }));
    ackButton->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return ackButton->hasFocus(); }));
    const auto acknowledgements = [&] {
        int n = 0;
        for (const auto& r : backend->requestsTo(QStringLiteral("/command")))
            if (r.messageName() == u"AcknowledgeSignal") ++n;
        return n;
    };
    QTest::keyClick(main->window()->windowHandle(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return acknowledgements() == 1; }));
    main->pageService().coordinator().deliverAck(ack(QStringLiteral("m9"), QStringLiteral("Back PC")));
    ASSERT_TRUE(waitUntil([&] { return !incoming.desk().incoming() && compose->isVisible(); }));
    ASSERT_TRUE(corvane::testing::settle());
    EXPECT_FALSE(compose->hasFocus()) << "the focus did not fall into the message field";
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Space, Qt::Key_Return}) {
        QTest::keyClick(main->window()->windowHandle(), key);
        ASSERT_TRUE(corvane::testing::settle());
    }
    EXPECT_EQ(submitted.count(), 0) << "nothing sent";
    EXPECT_EQ(compose->toPlainText(), QStringLiteral("Room 4"));
    EXPECT_EQ(acknowledgements(), 1);
    EXPECT_EQ(navigator->current(), main) << "nothing opened or closed";
}

TEST_F(MainIncomingTest, AFailedAcknowledgementsBarIsTheScreensSoUndoBarsWaitBehindIt) {
    screens::MainScreen* main = open();
    screens::MainIncoming& incoming = *main->incoming();
    main->pageService().coordinator().deliverSignal(pageOn(QStringLiteral("m2"), TestOffice::masterA, "Room 4"));
    ASSERT_TRUE(waitUntil([&] { return main->incoming()->desk().incoming().has_value(); }));
    backend->setRouteRule(QStringLiteral("/command"), backend::RouteRule::forceStatus(500));
    corvane::testing::awaitTask(incoming.desk().acknowledge());
    ASSERT_TRUE(waitUntil([&] { return main->bottomBars().failureBarShowing(); }));
}

TEST_F(MainIncomingTest, DisposingTheScreenStopsTheController) {
    screens::MainScreen* main = open();
    services::ArrivalsDesk& controller = main->incoming()->desk();
    EXPECT_TRUE(controller.mounted());
    QPointer<services::ArrivalsDesk> alive(&controller);
    window.reset();
    // The desk is the session's: it stops with the screen and goes with the session's services.
    EXPECT_TRUE(alive.isNull() || !alive->mounted());
    EXPECT_TRUE(waitUntil([&] { return alive.isNull(); }));
}

// Asked for by the header and after the account's defaults are seeded, the
// quick replies are read again.
TEST_F(MainIncomingTest, AskingForTheQuickRepliesReloadsThem) {
    screens::MainScreen* main = open();
    services::IncomingQuickReplies& replies = main->incoming()->desk().replies();
    ASSERT_TRUE(waitUntil([&] { return !replies.quickReplyLabels().isEmpty(); }));
    ASSERT_FALSE(replies.quickReplyLabels().contains(u"Two minutes"));
    // Another computer changes them; nothing tells this one.
    std::unique_ptr<services::SignalRPageService> other = makePageService();
    ASSERT_TRUE(corvane::testing::awaitTask(
        other->settingsLayouts().saveQuickReplies(corvane::testing::testPass(), {QStringLiteral("Two minutes")})));
    corvane::testing::awaitTask(other->dispose());
    ASSERT_TRUE(settle());
    ASSERT_FALSE(replies.quickReplyLabels().contains(u"Two minutes"));
    main->shell().requestQuickReplies();
    ASSERT_TRUE(waitUntil([&] { return replies.quickReplyLabels() == QStringList{"Two minutes"}; }));
}

}  // namespace
}  // namespace corvane::testing
