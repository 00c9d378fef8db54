// The local backend under clients who send data within every bound of a request that
// would still outgrow the answers built from it: oversized boards and channels, many
// distinct activity labels, uploads under made-up device hashes. Every answer stays under
// its cap or the request is refused up front, and nobody's data pushes out another's.

#include "backend/activity_routes.h"
#include "backend/backend_client_test.h"
#include "backend/backend_test_support.h"
#include "services/activity/activity_data.h"

#include <gtest/gtest.h>

namespace corvane::backend::testing {
namespace {

constexpr qint64 kDataMiB = 1024 * 1024;
constexpr qint64 kAnswerCap = 8 * kDataMiB;

// Item sets holding one button whose label is `chars` long.
Json boardSets(qsizetype chars) {
    return Json::array(
        {Json{{"Name", "Who"},
              {"Size", 1},
              {"Items",
               Json::array({Json{
                   {"Value", std::string(size_t(chars), 'b')}, {"SortOrder", 0}, {"Sound", "none"}, {"Tag", ""}}})}}});
}

class BackendHostileDataTest : public BackendClientTest {
protected:
    void start(BackendSettings settings = {}) {
        ASSERT_TRUE(startOffice(std::move(settings)));
        owner = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA);
        member = backend->issueAccessToken(TestOffice::memberA, TestOffice::accountA);
    }
    void SetUp() override { start(); }

    HttpResult send(const Json& own, const QString& token) {
        return http->postJson(QStringLiteral("/command"), command(own, TestOffice::accountA, QStringLiteral("dev-m")),
                              token);
    }
    HttpResult query(const char* name) {
        return http->postJson(QStringLiteral("/query"),
                              Json{{"MessageName", name}, {"AccountId", TestOffice::accountA}}, owner);
    }
    HttpResult upload(const QString& token, const char* device, const Json& events) {
        return http->postJson(QStringLiteral("/v1/device/activity"), Json{{"deviceHash", device}, {"events", events}},
                              token, QString::fromLatin1(TestOffice::accountA));
    }

    QString owner, member;
};

TEST_F(BackendHostileDataTest, OversizedBoardsAreRefusedAndTheBoardListStillFits) {
    // Six boards of 1.8 MiB each once made the board list answer 500 for every device.
    int created = 0;
    for (int i = 0; i < 6; ++i) {
        const auto r = send({{"MessageName", "CreateLayout"},
                             {"LayoutId", toStd(QStringLiteral("big-%1").arg(i))},
                             {"Name", "Big"},
                             {"ItemSets", boardSets(1800 * 1024)}},
                            owner);
        if (r.status == 200) {
            ++created;
            continue;
        }
        EXPECT_EQ(r.status, 413) << i;
        EXPECT_TRUE(textOf(*r.json(), "error").startsWith(u"boards too large")) << i;
    }
    EXPECT_EQ(created, 2) << "4 MiB of boards in all";
    // Growing a kept board past the bound is refused too, and the board stays as it was.
    const auto grown = send({{"MessageName", "ReplaceLayoutItemSets"},
                             {"LayoutId", TestOffice::layoutA},
                             {"LayoutItemSets", boardSets(1024 * 1024)}},
                            owner);
    EXPECT_EQ(grown.status, 413);
    const auto list = query("QueryLayouts");
    ASSERT_EQ(list.status, 200);
    EXPECT_LT(list.body.size(), kAnswerCap);
    EXPECT_EQ((*list.json())["Items"].size(), 3u);
    EXPECT_LT(dumpJson((*list.json())["Items"][0]["ItemSets"]).size(), 1024);

    // Channels, whose list every device reads, are bounded by name and by count.
    const auto longName = send({{"MessageName", "CreateChannel"},
                                {"ChannelId", "c-long"},
                                {"ChannelName", std::string(1800 * 1024, 'c')},
                                {"Type", 5}},
                               owner);
    EXPECT_EQ(longName.status, 413);
    const auto renamed = send({{"MessageName", "RenameChannel"},
                               {"ChannelId", TestOffice::userChannelA},
                               {"NewChannelName", std::string(1800 * 1024, 'c')}},
                              owner);
    EXPECT_EQ(renamed.status, 413);
    EXPECT_LT(query("QueryChannelList").body.size(), 64 * 1024);
}

TEST_F(BackendHostileDataTest, BoardsAndChannelsAreBoundedByCount) {
    BackendSettings settings;
    settings.setupLimits.maxLayouts = 4;
    settings.setupLimits.maxChannels = 6;
    start(settings);
    struct Case {
        const char* name;
        std::function<Json(int)> create;
        int kept;  // what the test office already holds
        int max;
    };
    const Case cases[] = {
        {"boards",
         [](int i) {
             return Json{{"MessageName", "CreateLayout"},
                         {"LayoutId", toStd(QStringLiteral("l-%1").arg(i))},
                         {"Name", "B"},
                         {"ItemSets", boardSets(10)}};
         },
         1, 4},
        {"channels",
         [](int i) {
             return Json{{"MessageName", "CreateChannel"},
                         {"ChannelId", toStd(QStringLiteral("c-%1").arg(i))},
                         {"ChannelName", "C"},
                         {"Type", 5}};
         },
         4, 6},
    };
    for (const Case& c : cases) {
        int created = 0;
        for (int i = 0; i < 10; ++i) {
            const auto r = send(c.create(i), owner);
            created += r.status == 200;
            if (r.status != 200) {
                EXPECT_EQ(r.status, 413) << c.name << " " << i;
            }
        }
        EXPECT_EQ(created, c.max - c.kept) << c.name;
    }
}

// About 4,000 events with distinct labels of 1.25 KB, each within every event bound, once
// made the statistics a 500 for the 400 days the events are kept.
TEST_F(BackendHostileDataTest, ManyDistinctLabelsAreCountedAsOtherAndTheStatisticsFit) {
    const qint64 noon = QDateTime(QDateTime::currentDateTimeUtc().date(), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    constexpr int batches = 20, perBatch = 200;
    for (int b = 0; b < batches; ++b) {
        Json events = Json::array();
        for (int i = 0; i < perBatch; ++i) {
            const std::string label = QStringLiteral("%1-%2-").arg(b).arg(i).toStdString() + std::string(1240, 'l');
            // The first rooms are paged more often, so the busiest ones are named.
            const std::string room = i < 5 ? "Op " + std::to_string(i) : label;
            events.push_back(Json{{"id", toStd(QStringLiteral("e-%1-%2").arg(b).arg(i))},
                                  {"t", noon - qint64(b) * 60000 - i},
                                  {"off", 0},
                                  {"who", label},
                                  {"what", label},
                                  {"where", room},
                                  {"typed", false},
                                  {"ack", noon - qint64(b) * 60000 - i + 20000}});
        }
        // Four computers upload: one alone keeps at most half of the account's bytes.
        const auto r = upload(owner, QStringLiteral("desk-%1").arg(b % 4).toLatin1().constData(), events);
        ASSERT_EQ(r.status, 200) << b;
        ASSERT_EQ((*r.json())["accepted"], perBatch) << b;
    }
    const QString today = QDateTime::fromMSecsSinceEpoch(noon, Qt::UTC).date().toString(Qt::ISODate);
    const auto stats = http->get(QStringLiteral("/v1/account/activity?days=7&today=%1&off=0").arg(today), owner);
    ASSERT_EQ(stats.status, 200);
    EXPECT_LT(stats.body.size(), kDataMiB);
    const Json j = *stats.json();
    for (const char* list : {"rooms", "people", "actions"}) {
        SCOPED_TRACE(list);
        const Json& items = j[list];
        ASSERT_EQ(items.size(), size_t(ActivityRoutes::maxLabels + 1));
        const Json& other = items.back();
        EXPECT_EQ(other["label"], "other");
        EXPECT_EQ(other["other"], true);
        EXPECT_EQ(other["med"], 20);
        qint64 total = 0;
        for (const Json& item : items) total += item["n"].get<qint64>();
        EXPECT_EQ(total, batches * perBatch) << "every page is counted once";
    }
    EXPECT_EQ(j["rooms"][0]["label"], "Op 0");
    EXPECT_EQ(j["rooms"][0]["n"], batches);
    // The application reads the answer; it shows the first few of each list, never the "other" count.
    const auto read = services::ActivityData::tryParse(QString::fromUtf8(stats.body));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pages, batches * perBatch);
    ASSERT_EQ(read->rooms.size(), ActivityRoutes::maxLabels + 1);
    EXPECT_EQ(read->rooms.first().label, QStringLiteral("Op 0"));
    EXPECT_EQ(read->rooms.last().label, QStringLiteral("other"));
}

// The device hash of an upload is whatever its body says. Over the account's bounds the
// login holding the most gives up its own oldest events, and of it the hash holding the
// most, so the front desk's events stay whoever floods the account, under whatever hash.
TEST_F(BackendHostileDataTest, TwoDeviceHashesUnderOneLoginCannotWipeAnotherDevicesEvents) {
    BackendSettings settings;
    settings.activityLimits.maxEventsPerAccount = 400;
    settings.activityLimits.maxEventsPerDevice = 200;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const auto events = [now](const QString& prefix, int count, qint64 age) {
        Json out = Json::array();
        for (int i = 0; i < count; ++i)
            out.push_back(Json{
                {"id", toStd(prefix + QString::number(i))}, {"t", now - age - i}, {"typed", false}, {"ack", nullptr}});
        return out;
    };
    struct Case {
        const char* name;
        bool sameLogin;
    };
    const Case cases[] = {{"the front desk's own login", true}, {"another login", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(settings);
        // The front desk's events are the oldest: an account-wide trim of the oldest took them first.
        ASSERT_EQ(upload(member, "front-desk", events(QStringLiteral("desk-"), 100, 3600000)).status, 200);
        const QString flooder = c.sameLogin ? member : owner;
        for (const char* hash : {"second-hash", "third-hash"})
            for (int round = 0; round < 2; ++round)
                ASSERT_EQ(
                    upload(flooder, hash, events(QString::fromLatin1(hash) + QString::number(round), 200, 0)).status,
                    200);
        const ActivityStore& kept = backend->state().account(QString::fromLatin1(TestOffice::accountA))->activity;
        EXPECT_EQ(kept.size(), 400);
        EXPECT_EQ(kept.countOf(QStringLiteral("front-desk")), 100);
        EXPECT_EQ(kept.countOf(QStringLiteral("second-hash")) + kept.countOf(QStringLiteral("third-hash")), 300);
    }
}

}  // namespace
}  // namespace corvane::backend::testing
