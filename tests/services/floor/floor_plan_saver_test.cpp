// Whole-plan writes in order: one in flight, the newest waiting plan next, and
// every caller told the outcome of the write that carried its edit.

#include "services/floor/floor_plan_saver.h"

#include "platform/unawaited_task.h"
#include "support/test_pass.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QCoroSignal>

#include <memory>
#include <optional>
#include <stdexcept>

using corvane::models::FloorElement;
using corvane::models::FloorElementKind;
using corvane::models::FloorPlan;
using corvane::services::FloorPlanSaver;

namespace {

// A write's gate: any object with a public signal will do.
using Gate = QAction;

FloorPlan planWith(const QString& name) {
    return FloorPlan({FloorElement(name, FloorElementKind::room, 0, 0, 96, 96)});
}

QString nameOf(const FloorPlan& plan) { return plan.elements().isEmpty() ? QString() : plan.elements().first().name(); }

// A store whose writes finish when the test opens their gate, with the answer it set.
struct SlowStore {
    struct Write {
        QString plan;
        std::shared_ptr<Gate> gate = std::make_shared<Gate>();
        std::shared_ptr<bool> answer = std::make_shared<bool>(true);
        bool throws = false;
    };
    QList<Write> writes;
    int inFlight = 0;
    int mostInFlight = 0;

    FloorPlanSaver::Write writer() {
        return [this](corvane::services::ActionPass, FloorPlan plan) -> QCoro::Task<bool> {
            Write w;
            w.plan = nameOf(plan);
            writes.append(w);
            mostInFlight = std::max(mostInFlight, ++inFlight);
            auto opened = qCoro(w.gate.get(), &Gate::triggered);
            co_await opened;
            --inFlight;
            if (writes.last().throws && writes.last().plan == w.plan) throw std::runtime_error("store down");
            const bool ok = *w.answer;
            co_return ok;
        };
    }

    void finish(int i, bool ok) {
        *writes[i].answer = ok;
        open(i);
    }
    void open(int i) {
        writes[i].gate->trigger();
        settle();
    }
    // Signal waits resume on a later turn of the event loop: every step runs before the check.
    static void settle() { corvane::testing::settle(); }
};

// Starts a save and keeps its answer.
std::shared_ptr<std::optional<bool>> saveAndKeep(FloorPlanSaver& saver, const QString& name) {
    auto kept = std::make_shared<std::optional<bool>>();
    corvane::platform::startUnawaited(
        [](FloorPlanSaver* saver, FloorPlan plan, std::shared_ptr<std::optional<bool>> kept) -> QCoro::Task<void> {
            QCoro::Task<bool> saving = saver->save(corvane::testing::testPass(), plan);
            const bool ok = co_await std::move(saving);
            *kept = ok;
        }(&saver, planWith(name), kept),
        QStringLiteral("test: save"));
    return kept;
}

TEST(FloorPlanSaver, OneWriteAtATimeAndTheNewestWaitingPlanGoesNext) {
    SlowStore store;
    FloorPlanSaver saver(store.writer());
    auto a = saveAndKeep(saver, "A");
    auto b = saveAndKeep(saver, "B");
    auto c = saveAndKeep(saver, "C");
    ASSERT_EQ(store.writes.size(), 1) << "B and C wait while A is written";
    EXPECT_TRUE(saver.writing());
    store.finish(0, false);
    EXPECT_EQ(*a, false) << "A's caller hears of A's failure";
    ASSERT_EQ(store.writes.size(), 2);
    EXPECT_EQ(store.writes.at(1).plan, "C") << "B is left out: C already holds its edit";
    EXPECT_FALSE(b->has_value());
    auto d = saveAndKeep(saver, "D");
    store.finish(1, true);
    EXPECT_EQ(*b, true) << "B shares the outcome of the write that carried it";
    EXPECT_EQ(*c, true);
    ASSERT_EQ(store.writes.size(), 3);
    EXPECT_EQ(store.writes.at(2).plan, "D");
    store.finish(2, true);
    EXPECT_EQ(*d, true);
    EXPECT_EQ(store.mostInFlight, 1);
    EXPECT_FALSE(saver.writing());
    EXPECT_EQ(saver.writesStarted(), 3);
}

TEST(FloorPlanSaver, AFailingStoreAnswersFalseAndTheNextPlanStillGoes) {
    SlowStore store;
    FloorPlanSaver saver(store.writer());
    auto a = saveAndKeep(saver, "A");
    store.writes[0].throws = true;
    auto b = saveAndKeep(saver, "B");
    store.open(0);
    EXPECT_EQ(*a, false);
    ASSERT_EQ(store.writes.size(), 2);
    store.finish(1, true);
    EXPECT_EQ(*b, true);
}

TEST(FloorPlanSaver, WritesUnderWayFinishAfterTheSaverIsGone) {
    SlowStore store;
    std::shared_ptr<std::optional<bool>> a;
    std::shared_ptr<std::optional<bool>> b;
    {
        FloorPlanSaver saver(store.writer());
        a = saveAndKeep(saver, "A");
        b = saveAndKeep(saver, "B");
    }
    store.finish(0, true);
    ASSERT_EQ(store.writes.size(), 2);
    store.finish(1, true);
    EXPECT_EQ(*a, true);
    EXPECT_EQ(*b, true);
}

// A read of the account's plan begun while a write is under way, or before one is
// asked for, may answer an older plan than the one saved; one begun after every
// write ended answers the saved plan or a later one.
TEST(FloorPlanSaver, AReadKnowsWhetherASaveEndedAfterItBegan) {
    SlowStore store;
    FloorPlanSaver saver(store.writer());
    const FloorPlanSaver::ReadMark idle = saver.markRead();
    EXPECT_FALSE(saver.savedSince(idle)) << "nothing saved";
    auto a = saveAndKeep(saver, "A");
    EXPECT_TRUE(saver.savedSince(idle)) << "asked after the read began";
    const FloorPlanSaver::ReadMark during = saver.markRead();
    store.finish(0, true);
    EXPECT_TRUE(saver.savedSince(during)) << "under way when the read began";
    const FloorPlanSaver::ReadMark after = saver.markRead();
    EXPECT_FALSE(saver.savedSince(after)) << "ended before the read began";
}

}  // namespace
