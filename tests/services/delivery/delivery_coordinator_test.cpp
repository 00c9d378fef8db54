#include "services/delivery/delivery_coordinator.h"

#include "signal_fixtures.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>

#include <chrono>
#include <stdexcept>

using corvane::services::DeliveryCoordinator;
using corvane::services::RecentIdWindow;
using namespace corvane::testing;

namespace {

// Lets the queued publications of one turn reach their listeners.
void drain(DeliveryCoordinator& c) {
    QSignalSpy spy(&c, &DeliveryCoordinator::drained);
    corvane::testing::awaitTask(c.dispose());
}

}  // namespace

TEST(RecentIdWindow, EvictsTheOldestAndNeverRecordsEmptyIds) {
    RecentIdWindow window(3);
    EXPECT_FALSE(window.seenBefore("a"));
    EXPECT_TRUE(window.seenBefore("a"));
    EXPECT_FALSE(window.seenBefore(""));
    EXPECT_FALSE(window.seenBefore(""));
    EXPECT_EQ(window.size(), 1);
    EXPECT_FALSE(window.seenBefore("b"));
    EXPECT_FALSE(window.seenBefore("c"));
    EXPECT_FALSE(window.seenBefore("d"));  // pushes "a" out
    EXPECT_FALSE(window.seenBefore("a"));
    EXPECT_TRUE(window.seenBefore("d"));
}

TEST(DeliveryCoordinator, FirstCopyPassesSecondIsRefusedAndListenersHearLater) {
    DeliveryCoordinator c;
    QSignalSpy pages(&c, &DeliveryCoordinator::pages);
    c.deliverSignal(page("s1", {"c1"}));
    c.deliverSignal(page("s1", {"c1"}));  // the peer's copy
    EXPECT_EQ(pages.count(), 0) << "never delivered inside the deliver call";
    EXPECT_EQ(c.duplicates(), 1);
    ASSERT_TRUE(corvane::testing::waitForCount(pages, 1));
    EXPECT_EQ(pages.count(), 1);
}

TEST(DeliveryCoordinator, PageIdsStayForMinutesBeyondTheLastThirty) {
    // A busy day: the hub's copy of a page arrives hundreds of pages after the local
    // network's. It must still be refused while it is recent; an id stays at least
    // among the last thirty, and the memory stays bounded.
    auto now = std::chrono::steady_clock::time_point{};
    DeliveryCoordinator c(nullptr, [&now] { return now; });
    QSignalSpy pages(&c, &DeliveryCoordinator::pages);
    c.deliverSignal(page("first", {"c1"}));
    for (int i = 0; i < 500; ++i) c.deliverSignal(page(QString::number(i), {"c1"}));
    now += std::chrono::minutes(14);
    c.deliverSignal(page("first", {"c1"}));  // 500 pages and 14 minutes later: still a copy
    EXPECT_EQ(c.duplicates(), 1);

    now += std::chrono::minutes(2);
    c.deliverSignal(page("499", {"c1"}));    // old, but among the last thirty
    c.deliverSignal(page("first", {"c1"}));  // past its time and not among the last thirty
    c.deliverSignal(page("", {"c1"}));
    c.deliverSignal(page("", {"c1"}));  // pages without an id are never refused
    EXPECT_EQ(c.duplicates(), 2);

    for (int i = 0; i < DeliveryCoordinator::kPageIdCap + 10; ++i) c.deliverSignal(page(QString("n%1").arg(i), {"c1"}));
    c.deliverSignal(page("n0", {"c1"}));  // over the cap the oldest go, however recent
    c.deliverSignal(page(QString("n%1").arg(DeliveryCoordinator::kPageIdCap), {"c1"}));
    EXPECT_EQ(c.duplicates(), 3);
    drain(c);
    EXPECT_EQ(pages.count(), 501 + 1 + 2 + DeliveryCoordinator::kPageIdCap + 10 + 1);
}

TEST(DeliveryCoordinator, AcknowledgementWindowStaysThirty) {
    DeliveryCoordinator c;
    QSignalSpy acks(&c, &DeliveryCoordinator::acks);
    c.deliverAck(ack("first", "desk"));
    for (int i = 0; i < DeliveryCoordinator::kWindowSize; ++i) c.deliverAck(ack(QString::number(i), "desk"));
    c.deliverAck(ack("first", "desk"));  // its id has left the window
    c.deliverAck(ack("29", "desk"));     // still inside
    drain(c);
    EXPECT_EQ(acks.count(), DeliveryCoordinator::kWindowSize + 2);
    EXPECT_EQ(c.duplicateAcks(), 1);
}

TEST(DeliveryCoordinator, RoutesStatusSignals) {
    struct Case {
        const char* name;
        corvane::models::NotifySignalBroadcasted signal;
        int pages;
        int roomStates;
    };
    for (const Case& k :
         {Case{"plain page", page("p", {"c1"}), 1, 0}, Case{"quiet status", statusPage("q", false), 0, 1},
          Case{"alerting status", statusPage("a", true), 1, 1}}) {
        SCOPED_TRACE(k.name);
        DeliveryCoordinator c;
        QSignalSpy pages(&c, &DeliveryCoordinator::pages);
        QSignalSpy roomStates(&c, &DeliveryCoordinator::roomStates);
        c.deliverSignal(k.signal);
        drain(c);
        EXPECT_EQ(pages.count(), k.pages);
        EXPECT_EQ(roomStates.count(), k.roomStates);
    }
}

TEST(DeliveryCoordinator, OnlyTheFirstAcknowledgementOfASignalPasses) {
    DeliveryCoordinator c;
    QSignalSpy acks(&c, &DeliveryCoordinator::acks);
    c.deliverAck(ack("s1", "Front desk"));
    c.deliverAck(ack("s1", "Room 2"));
    c.deliverSignal(page("s1", {"c1"}));  // pages and acks have separate windows
    drain(c);
    ASSERT_EQ(acks.count(), 1);
    EXPECT_EQ(acks.at(0).at(0).value<corvane::models::NotifySignalAcknowledged>().ackedBy(), "Front desk");
    EXPECT_EQ(c.duplicateAcks(), 1);
    EXPECT_EQ(c.duplicates(), 0);
}

TEST(DeliveryCoordinator, AfterDisposeArrivalsAreCountedAndDropped) {
    DeliveryCoordinator c;
    QSignalSpy pages(&c, &DeliveryCoordinator::pages);
    c.deliverSignal(page("before", {"c1"}));
    corvane::testing::awaitTask(c.dispose());
    EXPECT_EQ(pages.count(), 1) << "what was accepted before dispose still reaches listeners";
    c.deliverSignal(page("after", {"c1"}));
    c.deliverAck(ack("after", "x"));
    c.deliverAck(ack("after2", "x"));
    EXPECT_EQ(c.droppedSignals(), 1);
    EXPECT_EQ(c.droppedAcks(), 2);
    corvane::testing::settle();
    EXPECT_EQ(pages.count(), 1);
}

TEST(DeliveryCoordinator, PeerHooksAreOptionalAndTheirFailuresStayInside) {
    DeliveryCoordinator c;
    c.sendToPeers(page("s", {"c1"}));  // no hook: nothing happens
    int sent = 0;
    c.onSendToPeers = [&](const auto&) { ++sent; };
    c.onSendAckToPeers = [](const auto&) { throw std::runtime_error("socket closed"); };
    c.sendToPeers(page("s", {"c1"}));
    EXPECT_NO_THROW(c.sendAckToPeers(ack("s", "x")));
    EXPECT_EQ(sent, 1);
}
