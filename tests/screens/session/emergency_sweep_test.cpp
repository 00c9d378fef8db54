// An emergency reaches this computer whenever it is sent. Swept over evenly spaced moments
// of the application's own start-up, of a first sign-in and of the route back through the
// boot screen (a session resumed without the cloud finds it again), each moment on a fresh computer
// against a local backend of its own, the emergency sent by another computer through the
// backend alone, or through the backend and, first, the local network: it takes over
// exactly once with its alarm, wherever the moment fell, and a real click on Acknowledge
// posts it; one answered elsewhere at the moment it was sent never stays up, and is never
// raised again. The moments are spread over the whole change as long as it took on this
// machine, measured first on a computer of its own.

#include "screens/entry/boot_screen.h"
#include "screens/session/sweep_computer.h"
#include "services/device/channel_choice_store.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLineEdit>

using namespace corvane;
namespace ct = corvane::testing;
using screens::MainScreen;

namespace {

// Moments per sweep, from the change's first instant to its last.
constexpr int kSweepMoments = 7;
// Fewer for the emergencies answered elsewhere: they take the same roads.
constexpr int kAnsweredMoments = 4;
// A whole change on a machine many times slower than this one: a connect attempt may run
// out (15 s) and the next one come. It only ends a failing row.
constexpr std::chrono::milliseconds kChangeBound{60000};

enum class Change { start, signIn, routeBack };
enum class Roads { backendAlone, backendAndLan };

const char* nameOf(Change change) {
    switch (change) {
        case Change::start: return "start";
        case Change::signIn: return "sign-in";
        case Change::routeBack: return "route back";
    }
    return "";
}

ct::SweepStart startFor(Change change) {
    switch (change) {
        case Change::start: return ct::SweepStart::signedInBefore;
        case Change::signIn: return ct::SweepStart::signingIn;
        case Change::routeBack: return ct::SweepStart::cloudDown;
    }
    return ct::SweepStart::signedInBefore;
}
const char* nameOf(Roads roads) { return roads == Roads::backendAlone ? "backend alone" : "backend and LAN"; }

// The local network's deliveries to this computer, noted while the log goes on as before.
class LanArrivals {
public:
    LanArrivals() : _previous(qInstallMessageHandler(&LanArrivals::handle)) { _current = this; }
    ~LanArrivals() {
        qInstallMessageHandler(_previous);
        _current = nullptr;
    }
    LanArrivals(const LanArrivals&) = delete;
    LanArrivals& operator=(const LanArrivals&) = delete;

    bool delivered(const QString& signalId) const {
        return !_lines.filter(QStringLiteral("[arrival] transport=lan outcome=delivered signalId=%1 ").arg(signalId))
                    .isEmpty();
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (_current && context.category && QByteArray(context.category) == "corvane.lan") _current->_lines << text;
        const QtMessageHandler previous = _current ? _current->_previous : nullptr;
        if (previous)
            previous(type, context, text);
        else
            fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    }
    static inline LanArrivals* _current = nullptr;
    QtMessageHandler _previous;
    QStringList _lines;
};

// A computer at the moment the change begins: at its start; on the login screen, the
// owner's e-mail and password typed; or on the main screen of a session resumed without the
// cloud, whose cloud now answers again.
bool bringToChange(ct::SweepComputer& s, Change change) {
    if (change == Change::start) return true;
    s.open();
    if (change == Change::signIn) {
        auto* login = s.c.waitForScreen<screens::LoginScreen>();
        if (!login) return false;
        login->emailField()->setText(QString::fromLatin1(backend::testing::TestOffice::ownerA));
        login->passwordField()->setText(QString::fromLatin1(backend::testing::TestOffice::password));
        return true;
    }
    if (!ct::waitUntil([&] { return s.settledOn(false); })) return false;
    s.backend->clearRouteRules();
    // The other computer's transport dials this one's before the change.
    return !s.other->hasLan() || ct::waitUntil([&] { return s.other->dialled(); });
}

// Starts the change; the route back is the cloud probe's, as its timer would run it.
void beginChange(ct::SweepComputer& s, Change change) {
    if (change == Change::start) {
        s.open();
        return;
    }
    if (change == Change::signIn) {
        auto* login = qobject_cast<screens::LoginScreen*>(s.c.current());
        QTest::mouseClick(login->connectButton(), Qt::LeftButton, {}, login->connectButton()->rect().center());
        return;
    }
    platform::startUnawaited(s.mainScreen()->cloudProbe()->probe(), QStringLiteral("sweep: cloud probe"));
}

// How long the change takes here, from its first instant until the new main screen rests
// with its question answered.
std::chrono::milliseconds measure(Change change, Roads roads) {
    ct::SweepComputer s;
    if (!s.setUp(roads == Roads::backendAndLan, startFor(change)) || !bringToChange(s, change)) return {};
    QElapsedTimer clock;
    clock.start();
    beginChange(s, change);
    const bool done = ct::waitUntil([&] { return s.settledOn(true); }, kChangeBound);
    const auto took = std::chrono::milliseconds(clock.elapsed());
    s.close();
    return done ? took : std::chrono::milliseconds(0);
}

struct Moment {
    Change change;
    Roads roads;
    std::chrono::milliseconds at;
    bool answeredElsewhere;
};

// One moment on a fresh computer: the verdict as the user meets it. Counts the moments at
// which the local network carried its copy to the computer's transport.
void sweepOne(const Moment& moment, const QString& id, int* lanCopies) {
    LanArrivals lan;
    ct::SweepComputer s;
    ASSERT_TRUE(s.setUp(moment.roads == Roads::backendAndLan, startFor(moment.change)));
    ASSERT_TRUE(bringToChange(s, moment.change));
    bool sent = false;
    // On the computer's own timer: a row that fails early takes its moment with it.
    QTimer::singleShot(moment.at, &s.follower, [&] {
        s.other->sendEmergency(id, QStringLiteral("EMERGENCY: Room 3"));
        if (moment.answeredElsewhere) s.other->acknowledge(id);
        sent = true;
    });
    beginChange(s, moment.change);

    bool answeredHere = false;
    for (;;) {
        ASSERT_TRUE(ct::waitUntil(
            [&] {
                if (!sent) return false;
                if (!s.takeover().isEmpty()) return !answeredHere && !moment.answeredElsewhere;
                return s.settledOn(true) && (answeredHere || moment.answeredElsewhere);
            },
            kChangeBound))
            << "takeover: " << s.takeover().toStdString() << " alarms: " << s.alarms->started.join(',').toStdString();
        if (!s.takeover().isEmpty()) {
            EXPECT_EQ(s.takeover(), id);
            EXPECT_TRUE(ct::waitUntil([&] { return s.alarmSounds(); })) << "its alarm sounds";
            ASSERT_TRUE(s.clickAcknowledge());
            ASSERT_TRUE(ct::waitUntil([&] { return s.acknowledgementsPostedHere(id) == 1; })) << "it posts";
            answeredHere = true;
            continue;
        }
        break;
    }
    ASSERT_TRUE(ct::settle());
    EXPECT_EQ(s.takeover(), QString()) << "nothing takes over again";
    EXPECT_FALSE(s.alarmSounds());
    EXPECT_EQ(s.other->refused(), 0);
    if (moment.answeredElsewhere) {
        EXPECT_LE(s.alarms->count(id), 1) << "answered elsewhere, it never comes back";
        EXPECT_EQ(s.acknowledgementsPostedHere(id), 0);
    } else {
        EXPECT_EQ(s.alarms->count(id), 1) << "it takes over exactly once, with its alarm";
        EXPECT_EQ(s.acknowledgementsPostedHere(id), 1);
    }
    EXPECT_EQ(s.alarms->started.size(), s.alarms->count(id)) << "and no alarm for anything else";
    if (lan.delivered(id)) ++*lanCopies;
    s.close();
}

void sweep(Change change, Roads roads, bool answeredElsewhere, int moments) {
    const std::chrono::milliseconds length = measure(change, roads);
    ASSERT_GT(length.count(), 0) << "the change completes on a computer of its own";
    int lanCopies = 0;
    for (int i = 0; i < moments; ++i) {
        const auto at = std::chrono::milliseconds(length.count() * i / (moments - 1));
        SCOPED_TRACE(QStringLiteral("%1, %2%3, %4 ms of %5 ms")
                         .arg(QString::fromLatin1(nameOf(change)), QString::fromLatin1(nameOf(roads)),
                              answeredElsewhere ? QStringLiteral(", answered elsewhere") : QString())
                         .arg(at.count())
                         .arg(length.count())
                         .toStdString());
        sweepOne({change, roads, at, answeredElsewhere}, QStringLiteral("sos-%1").arg(i), &lanCopies);
        if (::testing::Test::HasFatalFailure()) return;
    }
    // The local network brought its copy to the transport that listened as the route back
    // began (a start's transport listens only from its hand-over, which a loaded machine may
    // reach after the last moment).
    if (roads == Roads::backendAndLan && change == Change::routeBack) {
        EXPECT_GT(lanCopies, 0);
    }
}

// Two emergencies across the route back, each by the local network and the backend: the
// newer shows, whatever road, question or carry brought the older; neither starts its
// alarm twice, the older never after the newer (it may show before the newer came, and the
// user answers it then), and once the user answered the newer, nothing comes up again.
TEST(EmergencySweep, TwoEmergenciesAcrossTheRouteBackTheNewerWins) {
    const std::chrono::milliseconds length = measure(Change::routeBack, Roads::backendAndLan);
    ASSERT_GT(length.count(), 0);
    const std::pair<int, int> sixths[] = {{0, 0}, {0, 3}, {1, 4}, {2, 6}, {3, 5}, {5, 6}};
    int row = 0;
    for (const auto& [first, second] : sixths) {
        const auto older = std::chrono::milliseconds(length.count() * first / 6);
        const auto newer = std::chrono::milliseconds(length.count() * second / 6);
        SCOPED_TRACE(QStringLiteral("at %1 and %2 ms of %3 ms")
                         .arg(older.count())
                         .arg(newer.count())
                         .arg(length.count())
                         .toStdString());
        const QString olderId = QStringLiteral("older-%1").arg(row);
        const QString newerId = QStringLiteral("newer-%1").arg(row);
        ++row;
        ct::SweepComputer s;
        ASSERT_TRUE(s.setUp(true, ct::SweepStart::cloudDown));
        ASSERT_TRUE(bringToChange(s, Change::routeBack));
        int sent = 0;
        QTimer::singleShot(older, &s.follower, [&] {
            s.other->sendEmergency(olderId, QStringLiteral("EMERGENCY: Room 1"));
            ++sent;
            // The same moment: sent one after the other, the newer stamped later.
            if (newer == older) {
                s.other->sendEmergency(newerId, QStringLiteral("EMERGENCY: Room 2"), std::chrono::milliseconds(5));
                ++sent;
            }
        });
        if (newer != older) {
            QTimer::singleShot(newer, &s.follower, [&] {
                s.other->sendEmergency(newerId, QStringLiteral("EMERGENCY: Room 2"));
                ++sent;
            });
        }
        beginChange(s, Change::routeBack);
        // The user answers whatever takes over, until the newer one was answered here.
        for (;;) {
            ASSERT_TRUE(ct::waitUntil(
                [&] {
                    if (sent < 2) return false;
                    if (!s.takeover().isEmpty()) return true;
                    return s.settledOn(true) && s.acknowledgementsPostedHere(newerId) == 1;
                },
                kChangeBound))
                << "alarms: " << s.alarms->started.join(',').toStdString();
            const QString shown = s.takeover();
            if (shown.isEmpty()) break;
            ASSERT_TRUE(s.clickAcknowledge());
            ASSERT_TRUE(ct::waitUntil([&] { return s.acknowledgementsPostedHere(shown) == 1; }));
        }
        ASSERT_TRUE(ct::settle());
        EXPECT_EQ(s.takeover(), QString());
        EXPECT_EQ(s.alarms->count(newerId), 1) << "the newer one took over once, with its alarm";
        EXPECT_LE(s.alarms->count(olderId), 1);
        const QStringList& started = s.alarms->started;
        EXPECT_TRUE(!started.contains(olderId) || started.indexOf(olderId) < started.indexOf(newerId))
            << started.join(',').toStdString();
        s.close();
    }
}

TEST(EmergencySweep, AcrossAStartByTheBackendAlone) { sweep(Change::start, Roads::backendAlone, false, kSweepMoments); }

TEST(EmergencySweep, AcrossAStartByTheBackendAndTheLocalNetwork) {
    sweep(Change::start, Roads::backendAndLan, false, kSweepMoments);
}

TEST(EmergencySweep, AcrossAStartAnsweredElsewhere) {
    sweep(Change::start, Roads::backendAndLan, true, kAnsweredMoments);
}

// A first sign-in here: nothing stored names the emergency channel until the hub's echo of
// this device does.
TEST(EmergencySweep, AcrossASignInByTheBackendAlone) {
    sweep(Change::signIn, Roads::backendAlone, false, kSweepMoments);
}

TEST(EmergencySweep, AcrossTheRouteBackByTheBackendAlone) {
    sweep(Change::routeBack, Roads::backendAlone, false, kSweepMoments);
}

TEST(EmergencySweep, AcrossTheRouteBackByTheBackendAndTheLocalNetwork) {
    sweep(Change::routeBack, Roads::backendAndLan, false, kSweepMoments);
}

TEST(EmergencySweep, AcrossTheRouteBackAnsweredElsewhere) {
    sweep(Change::routeBack, Roads::backendAndLan, true, kAnsweredMoments);
}

// The route back's hub hangs (its negotiation is never answered), and the roads that hear
// meanwhile (the local network's transport the other computer dialled) bring an emergency
// every 2 s: each takes over when it arrives, with its alarm, the newest on screen, whether
// the boot screen waited on the hub as it came (the departing session heard it) or the main
// screen it resumed without the hub was up. Each answer takes the route back again at once,
// and the hub hangs again; none sounds twice, and Acknowledge posts the one answered.
TEST(EmergencySweep, AHubThatHangsDuringTheRouteBackHoldsNoEmergency) {
    constexpr int kEmergencies = 6;
    constexpr std::chrono::seconds kEvery{2};
    ct::SweepComputer s;
    ASSERT_TRUE(s.setUp(true, ct::SweepStart::cloudDown));
    // The boot screen never gives up on the hub during the test.
    s.c.startup.connect.attemptTimeout = std::chrono::minutes(10);
    ASSERT_TRUE(bringToChange(s, Change::routeBack));
    s.backend->setRouteRule(QStringLiteral("/messagehub/negotiate"), backend::RouteRule::holdRequest());
    beginChange(s, Change::routeBack);
    const auto bootWaitsOnTheHub = [&] {
        return qobject_cast<screens::BootScreen*>(s.c.current()) && !s.c.nav()->isAnimating() &&
               s.c.app->emergencyCarry()->departing() && s.backend->heldRequests() > 0;
    };
    ASSERT_TRUE(ct::waitUntil(bootWaitsOnTheHub)) << "the route back waits on the hub";
    // A road hears now: the departing session's (dialled before) while the boot screen waits,
    // else the transport of the main screen on top, once the other computer dialled it.
    const auto aRoadHears = [&] {
        if (bootWaitsOnTheHub()) return s.other->dialled();
        MainScreen* m = s.mainScreen();
        return m && !s.c.nav()->isAnimating() && m->lan() && m->lan()->inboundCount() > 0 && s.other->dialled();
    };
    QStringList answered;
    for (int i = 0; i < kEmergencies; ++i) {
        const QString id = QStringLiteral("sos-%1").arg(i);
        SCOPED_TRACE(id.toStdString());
        bool due = i == 0;
        if (!due) QTimer::singleShot(kEvery, &s.follower, [&due] { due = true; });
        ASSERT_TRUE(ct::waitUntil([&] { return due && aRoadHears(); }));
        const bool whileBootWaits = bootWaitsOnTheHub();
        s.other->sendEmergency(id, QStringLiteral("EMERGENCY: Room %1").arg(i + 1));
        ASSERT_TRUE(ct::waitUntil([&] { return s.takeover() == id && s.alarmSounds(); }))
            << (whileBootWaits ? "heard while the boot screen waited; " : "heard on the main screen; ")
            << "takeover: " << s.takeover().toStdString() << " alarms: " << s.alarms->started.join(',').toStdString();
        EXPECT_GT(s.backend->heldRequests(), 0) << "while the hub still hangs";
        EXPECT_TRUE(s.mainScreen()->startedWithoutCloud());
        // Every second one is answered: the route back is taken again, and waits on the hub again.
        if (i % 2 == 1) {
            ASSERT_TRUE(s.clickAcknowledge());
            ASSERT_TRUE(ct::waitUntil([&] { return s.acknowledgementsPostedHere(id) == 1; }));
            answered << id;
            ASSERT_TRUE(ct::waitUntil(bootWaitsOnTheHub)) << "the route back is taken again at once";
        }
    }
    ASSERT_TRUE(ct::settle());
    const QStringList& started = s.alarms->started;
    for (int i = 0; i < kEmergencies; ++i) {
        const QString id = QStringLiteral("sos-%1").arg(i);
        EXPECT_EQ(s.alarms->count(id), 1) << id.toStdString();
        EXPECT_EQ(s.acknowledgementsPostedHere(id), answered.contains(id) ? 1 : 0) << id.toStdString();
    }
    EXPECT_EQ(started.size(), kEmergencies) << started.join(',').toStdString();
    s.backend->clearRouteRules();
    s.backend->releaseHeldRequests();
    s.close();
}

// Ordinary pages sent at evenly spaced moments of the route back through the backend and the
// local network (whose departing road hears all along), several on each fresh computer: each
// shows and sounds exactly once, in the order sent, on the screen that listened when it came
// or, heard while no main screen listened, on the new main screen in turn, as had it listened.
// (Through the backend alone nothing hears one before the new hub does: it is missed, as
// after any absence, and the history has it.)
TEST(EmergencySweep, OrdinaryPagesAcrossTheRouteBackEachShowOnce) {
    constexpr int kComputers = 3;
    constexpr int kPagesEach = 4;
    constexpr int kMoments = kComputers * kPagesEach;
    for (const Roads roads : {Roads::backendAndLan}) {
        const std::chrono::milliseconds length = measure(Change::routeBack, roads);
        ASSERT_GT(length.count(), 0);
        for (int computer = 0; computer < kComputers; ++computer) {
            SCOPED_TRACE(QStringLiteral("%1, computer %2 of a %3 ms change")
                             .arg(QString::fromLatin1(nameOf(roads)))
                             .arg(computer)
                             .arg(length.count())
                             .toStdString());
            ct::SweepComputer s;
            ASSERT_TRUE(s.setUp(roads == Roads::backendAndLan, ct::SweepStart::cloudDown));
            // The main channel was followed here before, as the hub's echo left it.
            ASSERT_TRUE(ct::awaitTask(services::ChannelChoiceStore(s.c.prefs).setSelectedChannels(
                                          {QString::fromLatin1(backend::testing::TestOffice::masterA)}))
                            .ok());
            ASSERT_TRUE(bringToChange(s, Change::routeBack));
            QStringList ids;
            int sent = 0;
            for (int k = 0; k < kPagesEach; ++k) {
                // This computer's share of the moments, interleaved with the others'.
                const auto at =
                    std::chrono::milliseconds(length.count() * (k * kComputers + computer) / (kMoments - 1));
                const QString id = QStringLiteral("page-%1-%2").arg(computer).arg(k);
                ids << id;
                QTimer::singleShot(at, &s.follower, [&s, &sent, id, k] {
                    s.other->sendPage(id, QStringLiteral("Room %1 ready").arg(k + 4));
                    ++sent;
                });
            }
            beginChange(s, Change::routeBack);
            const auto soundedOnce = [&] {
                for (const QString& id : ids)
                    if (!s.alarms->sounded.contains(id)) return false;
                return true;
            };
            ASSERT_TRUE(
                ct::waitUntil([&] { return sent == kPagesEach && s.settledOn(true) && soundedOnce(); }, kChangeBound))
                << "sounded: " << s.alarms->sounded.join(',').toStdString();
            ASSERT_TRUE(ct::settle());
            QStringList order;
            for (const QString& page : s.alarms->sounded)
                if (!order.contains(page)) order << page;
            EXPECT_EQ(order.join(',').toStdString(), ids.join(',').toStdString()) << "each in the order sent";
            for (const QString& id : ids) EXPECT_EQ(s.alarms->sounded.count(id), 1) << id.toStdString();
            EXPECT_EQ(s.other->refused(), 0);
            s.close();
        }
    }
}

}  // namespace
