/*
 * Runs the LAN key provisioner against a local backend and checks the outcome, the log lines and
 * what ends up in the key ring and credential store. The fixture owns the credentials, shared ring
 * and HTTP client, and builds a new store and provisioner on them for each call, so state carries
 * over between calls only through those shared objects. Tests set a canned answer on the key
 * route, await ensure() and compare the result. The parser is also tested directly, without a
 * backend.
 */
#include "services/lan/lan_key_provisioner.h"
#include "backend/backend_test_support.h"
#include "platform/credential_store.h"
#include "platform/net_time.h"
#include "platform/net_time_client.h"
#include "services/lan/lan_crypto.h"
#include "services/lan/lan_key_store.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTcpServer>

using corvane::backend::LocalBackend;
using corvane::backend::RouteRule;
using corvane::backend::testing::TestOffice;
using corvane::platform::MemoryCredentialStore;
using corvane::platform::NetTime;
using corvane::platform::NetTimeClient;
using corvane::services::LanCrypto;
using corvane::services::LanKeyProvisioner;
using corvane::services::LanKeyProvisionOutcome;
using corvane::services::LanKeyStore;
using corvane::services::LanSharedRing;
using namespace std::chrono_literals;

namespace {

// Collects the "corvane.lan" lines written while it lives.
class LanLines {
public:
    // The target list is set before the handler is installed, so the handler has somewhere to
    // write from its first call. The pointer is static, so only one instance may be alive at a
    // time; the table tests create theirs inside the loop.
    LanLines() {
        _lines = &_collected;
        _previous = qInstallMessageHandler(&LanLines::handle);
    }
    ~LanLines() {
        // The old handler goes back first, and only then is the target cleared, the reverse of the
        // constructor.
        qInstallMessageHandler(_previous);
        _lines = nullptr;
    }
    const QStringList& lines() const { return _collected; }

private:
    // Static because Qt takes a plain function pointer. The category may be null, so it is tested
    // before the comparison. Messages of other categories are dropped, not passed to the previous
    // handler.
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& text) {
        if (_lines && context.category && QByteArray(context.category) == "corvane.lan") _lines->append(text);
    }
    static inline QStringList* _lines = nullptr;
    QStringList _collected;
    QtMessageHandler _previous = nullptr;
};

const char* const lanKeyPath = "/v1/account/lan-key";

// GoogleTest makes a new fixture object for each test, so every test starts with an empty ring and
// its own backend.
class LanKeyProvisionerTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = corvane::backend::testing::startBackend();
        // A fatal failure in SetUp keeps the test body from running, so tests can use backend
        // without a null check.
        ASSERT_TRUE(backend);
        token = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA);
    }

    // Cheap to call repeatedly: the keys live in credentials and shared, so a key put through one
    // store is visible through the next.
    LanKeyStore store() { return LanKeyStore(credentials, nullptr, shared, TestOffice::accountA); }
    LanKeyProvisioner provisioner(std::chrono::milliseconds timeout = LanKeyProvisioner::kDefaultTimeout,
                                  QString base = {}) {
        return LanKeyProvisioner(client, store(), base.isEmpty() ? backend->baseUrl() : base, timeout);
    }
    // An empty withToken selects the fixture's token, so this helper cannot send an empty one. The
    // test for that case calls the provisioner itself.
    LanKeyProvisionOutcome ensure(const std::optional<QString>& account = QString::fromLatin1(TestOffice::accountA),
                                  const QString& withToken = {}) {
        return corvane::testing::awaitTask(provisioner().ensure(account, withToken.isEmpty() ? token : withToken));
    }
    // Overrides the backend's own reply on the key route. Calling it again installs the next
    // reply, which the table loops rely on.
    void answer(int status, const QByteArray& body) {
        backend->setRouteRule(QString::fromLatin1(lanKeyPath), RouteRule::forceStatus(status, -1, body));
    }

    std::unique_ptr<LocalBackend> backend;
    QString token;
    MemoryCredentialStore credentials;
    LanSharedRing shared;
    std::shared_ptr<NetTimeClient> client = std::make_shared<NetTimeClient>(std::make_shared<NetTime>());
};

// The key text is inserted unchecked, so callers can build bodies with bad Base64, the wrong
// length or an id out of range.
QByteArray keyBody(int id, const QByteArray& keyText) {
    return QStringLiteral(R"({"keyId":%1,"key":"%2"})").arg(id).arg(QString::fromLatin1(keyText)).toUtf8();
}

}  // namespace

TEST_F(LanKeyProvisionerTest, EmptyTokenIsSkippedWithoutARequest) {
    EXPECT_EQ(corvane::testing::awaitTask(provisioner().ensure(QStringLiteral("acct"), QString())),
              LanKeyProvisionOutcome::skipped);
    EXPECT_TRUE(backend->requestsTo(QString::fromLatin1(lanKeyPath)).isEmpty());
}

TEST_F(LanKeyProvisionerTest, IssuesTheAccountKeyNextToKeyOneThenHoldsIt) {
    // Puts the password-derived key in the ring as id 1 first, so the test can show that the
    // issued key 2 is added beside it rather than replacing it.
    ASSERT_TRUE(corvane::testing::awaitTask(store().deriveAndPut(TestOffice::accountA, TestOffice::password)));
    LanLines log;
    EXPECT_EQ(ensure(), LanKeyProvisionOutcome::issued);
    EXPECT_EQ(shared.ring().keyIds(), QList<int>({1, 2}));
    EXPECT_TRUE(log.lines().contains("[LanKey] issued keyId=2; ring now 1,2")) << log.lines().join('\n').toStdString();
    // Key material must not reach the log, so each captured line is searched for the Base64 text
    // of the new key.
    for (const QString& line : log.lines()) {
        EXPECT_FALSE(line.contains(QString::fromLatin1(shared.ring().keyFor(2)->material().toBase64())));
    }

    const auto requests = backend->requestsTo(QString::fromLatin1(lanKeyPath));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].header("Authorization"), std::optional<QByteArray>("Bearer " + token.toUtf8()));
    EXPECT_EQ(requests[0].header("Accept"), std::optional<QByteArray>("application/json"));
    EXPECT_EQ(requests[0].header("X-Corv-Account"), std::optional<QByteArray>(TestOffice::accountA));

    EXPECT_EQ(ensure(), LanKeyProvisionOutcome::alreadyHeld);
    EXPECT_EQ(shared.ring().keyIds(), QList<int>({1, 2}));
}

TEST_F(LanKeyProvisionerTest, SendsNoAccountHeaderWithoutAnAccount) {
    answer(200, keyBody(3, QByteArray(32, 'x').toBase64()));
    // A missing account and an empty one must both leave the header out. The second call finds id
    // 3 already in the ring from the first, hence alreadyHeld.
    EXPECT_EQ(ensure(std::nullopt), LanKeyProvisionOutcome::issued);
    EXPECT_EQ(ensure(QString()), LanKeyProvisionOutcome::alreadyHeld);
    for (const auto& request : backend->requestsTo(QString::fromLatin1(lanKeyPath))) {
        EXPECT_FALSE(request.header("X-Corv-Account").has_value());
    }
}

TEST_F(LanKeyProvisionerTest, KeyIdAlreadyHeldIsNotReplacedEvenWithOtherMaterial) {
    ASSERT_TRUE(corvane::testing::awaitTask(store().deriveAndPut(TestOffice::accountA, TestOffice::password)));
    const QByteArray derived = shared.ring().keyFor(1)->material();
    answer(200, keyBody(1, QByteArray(32, 'o').toBase64()));
    // Read after the derivation so that only writes made by ensure() would change the count.
    const int writes = credentials.writeCount();
    EXPECT_EQ(ensure(), LanKeyProvisionOutcome::alreadyHeld);
    // The answer carried id 1 with other bytes. The held key wins by id alone, so the derived
    // material stays and nothing is written.
    EXPECT_EQ(shared.ring().keyFor(1)->material(), derived);
    EXPECT_EQ(credentials.writeCount(), writes);
}

TEST_F(LanKeyProvisionerTest, StatusesMapToOutcomesAndLines) {
    struct Case {
        int status;
        LanKeyProvisionOutcome outcome;
        const char* line;
    };
    // 401, 403 and 409 count as a refusal; the other codes here count as unreachable, including
    // 204, which is a success code but not the 200 that carries a key.
    const Case cases[] = {
        {401, LanKeyProvisionOutcome::refused, "[LanKey] provision refused: HTTP 401"},
        {403, LanKeyProvisionOutcome::refused, "[LanKey] provision refused: HTTP 403"},
        {409, LanKeyProvisionOutcome::refused, "[LanKey] provision refused: HTTP 409"},
        {500, LanKeyProvisionOutcome::unreachable, "[LanKey] provision HTTP 500: unreachable"},
        {404, LanKeyProvisionOutcome::unreachable, "[LanKey] provision HTTP 404: unreachable"},
        {204, LanKeyProvisionOutcome::unreachable, "[LanKey] provision HTTP 204: unreachable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // The body holds a usable key in each case, so an implementation that ignored the status
        // would fill the ring and fail the last check.
        answer(c.status, keyBody(4, QByteArray(32, 'x').toBase64()));
        LanLines log;
        EXPECT_EQ(ensure(), c.outcome);
        EXPECT_EQ(log.lines(), QStringList({c.line}));
        EXPECT_TRUE(shared.ring().isEmpty());
    }
}

TEST_F(LanKeyProvisionerTest, UnusableBodiesAreUnreachable) {
    const QByteArray good = QByteArray(32, 'x').toBase64();
    // An id must be a JSON integer from 0 to 255, so 256, -1, "4" and 4.0 fail. The key must be
    // Base64 text for exactly 32 bytes, so 31 and 33 fail. The rest are null, not an object, not
    // JSON, or empty. They share one outcome and one log line.
    const QByteArray bodies[] = {
        keyBody(256, good),
        keyBody(-1, good),
        keyBody(4, QByteArray(31, 'x').toBase64()),
        keyBody(4, QByteArray(33, 'x').toBase64()),
        keyBody(4, ""),
        keyBody(4, "***"),
        R"({"keyId":"4","key":")" + good + "\"}",
        R"({"keyId":4.0,"key":")" + good + "\"}",
        R"({"keyId":4,"key":null})",
        "[]",
        "not json",
        "",
    };
    for (const QByteArray& body : bodies) {
        SCOPED_TRACE(body.toStdString());
        answer(200, body);
        LanLines log;
        EXPECT_EQ(ensure(), LanKeyProvisionOutcome::unreachable);
        EXPECT_EQ(log.lines(), QStringList({"[LanKey] provision: 200 with an unusable body"}));
    }
    EXPECT_TRUE(shared.ring().isEmpty());
}

TEST_F(LanKeyProvisionerTest, NoAnswerInTimeIsUnreachable) {
    backend->setRouteRule(QString::fromLatin1(lanKeyPath), RouteRule::hangUp());
    LanLines log;
    // The 150 ms limit replaces the default so that the test ends quickly, and the log must name
    // the timeout as the cause.
    EXPECT_EQ(corvane::testing::awaitTask(provisioner(150ms).ensure(QString(), token)),
              LanKeyProvisionOutcome::unreachable);
    EXPECT_EQ(log.lines(), QStringList({"[LanKey] provision failed (TimeoutException): unreachable"}));
}

TEST_F(LanKeyProvisionerTest, NoServerIsUnreachable) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    // Listening on port 0 lets the system pick a free port. Its number has to be read before
    // close(), since a server that is not listening reports 0.
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    LanLines log;
    EXPECT_EQ(
        corvane::testing::awaitTask(provisioner(LanKeyProvisioner::kDefaultTimeout, base).ensure(QString(), token)),
        LanKeyProvisionOutcome::unreachable);
    // Asserted before lines()[0] is read. Only the start and end are compared, leaving the error
    // name in the brackets open.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith("[LanKey] provision failed (")) << log.lines()[0].toStdString();
    EXPECT_TRUE(log.lines()[0].endsWith("): unreachable"));
}

TEST_F(LanKeyProvisionerTest, AStorageFailureIsUnreachableAndKeepsTheRing) {
    ASSERT_TRUE(corvane::testing::awaitTask(store().deriveAndPut(TestOffice::accountA, TestOffice::password)));
    // Switched on only after key 1 was stored, so the failure hits the issued key alone and the
    // ring must still hold just id 1.
    credentials.setFailWrites(true);
    LanLines log;
    EXPECT_EQ(ensure(), LanKeyProvisionOutcome::unreachable);
    EXPECT_EQ(log.lines(), QStringList({"[LanKey] provision store failed (LanKeyStorageError)"}));
    EXPECT_EQ(shared.ring().keyIds(), QList<int>({1}));
}

TEST_F(LanKeyProvisionerTest, OutlivesTheProvisionerThatStartedIt) {
    // The temporary provisioner is destroyed at the end of this statement, before the task is
    // awaited. The running task therefore must not depend on the provisioner object.
    auto task = std::make_unique<LanKeyProvisioner>(provisioner())->ensure(QString(), token);
    EXPECT_EQ(corvane::testing::awaitTask(std::move(task)), LanKeyProvisionOutcome::issued);
}

TEST(LanKeyProvisionerParse, AcceptsBothAlphabetsWithOrWithoutFill) {
    QByteArray material(32, '\0');
    // The first three bytes are f8 ff 06, which encode as "+P8G" in the standard alphabet and
    // "-P8G" in the URL-safe one, so the two texts really differ.
    for (int i = 0; i < 32; ++i) material[i] = char(0xf8 + i * 7);  // gives "+" and "/" in standard Base64
    const QByteArray standard = material.toBase64();
    ASSERT_TRUE(standard.contains('+') || standard.contains('/'));
    const QByteArray urlSafe = material.toBase64(QByteArray::Base64UrlEncoding);
    const QByteArray bare = material.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const QByteArray bareStandard = material.toBase64(QByteArray::OmitTrailingEquals);
    // 32 bytes give 44 characters with one "=" at the end, or 43 without it. Each of the four
    // spellings must decode to the same material.
    for (const QByteArray& text : {standard, urlSafe, bare, bareStandard}) {
        SCOPED_TRACE(text.toStdString());
        const auto pair = LanKeyProvisioner::parseKey(keyBody(7, text));
        ASSERT_TRUE(pair.has_value());
        EXPECT_EQ(pair->first, 7);
        EXPECT_EQ(pair->second, material);
    }
    // 0 and 255 are the ends of the accepted id range.
    EXPECT_EQ(LanKeyProvisioner::parseKey(keyBody(0, standard))->first, 0);
    EXPECT_EQ(LanKeyProvisioner::parseKey(keyBody(255, standard))->first, 255);
    // 42 characters carry 252 bits, only 31 whole bytes, so the key is too short.
    EXPECT_FALSE(LanKeyProvisioner::parseKey(keyBody(7, standard.left(42) + "=")).has_value());
    // Swaps one character for "!" and keeps the length at 44, which leaves the alphabet as the
    // only fault.
    EXPECT_FALSE(LanKeyProvisioner::parseKey(keyBody(7, standard.left(20) + "!" + standard.mid(21))).has_value());
}

TEST(LanKeyProvisionerParse, OutcomesHaveTheirEnumerationText) {
    EXPECT_EQ(toText(LanKeyProvisionOutcome::issued), "LanKeyProvisionOutcome.issued");
    EXPECT_EQ(toText(LanKeyProvisionOutcome::skipped), "LanKeyProvisionOutcome.skipped");
}

// The shared ring taken (a quit) while the key's request is out: the provision ends as
// unreachable with its reason, stores nothing and touches the ring no more (the sanitizers
// of the test build catch a read of the freed ring).
TEST_F(LanKeyProvisionerTest, ARingThatWentDuringTheRequestEndsItUnstored) {
    answer(200, keyBody(7, QByteArray(32, 'i').toBase64()));
    // Held by pointer, apart from the fixture's own ring, so the test can destroy it at a chosen
    // moment.
    auto ring = std::make_unique<LanSharedRing>();
    LanLines lines;
    QCoro::Task<LanKeyProvisionOutcome> ensuring =
        LanKeyProvisioner(client, LanKeyStore(credentials, nullptr, *ring, TestOffice::accountA), backend->baseUrl())
            .ensure(QString::fromLatin1(TestOffice::accountA), token);
    // The task has started and is waiting for the reply, which cannot be processed until awaitTask
    // lets events run. The ring is therefore gone before the key arrives.
    ring.reset();
    EXPECT_EQ(corvane::testing::awaitTask(std::move(ensuring)), LanKeyProvisionOutcome::unreachable);
    EXPECT_TRUE(
        lines.lines().contains(QStringLiteral("[LanKey] storing a key stopped: the key ring went while it waited")))
        << lines.lines().join('\n').toStdString();
    EXPECT_TRUE(lines.lines().contains(QStringLiteral("[LanKey] provision store failed (LanKeyStorageError)")));
    // The answer held a valid key 7, so no write shows that the missing ring stopped the storing
    // before it reached the credentials.
    EXPECT_EQ(credentials.writeCount(), 0);
}
