// A quit at any moment of a start ends cleanly: the boot of a stored session, and a
// sign-in, against a backend that holds each request of the start until the test lets it
// go. The quit comes once a given share of the start's requests were answered (the next
// one held), and the backend answers what it holds during the quit's wait: every screen,
// session and transport the start made goes, no work is left running, no request is left
// on its way and no hub connection stays open. The window's close and a SIGTERM both end
// the run here: the runner turns a SIGTERM into a close and a quit, and the entry ends the
// run as the computer below does. One computer of the test office on the application's own
// start-up.

#include "platform/http_in_flight.h"
#include "screens/entry/login_screen.h"
#include "screens/main/main_screen.h"
#include "screens/session/startup_fixture.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSet>
#include <QTimer>

#include <map>
#include <ostream>
#include <vector>

using namespace corvane;
namespace ct = corvane::testing;
using backend::RouteRule;
using backend::testing::TestOffice;

namespace {

enum class Start { boot, signIn };

// The quit's bound, beyond any slow machine: the verdict is that nothing is left, not how
// fast the quit ran.
constexpr std::chrono::milliseconds kRoomyBound{60000};
// Moments spread evenly across a start: after 0, 1/6, ..., all of its requests.
constexpr int kSteps = 6;

struct QuitCase {
    const char* name;
    Start start;
    int step;  // of kSteps
};

void PrintTo(const QuitCase& c, std::ostream* out) { *out << c.name; }

// A computer starting against its own backend; nothing of one start reaches the next.
struct StartingComputer {
    std::unique_ptr<backend::LocalBackend> backend = backend::testing::startBackend();
    ct::StartupComputer c;

    bool begin(Start start) {
        c.setUp(backend->baseUrl());
        if (start == Start::boot && !c.storeSignedIn(backend->baseUrl(), QString::fromLatin1(TestOffice::ownerA)))
            return false;
        c.open();
        if (start == Start::boot) return true;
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

// The paths a start asks for until its main screen shows (the hub's socket aside), and how
// many requests it makes on them.
struct StartRequests {
    QSet<QString> paths;
    int count = 0;
};

StartRequests measureAStart(Start start) {
    StartingComputer s;
    StartRequests made;
    if (!s.begin(start) || !ct::waitUntil([&] { return s.started(); })) return made;
    for (const backend::RecordedRequest& r : s.backend->requests()) {
        if (r.header("Upgrade")) continue;
        made.paths.insert(r.path);
        ++made.count;
    }
    s.c.quit(kRoomyBound);
    s.c.close();
    return made;
}

// Measured once for each kind of start, with nothing held.
const StartRequests& requestsOfAStart(Start start) {
    static std::map<Start, StartRequests> measured;
    auto found = measured.find(start);
    if (found == measured.end()) found = measured.emplace(start, measureAStart(start)).first;
    return found->second;
}

class QuitDuringAStart : public ::testing::TestWithParam<QuitCase> {};

TEST_P(QuitDuringAStart, EndsCleanlyWhateverTheBackendHeld) {
    const QuitCase& q = GetParam();
    const StartRequests made = requestsOfAStart(q.start);
    ASSERT_GT(made.count, 0) << "the start did not reach its main screen";
    const int moment = made.count * q.step / kSteps;

    StartingComputer s;
    for (const QString& path : made.paths) s.backend->setRouteRule(path, RouteRule::holdRequest());
    ASSERT_TRUE(s.begin(q.start));
    int answered = 0;
    for (;;) {
        ASSERT_TRUE(s.heldOrStarted()) << "the start stopped after " << answered << " answers";
        if (answered >= moment || s.backend->heldRequests() == 0) break;
        answered += s.backend->releaseHeldRequests();
    }

    // What is held is answered once the quit waits for the start's last work.
    QTimer::singleShot(0, s.backend.get(), [backend = s.backend.get()] {
        backend->clearRouteRules();
        backend->releaseHeldRequests();
    });
    EXPECT_TRUE(s.c.quit(kRoomyBound)) << "work left: " << s.c.lastWork.runningNames().join(u',').toStdString();
    EXPECT_EQ(s.c.lastWork.running(), 0);
    EXPECT_EQ(platform::httpRequestsInFlight(), 0);
    EXPECT_TRUE(ct::settle());
    EXPECT_TRUE(ct::waitUntil([&] { return s.backend->hub().connectionCount() == 0; }));
    s.c.close();
}

std::vector<QuitCase> quitCases() {
    static const char* const kBootNames[] = {"boot_first_request",  "boot_one_sixth",   "boot_two_sixths",
                                             "boot_half",           "boot_four_sixths", "boot_five_sixths",
                                             "boot_after_the_start"};
    static const char* const kSignInNames[] = {"sign_in_first_request",  "sign_in_one_sixth",   "sign_in_two_sixths",
                                               "sign_in_half",           "sign_in_four_sixths", "sign_in_five_sixths",
                                               "sign_in_after_the_start"};
    std::vector<QuitCase> cases;
    for (int step = 0; step <= kSteps; ++step) cases.push_back({kBootNames[step], Start::boot, step});
    for (int step = 0; step <= kSteps; ++step) cases.push_back({kSignInNames[step], Start::signIn, step});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Moments, QuitDuringAStart, ::testing::ValuesIn(quitCases()),
                         [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

}  // namespace
