// The stored session's lookup: what it finds, and nothing (without touching the store
// again) when a quit took the preferences while its token read was out.

#include "services/activity/stored_session.h"

#include "platform/preferences/memory_preference_store.h"
#include "support/await_task.h"
#include "support/held_credential_store.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoroTask>

#include <memory>

using corvane::platform::MemoryPreferenceStore;
using corvane::services::StoredSession;
using corvane::testing::HeldCredentialStore;

namespace {

// One run of the lookup: whether the preferences vanish during the token read, and the token and
// account that must come out.
struct LookupCase {
    const char* name;
    // The preferences go while the token read is out.
    bool preferencesGo;
    std::optional<QString> jwt;
    std::optional<QString> account;
};

class StoredSessionLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(StoredSessionLookup, FindsTheTokenAndAccountOrNothing) {
    const LookupCase& c = GetParam();
    HeldCredentialStore credentials;
    // Held by pointer so that the test can destroy the store in the middle of the lookup.
    auto prefs = std::make_unique<MemoryPreferenceStore>();
    credentials.put(QStringLiteral("jwt_v1"), QStringLiteral("token"));
    ASSERT_TRUE(prefs->writeText(QStringLiteral("chosen_account_v1"), QStringLiteral("acc-1")));
    // The hold is set before the lookup starts, otherwise the read could finish before the test
    // gets to act.
    credentials.holdAt(HeldCredentialStore::Op::read, QStringLiteral("jwt_v1"));

    QCoro::Task<StoredSession> lookup = corvane::services::storedTokenLookup(credentials, *prefs)();
    // From here the lookup is known to be waiting inside the token read, which is the moment the
    // test is about.
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return credentials.holding(); }));
    if (c.preferencesGo) prefs.reset();
    credentials.letGo();

    const StoredSession session = corvane::testing::awaitTask(std::move(lookup));
    // With the preferences gone even the token is withheld, although its read succeeded: the
    // session is found whole or not at all.
    EXPECT_EQ(session.jwt, c.jwt);
    EXPECT_EQ(session.account, c.account);
}

// The case names become part of the test names, which may hold only letters, digits and
// underscores, hence no spaces in them.
INSTANTIATE_TEST_SUITE_P(TokenReadHeld, StoredSessionLookup,
                         ::testing::Values(LookupCase{"answered", false, QStringLiteral("token"),
                                                      QStringLiteral("acc-1")},
                                           LookupCase{"preferencesGone", true, std::nullopt, std::nullopt}),
                         [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

}  // namespace
