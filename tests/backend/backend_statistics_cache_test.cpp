// The statistics of any period are counted at most once per change of the activity, however
// many periods are asked in turn, and an upload between two asks is in the next answer.

#include "backend/backend_test_support.h"

#include <gtest/gtest.h>

namespace corvane::backend::testing {
namespace {

const QString kStatsAccount = QString::fromLatin1(TestOffice::accountA);

struct PeriodRow {
    int days;
    int off;
};

TEST(BackendStatisticsCacheTest, EveryPeriodIsCountedOncePerChangeAndSeesEveryUpload) {
    auto backend = startBackend();
    ASSERT_TRUE(backend);
    Http http(backend->baseUrl());
    const QString owner =
        backend->issueAccessToken(TestOffice::ownerA, kStatsAccount, std::nullopt, QStringLiteral("pc"));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const auto upload = [&](const QString& prefix, int count) {
        Json events = Json::array();
        for (int i = 0; i < count; ++i)
            events.push_back(Json{{"id", toStd(prefix + QString::number(i))},
                                  {"t", now - qint64(i) * 3600 * 1000},
                                  {"typed", false},
                                  {"ack", now - qint64(i) * 3600 * 1000 + 5000}});
        return http.postJson(QStringLiteral("/v1/device/activity"), Json{{"deviceHash", "hash"}, {"events", events}},
                             owner, kStatsAccount);
    };
    const auto pagesIn = [&](const PeriodRow& p) {
        // The day it is at the period's offset, as the application names it: near midnight the
        // local date would name a day at that offset the uploads are not in yet.
        const QDate today = QDateTime::fromMSecsSinceEpoch(now, Qt::UTC).addSecs(p.off * 60).date();
        const HttpResult r = http.get(QStringLiteral("/v1/account/activity?days=%1&today=%2&off=%3")
                                          .arg(p.days)
                                          .arg(today.toString(Qt::ISODate))
                                          .arg(p.off),
                                      owner);
        EXPECT_EQ(r.status, 200);
        const auto json = r.json();
        return json ? (*json)["tiles"]["pages"].get<qint64>() : -1;
    };
    // More periods than the backend keeps counted as events come and go.
    const PeriodRow periods[] = {{1, 0}, {7, 0}, {30, 0}, {90, 0}, {7, 60}, {365, -120}};
    ASSERT_EQ(upload(QStringLiteral("first-"), 100).status, 200);
    const ActivityStore& store = backend->state().account(kStatsAccount)->activity;
    std::vector<qint64> pages;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const quint64 before = store.answersCounted();
        std::vector<qint64> first;
        for (const PeriodRow& p : periods) first.push_back(pagesIn(p));
        // An upload before this round is in every period's answer.
        for (size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(first[i], pages[i] + 1) << i;
        for (int again = 0; again < 3; ++again)
            for (size_t i = 0; i < std::size(periods); ++i) EXPECT_EQ(pagesIn(periods[i]), first[i]);
        EXPECT_EQ(store.answersCounted() - before, std::size(periods)) << "each period once since the last change";
        pages = first;
        ASSERT_EQ(upload(QStringLiteral("round-%1-").arg(round), 1).status, 200);
    }
    EXPECT_EQ(store.size(), 103);
}

TEST(BackendStatisticsCacheTest, PeriodAfterPeriodCostsAtMostABoundedNumberOfCountsPerLogin) {
    auto backend = startBackend();
    ASSERT_TRUE(backend);
    Http http(backend->baseUrl());
    const QString admin = backend->issueAccessToken(TestOffice::both, kStatsAccount);
    const QString owner = backend->issueAccessToken(TestOffice::ownerA, kStatsAccount);
    const QDate today = QDate::currentDate();
    const auto ask = [&](const QString& token, int days) {
        return http
            .get(QStringLiteral("/v1/account/activity?days=%1&today=%2&off=0")
                     .arg(days)
                     .arg(today.toString(Qt::ISODate)),
                 token)
            .status;
    };
    const ActivityStore& store = backend->state().account(kStatsAccount)->activity;
    const quint64 before = store.answersCounted();
    // More periods than are kept, asked in turn: each a pass over the events, if counted.
    int refused = 0;
    int lastCounted = 0;
    for (int days = 1; days <= 48; ++days) {
        const int status = ask(admin, days);
        EXPECT_TRUE(status == 200 || status == 429) << days;
        refused += status == 429 ? 1 : 0;
        if (status == 200) lastCounted = days;
    }
    const quint64 counted = store.answersCounted() - before;
    EXPECT_LE(counted, quint64(ActivityStore::countsPerMinute + 1));
    EXPECT_GE(refused, 48 - ActivityStore::countsPerMinute - 1);
    // An answer kept is still answered, and another login counts on its own.
    EXPECT_EQ(ask(admin, lastCounted), 200);
    EXPECT_EQ(ask(owner, 90), 200);
}

}  // namespace
}  // namespace corvane::backend::testing
