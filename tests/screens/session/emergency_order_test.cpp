// Which emergency shows is decided by the order the backend received them, never by a
// sender's clock. On the application's own start-up against the local backend, another
// computer sends emergencies stamped anywhere from two minutes behind to two minutes ahead
// of the backend's clock, received a moment apart: each takes over as it arrives, with its
// alarm, the newer replacing the one on screen, and after one is answered the next still
// shows; the same across the route back through the boot screen, by the backend alone or by
// the local network first. One answered elsewhere while the hub was away comes down, alarm and all, once the
// hub hears again, and nothing is posted for it here.

#include "platform/unawaited_task.h"
#include "screens/session/sweep_computer.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <chrono>

using namespace corvane;
namespace ct = corvane::testing;

namespace {

// The backend's own clock, moved by hand: when it receives each page.
struct BackendClock {
    QDateTime at = QDateTime::currentDateTimeUtc();
    void drive(backend::LocalBackend& backend) {
        backend.setWallClock([this] { return at; });
    }
    void step(qint64 ms) { at = at.addMSecs(ms); }
};

bool restsOnMainScreen(ct::SweepComputer& s) {
    s.open();
    return ct::waitUntil([&] { return s.settledOn(true); });
}

// The user answers the emergency on screen; true once it was posted and the takeover went.
bool answerHere(ct::SweepComputer& s, const QString& id) {
    return s.clickAcknowledge() &&
           ct::waitUntil([&] { return s.acknowledgementsPostedHere(id) == 1 && s.takeover().isEmpty(); });
}

bool showsWithAlarm(ct::SweepComputer& s, const QString& id) {
    return ct::waitUntil([&] { return s.takeover() == id && s.alarmSounds(); });
}

// A route back on a machine many times slower than this one; it only ends a failing row.
constexpr std::chrono::seconds kRouteBackBound{60};

// The sender clocks of the table: two emergencies each, stamped by clocks this far off.
struct ClockPair {
    qint64 first;
    qint64 second;
};
QList<ClockPair> clockPairs() {
    const qint64 skews[] = {-120'000, -1000, 0, 1000, 120'000};
    QList<ClockPair> pairs;
    for (const qint64 first : skews)
        for (const qint64 second : skews)
            if (first == 0 || second == 0 || first == -second) pairs.append({first, second});
    return pairs;
}

// On the main screen of a session resumed without the cloud, whose cloud answers again (and,
// with a local network, dialled by the other computer).
bool readyToRouteBack(ct::SweepComputer& s) {
    s.open();
    if (!ct::waitUntil([&] { return s.settledOn(false); })) return false;
    s.backend->clearRouteRules();
    return !s.other->hasLan() || ct::waitUntil([&] { return s.other->dialled(); });
}

}  // namespace

TEST(EmergencyOrder, TheSendersClocksDecideNothingLive) {
    const qint64 gaps[] = {300, 1000};
    for (const qint64 gap : gaps) {
        SCOPED_TRACE(QStringLiteral("%1 ms apart").arg(gap).toStdString());
        ct::SweepComputer s;
        ASSERT_TRUE(s.setUp(false, ct::SweepStart::signedInBefore));
        BackendClock clock;
        clock.drive(*s.backend);
        ASSERT_TRUE(restsOnMainScreen(s));
        int row = 0;
        for (const auto& [first, second] : clockPairs()) {
            SCOPED_TRACE(QStringLiteral("clocks %1 ms and %2 ms").arg(first).arg(second).toStdString());
            // Names no other text of a request holds (ids are matched in the bodies).
            const QString number = QStringLiteral("%1").arg(row, 2, 10, QLatin1Char('0'));
            const QString a = QStringLiteral("sos-first-r") + number;
            const QString b = QStringLiteral("sos-second-r") + number;
            const QString c = QStringLiteral("sos-third-r") + number;
            ++row;
            clock.step(gap);
            s.other->sendEmergency(a, QStringLiteral("EMERGENCY: Room 1"), std::chrono::milliseconds(first));
            ASSERT_TRUE(showsWithAlarm(s, a));
            // Sent after it, unanswered on screen: it replaces it.
            clock.step(gap);
            s.other->sendEmergency(b, QStringLiteral("EMERGENCY: Room 2"), std::chrono::milliseconds(second));
            ASSERT_TRUE(showsWithAlarm(s, b)) << "shown: " << s.takeover().toStdString();
            ASSERT_TRUE(answerHere(s, b));
            // Sent after one was answered: it shows, whatever the stamps of those before.
            clock.step(gap);
            s.other->sendEmergency(c, QStringLiteral("EMERGENCY: Room 3"), std::chrono::milliseconds(first));
            ASSERT_TRUE(showsWithAlarm(s, c)) << "shown: " << s.takeover().toStdString();
            ASSERT_TRUE(answerHere(s, c));
            EXPECT_EQ(s.alarms->count(a), 1);
            EXPECT_EQ(s.alarms->count(b), 1);
            EXPECT_EQ(s.alarms->count(c), 1);
            EXPECT_EQ(s.acknowledgementsPostedHere(a), 0);
        }
        EXPECT_EQ(s.other->refused(), 0);
        s.close();
    }
}

namespace {

// Two emergencies sent as the route back begins, the second a gap later, each on a fresh
// computer: the second takes over with its alarm (the first may show before it comes, never
// after), and once it is answered a third one, stamped by the first one's clock, still shows.
void clocksAcrossTheRouteBack(bool withLan) {
    const qint64 gaps[] = {300, 1000};
    int row = 0;
    for (const qint64 gap : gaps) {
        for (const auto& [first, second] : clockPairs()) {
            SCOPED_TRACE(QStringLiteral("%1, %2 ms apart, clocks %3 ms and %4 ms")
                             .arg(withLan ? QStringLiteral("backend and LAN") : QStringLiteral("backend alone"))
                             .arg(gap)
                             .arg(first)
                             .arg(second)
                             .toStdString());
            const QString number = QStringLiteral("%1").arg(row, 2, 10, QLatin1Char('0'));
            const QString a = QStringLiteral("sos-first-r") + number;
            const QString b = QStringLiteral("sos-second-r") + number;
            const QString c = QStringLiteral("sos-third-r") + number;
            ++row;
            ct::SweepComputer s;
            ASSERT_TRUE(s.setUp(withLan, ct::SweepStart::cloudDown));
            BackendClock clock;
            clock.drive(*s.backend);
            ASSERT_TRUE(readyToRouteBack(s));
            bool secondSent = false;
            platform::startUnawaited(s.mainScreen()->cloudProbe()->probe(), QStringLiteral("test: cloud probe"));
            clock.step(gap);
            s.other->sendEmergency(a, QStringLiteral("EMERGENCY: Room 1"), std::chrono::milliseconds(first));
            QTimer::singleShot(std::chrono::milliseconds(gap), &s.follower, [&, second = second] {
                clock.step(gap);
                s.other->sendEmergency(b, QStringLiteral("EMERGENCY: Room 2"), std::chrono::milliseconds(second));
                secondSent = true;
            });
            // The user answers whatever takes over, until the second one was answered.
            for (;;) {
                ASSERT_TRUE(ct::waitUntil(
                    [&] {
                        if (!secondSent) return false;
                        if (!s.takeover().isEmpty()) return s.alarmSounds();
                        return s.settledOn(true) && s.acknowledgementsPostedHere(b) == 1;
                    },
                    kRouteBackBound))
                    << "shown: " << s.takeover().toStdString()
                    << " alarms: " << s.alarms->started.join(',').toStdString();
                const QString shown = s.takeover();
                if (shown.isEmpty()) break;
                ASSERT_TRUE(shown == a || shown == b) << shown.toStdString();
                // The second may replace the first as the user answers it.
                ASSERT_TRUE(s.clickAcknowledge());
                ASSERT_TRUE(ct::waitUntil([&] {
                    return s.takeover() != shown &&
                           (s.acknowledgementsPostedHere(shown) == 1 || s.acknowledgementsPostedHere(b) == 1);
                }));
            }
            clock.step(gap);
            s.other->sendEmergency(c, QStringLiteral("EMERGENCY: Room 3"), std::chrono::milliseconds(first));
            ASSERT_TRUE(showsWithAlarm(s, c)) << "shown: " << s.takeover().toStdString();
            ASSERT_TRUE(answerHere(s, c));
            ASSERT_TRUE(ct::settle());
            EXPECT_EQ(s.takeover(), QString());
            const QStringList& started = s.alarms->started;
            EXPECT_LE(s.alarms->count(a), 1);
            EXPECT_TRUE(!started.contains(a) || started.indexOf(a) < started.indexOf(b))
                << started.join(',').toStdString();
            EXPECT_EQ(s.alarms->count(b), 1);
            EXPECT_EQ(s.alarms->count(c), 1);
            EXPECT_LE(s.acknowledgementsPostedHere(a), s.alarms->count(a)) << "answered only if it showed";
            EXPECT_EQ(s.other->refused(), 0);
            s.close();
        }
    }
}

}  // namespace

TEST(EmergencyOrder, TheSendersClocksDecideNothingAcrossTheRouteBackByTheBackendAlone) {
    clocksAcrossTheRouteBack(false);
}

TEST(EmergencyOrder, TheSendersClocksDecideNothingAcrossTheRouteBackByTheBackendAndTheLocalNetwork) {
    clocksAcrossTheRouteBack(true);
}

TEST(EmergencyOrder, AnAnswerGivenElsewhereWhileTheHubWasAwayTakesTheTakeoverDown) {
    ct::SweepComputer s;
    ASSERT_TRUE(s.setUp(false, ct::SweepStart::signedInBefore));
    ASSERT_TRUE(restsOnMainScreen(s));
    const QString id = QStringLiteral("sos-answered-elsewhere");
    s.other->sendEmergency(id, QStringLiteral("EMERGENCY: Room 1"));
    ASSERT_TRUE(showsWithAlarm(s, id));
    services::SignalRPageService& service = s.mainScreen()->pageService();
    const QString device = service.session().deviceId.value_or(QString());
    ASSERT_FALSE(device.isEmpty());
    const int episodes = service.health().episodeCount();
    s.backend->setDeviceCut(device, true);
    ASSERT_TRUE(ct::waitUntil([&] { return service.health().episodeCount() > episodes; })) << "the hub is lost";
    s.other->acknowledge(id);
    ASSERT_TRUE(ct::settle());
    EXPECT_EQ(s.takeover(), id) << "nothing tells this computer yet";
    s.backend->setDeviceCut(device, false);
    ASSERT_TRUE(ct::waitUntil([&] { return s.takeover().isEmpty() && !s.alarmSounds(); }, std::chrono::seconds(30)))
        << "shown: " << s.takeover().toStdString();
    ASSERT_TRUE(ct::waitUntil([&] { return ct::SweepComputer::catchUpOf(s.mainScreen())->settled(); }));
    ASSERT_TRUE(ct::settle());
    EXPECT_EQ(s.takeover(), QString());
    EXPECT_EQ(s.acknowledgementsPostedHere(id), 0) << "answered elsewhere: nothing posted here";
    EXPECT_EQ(s.alarms->count(id), 1);
    s.close();
}
