/*
 * Runs AccountService against a loopback HTTP server and checks the requests it sends, what it
 * accepts as an answer, and what then reaches the profile holder and the preference store. The
 * server passes each request to a replaceable function, so a test changes the backend's answer
 * between two calls. A successful fetch fills both the holder and the account_me_v1 row, while a
 * failed one leaves the earlier profile alone. The static restore, write and clear work on holder
 * and store without a service. Two tests destroy the holder while a refresh is still running.
 */
#include "services/auth/account_service.h"

#include "platform/preferences/memory_preference_store.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>

using corvane::models::AccountMe;
using corvane::models::Role;
using corvane::platform::MemoryPreferenceStore;
using corvane::platform::NetTime;
using corvane::services::AccountCurrent;
using corvane::services::AccountService;
using Server = corvane::testing::LoopbackHttpServer;

namespace {

// A complete answer with account, own profile and owner. The "me" part is what gives the role
// admin checked below, not the owner entry.
const QByteArray kAccount =
    R"({"accountUid":"acc-1","name":"North Clinic","me":{"email":"desk@n.test","name":"Desk","role":"admin"},"owner":{"email":"boss@n.test","name":"Boss"}})";

class AccountServiceTest : public ::testing::Test {
protected:
    // The handler looks up the answer member at each request, so assigning a new function takes
    // effect at once, without setting the handler again.
    void SetUp() override {
        server.setHandler([this](const Server::Request& r) { return answer(r); });
    }
    // Every service made here works on the same holder and store, so a test can look at both after
    // the service is gone.
    std::unique_ptr<AccountService> make() {
        return std::make_unique<AccountService>(current, prefs, std::make_shared<NetTime>(),
                                                server.baseUrl().toString());
    }

    // Declared before the server and therefore destroyed after it, so the handler's target
    // outlives the server that calls it.
    std::function<Server::Response(const Server::Request&)> answer = [](const Server::Request&) {
        return Server::Response::json(200, kAccount);
    };
    Server server;
    AccountCurrent current;
    MemoryPreferenceStore prefs;
};

TEST_F(AccountServiceTest, FetchStoresTheProfileAndSendsTheHeaders) {
    auto service = make();
    // The spy must be connected before the fetch, or the signal it counts would already have
    // passed.
    QSignalSpy changed(&current, &AccountCurrent::changed);
    EXPECT_TRUE(corvane::testing::awaitTask(service->fetch(QStringLiteral("acc-1"), QStringLiteral("tok"))));
    ASSERT_TRUE(current.current());
    EXPECT_EQ(current.current()->accountUid(), QStringLiteral("acc-1"));
    EXPECT_EQ(current.current()->role(), Role::admin);
    EXPECT_EQ(changed.size(), 1);
    // Two layers: value() unwraps the storage result, and has_value() then asks whether the row
    // exists.
    EXPECT_TRUE(prefs.readText("account_me_v1").value().has_value());
    const auto& req = server.requests().first();
    EXPECT_EQ(req.path, QByteArray("/v1/account"));
    EXPECT_EQ(req.header("authorization"), QByteArray("Bearer tok"));
    EXPECT_EQ(req.header("accept"), QByteArray("application/json"));
    EXPECT_EQ(req.header("x-corv-account"), QByteArray("acc-1"));
}

TEST_F(AccountServiceTest, AReadCarriesNoContentType) {
    auto service = make();
    corvane::testing::awaitTask(service->fetch(QStringLiteral("acc-1"), QStringLiteral("tok")));
    corvane::testing::awaitTask(service->listAccounts(QStringLiteral("tok")));
    ASSERT_EQ(server.requests().size(), 2);
    // Covers both kinds of read, the single account and the list. The path is printed to tell
    // which one failed.
    for (const auto& req : server.requests()) EXPECT_FALSE(req.header("content-type").has_value()) << req.path.data();
}

// No id and an empty id are treated alike: the request still goes out, but without the account
// header rather than with a blank one.
TEST_F(AccountServiceTest, AccountHeaderOnlyWithAnId) {
    auto service = make();
    corvane::testing::awaitTask(service->fetch(std::nullopt, QStringLiteral("tok")));
    corvane::testing::awaitTask(service->fetch(QString(), QStringLiteral("tok")));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_FALSE(server.requests()[0].header("x-corv-account").has_value());
    EXPECT_FALSE(server.requests()[1].header("x-corv-account").has_value());
}

TEST_F(AccountServiceTest, FailuresKeepThePreviousProfile) {
    auto service = make();
    // Fills the holder first; without a profile in place there would be nothing for the failures
    // to keep.
    ASSERT_TRUE(corvane::testing::awaitTask(service->fetch(QStringLiteral("acc-1"), QStringLiteral("tok"))));
    const AccountMe before = *current.current();
    // One refusal and three 200 answers that cannot be used: an object without "me", an array, and
    // text that is not JSON. The status alone does not make a fetch succeed.
    const Server::Response cases[] = {Server::Response::json(403, "{}"),
                                      Server::Response::json(200, R"({"accountUid":"x"})"),
                                      Server::Response::json(200, "[1]"), Server::Response::json(200, "garbage")};
    for (const auto& c : cases) {
        // Captures the case by reference, which holds because the fetch is awaited within the same
        // round of the loop.
        answer = [&](const Server::Request&) { return c; };
        EXPECT_FALSE(corvane::testing::awaitTask(service->fetch(QStringLiteral("acc-1"), QStringLiteral("tok"))));
        EXPECT_TRUE(current.current()->isSameAs(before));
    }
    EXPECT_FALSE(corvane::testing::awaitTask(service->fetch(QStringLiteral("acc-1"), QString())));
    // One first fetch plus four cases make five; the call with an empty token failed without
    // sending anything.
    EXPECT_EQ(server.requests().size(), 5);
}

TEST_F(AccountServiceTest, RefreshDisposesItsServiceEvenOnFailure) {
    answer = [](const Server::Request&) { return Server::Response::json(500, "{}"); };
    // refresh takes over the service it is given, so each call needs a new one from make().
    EXPECT_FALSE(
        corvane::testing::awaitTask(AccountService::refresh(QStringLiteral("acc-1"), QStringLiteral("tok"), make())));
    answer = [](const Server::Request&) { return Server::Response::json(200, kAccount); };
    EXPECT_TRUE(
        corvane::testing::awaitTask(AccountService::refresh(QStringLiteral("acc-1"), QStringLiteral("tok"), make())));
}

// Sign-in starts the refresh without waiting; the profile holder may be gone when it answers.
TEST_F(AccountServiceTest, ARefreshOutlivingItsProfileHolderWritesNothing) {
    answer = [](const Server::Request&) {
        Server::Response late = Server::Response::json(200, kAccount);
        // Holds the answer back for 50 ms, so that it arrives after the holder has been destroyed.
        late.delayMs = 50;
        return late;
    };
    auto holder = std::make_unique<AccountCurrent>();
    // A QCoro task starts running when it is called, not when it is awaited, so the refresh is
    // already under way when the holder goes.
    auto running = AccountService::refresh(
        QStringLiteral("acc-1"), QStringLiteral("tok"),
        std::make_unique<AccountService>(*holder, prefs, std::make_shared<NetTime>(), server.baseUrl().toString()));
    holder.reset();
    EXPECT_FALSE(corvane::testing::awaitTask(std::move(running)));
    // The store outlives the refresh here, so the absent row shows that nothing was written
    // although the answer itself was good.
    EXPECT_FALSE(prefs.readText("account_me_v1").value().has_value());
}

// Goes one step further than the test above: the store is destroyed too. Nothing is left to
// inspect, so the check is that the task still finishes, with false.
TEST_F(AccountServiceTest, ARefreshWhoseHolderWentAwayStoresNothing) {
    auto holder = std::make_unique<AccountCurrent>();
    auto store = std::make_unique<MemoryPreferenceStore>();
    auto service =
        std::make_unique<AccountService>(*holder, *store, std::make_shared<NetTime>(), server.baseUrl().toString());
    auto task = AccountService::refresh(QStringLiteral("acc-1"), QStringLiteral("tok"), std::move(service));
    holder.reset();
    store.reset();
    EXPECT_FALSE(corvane::testing::awaitTask(std::move(task)));
}

TEST_F(AccountServiceTest, RestoreOnlyIntoAnEmptyCurrent) {
    // With no stored row, restore leaves the holder empty.
    corvane::testing::awaitTask(AccountService::restore(current, prefs));
    EXPECT_FALSE(current.current());
    const AccountMe stored(QStringLiteral("acc-s"), QStringLiteral("s@n.test"), std::nullopt, Role::member);
    ASSERT_TRUE(prefs.writeText("account_me_v1", stored.encode()));
    corvane::testing::awaitTask(AccountService::restore(current, prefs));
    ASSERT_TRUE(current.current());
    EXPECT_EQ(current.current()->accountUid(), QStringLiteral("acc-s"));

    const AccountMe newer(QStringLiteral("acc-n"), QStringLiteral("n@n.test"), std::nullopt, Role::owner);
    // The stored row was written for acc-s, but the holder now has acc-n. Restore must not replace
    // a profile that is already set with an older stored one.
    current.set(newer);
    corvane::testing::awaitTask(AccountService::restore(current, prefs));
    EXPECT_EQ(current.current()->accountUid(), QStringLiteral("acc-n"));

    // Clear has to empty both places; a row left behind would come back with the next restore.
    corvane::testing::awaitTask(AccountService::clear(current, prefs));
    EXPECT_FALSE(current.current());
    EXPECT_FALSE(prefs.contains("account_me_v1").value());
}

// The holder is set whether or not the row can be stored, so a storage failure does not cost the
// running program its profile.
TEST_F(AccountServiceTest, WriteSetsCurrentEvenWhenStoringFails) {
    prefs.setFailWrites(true);
    const AccountMe me(QStringLiteral("acc-w"), QStringLiteral("w@n.test"), std::nullopt, Role::member);
    corvane::testing::awaitTask(AccountService::write(current, prefs, me));
    ASSERT_TRUE(current.current());
    EXPECT_EQ(current.current()->accountUid(), QStringLiteral("acc-w"));
}

TEST_F(AccountServiceTest, ListAccounts) {
    answer = [](const Server::Request&) {
        // Of five entries two survive: the number 5, the empty uid and the entry without a uid are
        // skipped, and the rest of the list is kept. "b" stays although it is marked removed, and
        // its missing role reads as unknown.
        return Server::Response::json(
            200,
            R"({"accounts":[{"uid":"a","role":"owner","status":"active"},5,{"uid":""},{"role":"admin"},{"uid":"b","status":"removed"}]})");
    };
    auto service = make();
    const auto list = corvane::testing::awaitTask(service->listAccounts(QStringLiteral("tok")));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ(list->at(0).uid(), QStringLiteral("a"));
    EXPECT_EQ(list->at(0).role(), Role::owner);
    EXPECT_EQ(list->at(1).role(), Role::unknown);
    EXPECT_EQ(list->at(1).status(), QStringLiteral("removed"));
    EXPECT_EQ(server.requests().first().path, QByteArray("/v1/me/accounts"));
    // The list is asked for with the token alone, so no account is named in the header.
    EXPECT_FALSE(server.requests().first().header("x-corv-account").has_value());

    // An empty array is a valid answer and gives a list without items, which callers can tell from
    // the empty optional of a failure.
    answer = [](const Server::Request&) { return Server::Response::json(200, R"({"accounts":[]})"); };
    const auto empty = corvane::testing::awaitTask(service->listAccounts(QStringLiteral("tok")));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
    // Both bodies are valid JSON of the wrong shape: an object where the array belongs, and an
    // array at the top level. They give no list, not an empty one.
    for (const QByteArray& body : {QByteArray(R"({"accounts":{}})"), QByteArray("[]")}) {
        answer = [&](const Server::Request&) { return Server::Response::json(200, body); };
        EXPECT_FALSE(corvane::testing::awaitTask(service->listAccounts(QStringLiteral("tok"))));
    }
    answer = [](const Server::Request&) { return Server::Response::json(401, "{}"); };
    EXPECT_FALSE(corvane::testing::awaitTask(service->listAccounts(QStringLiteral("tok"))));
}

TEST_F(AccountServiceTest, NameOf) {
    auto service = make();
    EXPECT_EQ(corvane::testing::awaitTask(service->nameOf(QStringLiteral("acc-1"), QStringLiteral("tok"))),
              QStringLiteral("North Clinic"));
    // A name made only of spaces counts as no name.
    answer = [](const Server::Request&) { return Server::Response::json(200, R"({"name":"   "})"); };
    EXPECT_FALSE(corvane::testing::awaitTask(service->nameOf(QStringLiteral("acc-1"), QStringLiteral("tok"))));
    // The status decides before the body does: a 404 gives no name even though its body has one.
    answer = [](const Server::Request&) { return Server::Response::json(404, R"({"name":"X"})"); };
    EXPECT_FALSE(corvane::testing::awaitTask(service->nameOf(QStringLiteral("acc-1"), QStringLiteral("tok"))));
}

TEST_F(AccountServiceTest, DisposedServiceAnswersAtOnce) {
    auto service = make();
    service->dispose();
    // Disposing twice is allowed, and the second call changes nothing the checks below can see.
    service->dispose();
    EXPECT_FALSE(corvane::testing::awaitTask(service->fetch(QStringLiteral("a"), QStringLiteral("tok"))));
    EXPECT_FALSE(corvane::testing::awaitTask(service->listAccounts(QStringLiteral("tok"))));
    EXPECT_FALSE(corvane::testing::awaitTask(service->nameOf(QStringLiteral("a"), QStringLiteral("tok"))));
    // The empty answers came without any request; a service that still sent and then dropped the
    // answer would fail here.
    EXPECT_EQ(server.requests().size(), 0);
}

}  // namespace
