/*
 * Runs the channel list cache on a counting fetch and a hand-set clock, to show that reads within
 * the kept time share one fetch while each still gets the full list, and that a later read fetches
 * again.
 */
#include "services/page/channel_list_cache.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoroTask>

using corvane::models::ChannelItem;
using corvane::models::ChannelItemData;
using corvane::services::ChannelListCache;

namespace {

ChannelItem cachedChannel(const QString& id) {
    ChannelItemData d;
    d.channelId = id;
    d.name = id;
    return ChannelItem(d);
}

TEST(ChannelListCacheTest, EveryReaderOfTheKeptListGetsAllOfIt) {
    int fetches = 0;
    QDateTime now = QDateTime::fromSecsSinceEpoch(1000);
    ChannelListCache cache(
        [&fetches]() -> QCoro::Task<QList<ChannelItem>> {
            ++fetches;
            QList<ChannelItem> answer{cachedChannel("a"), cachedChannel("b")};
            co_return answer;
        },
        {}, [&now] { return now; });
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QList<ChannelItem> read = corvane::testing::awaitTask(cache.channelItems());
        EXPECT_EQ(read.size(), 2);
    }
    EXPECT_EQ(fetches, 1);
    ASSERT_TRUE(cache.cached());
    EXPECT_EQ(cache.cached()->size(), 2);

    // The cache's clock reads this variable by reference, so it now sees 1006 s instead of 1000 s,
    // past the five seconds.
    now = now.addSecs(6);
    EXPECT_EQ(corvane::testing::awaitTask(cache.channelItems()).size(), 2);
    EXPECT_EQ(fetches, 2);
}

}  // namespace
