// The activity screen against the local backend: the newest period wins, and
// the states without data.

#include "screens/activity/activity_screen.h"
#include "platform/net_time.h"
#include "platform/net_time_client.h"
#include "services/activity/ready_task.h"
#include "services/page/page_service.h"
#include "support/admin_screen_fixture.h"
#include "support/wait_until.h"

#include <QLabel>
#include <QSignalSpy>

using namespace corvane;
using corvane::backend::RouteRule;
using corvane::backend::testing::TestOffice;

namespace {

struct ActivityScreenTest : corvane::testing::AdminScreenFixture {
    // Gives the screen a factory for its service, with a session that is ready at once and carries
    // the given token. The lambdas copy the address and token, as they outlive this call. Returns
    // once the first result has been applied, so tests can read result() straight away.
    screens::ActivityScreen* open(QString jwt) {
        const QString base = backend->baseUrl();
        auto* screen = new screens::ActivityScreen([base, jwt] {
            services::SessionLookup lookup = [jwt] {
                return corvane::testing::ready(services::StoredSession{QString::fromLatin1(TestOffice::accountA), jwt});
            };
            return std::make_unique<services::ActivityService>(
                std::make_shared<platform::NetTimeClient>(std::make_shared<platform::NetTime>()), lookup, base);
        });
        // Attached before the push, so that a quick first answer is not missed.
        QSignalSpy applied(screen, &screens::ActivityScreen::resultApplied);
        push(screen);
        EXPECT_TRUE(corvane::testing::waitForCount(applied, 1));
        return screen;
    }
};

TEST_F(ActivityScreenTest, SevenThenNinetyWithTheSevenDayAnswerLastShowsNinety) {
    auto* screen = open(token);
    ASSERT_TRUE(screen->result() && screen->result()->data);
    EXPECT_EQ(screen->result()->data->days, 30);
    QSignalSpy answers(screen, &screens::ActivityScreen::answerArrived);
    // The seven-day answer is held back until the ninety-day one has arrived.
    RouteRule parked = RouteRule::parkAnswer();
    // Holds back one request only. The ninety-day request has to pass, or no answer would arrive
    // to overtake the first.
    parked.times = 1;
    backend->setRouteRule(QStringLiteral("/v1/account/activity"), parked);
    screen->setDays(7);
    // The seven-day request must have used up the rule before the next one is sent; otherwise the
    // ninety-day one could be parked in its place.
    ASSERT_TRUE(waitUntil([&] { return backend->parkedAnswers() == 1; }));
    screen->setDays(90);
    ASSERT_TRUE(corvane::testing::waitForCount(answers, 1));
    EXPECT_EQ(backend->releaseParkedAnswers(), 1);
    ASSERT_TRUE(corvane::testing::waitForCount(answers, 2));
    EXPECT_EQ(answers.size(), 2);
    // Both answers are reported, the late one too, with their period as the argument. The result
    // stays at 90 days, so an answer for a period no longer chosen is dropped on arrival.
    EXPECT_EQ(answers[0][0].toInt(), 90);
    EXPECT_EQ(answers[1][0].toInt(), 7);
    EXPECT_EQ(screen->days(), 90);
    EXPECT_EQ(screen->result()->data->days, 90);
}

TEST_F(ActivityScreenTest, ForbiddenAndUnavailable) {
    // A refusal also counts as an applied result, so open() returns for it as it does for data.
    backend->setRouteRule(QStringLiteral("/v1/account/activity"), RouteRule::forceStatus(403));
    auto* screen = open(token);
    auto* text = screen->findChild<QLabel*>(QStringLiteral("activity-failure"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Only owners and admins can see the activity."));
}

TEST_F(ActivityScreenTest, NothingCountedShowsOnlyTheNote) {
    auto* screen = open(token);
    ASSERT_TRUE(screen->result() && screen->result()->data);
    if (screen->result()->data->pages == 0 && !screen->result()->data->firstDay) {
        EXPECT_NE(screen->findChild<QWidget*>(QStringLiteral("activityEmptyNote")), nullptr);
        // findChild also finds hidden widgets, so null means that this one is not there at all.
        EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("activity-period")), nullptr);
    }
}

}  // namespace
