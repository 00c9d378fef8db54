// A page whose acknowledgement reached this computer first (the two took different
// roads: the local network and the hub) is answered already: it takes nothing over,
// sounds nothing and leaves no banner; the store shows it answered.

#include "screens/main/incoming/incoming_takeover_view.h"
#include "screens/main/incoming/main_incoming.h"
#include "screens/main/main_screen.h"
#include "services/delivery/delivery_coordinator.h"
#include "services/delivery/signal_store.h"
#include "services/incoming/arrivals_desk.h"
#include "services/page/page_service.h"
#include "support/fake_alert_player.h"
#include "support/main_screen_fixture.h"
#include "support/page_samples.h"
#include "support/wait_until.h"
#include "ui/navigator.h"
#include "ui/overlay_hold.h"

#include <gtest/gtest.h>

using namespace corvane;
using corvane::testing::ackFromElsewhere;
using corvane::testing::pageFromElsewhere;

namespace {

using AcknowledgedFirstTest = corvane::testing::MainScreenFixture;

// For an emergency and then an ordinary page, the acknowledgement is delivered first and the page
// second, both through the coordinator as real arrivals come. The checks then look for everything
// a page could have set off: a banner, the takeover, the hold on the navigator and a sound.
TEST_F(AcknowledgedFirstTest, APageWhoseAcknowledgementCameFirstRaisesNothing) {
    screens::MainScreen* made = open();
    ASSERT_TRUE(waitUntil([&] { return navigator->current() == made && !navigator->isAnimating(); }));
    const QString emergency = pageService->session().emergencyChannelId.value_or(QString());
    QString ordinary;
    // The loop keeps overwriting, so the last selected channel other than the emergency one is
    // taken. Which one it is does not matter, as long as there is one.
    for (const QString& id : pageService->session().selectedChannels())
        if (id != emergency) ordinary = id;
    ASSERT_FALSE(emergency.isEmpty());
    ASSERT_FALSE(ordinary.isEmpty());
    auto& player = dynamic_cast<corvane::testing::FakeAlertPlayer&>(made->audioPlayer());
    services::ArrivalsDesk& controller = made->incoming()->desk();
    // The audio check at start has played what it plays.
    ASSERT_TRUE(corvane::testing::settle());

    struct Row {
        const char* name;
        QString channel;
    };
    const Row rows[] = {{"an emergency", emergency}, {"an ordinary page", ordinary}};
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString id = QStringLiteral("answered-first-%1").arg(++n);
        // Counted anew for each row, so sounds from the start or from the row before do not enter
        // the comparison.
        const qsizetype playedBefore = player.played.size();
        pageService->coordinator().deliverAck(ackFromElsewhere(id, QStringLiteral("Front desk")));
        // The page may go out only once the store knows the acknowledgement. Delivered sooner, it
        // could arrive as an unanswered page and rightly raise a banner.
        ASSERT_TRUE(waitUntil([&] { return made->signalStore().isAcked(id); }));
        pageService->coordinator().deliverSignal(pageFromElsewhere(id, row.channel, QStringLiteral("Room 3")));
        // Nothing happening cannot be waited for by a condition, so the pending work is run out
        // before the checks.
        ASSERT_TRUE(corvane::testing::settle());
        EXPECT_FALSE(controller.incoming().has_value()) << "no banner and no takeover";
        EXPECT_FALSE(made->incoming()->takeoverView()->isVisible());
        EXPECT_FALSE(navigator->overlayHold()->held());
        EXPECT_EQ(player.played.size(), playedBefore) << "nothing sounds";
        EXPECT_TRUE(made->signalStore().isAcked(id)) << "it shows as answered";
    }
}

}  // namespace
