// Setup's queued account writes go on after setup went, one change after another, on the
// session's service. The session goes (a sign-out or a quit) while one change's read or
// write is held and never answered, with another change queued behind it: the close ends
// the held request and the writer meets the next change as the service goes. Each action
// is named once, nothing more reaches the backend, and the run ends cleanly under the
// sanitizers. One computer of the test office on the application's own start-up.

#include "screens/session/quit_actions_fixture.h"
#include "screens/sign_out.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace corvane;
namespace ct = corvane::testing;
using ct::ActionsTest;
using ct::On;

namespace {

void staffReason(ActionsTest& t, const QString& reason) {
    t.setup().rooms().whosIn().saveStaffDaySettings(
        [reason](const models::StaffDays& d) {
            QStringList reasons = d.reasons();
            reasons << reason;
            return d.copyWith({.reasons = reasons});
        },
        QStringLiteral("Away reason added: ") + reason);
}

// The register is written a change at a time: the second waits behind the first's read.
void twoStaffReasons(ActionsTest& t) {
    staffReason(t, QStringLiteral("Course 42"));
    staffReason(t, QStringLiteral("Course 43"));
}

// The account's switches ride one read and write: the second comes while the first is written.
void switchWhileWritten(ActionsTest& t) {
    t.setup().rooms().account().saveMultipleRooms(true);
    ASSERT_TRUE(ct::waitUntil([&] { return t.backend->heldRequests() > 0; }));
    t.setup().rooms().account().saveMultipleRooms(false);
}

enum class Leave { signOut, quit };

struct GoneCase {
    const char* name;
    // The request held, never answered.
    const char* held;
    std::function<void(ActionsTest&)> start;
    Leave leave;
    const char* first;
    const char* second;
};

void PrintTo(const GoneCase& c, std::ostream* out) { *out << c.name; }

const GoneCase kCases[] = {
    {"StaffReasonsReadHeldSignOut", "/query", twoStaffReasons, Leave::signOut, "Away reason added: Course 42",
     "Away reason added: Course 43"},
    {"StaffReasonsReadHeldQuit", "/query", twoStaffReasons, Leave::quit, "Away reason added: Course 42",
     "Away reason added: Course 43"},
    {"AccountSwitchWriteHeldSignOut", "/command#ReplaceLayoutItemSets", switchWhileWritten, Leave::signOut,
     "Several rooms: on", "Several rooms: off"},
    {"AccountSwitchWriteHeldQuit", "/command#ReplaceLayoutItemSets", switchWhileWritten, Leave::quit,
     "Several rooms: on", "Several rooms: off"},
};

class SessionGoneMidWrite : public ActionsTest, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(SessionGoneMidWrite, TheQueuedChangeIsNamedAndNothingGoneIsRead) {
    const GoneCase& g = GetParam();
    startHeld(On::setup, g.held, g.start);
    ASSERT_FALSE(HasFatalFailure());
    const int requestsBefore = int(backend->requests().size());
    ASSERT_TRUE(closeSession(g.leave == Leave::signOut, false)) << "the session closes";
    // The writer runs on to its next change once the held request ended.
    EXPECT_TRUE(ct::settle());
    EXPECT_EQ(givenUpLines(QString::fromLatin1(g.first)).size(), 1) << lines.lines().join(u'\n').toStdString();
    EXPECT_EQ(givenUpLines(QString::fromLatin1(g.second)).size(), 1) << lines.lines().join(u'\n').toStdString();
    EXPECT_TRUE(requestsNamedAsActions().isEmpty()) << requestsNamedAsActions().join(u'\n').toStdString();
    // Nothing was asked of the account for the queued change once the session went.
    for (qsizetype i = requestsBefore; i < backend->requests().size(); ++i)
        EXPECT_FALSE(backend->requests().at(i).path.startsWith(QStringLiteral("/query")) ||
                     backend->requests().at(i).path.startsWith(QStringLiteral("/command")))
            << backend->requests().at(i).path.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, SessionGoneMidWrite, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.name); });

}  // namespace
