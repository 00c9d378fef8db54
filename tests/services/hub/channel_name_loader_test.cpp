// Channel names: up to four channel-list requests with waits between them, the
// newest load winning, and dispose ending a load that waits.

#include "services/hub/channel_name_loader.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>

namespace corvane::services {
namespace {

using models::ChannelItem;
using models::Json;

// Feeds scripted channel lists to a ChannelNameLoader and checks how often it asks, where it waits
// and what it reports. The list built here has an active, an inactive and an id-less channel, to
// show which are named and which count as live. The fixture takes each answer from a queue and
// replaces the waits with a recorder that returns at once, so four attempts take no real time. The
// last test alone uses the real waits, to interrupt one.
QList<ChannelItem> channels() {
    return {ChannelItem::fromJson(Json{{"ChannelId", "m"}, {"Name", "Front"}, {"Active", true}}),
            ChannelItem::fromJson(Json{{"ChannelId", "x"}, {"Name", "Old"}, {"Active", false}}),
            ChannelItem::fromJson(Json{{"ChannelId", ""}, {"Name", "No id"}, {"Active", true}})};
}

class ChannelNameLoaderTest : public ::testing::Test {
protected:
    ChannelNameLoaderTest()
        : loader(
              [this]() -> QCoro::Task<QList<ChannelItem>> {
                  ++fetches;
                  // A used-up queue gives an empty list, which the loader treats as a failed
                  // attempt.
                  QList<ChannelItem> next = answers.isEmpty() ? QList<ChannelItem>() : answers.takeFirst();
                  co_return next;
              },
              [this] { return ready; }, [this] { ++invalidations; }) {
        loader.setRetryDelay([this](int attempt) -> QCoro::Task<void> {
            waits << attempt;
            co_return;
        });
        QObject::connect(&loader, &ChannelNameLoader::loaded, [this](const ChannelNames& n) { loaded << n; });
    }

    QList<QList<ChannelItem>> answers;
    int fetches = 0;
    int invalidations = 0;
    bool ready = true;
    QList<int> waits;
    QList<ChannelNames> loaded;
    // Declared last: it is built after the fields its callbacks use, and destroyed before them.
    ChannelNameLoader loader;
};

TEST_F(ChannelNameLoaderTest, ThreeEmptyListsThenNamesAfterThreeWaits) {
    answers = {{}, {}, {}, channels()};
    corvane::testing::awaitTask(loader.load());
    EXPECT_EQ(fetches, 4);
    // Four requests have three waits between them, numbered from 0; there is none after the last.
    EXPECT_EQ(waits, (QList<int>{0, 1, 2}));
    ASSERT_EQ(loaded.size(), 1);
    // The channel without an id is dropped. The inactive "x" keeps its name but is not live, hence
    // 2 names and 1 live.
    EXPECT_EQ(loaded[0].names, (QMap<QString, QString>{{"m", "Front"}, {"x", "Old"}}));
    EXPECT_EQ(loaded[0].live, QSet<QString>{"m"});
    EXPECT_EQ(loaded[0].line(), "Loaded 2 channel names (1 live).");
    EXPECT_TRUE(loader.namesLoaded());
    EXPECT_FALSE(loader.namesLoading());

    // A successful load is not repeated unforced; a forced one invalidates and runs.
    corvane::testing::awaitTask(loader.load());
    EXPECT_EQ(fetches, 4);
    answers = {channels()};
    corvane::testing::awaitTask(loader.load(true));
    EXPECT_EQ(fetches, 5);
    EXPECT_EQ(invalidations, 1);
    EXPECT_EQ(loaded.size(), 2);
}

TEST_F(ChannelNameLoaderTest, FourEmptyListsLeaveTheNamesAndAllowALaterTry) {
    corvane::testing::awaitTask(loader.load());
    EXPECT_EQ(fetches, 4);
    EXPECT_EQ(waits, (QList<int>{0, 1, 2}));
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_FALSE(loader.namesLoaded());
    // Giving up does not mark the names as loaded, so a plain load() asks again without being
    // forced.
    answers = {channels()};
    corvane::testing::awaitTask(loader.load());
    EXPECT_EQ(loaded.size(), 1);
}

TEST_F(ChannelNameLoaderTest, NothingWithoutTokenOrAccount) {
    ready = false;
    corvane::testing::awaitTask(loader.load());
    EXPECT_EQ(fetches, 0);
    EXPECT_FALSE(loader.namesLoaded());
}

TEST_F(ChannelNameLoaderTest, DisposeEndsALoadWaitingBetweenAttempts) {
    loader.setRetryDelay({});
    // This loader keeps its built-in waits. The ready check is left empty and the request still
    // goes out, so an empty check does not block a load.
    ChannelNameLoader real(
        [this]() -> QCoro::Task<QList<ChannelItem>> {
            ++fetches;
            co_return QList<ChannelItem>();
        },
        {}, {});
    EXPECT_EQ(ChannelNameLoader::kWaits[0], std::chrono::seconds(2));
    EXPECT_EQ(ChannelNameLoader::kWaits[2], std::chrono::seconds(15));
    bool finished = false;
    // The lambda has a name because the coroutine reaches its captures through it after resuming;
    // a temporary would be gone by then.
    auto run = [&]() -> QCoro::Task<void> {
        co_await real.load();
        finished = true;
    };
    auto task = run();
    EXPECT_EQ(fetches, 1);
    EXPECT_FALSE(finished);  // waiting 2 s before the second request
    // dispose() wakes the waiting load, which returns without a second request.
    real.dispose();
    corvane::testing::awaitTask(std::move(task));
    EXPECT_TRUE(finished);
    EXPECT_EQ(fetches, 1);
}

}  // namespace
}  // namespace corvane::services
