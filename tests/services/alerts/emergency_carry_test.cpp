// What an unanswered emergency leaves for the next session, and the run's account of
// its roads, on a clock the test moves.

#include "services/alerts/emergency_carry.h"

#include "platform/unawaited_task.h"
#include "support/page_samples.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using corvane::models::NotifySignalBroadcasted;
using corvane::services::EmergencyCarry;
using corvane::testing::ackFromElsewhere;

namespace {

const QString kCarryAccount = QStringLiteral("account-a");
constexpr qint64 kCarryReachMs = std::chrono::milliseconds(EmergencyCarry::kReach).count();

// Stamped `createdMs` by its sender; received by the backend at `receivedMs` when the copy says.
NotifySignalBroadcasted carriedEmergencyAt(const QString& id, qint64 createdMs,
                                           std::optional<qint64> receivedMs = std::nullopt) {
    corvane::models::SignalFields fields;
    fields.messageName = QStringLiteral("NotifySignalBroadcasted");
    fields.signalId = id;
    fields.channels = {QStringLiteral("emergency")};
    fields.created = corvane::models::Timestamp::fromMSecs(createdMs);
    if (receivedMs) fields.received = corvane::models::Timestamp::fromMSecs(*receivedMs);
    return NotifySignalBroadcasted(fields, id);
}

struct CarryClock {
    qint64 now = 1'000'000;
    EmergencyCarry carry{nullptr, [this] { return now; }};
};

QString handedCarryId(const std::optional<EmergencyCarry::Carried>& taken) {
    return taken && taken->emergency ? taken->emergency->signalId() : QString();
}

}  // namespace

// What is handed to the next session: the newest unanswered emergency of the account,
// heard within the carry's reach.
TEST(EmergencyCarry, HandsOverOnlyTheNewestUnansweredRecentEmergencyOfTheAccount) {
    struct Row {
        const char* name;
        std::function<void(CarryClock&)> steps;
        QString account;  // the next session's
        QString handed;   // empty: nothing
    };
    const Row rows[] = {
        {"one heard a moment ago",
         [](CarryClock& c) { c.carry.carryEmergency(kCarryAccount, carriedEmergencyAt("sos", 10)); }, kCarryAccount,
         "sos"},
        {"heard just within the reach",
         [](CarryClock& c) {
             c.carry.carryEmergency(kCarryAccount, carriedEmergencyAt("sos", 10));
             c.now += kCarryReachMs;
         },
         kCarryAccount, "sos"},
        {"heard longer ago than the reach",
         [](CarryClock& c) {
             c.carry.carryEmergency(kCarryAccount, carriedEmergencyAt("sos", 10));
             c.now += kCarryReachMs + 1;
         },
         kCarryAccount,
         {}},
        {"answered by an acknowledgement the departing session heard",
         [](CarryClock& c) {
             c.carry.carryEmergency(kCarryAccount, carriedEmergencyAt("sos", 10));
             c.carry.answered(ackFromElsewhere(QStringLiteral("sos"), QStringLiteral("Desk")));
         },
         kCarryAccount,
         {}},
        {"answered before it came (the other road was faster)",
         [](CarryClock& c) {
             c.carry.answeredId(QStringLiteral("sos"));
             c.carry.carryEmergency(kCarryAccount, carriedEmergencyAt("sos", 10));
         },
         kCarryAccount,
         {}},
        {"a newer one replaces it",
         [](CarryClock& c) {
             c.carry.carryEmergency(kCarryAccount, carriedEmergencyAt("old", 10));
             c.carry.carryEmergency(kCarryAccount, carriedEmergencyAt("new", 20));
         },
         kCarryAccount, "new"},
        {"one the backend received earlier, coming late, does not",
         [](CarryClock& c) {
             c.carry.carryEmergency(kCarryAccount, carriedEmergencyAt("new", 10, 20));
             c.carry.carryEmergency(kCarryAccount, carriedEmergencyAt("old", 20, 10));
         },
         kCarryAccount, "new"},
        {"the senders' stamps decide nothing: without the backend's order, the one heard last",
         [](CarryClock& c) {
             c.carry.carryEmergency(kCarryAccount, carriedEmergencyAt("first", 120'000));
             c.carry.carryEmergency(kCarryAccount, carriedEmergencyAt("second", 10));
         },
         kCarryAccount, "second"},
        {"another account's session",
         [](CarryClock& c) { c.carry.carryEmergency(kCarryAccount, carriedEmergencyAt("sos", 10)); },
         "account-b",
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CarryClock c;
        row.steps(c);
        EXPECT_EQ(handedCarryId(c.carry.take(row.account)), row.handed);
        EXPECT_FALSE(c.carry.holds()) << "handed over once";
    }
}

// Since when no session has heard the hub: the run's start, then the moment the last one
// stopped; one that hears while another does owes nothing.
TEST(EmergencyCarry, TellsASessionThatHearsSinceWhenNoneDid) {
    CarryClock c;
    const qint64 start = c.now;
    c.now += 500;
    EXPECT_EQ(c.carry.cloudHears(), std::optional<qint64>(start)) << "from the run's start";
    c.now += 500;
    EXPECT_EQ(c.carry.cloudHears(), std::nullopt) << "another already hears";
    c.carry.cloudStops();
    c.now += 500;
    c.carry.cloudStops();
    const qint64 lastStopped = c.now;
    c.now += 500;
    EXPECT_EQ(c.carry.cloudHears(), std::optional<qint64>(lastStopped)) << "from when the last one stopped";
}

// A session routed away keeps its roads until the newest session hears, or until it is
// about to start its own transport, which then waits for them to close.
TEST(EmergencyCarry, ADepartingSessionHearsUntilTheNewestSessionTakesOver) {
    CarryClock c;
    QObject older;
    QObject newer;
    c.carry.sessionBuilt(&older);
    EXPECT_TRUE(c.carry.isNewest(&older));
    c.carry.sessionDeparts(&older);
    EXPECT_FALSE(c.carry.isNewest(&older)) << "a session that left hands nothing to itself";
    c.carry.sessionBuilt(&newer);
    EXPECT_TRUE(c.carry.isNewest(&newer));

    const std::shared_ptr<EmergencyCarry::Departure> departure = c.carry.departs();
    EXPECT_TRUE(c.carry.departing());
    bool handedOver = false;
    bool closed = false;
    corvane::platform::startUnawaited(
        [](std::shared_ptr<EmergencyCarry::Departure> d, bool* done) -> QCoro::Task<void> {
            co_await d->handedOver();
            *done = true;
        }(departure, &handedOver),
        QStringLiteral("hand-over wait"));
    corvane::platform::startUnawaited(
        [](EmergencyCarry* carry, bool* done) -> QCoro::Task<void> {
            co_await carry->departingClosed();
            *done = true;
        }(&c.carry, &closed),
        QStringLiteral("departing close wait"));
    EXPECT_TRUE(handedOver) << "a transport about to start hands over at once";
    EXPECT_FALSE(closed) << "and waits until the departing roads closed";
    c.carry.departed(departure);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(c.carry.departing());
}

// An emergency that took over a screen of the run never takes over again, whichever road
// brings it later, and one the backend received before it is ended by it; the senders'
// stamps end nothing.
TEST(EmergencyCarry, AnEmergencyThatTookOverEndsItselfAndWhatTheBackendReceivedBefore) {
    CarryClock c;
    c.carry.tookOver(carriedEmergencyAt("shown", 2000, 2000));
    EXPECT_TRUE(c.carry.endedHere(carriedEmergencyAt("shown", 2000, 2000)));
    EXPECT_TRUE(c.carry.endedHere(carriedEmergencyAt("shown", 9000))) << "the same page by another road";
    EXPECT_TRUE(c.carry.endedHere(carriedEmergencyAt("received-before", 3000, 1000)));
    EXPECT_FALSE(c.carry.endedHere(carriedEmergencyAt("received-after", 1000, 3000)));
    EXPECT_FALSE(c.carry.endedHere(carriedEmergencyAt("stamped-before", 1000))) << "a stamp ends nothing";
    corvane::models::SignalFields unstamped;
    unstamped.signalId = QStringLiteral("unstamped");
    EXPECT_FALSE(c.carry.endedHere(NotifySignalBroadcasted(unstamped, unstamped.signalId)));
}

// A question after a gap reaches back to the earliest emergency that took over and is not
// known answered, so it learns that answer.
TEST(EmergencyCarry, TellsWhenTheEarliestUnansweredTakeoverCame) {
    CarryClock c;
    EXPECT_EQ(c.carry.oldestUnansweredTakeoverMs(), std::nullopt);
    const qint64 first = c.now;
    c.carry.tookOver(carriedEmergencyAt("first", 10));
    c.now += 700;
    const qint64 second = c.now;
    c.carry.tookOver(carriedEmergencyAt("second", 20));
    EXPECT_EQ(c.carry.oldestUnansweredTakeoverMs(), std::optional<qint64>(first));
    c.carry.answeredId(QStringLiteral("first"));
    EXPECT_EQ(c.carry.oldestUnansweredTakeoverMs(), std::optional<qint64>(second));
    c.carry.answeredId(QStringLiteral("second"));
    EXPECT_EQ(c.carry.oldestUnansweredTakeoverMs(), std::nullopt);
}

// One taken away unanswered with the screen that showed it is carried, and may take over
// the next session.
TEST(EmergencyCarry, AnEmergencyCarriedUnansweredMayTakeOverAgain) {
    CarryClock c;
    c.carry.tookOver(carriedEmergencyAt("shown", 2000));
    c.carry.carryEmergency(kCarryAccount, carriedEmergencyAt("shown", 2000));
    EXPECT_FALSE(c.carry.endedHere(carriedEmergencyAt("shown", 2000)));
    EXPECT_FALSE(c.carry.endedHere(carriedEmergencyAt("stamped-before", 1000))) << "a stamp ends nothing";
    EXPECT_EQ(handedCarryId(c.carry.take(kCarryAccount)), QStringLiteral("shown"));
}

// An ordinary page a departing session heard is kept for the next session's screen: by
// itself as long as a page shows, behind a carried emergency as long as that one is kept,
// and not at all once an emergency that came after it replaced it.
TEST(EmergencyCarry, KeepsAnOrdinaryPageHeardWhileNoScreenListens) {
    constexpr qint64 kWaitingReachMs = std::chrono::milliseconds(EmergencyCarry::kWaitingReach).count();
    const auto page = [](const char* id) {
        corvane::models::SignalFields fields;
        fields.messageName = QStringLiteral("NotifySignalBroadcasted");
        fields.signalId = QString::fromLatin1(id);
        fields.channels = {QStringLiteral("main")};
        fields.created = corvane::models::Timestamp::fromMSecs(15);
        return NotifySignalBroadcasted(fields, fields.signalId);
    };
    struct Row {
        const char* name;
        std::function<void(CarryClock&)> steps;
        QString account;    // the next session's
        QString emergency;  // empty: none handed
        QString waiting;    // empty: none handed
        QString earlier;    // those heard before the waiting one, oldest first, comma separated
    };
    const Row rows[] = {
        {"heard a moment ago",
         [&](CarryClock& c) { c.carry.carryWaiting(kCarryAccount, page("p")); },
         kCarryAccount,
         {},
         "p",
         {}},
        {"heard just within a page's time",
         [&](CarryClock& c) {
             c.carry.carryWaiting(kCarryAccount, page("p"));
             c.now += kWaitingReachMs;
         },
         kCarryAccount,
         {},
         "p",
         {}},
        {"heard longer ago than a page shows",
         [&](CarryClock& c) {
             c.carry.carryWaiting(kCarryAccount, page("p"));
             c.now += kWaitingReachMs + 1;
         },
         kCarryAccount,
         {},
         {},
         {}},
        {"two, each in turn",
         [&](CarryClock& c) {
             c.carry.carryWaiting(kCarryAccount, page("p1"));
             c.carry.carryWaiting(kCarryAccount, page("p2"));
         },
         kCarryAccount,
         {},
         "p2",
         "p1"},
        {"three, one heard twice, one answered, one too old",
         [&](CarryClock& c) {
             c.carry.carryWaiting(kCarryAccount, page("p1"));
             c.now += 2;
             c.carry.carryWaiting(kCarryAccount, page("p2"));
             c.carry.carryWaiting(kCarryAccount, page("p3"));
             c.carry.carryWaiting(kCarryAccount, page("p4"));
             c.carry.carryWaiting(kCarryAccount, page("p2"));
             c.carry.answeredId(QStringLiteral("p3"));
             c.now += kWaitingReachMs - 1;
         },
         kCarryAccount,
         {},
         "p4",
         "p2"},
        {"behind an emergency, only the newest",
         [&](CarryClock& c) {
             c.carry.carryEmergency(kCarryAccount, carriedEmergencyAt("sos", 10));
             c.carry.carryWaiting(kCarryAccount, page("p1"));
             c.carry.carryWaiting(kCarryAccount, page("p2"));
         },
         kCarryAccount,
         "sos",
         "p2",
         {}},
        {"all replaced by an emergency that came after them",
         [&](CarryClock& c) {
             c.carry.carryWaiting(kCarryAccount, page("p1"));
             c.carry.carryWaiting(kCarryAccount, page("p2"));
             c.carry.carryEmergency(kCarryAccount, carriedEmergencyAt("sos", 20));
         },
         kCarryAccount,
         "sos",
         {},
         {}},
        {"answered before it came",
         [&](CarryClock& c) {
             c.carry.answeredId(QStringLiteral("p"));
             c.carry.carryWaiting(kCarryAccount, page("p"));
         },
         kCarryAccount,
         {},
         {},
         {}},
        {"replaced by an emergency that came after it",
         [&](CarryClock& c) {
             c.carry.carryWaiting(kCarryAccount, page("p"));
             c.carry.carryEmergency(kCarryAccount, carriedEmergencyAt("sos", 20));
         },
         kCarryAccount,
         "sos",
         {},
         {}},
        {"behind an emergency, kept as long as it",
         [&](CarryClock& c) {
             c.carry.carryEmergency(kCarryAccount, carriedEmergencyAt("sos", 10));
             c.carry.carryWaiting(kCarryAccount, page("p"));
             c.now += kWaitingReachMs + 1;
         },
         kCarryAccount,
         "sos",
         "p",
         {}},
        {"another account's session",
         [&](CarryClock& c) { c.carry.carryWaiting(kCarryAccount, page("p")); },
         "account-b",
         {},
         {},
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CarryClock c;
        row.steps(c);
        const std::optional<EmergencyCarry::Carried> taken = c.carry.take(row.account);
        EXPECT_EQ(handedCarryId(taken), row.emergency);
        EXPECT_EQ(taken && taken->waiting ? taken->waiting->signalId() : QString(), row.waiting);
        QStringList earlier;
        if (taken)
            for (const EmergencyCarry::HeardPage& heard : taken->earlier) earlier << heard.page.signalId();
        EXPECT_EQ(earlier.join(','), row.earlier);
        EXPECT_FALSE(c.carry.holds()) << "handed over once";
    }
}
