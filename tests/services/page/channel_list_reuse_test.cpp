// The kept channel list answers every caller within its five seconds, not only the first.

#include "services/page/page_fixture.h"

#include <gtest/gtest.h>

using ChannelListReuseTest = corvane::testing::PageFixture;

TEST_F(ChannelListReuseTest, EveryCallerWithinTheKeptTimeGetsTheList) {
    const auto first = QCoro::waitFor(service->channelItems());
    ASSERT_EQ(first.size(), 4);
    for (int i = 0; i < 3; ++i) {
        const auto again = QCoro::waitFor(service->channelItems());
        EXPECT_EQ(again.size(), 4) << "call " << i;
    }
    const auto layout = QCoro::waitFor(service->mainLayout());
    EXPECT_TRUE(layout);
}
