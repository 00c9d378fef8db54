// The save-loop block on its own, with passes the test answers by hand.

#include "screens/setup/shell/save_loop.h"
#include "screens/setup/shell/reload_parking.h"
#include "support/test_pass.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoroSignal>
#include <QObject>
#include <QTest>

#include <memory>
#include <ostream>
#include <utility>

namespace corvane::testing {

namespace {

using screens::setup::ReloadParking;
using screens::setup::SaveLoop;
using Result = SaveLoop::PassResult;

// Each pass waits until the test answers it; the pass records what it wrote.
class Backend final : public QObject {
    Q_OBJECT
public:
    int value = 0;       // the edited state
    QList<int> written;  // what each pass wrote
    int waiting = 0;     // passes waiting for an answer
    Result next = Result::written;

    QCoro::Task<Result> pass() {
        const int snapshot = value;  // a pass reads the state when it starts
        ++waiting;
        co_await qCoro(this, &Backend::answered);
        --waiting;
        written << snapshot;
        co_return next;
    }
    void answer() { emit answered(); }

signals:
    void answered();
};

struct SaveLoopTest : ::testing::Test {
    Backend backend;
    // The count outlives the loop, as the page service's outlives a setup screen.
    std::shared_ptr<services::CommandsInFlight> actions = TestActions::registry();
    std::unique_ptr<SaveLoop> loop;

    void make(SaveLoop::Policy policy = {}) {
        loop = std::make_unique<SaveLoop>([this](corvane::services::ActionPass) { return backend.pass(); }, policy);
        // Counted as the page service counts a setup screen's edits.
        loop->countWith([this](QString what) { return actions->track(std::move(what)); });
    }
    void edit(int v) {
        backend.value = v;
        loop->schedule();
    }
    // Answers the waiting pass and waits until it has written.
    void answerOne() {
        const qsizetype before = backend.written.size();
        backend.answer();
        ASSERT_TRUE(waitUntil([&] { return backend.written.size() > before; }));
    }
    // Answers passes until the loop is idle.
    void finish() {
        while (loop->isRunning()) {
            ASSERT_TRUE(waitUntil([&] { return backend.waiting > 0 || !loop->isRunning(); }));
            if (backend.waiting == 0) continue;
            answerOne();
        }
    }
};

}  // namespace

TEST_F(SaveLoopTest, TenEditsDuringOneWriteCostExactlyOneMorePass) {
    make();
    edit(1);
    ASSERT_TRUE(loop->isRunning());
    for (int v = 2; v <= 11; ++v) edit(v);
    finish();
    EXPECT_EQ(backend.written, (QList<int>{1, 11}));
    EXPECT_EQ(loop->passes(), 2);
    EXPECT_EQ(loop->generation(), 11);
    EXPECT_TRUE(loop->isQuiet());
}

TEST_F(SaveLoopTest, FailureEndsTheRunAndTheNextEditWritesTheWholeStateAgain) {
    make();
    backend.next = Result::failed;
    edit(1);
    edit(2);  // arrives while the failing pass is out
    finish();
    EXPECT_EQ(backend.written, (QList<int>{1}));
    EXPECT_FALSE(loop->lastRunOk());
    EXPECT_TRUE(loop->isPending()) << "the edit waits for the next one";
    backend.next = Result::written;
    edit(3);
    finish();
    EXPECT_EQ(backend.written, (QList<int>{1, 3}));
    EXPECT_TRUE(loop->lastRunOk());
    EXPECT_TRUE(loop->isQuiet());
}

TEST_F(SaveLoopTest, BoardPolicyPassesAgainAfterAFailureWhenEditsArrived) {
    make({.passAgainAfterFailure = true});
    backend.next = Result::failed;
    edit(1);
    edit(2);
    ASSERT_TRUE(waitUntil([&] { return backend.waiting > 0; }));
    answerOne();
    backend.next = Result::written;
    finish();
    EXPECT_EQ(backend.written, (QList<int>{1, 2}));
    EXPECT_TRUE(loop->lastRunOk()) << "the last pass that wrote decides";
}

TEST_F(SaveLoopTest, RefusalDropsWhatWasPendingAndNothingToWriteEndsQuietly) {
    make();
    backend.next = Result::refused;
    edit(1);
    edit(2);
    finish();
    EXPECT_EQ(backend.written, (QList<int>{1}));
    EXPECT_TRUE(loop->isQuiet());
    backend.next = Result::nothingToWrite;
    edit(3);
    edit(4);
    finish();
    EXPECT_EQ(backend.written, (QList<int>{1, 3}));
    EXPECT_TRUE(loop->lastRunOk());
}

TEST_F(SaveLoopTest, SettleWaitersAreReleasedByTheRunEndOrByTearDown) {
    make();
    bool settled = false;
    auto wait = [](SaveLoop* l, bool* done) -> QCoro::Task<void> {
        co_await l->whenSettled();
        *done = true;
    };
    [[maybe_unused]] auto idle = wait(loop.get(), &settled);
    EXPECT_TRUE(settled) << "a quiet loop answers at once";
    settled = false;
    edit(1);
    [[maybe_unused]] auto running = wait(loop.get(), &settled);
    EXPECT_FALSE(settled);
    finish();
    EXPECT_TRUE(waitUntil([&] { return settled; }));

    settled = false;
    edit(2);
    [[maybe_unused]] auto orphan = wait(loop.get(), &settled);
    loop.reset();  // the screen closed mid-run
    EXPECT_TRUE(waitUntil([&] { return settled; }));
    answerOne();  // the request in flight completes and touches nothing
}

TEST_F(SaveLoopTest, ALoopThatIsOffMarksNothing) {
    make();
    loop->setEnabled(false);
    EXPECT_FALSE(loop->schedule());
    EXPECT_TRUE(loop->isQuiet());
    EXPECT_EQ(backend.written.size(), 0);
}

// Setup goes while a pass writes: the copy taken then is written after that pass when
// the loop's own rules would have passed again, and never otherwise.
struct GoingCase {
    const char* name;
    SaveLoop::Policy policy;
    Result first;
    // An edit made while the first pass writes.
    bool editedMeanwhile;
    QList<int> written;
};

void PrintTo(const GoingCase& c, std::ostream* out) { *out << c.name; }

class ScreenGoesMidPass : public SaveLoopTest, public ::testing::WithParamInterface<GoingCase> {};

TEST_P(ScreenGoesMidPass, ThePassesRulesDecideWhetherTheCopyIsWritten) {
    const GoingCase& c = GetParam();
    make(c.policy);
    loop->setPassFromCopy([this] {
        const int copied = backend.value;
        return [this, copied](corvane::services::ActionPass) {
            backend.value = copied;  // what the copy holds, whatever the screen did since
            return backend.pass();
        };
    });
    backend.next = c.first;
    edit(1);
    ASSERT_TRUE(waitUntil([&] { return backend.waiting > 0; }));
    if (c.editedMeanwhile) edit(2);
    loop->screenGoes();
    backend.value = 99;  // the screen's state as it is torn down
    loop.reset();
    answerOne();
    backend.next = Result::written;
    if (c.written.size() > 1) {
        ASSERT_TRUE(waitUntil([&] { return backend.waiting > 0; }));
        answerOne();
    }
    EXPECT_TRUE(settle());
    EXPECT_EQ(backend.waiting, 0);
    EXPECT_EQ(backend.written, c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScreenGoesMidPass,
    ::testing::Values(GoingCase{"writtenThenTheEdit", {}, Result::written, true, {1, 2}},
                      GoingCase{"writtenNothingMore", {}, Result::written, false, {1}},
                      GoingCase{"failedEndsTheRun", {}, Result::failed, true, {1}},
                      GoingCase{"failedPassesAgain", {.passAgainAfterFailure = true}, Result::failed, true, {1, 2}},
                      GoingCase{"refusedDropsTheEdit", {}, Result::refused, true, {1}},
                      GoingCase{"cutShortWrittenWhole", {}, Result::cutShort, false, {1, 1}}),
    [](const ::testing::TestParamInfo<GoingCase>& info) { return std::string(info.param.name); });

TEST(ReloadParkingTest, ParkedReloadRunsOnceWhenNeitherADialogNorItsLoopBlocksIt) {
    ReloadParking parking;
    bool saving = true;
    int runs = 0;
    const int id = parking.add([&] { return saving; }, [&] { ++runs; });
    parking.park(id);
    {
        auto dialog = parking.openDialog();
        saving = false;
        parking.maybeApply();
        EXPECT_EQ(runs, 0) << "never under an open dialog";
        saving = true;
    }
    EXPECT_EQ(runs, 0) << "its save still runs";
    saving = false;
    parking.maybeApply();
    parking.maybeApply();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(parking.isParked(id));
}

TEST(ReloadParkingTest, DialogsThatDoNotAskLeaveReloadsForTheNextOccasion) {
    ReloadParking parking;
    int runs = 0;
    const int id = parking.add({}, [&] { ++runs; });
    auto dialog = parking.openDialog(false);
    parking.park(id);
    dialog.close();
    EXPECT_FALSE(parking.dialogOpen());
    EXPECT_EQ(runs, 0);
    parking.maybeApply();
    EXPECT_EQ(runs, 1);
}

}  // namespace corvane::testing

#include "save_loop_test.moc"
