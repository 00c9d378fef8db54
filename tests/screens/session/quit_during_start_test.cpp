// A quit at any moment of a start ends cleanly: the boot of a stored session, and a
// sign-in, against a backend that holds each request of the start until the test lets it
// go. The quit comes once a given share of the start's requests were answered (the next
// one held), and the backend answers what it holds during the quit's wait: every screen,
// session and transport the start made goes, no work is left running, no request is left
// on its way and no hub connection stays open. The window's close and a SIGTERM both end
// the run here: the runner turns a SIGTERM into a close and a quit, and the entry ends the
// run as the computer below does. One computer of the test office on the application's own
// start-up. A second table holds each kind of request of a start alone, its first one, so
// every request is the one held at some quit whatever the order the others came in (the
// account settings' read once crashed this way, answered after the root had gone).

#include "platform/http_in_flight.h"
#include "screens/entry/login_screen.h"
#include "screens/main/main_screen.h"
#include "screens/session/startup_fixture.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace corvane;
namespace ct = corvane::testing;
using backend::RouteRule;
using backend::testing::TestOffice;

namespace {

enum class StartKind { boot, signIn };
// When the backend answers what it held: as the quit begins (the window still there), or
// once the window went (its screens and what the root owned gone), still within the wait.
enum class HeldAnswered { asTheQuitBegins, afterTheWindowWent };

// The quit's bound, beyond any slow machine: the verdict is that nothing is left, not how
// fast the quit ran.
constexpr std::chrono::milliseconds kQuitRoom{60000};
// Moments spread evenly across a start, after 0, 1/12, ..., all of its requests: as many as
// a start makes, so each of its requests is the one held at some quit.
constexpr int kSteps = 12;

struct StartQuitCase {
    std::string name;
    StartKind start;
    int step;  // of kSteps
    HeldAnswered answered;
};

void PrintTo(const StartQuitCase& c, std::ostream* out) { *out << c.name; }

// A computer starting against its own backend; nothing of one start reaches the next.
struct StartingComputer {
    std::unique_ptr<backend::LocalBackend> backend = backend::testing::startBackend();
    ct::StartupComputer c;

    // `held`: the routes whose requests the backend holds from the start's first step on.
    bool begin(StartKind start, const QMap<QString, RouteRule>& held = {}) {
        c.setUp(backend->baseUrl());
        if (start == StartKind::boot && !c.storeSignedIn(backend->baseUrl(), QString::fromLatin1(TestOffice::ownerA)))
            return false;
        for (auto rule = held.begin(); rule != held.end(); ++rule) backend->setRouteRule(rule.key(), rule.value());
        c.open();
        if (start == StartKind::boot) return true;
        auto* login = c.waitForScreen<screens::LoginScreen>();
        if (!login) return false;
        login->emailField()->setText(QString::fromLatin1(TestOffice::ownerA));
        login->passwordField()->setText(QString::fromLatin1(TestOffice::password));
        QTest::mouseClick(login->connectButton(), Qt::LeftButton, {}, login->connectButton()->rect().center());
        return true;
    }
    bool started() const { return c.app && qobject_cast<screens::MainScreen*>(c.current()) != nullptr; }
    // Held requests are answered one batch at a time, each once the start asked for it.
    bool heldOrStarted() {
        return ct::waitUntil([&] { return backend->heldRequests() > 0 || started(); });
    }
};

// The paths a start asks for until its main screen shows (the hub's socket aside), how many
// requests it makes on them, and its routes (a command or query by its name) as first asked.
struct StartRequests {
    QSet<QString> paths;
    QStringList routes;
    int count = 0;
};

StartRequests measureAStart(StartKind start) {
    StartingComputer s;
    s.backend->setRecordBodies(true);
    StartRequests made;
    if (!s.begin(start) || !ct::waitUntil([&] { return s.started(); })) return made;
    for (const backend::RecordedRequest& r : s.backend->requests()) {
        if (r.header("Upgrade")) continue;
        made.paths.insert(r.path);
        const QString name = r.messageName();
        const QString route = name.isEmpty() ? r.path : r.path + u'#' + name;
        if (!made.routes.contains(route)) made.routes << route;
        ++made.count;
    }
    s.c.quit(kQuitRoom);
    s.c.close();
    return made;
}

// Measured once for each kind of start, with nothing held.
const StartRequests& requestsOfAStart(StartKind start) {
    static std::map<StartKind, StartRequests> measured;
    auto found = measured.find(start);
    if (found == measured.end()) found = measured.emplace(start, measureAStart(start)).first;
    return found->second;
}

// Quits the run while the backend holds what it holds, and answers that during the quit's
// wait: nothing of the start may be left.
void quitAndAnswer(StartingComputer& s, HeldAnswered when) {
    const QString held = s.backend->heldRequestNames().join(u", ");
    ::testing::Test::RecordProperty("held", held.toStdString());
    SCOPED_TRACE("held at the quit: " + held.toStdString());
    const auto answer = [backend = s.backend.get()] {
        backend->clearRouteRules();
        backend->releaseHeldRequests();
    };
    if (when == HeldAnswered::asTheQuitBegins) {
        QTimer::singleShot(0, s.backend.get(), answer);
    } else {
        QObject::connect(s.c.app.get(), &QObject::destroyed, s.backend.get(),
                         [answer, backend = s.backend.get()] { QTimer::singleShot(0, backend, answer); });
    }
    EXPECT_TRUE(s.c.quit(kQuitRoom)) << "work left: " << s.c.lastWork.runningNames().join(u',').toStdString();
    EXPECT_EQ(s.c.lastWork.running(), 0);
    EXPECT_EQ(platform::httpRequestsInFlight(), 0);
    EXPECT_TRUE(ct::settle());
    EXPECT_TRUE(ct::waitUntil([&] { return s.backend->hub().connectionCount() == 0; }));
    s.c.close();
}

class QuitDuringAStart : public ::testing::TestWithParam<StartQuitCase> {};

TEST_P(QuitDuringAStart, EndsCleanlyWhateverTheBackendHeld) {
    const StartQuitCase& q = GetParam();
    const StartRequests made = requestsOfAStart(q.start);
    ASSERT_GT(made.count, 0) << "the start did not reach its main screen";
    const int moment = made.count * q.step / kSteps;
    RecordProperty("requests", made.count);
    RecordProperty("moment", moment);
    SCOPED_TRACE("the quit after " + std::to_string(moment) + " of the start's " + std::to_string(made.count) +
                 " requests");

    QMap<QString, RouteRule> held;
    for (const QString& path : made.paths) held.insert(path, RouteRule::holdRequest());
    StartingComputer s;
    ASSERT_TRUE(s.begin(q.start, held));
    int answered = 0;
    for (;;) {
        ASSERT_TRUE(s.heldOrStarted()) << "the start stopped after " << answered << " answers";
        if (answered >= moment || s.backend->heldRequests() == 0) break;
        answered += s.backend->releaseHeldRequests();
    }

    // What is held is answered while the quit waits for the start's last work.
    quitAndAnswer(s, q.answered);
}

std::vector<StartQuitCase> startQuitCases() {
    std::vector<StartQuitCase> cases;
    for (const auto& [kind, name] : {std::pair{StartKind::boot, "boot"}, std::pair{StartKind::signIn, "sign_in"}}) {
        for (const auto& [answered, when] :
             {std::pair{HeldAnswered::asTheQuitBegins, "answered_as_the_quit_begins"},
              std::pair{HeldAnswered::afterTheWindowWent, "answered_once_the_window_went"}}) {
            for (int step = 0; step <= kSteps; ++step)
                cases.push_back({std::string(name) + "_quit_after_" + std::to_string(step) + "_twelfths_" + when, kind,
                                 step, answered});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Moments, QuitDuringAStart, ::testing::ValuesIn(startQuitCases()),
                         [](const ::testing::TestParamInfo<StartQuitCase>& info) { return info.param.name; });

struct OneHeldCase {
    std::string name;
    StartKind start;
    HeldAnswered answered;
};

void PrintTo(const OneHeldCase& c, std::ostream* out) { *out << c.name; }

class QuitWithOneRequestHeld : public ::testing::TestWithParam<OneHeldCase> {};

// For each route of the start: its first request held, the quit once it is (or once the
// start went on without it), and the answer during the quit's wait.
TEST_P(QuitWithOneRequestHeld, EndsCleanlyWhicheverRequestItWas) {
    const OneHeldCase& q = GetParam();
    const StartRequests made = requestsOfAStart(q.start);
    ASSERT_GT(made.count, 0) << "the start did not reach its main screen";
    int heldAtAQuit = 0;
    for (const QString& route : made.routes) {
        SCOPED_TRACE("the first request on " + route.toStdString() + " held");
        RouteRule hold = RouteRule::holdRequest();
        hold.times = 1;
        StartingComputer s;
        ASSERT_TRUE(s.begin(q.start, {{route, hold}}));
        ASSERT_TRUE(s.heldOrStarted()) << "the start stopped";
        if (s.backend->heldRequests() > 0) ++heldAtAQuit;
        quitAndAnswer(s, q.answered);
        if (::testing::Test::HasFatalFailure()) return;
    }
    // A route asked only later in one start than in another is quit on its main screen instead.
    EXPECT_GE(heldAtAQuit * 2, made.routes.size()) << "of " << made.routes.size() << " routes";
    RecordProperty("routes", static_cast<int>(made.routes.size()));
    RecordProperty("heldAtAQuit", heldAtAQuit);
}

INSTANTIATE_TEST_SUITE_P(
    EachRoute, QuitWithOneRequestHeld,
    ::testing::Values(
        OneHeldCase{"boot_answered_as_the_quit_begins", StartKind::boot, HeldAnswered::asTheQuitBegins},
        OneHeldCase{"boot_answered_once_the_window_went", StartKind::boot, HeldAnswered::afterTheWindowWent},
        OneHeldCase{"sign_in_answered_as_the_quit_begins", StartKind::signIn, HeldAnswered::asTheQuitBegins},
        OneHeldCase{"sign_in_answered_once_the_window_went", StartKind::signIn, HeldAnswered::afterTheWindowWent}),
    [](const ::testing::TestParamInfo<OneHeldCase>& info) { return info.param.name; });

}  // namespace
