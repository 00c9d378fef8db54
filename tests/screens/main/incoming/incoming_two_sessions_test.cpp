// Two sessions of the sample office in one process page, alert and answer each
// other: through the hub and the local network at once (each page arrives
// once), through the local network alone with the hub stopped, and through the
// hub alone with the local network off; an emergency takes the other screen
// over until acknowledged, and a quick reply reaches the sender.

#include "models/signals/ack_attempts.h"
#include "screens/main/incoming/incoming_banner_view.h"
#include "screens/main/incoming/incoming_reply_grid_view.h"
#include "screens/main/incoming/incoming_takeover_view.h"
#include "services/alerts/ack_poster.h"
#include "services/device/device_store.h"
#include "services/incoming/arrivals_desk.h"
#include "services/incoming/incoming_acks.h"
#include "services/incoming/incoming_alerts.h"
#include "services/incoming/incoming_quick_replies.h"
#include "services/lan/lan_transport.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/two_session_harness.h"
#include "ui/navigator.h"
#include "ui/themed_button.h"
#include "widgets/alerts/classic_incoming_banner.h"
#include "widgets/alerts/emergency_takeover.h"
#include "widgets/alerts/quick_reply_grid.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTest>

namespace corvane::testing {
namespace {

using services::ArrivalsDesk;
using services::IncomingAlerts;

bool waitFor(const std::function<bool()>& done) { return TwoSessionHarness::waitFor(done); }

QString incomingId(const OfficeSession& s) {
    const auto& page = s.incoming->incoming();
    return page ? page->signalId() : QString();
}

// The second session raises its window on a page and answers with Acknowledge
// rather than quick replies, unless a test says otherwise.
void acknowledgeInstead(OfficeSession& s) {
    services::DeviceStore device(s.prefs);
    EXPECT_TRUE(corvane::testing::awaitTask(device.setBringToFrontOnSignal(true)));
    EXPECT_TRUE(corvane::testing::awaitTask(device.setQuickRepliesShown(false)));
}

struct PathCase {
    const char* name;
    bool lan;
    bool hubStopped;
};

class IncomingTwoSessionsTest : public ::testing::TestWithParam<PathCase> {};

// A page from the first session alerts the second once, whatever the paths;
// the second acknowledges on its banner and the first hears of it.
TEST_P(IncomingTwoSessionsTest, PageAlertsOnceAndAcknowledgementClearsIt) {
    const PathCase path = GetParam();
    TwoSessionHarness office;
    TwoSessionHarness::Options options;
    options.lan = path.lan;
    options.prepare = [](OfficeSession& s) {
        if (s.deviceId == u"dev-back") acknowledgeInstead(s);
    };
    ASSERT_TRUE(office.start(options));
    OfficeSession& a = office.first();
    OfficeSession& b = office.second();
    if (path.hubStopped) {
        office.stopHub();
        ASSERT_TRUE(waitFor([&] { return office.backend().hub().connectionCount(SampleOffice::account) == 0; }));
    }

    const QString id = office.sendPage(a, QStringLiteral("Room 1 ready"));
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(waitFor([&] { return incomingId(b) == id; }));
    if (path.lan && !path.hubStopped) {
        // Both paths delivered it: the coordinator refused the second copy.
        ASSERT_TRUE(waitFor([&] { return b.service->coordinator().duplicates() >= 1; }));
    }
    EXPECT_EQ(b.pagesWithId(id), 1);
    EXPECT_EQ(b.incomingSeen.count(id), 1);

    // It alerted: the sound, the toast (the window has no focus) and the raise.
    ASSERT_TRUE(waitFor([&] { return !b.player.played.isEmpty(); }));
    EXPECT_EQ(b.player.played.size(), 1);
    EXPECT_TRUE(b.player.played.first().startsWith(u"sounds/"));
    EXPECT_FALSE(b.player.looping);
    ASSERT_TRUE(waitFor([&] { return b.toasts->shown.size() == 1; }));
    EXPECT_TRUE(b.toasts->shown.first().body.contains(u"Room 1 ready"));
    ASSERT_TRUE(waitFor([&] { return !b.windowOps.raises.isEmpty(); }));
    EXPECT_FALSE(b.windowOps.calls.contains(u"showAndFocus"));

    // The banner offers Acknowledge; pressing it posts one acknowledgement.
    ASSERT_TRUE(b.bannerView->isVisible());
    auto* banner = b.bannerView->classicBanner();
    ASSERT_TRUE(banner->isVisible());
    ASSERT_TRUE(waitFor([&] { return banner->acknowledgeButton()->isVisible(); })) << "once the answer choice is read";
    banner->acknowledgeButton()->click();
    EXPECT_FALSE(b.incoming->incoming());
    EXPECT_FALSE(b.bannerView->banner());
    ASSERT_TRUE(waitFor([&] { return b.bars.contains(u"Acknowledged"); }));

    // The first session hears of it once; its own copy of the page (back from the hub) is taken down.
    ASSERT_TRUE(waitFor([&] { return a.acksOf(id) == 1; }));
    ASSERT_TRUE(waitFor([&] { return incomingId(a).isEmpty(); }));
    ASSERT_TRUE(waitFor([&] {
        return std::any_of(a.bars.begin(), a.bars.end(),
                           [](const QString& bar) { return bar.startsWith(u"\u2713 Acknowledged by "); });
    }));
    // The hub's echo ends the second session's attempt; without the hub it waits for it, posted.
    // The first session may hear of it on the local network before the post is answered.
    if (path.hubStopped)
        EXPECT_TRUE(
            waitFor([&] { return b.incoming->acks().stateOf(id) == models::CompactAckDelivery::awaitingEcho; }));
    else
        ASSERT_TRUE(waitFor([&] { return !b.incoming->acks().stateOf(id); }));
    EXPECT_EQ(a.acksOf(id), 1);
    EXPECT_EQ(b.pagesWithId(id), 1);

    if (path.hubStopped) {
        // The hub comes back: both sessions reconnect and the next page goes both ways again, once.
        office.restartHub();
        ASSERT_TRUE(waitFor([&] { return office.backend().hub().connectionCount(SampleOffice::account) == 2; }));
        const int duplicatesBefore = b.service->coordinator().duplicates();
        const QString next = office.sendPage(a, QStringLiteral("Room 2 ready"));
        ASSERT_TRUE(waitFor([&] { return incomingId(b) == next; }));
        ASSERT_TRUE(waitFor([&] { return b.service->coordinator().duplicates() > duplicatesBefore; }));
        EXPECT_EQ(b.pagesWithId(next), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, IncomingTwoSessionsTest,
                         ::testing::Values(PathCase{"HubAndLan", true, false}, PathCase{"LanOnly", true, true},
                                           PathCase{"HubOnly", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IncomingTwoSessions, EmergencyTakesOverUntilAcknowledged) {
    TwoSessionHarness office;
    ASSERT_TRUE(office.start());
    OfficeSession& a = office.first();
    OfficeSession& b = office.second();
    // A screen above the main screen, as the setup screen would be.
    auto* setup = new QWidget;
    b.navigator->push(setup);
    ASSERT_TRUE(waitFor([&] { return b.navigator->current() == setup && !b.navigator->isAnimating(); }));

    const QString id = office.sendEmergency(a, QStringLiteral("Fire in room 2"));
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(waitFor([&] { return incomingId(b) == id; }));
    EXPECT_TRUE(b.incoming->takeoverShowing());
    ASSERT_TRUE(waitFor([&] { return b.navigator->current() == b.screen; }));
    EXPECT_FALSE(b.navigator->canPop());
    EXPECT_FALSE(b.navigator->maybePop());
    EXPECT_TRUE(b.takeoverView->isVisible());
    EXPECT_EQ(b.takeoverView->size(), b.screen->size());
    ASSERT_TRUE(waitFor([&] { return !b.player.played.isEmpty(); }));
    EXPECT_EQ(b.player.played.last(), IncomingAlerts::kEmergencySound);
    EXPECT_TRUE(b.player.looping);
    EXPECT_DOUBLE_EQ(b.player.volume, 1.0);
    EXPECT_DOUBLE_EQ(b.incoming->dismissProgress(), 0.0);

    // The sender's own copy comes back through the hub and takes its screen over too.
    ASSERT_TRUE(waitFor([&] { return incomingId(a) == id; }));
    EXPECT_TRUE(a.incoming->takeoverShowing());

    const int stopsBefore = b.player.stops;
    b.takeoverView->takeover()->acknowledgeButton()->click();
    EXPECT_FALSE(b.incoming->incoming());
    EXPECT_GT(b.player.stops, stopsBefore);
    EXPECT_TRUE(b.navigator->canPop() || b.navigator->depth() == 1);
    // Its echo ends the takeover on the first computer too.
    ASSERT_TRUE(waitFor([&] { return incomingId(a).isEmpty(); }));
    EXPECT_FALSE(a.incoming->takeoverShowing());
    EXPECT_EQ(b.pagesWithId(id), 1);
}

TEST(IncomingTwoSessions, QuickReplyReachesTheSender) {
    TwoSessionHarness office;
    ASSERT_TRUE(office.start());
    OfficeSession& a = office.first();
    OfficeSession& b = office.second();

    const QString id = office.sendPage(a, QStringLiteral("Doctor to room 3"));
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(waitFor([&] { return incomingId(b) == id; }));
    ASSERT_TRUE(b.incoming->quickReplyMode());
    widgets::QuickReplyGrid* grid = b.replyGridView->grid();
    ASSERT_TRUE(grid->isVisible());
    ASSERT_FALSE(grid->buttons().isEmpty());
    // No Acknowledge button while quick replies answer the page.
    EXPECT_FALSE(b.bannerView->classicBanner()->acknowledgeButton()->isVisible());
    const QString reply = grid->labels().first();
    grid->buttons().first()->click();
    EXPECT_FALSE(b.incoming->incoming());

    // The reply arrives as a page of its own, once, and the page is acknowledged.
    auto replyArrived = [&] {
        return std::count_if(a.pages.begin(), a.pages.end(), [&](const auto& p) { return p.message() == reply; });
    };
    ASSERT_TRUE(waitFor([&] { return replyArrived() == 1; }));
    ASSERT_TRUE(waitFor([&] { return a.acksOf(id) == 1; }));
    ASSERT_TRUE(waitFor([&] { return b.bars.contains(QStringLiteral("Sent: \"%1\"").arg(reply)); }));
    // On the sender the reply is itself a quick reply: it offers Acknowledge, not the grid.
    ASSERT_TRUE(waitFor([&] { return a.incoming->incoming() && a.incoming->incoming()->message() == reply; }));
    EXPECT_TRUE(a.incoming->replies().isReplyPage(*a.incoming->incoming()));
    EXPECT_FALSE(a.incoming->quickReplyMode());
    EXPECT_TRUE(a.bannerView->classicBanner()->acknowledgeButton()->isVisible());
    EXPECT_EQ(replyArrived(), 1);
}

}  // namespace
}  // namespace corvane::testing
