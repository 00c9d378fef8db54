// The activity queue: events of pages and their first acknowledgement, the upload
// schedule on a hand-moved clock, batches, the late acknowledgement, the stored
// queue across a restart and a damaged stored value.

#include "services/activity/activity_recorder.h"

#include "models/layout/layout.h"
#include "platform/preferences/memory_preference_store.h"
#include "services/activity/ready_task.h"
#include "services/delivery/delivery_coordinator.h"
#include "support/await_task.h"
#include "support/manual_timer_source.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QCoroTimer>
#include <QSignalSpy>

using corvane::models::Json;
using corvane::models::NotifySignalAcknowledged;
using corvane::models::NotifySignalBroadcasted;
using corvane::platform::MemoryPreferenceStore;
using corvane::services::ActivityColumns;
using corvane::services::ActivityRecorder;
using corvane::services::DeliveryCoordinator;
using corvane::testing::ManualTimerSource;

namespace {

// A fixed moment, so event times do not depend on the machine's clock.
constexpr qint64 kStartMs = 1'700'000'000'000;

// Builds a page signal for the tests. The values become the composed message in list order,
// numbered from 0. Without createdMs the creation time stays unset, so the event takes the
// fallback time handed to eventFor instead.
NotifySignalBroadcasted recordedPage(const QString& id, QStringList values = {}, std::optional<qint64> createdMs = {},
                                     QStringList channels = {QStringLiteral("ch-1")}) {
    corvane::models::SignalFields f;
    f.messageName = QStringLiteral("NotifySignalBroadcasted");
    f.signalId = id;
    f.channels = std::move(channels);
    if (createdMs) f.created = corvane::models::Timestamp::fromMSecs(*createdMs);
    qint64 order = 0;
    for (const QString& v : values) f.composedMessage << corvane::models::notifications::LayoutItem(order++, v, {}, {});
    return NotifySignalBroadcasted(f, id);
}

// An acknowledgement finds its page by the signal id, so the id given here must equal the one
// given to recordedPage.
NotifySignalAcknowledged recordedAck(const QString& id) {
    corvane::models::SignalFields f;
    f.messageName = QStringLiteral("NotifySignalAcknowledged");
    f.signalId = id;
    return NotifySignalAcknowledged(f, QStringLiteral("Desk"));
}

// An upload that takes a moment.
QCoro::Task<bool> slowTrue(int* calls) {
    // Counted before the wait, so the number rises as soon as the upload starts and not when it
    // ends.
    ++*calls;
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    co_return true;
}

// The button board the names are looked up in: "Nurse" lands under who, "Come please" under what,
// "Room 2" under where. A value on none of the three lists names nothing.
std::shared_ptr<ActivityColumns> boardColumns() {
    auto columns = std::make_shared<ActivityColumns>();
    const Json board = Json::parse(R"({"LayoutId":"l1","Name":"Main","ItemSets":[
        {"Name":"Who","Items":[{"Value":"Doctor"},{"Value":"Nurse"}]},
        {"Name":"What","Items":[{"Value":"Come please"}]},
        {"Name":"Where","Items":[{"Value":"Room 1"},{"Value":"Room 2"}]}]})");
    columns->useLayout(corvane::models::Layout::fromJson(board), std::nullopt);
    return columns;
}

// The store, the clock and the columns belong to the fixture and not to a recorder. A second
// make() in the same test therefore sees what the first one stored, which is how the tests play a
// restart.
class ActivityRecorderTest : public ::testing::Test {
protected:
    // Builds a recorder whose uploads end in this fixture. Each post notes its batch and time
    // first, then runs duringPost, and only then picks its answer, so the hook acts while the
    // upload has no result yet.
    std::unique_ptr<ActivityRecorder> make(DeliveryCoordinator* coordinator = nullptr) {
        auto post = [this](QList<Json> events) {
            batches << events;
            // Raw time of the hand-moved clock, without kStartMs: 60'000 means one minute after
            // the test began.
            postTimes << timers->nowMs();
            if (duringPost) duringPost();
            // Planned answers are used up one per post, and accept answers once none are left.
            // With {true, false} the first batch is taken and the second refused.
            return corvane::testing::ready(nextResults.isEmpty() ? accept : nextResults.takeFirst());
        };
        // Event times are kStartMs plus whatever the test has advanced. Timers and clock share one
        // source, so a single advance() moves both.
        auto clock = [t = timers] { return kStartMs + t->nowMs(); };
        return std::make_unique<ActivityRecorder>(coordinator, prefs, post, columns, clock, timers);
    }
    QStringList idsOf(const QList<Json>& events) {
        QStringList ids;
        for (const auto& e : events) ids << QString::fromStdString(e["id"].get<std::string>());
        return ids;
    }
    // Runs the upload to its end before returning, so the queue and the batches can be checked on
    // the next line.
    void flush(ActivityRecorder& r) { corvane::testing::awaitTask(r.flush()); }
    // Stores n events, as an earlier run would have left them.
    void seed(int n, const QString& prefix) {
        // Writes the stored list directly and replaces what was there, so it must run before the
        // recorder's start(), which loads it. The prefix must not be blank, because eventFor gives
        // no event for a blank id and its result is dereferenced here.
        Json list = Json::array();
        for (int i = 0; i < n; ++i)
            list.push_back(*ActivityRecorder::eventFor(recordedPage(prefix + QString::number(i)), *columns, kStartMs));
        (void)prefs.writeText(ActivityRecorder::kQueueKey, QString::fromStdString(list.dump()));
    }

    MemoryPreferenceStore prefs;
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    std::shared_ptr<ActivityColumns> columns = boardColumns();
    QList<QList<Json>> batches;
    QList<qint64> postTimes;
    bool accept = true;
    QList<bool> nextResults;
    std::function<void()> duringPost;
};

TEST_F(ActivityRecorderTest, EventNamesWhoWhatWhereInWireOrder) {
    // The id and "Room 2" come with spaces around them to show that both are trimmed. "soon"
    // matches no button and is passed over, without turning the page into a typed one.
    const auto withButtons =
        ActivityRecorder::eventFor(recordedPage(QStringLiteral(" p1 "),
                                                {QStringLiteral("Nurse"), QStringLiteral("Come please"),
                                                 QStringLiteral("soon"), QStringLiteral(" Room 2 ")},
                                                kStartMs),
                                   *columns, 0);
    ASSERT_TRUE(withButtons);
    QStringList keys;
    // The order of the keys is part of the expectation: an object that sorted its keys would start
    // with "ack" instead of "id".
    for (auto it = withButtons->begin(); it != withButtons->end(); ++it) keys << QString::fromStdString(it.key());
    EXPECT_EQ(keys, (QStringList{"id", "t", "off", "ch", "who", "what", "where", "typed", "ack"}));
    EXPECT_EQ((*withButtons)["id"], "p1");
    // The page's own creation time is used, not the fallback of 0 passed as the last argument.
    EXPECT_EQ((*withButtons)["t"], kStartMs);
    // kStartMs falls on 14 November 2023, 22:13:20 UTC, so winter time applies and the offset is
    // 60 minutes. A summer moment would give 120.
    EXPECT_EQ((*withButtons)["off"], 60);  // Europe/Berlin in November
    EXPECT_EQ((*withButtons)["who"], "Nurse");
    EXPECT_EQ((*withButtons)["where"], "Room 2");
    EXPECT_EQ((*withButtons)["typed"], false);
    EXPECT_TRUE((*withButtons)["ack"].is_null());

    // No known button: no names, not typed. No values at all: typed, and the clock's time.
    const auto unknown = ActivityRecorder::eventFor(recordedPage("p2", {"Lunch"}, {}, {}), *columns, 42);
    EXPECT_FALSE(unknown->contains("who"));
    EXPECT_FALSE(unknown->contains("ch"));
    EXPECT_EQ((*unknown)["typed"], false);
    EXPECT_EQ((*unknown)["t"], 42);
    // A value of blanks alone counts as no value, so the page is taken as typed.
    EXPECT_EQ((*ActivityRecorder::eventFor(recordedPage("p3", {" "}), *columns, 0))["typed"], true);
    // An id that is blank after trimming gives no event, since nothing could later match an
    // acknowledgement to it.
    EXPECT_FALSE(ActivityRecorder::eventFor(recordedPage("  "), *columns, 0));
}

// The five-minute ticks are counted from start(), not from the first upload. The second upload
// therefore comes at 300 s, 240 s after the first. Counted from the first upload it would come at
// 360 s.
TEST_F(ActivityRecorderTest, UploadsAtSixtySecondsThenEveryFiveMinutesFromTheSameStart) {
    auto recorder = make();
    recorder->start();
    // A page before each tick, so every tick has something to upload.
    auto feed = [&](int n) { recorder->onPage(recordedPage(QStringLiteral("p%1").arg(n))); };
    feed(0);
    // One millisecond short of the first tick, to pin the exact edge.
    timers->advance(59'999);
    EXPECT_TRUE(batches.isEmpty());
    timers->advance(1);
    feed(1);
    timers->advance(240'000);  // t = 300 s
    feed(2);
    timers->advance(300'000);  // t = 600 s
    feed(3);
    timers->advance(300'000);  // t = 900 s
    EXPECT_EQ(postTimes, (QList<qint64>{60'000, 300'000, 600'000, 900'000}));
    // An empty queue sends nothing.
    timers->advance(300'000);
    // The tick at 1200 s finds an empty queue, so the count stays at the four uploads above.
    EXPECT_EQ(postTimes.size(), 4);
    recorder->dispose();
    // The timer source outlives the recorder, so dispose() has to take its timers out of it.
    EXPECT_EQ(timers->activeCount(), 0);
}

TEST_F(ActivityRecorderTest, FourHundredFiftyEventsGoAsTwoHundredTwoHundredFifty) {
    seed(450, "p");
    auto recorder = make();
    recorder->start();
    // One flush sends batch after batch until the queue is empty: 200, 200 and the remaining 50.
    flush(*recorder);
    ASSERT_EQ(batches.size(), 3);
    EXPECT_EQ(batches[0].size(), 200);
    EXPECT_EQ(batches[1].size(), 200);
    EXPECT_EQ(batches[2].size(), 50);
    EXPECT_EQ(batches[0].first()["id"], "p0");
    EXPECT_EQ(batches[2].last()["id"], "p449");
    EXPECT_EQ(recorder->queueSize(), 0);
    // An emptied queue removes its key from the store rather than leaving an empty list behind.
    EXPECT_FALSE(prefs.contains(ActivityRecorder::kQueueKey).value());

    // A refused second batch keeps it and what follows, oldest first.
    batches.clear();
    // The first recorder is still alive on the same store, but the clock is not advanced again, so
    // its timer cannot upload in between.
    seed(450, "q");
    auto next = make();
    next->start();
    nextResults = {true, false};
    flush(*next);
    // The refusal ends the flush, so there is no third post. The accepted q0 to q199 are gone,
    // which leaves 450 - 200 = 250 events with q200 in front.
    EXPECT_EQ(batches.size(), 2);
    EXPECT_EQ(next->queueSize(), 250);
    EXPECT_EQ(next->queued().first()["id"], "q200");
}

// The cap drops from the old end. Of 2003 stored events p0, p1 and p2 go, and p3 is first. One new
// page then pushes out p3 as well.
TEST_F(ActivityRecorderTest, QueueIsCappedAtTwoThousandOldestFirst) {
    seed(2003, "p");
    auto recorder = make();
    recorder->start();  // a stored queue over the cap is trimmed as it loads
    EXPECT_EQ(recorder->queueSize(), 2000);
    EXPECT_EQ(recorder->queued().first()["id"], "p3");
    recorder->onPage(recordedPage("new"));
    EXPECT_EQ(recorder->queueSize(), 2000);
    EXPECT_EQ(recorder->queued().first()["id"], "p4");
    EXPECT_EQ(recorder->queued().last()["id"], "new");
}

// The recorder is never started here. Pages and acknowledgements are taken all the same, and
// advance() only moves the clock that stamps them.
TEST_F(ActivityRecorderTest, DuplicatesAndAcknowledgements) {
    auto recorder = make();
    recorder->onPage(recordedPage("p1"));
    recorder->onPage(recordedPage("p1"));  // the other path's copy
    EXPECT_EQ(recorder->queueSize(), 1);
    timers->advance(5'000);
    recorder->onAck(recordedAck("p1"));
    timers->advance(5'000);
    recorder->onAck(recordedAck("p1"));  // the first acknowledgement wins
    // The stamp is the recorder's clock at the first onAck, 5 s in. The second one at 10 s does
    // not overwrite it.
    EXPECT_EQ(recorder->queued().first()["ack"], kStartMs + 5'000);
    // An acknowledgement for an id that is neither queued nor sent creates no event.
    recorder->onAck(recordedAck("never-seen"));
    EXPECT_EQ(recorder->queueSize(), 1);

    // Uploaded with its ack: not kept in sent; a copy arriving after the upload is still a duplicate.
    recorder->onPage(recordedPage("p2"));
    flush(*recorder);
    // Uploaded events are remembered only while an acknowledgement can still add something to
    // them. p1 went out with its own and is complete.
    EXPECT_EQ(recorder->sentSize(), 1);  // only p2, uploaded without ack
    recorder->onPage(recordedPage("p2"));
    EXPECT_EQ(recorder->queueSize(), 0);
}

TEST_F(ActivityRecorderTest, LateAcknowledgementRequeuesWithSentAtWithinThreeHours) {
    auto recorder = make();
    recorder->onPage(recordedPage("p1"));
    recorder->onPage(recordedPage("p2"));
    flush(*recorder);
    // The clock does not move during the flush, so this is the upload time of both pages.
    const qint64 firstUpload = kStartMs + timers->nowMs();
    timers->advance(2 * 3600 * 1000);
    recorder->onAck(recordedAck("p1"));
    // The acknowledgement puts the already uploaded p1 back into the queue, now carrying the time
    // of its first upload in sentAt.
    ASSERT_EQ(recorder->queueSize(), 1);
    const Json requeued = recorder->queued().first();
    EXPECT_EQ(requeued["sentAt"], firstUpload);
    EXPECT_EQ(requeued["ack"], firstUpload + 2 * 3600 * 1000);
    flush(*recorder);
    EXPECT_EQ(batches.last().first()["id"], "p1");

    // More than 3 hours after its upload an acknowledgement changes nothing.
    timers->advance(3600 * 1000 + 1);
    recorder->onAck(recordedAck("p2"));
    EXPECT_EQ(recorder->queueSize(), 0);
}

TEST_F(ActivityRecorderTest, AcknowledgementDuringTheUploadStaysQueuedForTheNextOne) {
    auto recorder = make();
    recorder->onPage(recordedPage("p1"));
    recorder->onPage(recordedPage("p2"));
    nextResults = {true, true};
    // The acknowledgement lands while the first batch is on its way.
    duringPost = [&] {
        duringPost = nullptr;
        timers->advance(1'000);
        recorder->onAck(recordedAck("p1"));
    };
    flush(*recorder);
    // One flush makes two posts. The first carries p1 and p2 without acknowledgement. p1 changed
    // while it was out, so it stays queued and goes again, alone, in the second.
    ASSERT_EQ(batches.size(), 2);
    // The batch already handed to the post is not touched by the acknowledgement that lands
    // meanwhile.
    EXPECT_TRUE(batches[0][0]["ack"].is_null());
    ASSERT_EQ(batches[1].size(), 1);
    EXPECT_EQ(batches[1][0]["id"], "p1");
    EXPECT_EQ(batches[1][0]["ack"], kStartMs + 1'000);
    // The second copy carries sentAt because the event had already been uploaded once.
    EXPECT_TRUE(batches[1][0].contains("sentAt"));
    EXPECT_EQ(recorder->queueSize(), 0);

    // When the next upload fails it waits on disk for the one after.
    recorder->onPage(recordedPage("p3"));
    // The first answer accepts p3 without its acknowledgement, the second refuses the copy that
    // has it. That copy must remain, or the acknowledgement would be lost.
    nextResults = {true, false};
    duringPost = [&] {
        duringPost = nullptr;
        recorder->onAck(recordedAck("p3"));
    };
    flush(*recorder);
    ASSERT_EQ(recorder->queueSize(), 1);
    EXPECT_FALSE(recorder->queued().first()["ack"].is_null());
    EXPECT_TRUE(prefs.readText(ActivityRecorder::kQueueKey).value()->contains("p3"));
}

TEST_F(ActivityRecorderTest, QueueSurvivesARestart) {
    {
        auto recorder = make();
        recorder->start();
        recorder->onPage(recordedPage("p1", {"Doctor"}));
        recorder->onPage(recordedPage("p2"));
        recorder->onAck(recordedAck("p2"));
        accept = false;
        // The first scheduled upload falls due exactly here and is refused. The recorder then goes
        // out of scope without a dispose, so the next one has only the stored queue to work from.
        timers->advance(60'000);  // the upload fails: both stay on disk
        EXPECT_EQ(recorder->queueSize(), 2);
    }
    accept = true;
    // Drops the refused batch, so batches.first() below is the new recorder's upload.
    batches.clear();
    auto next = make();
    next->onPage(recordedPage("p3"));  // arrived before start: kept, after the stored ones
    next->start();
    // start() puts the loaded events in front of those already in memory, which keeps the queue
    // oldest first.
    EXPECT_EQ(idsOf(next->queued()), (QStringList{"p1", "p2", "p3"}));
    EXPECT_EQ(next->queued()[0]["who"], "Doctor");
    EXPECT_FALSE(next->queued()[1]["ack"].is_null());
    // The remaining queue is uploaded before the recorder closes, so the last events go out with
    // it.
    corvane::testing::awaitTask(next->flushAndDispose());
    EXPECT_EQ(idsOf(batches.first()), (QStringList{"p1", "p2", "p3"}));
    EXPECT_TRUE(next->isDisposed());
    next->onPage(recordedPage("p4"));  // after dispose nothing is recorded
    EXPECT_EQ(next->queueSize(), 0);
}

TEST_F(ActivityRecorderTest, DamagedStoredQueueIsSkippedAndNewEventsStillQueue) {
    struct Case {
        const char* name;
        std::function<void()> damage;
        // Ids expected to be loaded from the damaged value, ahead of the new page.
        QStringList survivors;
    };
    // In "bad elements" the number, the string, the numeric id, the blank id and the missing id
    // are each skipped on their own. Of the two entries with id "ok" one remains, so the survivors
    // are just {"ok"}. The other cases yield nothing from the stored value.
    const QList<Case> cases = {
        {"not json", [&] { (void)prefs.writeText(ActivityRecorder::kQueueKey, "{oops"); }, {}},
        {"not a list", [&] { (void)prefs.writeText(ActivityRecorder::kQueueKey, R"({"id":"x"})"); }, {}},
        {"another kind", [&] { (void)prefs.writeFlag(ActivityRecorder::kQueueKey, true); }, {}},
        {"bad elements",
         [&] {
             (void)prefs.writeText(ActivityRecorder::kQueueKey,
                                   R"([1,"x",{"id":5},{"id":"  "},{"t":1},{"id":"ok","t":1},{"id":"ok","t":2}])");
         },
         {"ok"}},
        {"unreadable store", [&] { prefs.setFailReadsOf(ActivityRecorder::kQueueKey, true); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one store, so read failures are switched off and the old value is
        // removed before the next damage is done.
        prefs.setFailReadsOf(ActivityRecorder::kQueueKey, false);
        (void)prefs.remove(ActivityRecorder::kQueueKey);
        c.damage();
        auto recorder = make();
        recorder->start();
        recorder->onPage(recordedPage("new"));
        EXPECT_EQ(idsOf(recorder->queued()), c.survivors + QStringList{"new"});
        // Reads must work again before the stored value is looked at, or the unreadable case would
        // fail here and not show what was written.
        prefs.setFailReadsOf(ActivityRecorder::kQueueKey, false);
        const auto stored = prefs.readText(ActivityRecorder::kQueueKey);
        ASSERT_TRUE(stored.ok());
        // Recording the new page replaces the damaged value with a readable list, even where a
        // flag was stored under the key.
        EXPECT_TRUE(stored.value()->contains("\"new\""));
    }
}

TEST_F(ActivityRecorderTest, ListensToTheCoordinatorUntilDisposed) {
    DeliveryCoordinator coordinator;
    // The recorder listens as soon as it is built, without start().
    auto recorder = make(&coordinator);
    coordinator.deliverSignal(recordedPage("p1"));
    // The spy is attached after deliverSignal and still counts one, so the coordinator emits
    // later, from the event loop. Checking the queue without the wait would be too early.
    QSignalSpy pages(&coordinator, &DeliveryCoordinator::pages);
    ASSERT_TRUE(corvane::testing::waitForCount(pages, 1));
    EXPECT_EQ(recorder->queueSize(), 1);
    QSignalSpy acks(&coordinator, &DeliveryCoordinator::acks);
    coordinator.deliverAck(recordedAck("p1"));
    ASSERT_TRUE(corvane::testing::waitForCount(acks, 1));
    EXPECT_FALSE(recorder->queued().first()["ack"].is_null());
    recorder->dispose();
    coordinator.deliverSignal(recordedPage("p2"));
    // Waiting for the second emission shows that p2 really was delivered. The unchanged queue size
    // then comes from dispose() and not from a signal still under way.
    ASSERT_TRUE(corvane::testing::waitForCount(pages, 2));
    EXPECT_EQ(recorder->queueSize(), 1);
}

TEST_F(ActivityRecorderTest, OneFlushAtATime) {
    // A post that takes a moment, so a second flush comes while the first waits.
    int calls = 0;
    // The lambda is no coroutine itself. It only hands the address of calls to slowTrue, which
    // keeps it as a parameter for as long as the upload waits.
    ActivityRecorder slow(
        nullptr, prefs, [&calls](QList<Json>) { return slowTrue(&calls); }, columns, [] { return kStartMs; }, timers);
    slow.onPage(recordedPage("p9"));
    // The task runs up to its first wait before flush() returns, so the recorder is already
    // flushing on the next line.
    auto first = slow.flush();
    EXPECT_TRUE(slow.isFlushing());
    corvane::testing::awaitTask(slow.flush());  // returns at once
    EXPECT_EQ(calls, 1);
    // The first flush must finish inside the test, because it still uses the recorder and the
    // counter, which are locals here.
    corvane::testing::awaitTask(std::move(first));
    EXPECT_FALSE(slow.isFlushing());
    // The second flush was dropped, not put off: no further post follows once the first one ends.
    EXPECT_EQ(calls, 1);
}

}  // namespace
