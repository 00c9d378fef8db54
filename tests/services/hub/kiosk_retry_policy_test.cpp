// The hub's reconnect waits: tier by retry, base by instability level, the cap
// applied before the random part, and never giving up.

#include "services/hub/kiosk_retry_policy.h"

#include "services/cloud/reconnect_health.h"
#include "support/manual_timer_source.h"

#include <gtest/gtest.h>

namespace corvane::services {
namespace {

using namespace std::chrono_literals;

// The rows fit one rule: take the larger of the retry tier and 500 ms plus 1000 ms per level.
// Level 3 at retry 1 gives max(2000, 3500) = 3500, while level 5 at retry 5 stays on its 10000
// tier because 5500 is smaller.
TEST(KioskRetryPolicyTest, WaitTable) {
    struct Case {
        int level;
        int retries;
        int waitBeforeRandom;
    };
    const std::vector<Case> cases = {
        {0, 0, 500},  {5, 0, 5500},  {0, 1, 2000},  {3, 1, 3500},  {5, 1, 5500},  {0, 2, 5000},
        {5, 2, 5500}, {0, 3, 10000}, {5, 5, 10000}, {0, 6, 30000}, {5, 6, 30000}, {2, 40, 30000},
    };
    // Both ends of the random part run through the whole table. With 1000, the 30000 rows expect
    // 31000, which would fail if the cap were applied after the random part was added.
    for (const int randomPart : {0, 1000}) {
        for (const auto& c : cases) {
            QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000);
            int bound = 0;
            ReconnectHealth health([&] { return now; },
                                   [&](int b) {
                                       bound = b;
                                       return randomPart;
                                   },
                                   std::make_shared<testing::ManualTimerSource>());
            // Each quick drop after a connect raises the level by one.
            for (int i = 0; i < c.level; ++i) {
                health.connectSucceeded();
                now = now.addSecs(1);
                health.episodeStarted();
            }
            // Asserted first, since a wrong level would make the wait below be compared with
            // another row's number.
            ASSERT_EQ(health.level(), c.level);
            KioskRetryPolicy policy(health);
            platform::HubRetryContext context;
            context.previousRetryCount = c.retries;
            const auto wait = policy.nextRetryDelay(context);
            ASSERT_TRUE(wait) << "level " << c.level << " retry " << c.retries;
            EXPECT_EQ(wait->count(), c.waitBeforeRandom + randomPart) << "level " << c.level << " retry " << c.retries;
            // The random source is asked with 1001, one more than the largest part tried here.
            EXPECT_EQ(bound, 1001);
        }
    }
}

}  // namespace
}  // namespace corvane::services
