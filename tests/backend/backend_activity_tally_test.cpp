// The statistics kept counted as events come and go answer what a fresh count of the events
// kept answers: through events replaced by later copies and events let go by every bound.

#include "backend/activity_store.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <random>

namespace corvane::backend::testing {
namespace {

// A count of the period from nothing but the events the store keeps now.
Json countedAfresh(const ActivityStore& store, int days, const QDate& today, int offMinutes) {
    ActivityTally tally(days, today, offMinutes);
    store.forEachBetween(tally.fromMs(), tally.toMs(), [&tally](const ActivityEvent& e) { tally.add(e); });
    return tally.answer(store.oldestTime());
}

TEST(BackendActivityTally, KeptCountsAnswerAsAFreshCountThroughReplacementsAndEveryBound) {
    constexpr qint64 hourMs = 3600LL * 1000;
    constexpr qint64 dayMs = 24 * hourMs;
    struct Case {
        const char* name;
        ActivityLimits limits;
        int ids;     // distinct event ids uploaded: fewer than uploads means copies replace events
        int labels;  // distinct labels of each kind
        bool letGo;  // whether events must have been let go
    };
    const auto limits = [](qsizetype events, qint64 bytes, qint64 keepDays) {
        ActivityLimits l;
        l.maxEventsPerAccount = events;
        l.maxEventsPerDevice = events * 2 / 3;
        l.maxBytesPerAccount = bytes;
        l.maxBytesPerDevice = bytes * 2 / 3;
        l.keepMs = keepDays * dayMs;
        return l;
    };
    const Case cases[] = {
        {"copies replacing events (late acknowledgements)", ActivityLimits{}, 150, 30, false},
        {"events let go by the account's and the devices' count", limits(150, 1 << 24, 400), 100000, 30, true},
        {"events let go by the account's and the devices' bytes", limits(50000, 24000, 400), 100000, 30, true},
        {"events let go by age", limits(50000, 1 << 24, 25), 100000, 30, true},
        {"more labels than are named", limits(400, 1 << 24, 400), 100000, 200, true},
    };
    const QDate today(2026, 3, 10);
    const qint64 start = QDateTime(today.addDays(-40), QTime(9, 0), Qt::UTC).toMSecsSinceEpoch();
    struct Period {
        int days;
        QDate today;
        int offMinutes;
    };
    // The store keeps the four latest periods asked: each is kept counted throughout.
    const Period periods[] = {{30, today, 60}, {7, today, -300}, {1, today.addDays(-1), 1080}, {90, today, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(20260310);
        const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        // Busy labels and rare ones, some empty or padded with spaces.
        const auto label = [&](const char* kind) -> std::string {
            const int pick = below(100);
            if (pick < 10) return {};
            const int index = below(c.labels) * below(c.labels) / c.labels;
            return std::string(pick < 15 ? " " : "") + kind + std::to_string(index);
        };
        ActivityStore store;
        int uploaded = 0, answered = 0;
        for (int step = 0; step < 80; ++step) {
            // The office's newest events move on by half a day per upload; late copies come from far back.
            const qint64 newest = start + step * 12 * hourMs;
            for (int i = below(25) + 1; i > 0; --i, ++uploaded) {
                const qint64 t = newest - qint64(below(70 * 24)) * hourMs - below(3600000);
                Json e = Json{{"id", "e" + std::to_string(below(c.ids))}, {"t", t}, {"typed", below(3) == 0}};
                for (const auto& [key, kind] : {std::pair{"where", "Op "}, {"who", "Dr. "}, {"what", "Exam "}})
                    if (const std::string text = label(kind); !text.empty()) e[key] = text;
                if (const int ack = below(10); ack < 6)
                    e["ack"] = t + below(600000);
                else if (ack < 7)
                    e["ack"] = t - 5;  // before the page: no answer time
                const auto event = ActivityEvent::fromJson(e, QStringLiteral("desk-%1").arg(below(3)),
                                                           QStringLiteral("login-%1@office.test").arg(below(3)));
                ASSERT_TRUE(event);
                store.add(*event, c.limits, newest);
            }
            for (const Period& p : periods) {
                const Json kept = store.tally(p.days, p.today, p.offMinutes).answer(store.oldestTime());
                ASSERT_EQ(kept.dump(), countedAfresh(store, p.days, p.today, p.offMinutes).dump())
                    << "step " << step << ", " << p.days << " days";
                answered += kept["tiles"]["pages"].get<int>() > 0;
            }
        }
        EXPECT_GT(answered, 0);
        if (c.letGo) {
            EXPECT_LT(store.size(), uploaded);
        }
    }
}

}  // namespace
}  // namespace corvane::backend::testing
