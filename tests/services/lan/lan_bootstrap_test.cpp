/*
 * Runs the LAN start against in-memory stores and a real loopback socket, and checks both the
 * result and the log line that explains it. A start that cannot go ahead yields a null transport,
 * so the log is what tells one reason from another. The fixture shares one credential store, key
 * ring and preference store between the helper that stores a key and the start itself, which is
 * how a test decides what the start will find. The parameterized suite instead owns its stores
 * through pointers, pauses the start in the middle of its key read and destroys one of them.
 */
#include "services/lan/lan_bootstrap.h"
#include "platform/credential_store.h"
#include "platform/preferences/memory_preference_store.h"
#include "services/device/device_store.h"
#include "services/lan/lan_test_support.h"
#include "support/await_task.h"
#include "support/held_credential_store.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTcpServer>

using corvane::models::AccountSettings;
using corvane::platform::MemoryCredentialStore;
using corvane::platform::MemoryPreferenceStore;
using corvane::services::DeviceStore;
using corvane::services::LanKeyStore;
using corvane::services::LanSharedRing;
using corvane::services::LanStartContext;
using corvane::services::LanTransport;
using corvane::testing::LanLog;

namespace {

// The %1 takes the scope of the switch, the account or this device, so the tests can tell which of
// the two turned the path off.
const QString kOff = QStringLiteral(
    "[LanBootstrap] LAN path OFF: local delivery is turned off %1. Pages still arrive over the internet. "
    "Network Health says so, and must, or this is indistinguishable from a fault.");

class LanBootstrapTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The port is looked up for the same loopback address the transport will bind, and differs
        // from run to run, so tests do not depend on a fixed number being free.
        port = corvane::testing::freeLoopbackPort({QStringLiteral("127.0.0.2")});
        ASSERT_NE(port, 0);
    }
    // The account goes in twice, as the session's account and as the key store's, so an empty
    // string stands for a session without one. The result is null when the path stays off.
    std::unique_ptr<LanTransport> start(const AccountSettings& settings = AccountSettings(),
                                        const QString& account = QStringLiteral("acct-1")) {
        LanStartContext context;
        context.prefs = &prefs;
        context.keyStore.emplace(credentials, nullptr, shared, account);
        context.options = corvane::testing::loopbackOptions(QStringLiteral("127.0.0.2"), port);
        auto task = corvane::services::startLanTransport([account] { return account; }, settings, nullptr,
                                                         [] { return std::optional<QString>(); },
                                                         [] { return QSet<QString>(); }, context);
        // Awaiting here keeps the local context alive for as long as the start runs.
        std::unique_ptr<LanTransport> transport = corvane::testing::awaitTask(std::move(task));
        return transport;
    }
    // Writes through a separate key store object over the same credentials and ring, so a later
    // start finds the key as if an earlier sign-in had left it. The logs below show it under id 1.
    void storeKey() {
        corvane::testing::awaitTask(
            LanKeyStore(credentials, nullptr, shared, QStringLiteral("acct-1")).put(QByteArray(32, 'k')));
    }

    int port = 0;
    LanLog log;
    MemoryPreferenceStore prefs;
    // Built on prefs, so it has to be declared after it. Turning LAN off through it is seen by the
    // start, which reads the same preferences.
    DeviceStore devices{prefs};
    MemoryCredentialStore credentials;
    LanSharedRing shared;
};

// A key is stored first, so the unchanged read count means the start stopped before looking for
// it, not that there was nothing to find. The second half turns the device switch off as well and
// still expects the account's wording: the account switch is reported ahead of the device's.
TEST_F(LanBootstrapTest, AccountSwitchOffNamesTheAccountAndReadsNoKey) {
    storeKey();
    const int readsBefore = credentials.readCount();
    EXPECT_FALSE(start(AccountSettings().copyWith({.lanEnabled = false})));
    EXPECT_TRUE(log.has(kOff.arg(QStringLiteral("FOR THIS ACCOUNT, on every device"))));
    EXPECT_EQ(credentials.readCount(), readsBefore);
    (void)corvane::testing::awaitTask(devices.setLanEnabled(false));
    // Without the clear, the line from the first start would satisfy the check below.
    log.clear();
    EXPECT_FALSE(start(AccountSettings().copyWith({.lanEnabled = false})));
    EXPECT_TRUE(log.has(kOff.arg(QStringLiteral("FOR THIS ACCOUNT, on every device"))));
}

TEST_F(LanBootstrapTest, DeviceSwitchOffSaysOnThisDevice) {
    // With a key in place and default account settings, the device switch is what is left to keep
    // the path off.
    storeKey();
    (void)corvane::testing::awaitTask(devices.setLanEnabled(false));
    EXPECT_FALSE(start());
    EXPECT_TRUE(log.has(kOff.arg(QStringLiteral("on this device"))));
}

TEST_F(LanBootstrapTest, NoKeyAndNoAccount) {
    EXPECT_FALSE(start());
    EXPECT_TRUE(log.has(QStringLiteral(
        "[LanBootstrap] LAN path absent: NO KEY on this device. A key is minted at sign-in from the account password, "
        "or issued by the account at sign-in and on the next check-in.")));
    // The key is added before the second start so that the missing account, and not the missing
    // key, is what it reports.
    storeKey();
    log.clear();
    EXPECT_FALSE(start(AccountSettings(), QString()));
    EXPECT_TRUE(log.has(QStringLiteral(
        "[LanBootstrap] LAN path absent: NO ACCOUNT on the session. prepareSession() sets assertedAccountId on both "
        "the connect and the resume path, so this means it was called too early or neither ran.")));
}

// The bind fails because another server already holds this very address and port. The failure
// leaves one line naming the port and one UNEXPECTED line, each exactly once, and the server that
// was there first must keep listening.
TEST_F(LanBootstrapTest, BindFailureWritesTwoLinesAndLeavesTheOtherListener) {
    storeKey();
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress(QStringLiteral("127.0.0.2")), quint16(port)));
    EXPECT_FALSE(start());
    EXPECT_EQ(
        log.countStartingWith(QStringLiteral("[LanBootstrap] LAN path absent: BIND FAILED on port %1: ").arg(port)), 1);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("[LanBootstrap] LAN path absent: UNEXPECTED ")), 1);
    EXPECT_TRUE(other.isListening());
}

TEST_F(LanBootstrapTest, StartsListeningAndSweepingWithTheSharedRing) {
    storeKey();
    auto transport = start();
    ASSERT_TRUE(transport);
    EXPECT_EQ(transport->boundPort(), port);
    EXPECT_TRUE(log.has(QStringLiteral("[LanBootstrap] LAN transport listening on %1.").arg(port)));
    EXPECT_EQ(transport->broadcastTargets(), QStringList{QStringLiteral("127.0.0.255")});
    // With a key and no peers a page reaches nobody, under the key in force now.
    EXPECT_EQ(transport->sendToPeers(corvane::models::NotifySignalBroadcasted()), 0);
    // The key ids in the send line show which keys the transport holds at that moment: just 1 now,
    // and 4,1 after the issue below. The new key comes first and the old one is kept.
    EXPECT_EQ(log.countStartingWith(QStringLiteral("[send] transport=lan signalId= channels=[] peers=0 keys=1")), 1);
    // A key issued while it runs is used for the next send, without a restart.
    corvane::testing::awaitTask(
        LanKeyStore(credentials, nullptr, shared, QStringLiteral("acct-1")).putIssued(4, QByteArray(32, 'i')));
    EXPECT_EQ(transport->sendToPeers(corvane::models::NotifySignalBroadcasted()), 0);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("[send] transport=lan signalId= channels=[] peers=0 keys=4,1")), 1);
    // The shutdown is itself a task, so it is awaited before the transport is destroyed at the end
    // of the test.
    corvane::testing::awaitTask(transport->dispose());
}

// The run's stores taken (a quit) while the start reads the key ring: no transport, the
// reason in the log, and neither store touched again (the sanitizers of the test build
// catch a read of a freed one).
struct GoneCase {
    const char* name;
    bool ringGoes;
    const char* line;
};

// Each case destroys one of the two stores while the other stays alive, so the start has to notice
// either loss by itself.
class LanBootstrapStoresGone : public ::testing::TestWithParam<GoneCase> {};

TEST_P(LanBootstrapStoresGone, TheStartEndsWithoutATransport) {
    const GoneCase& c = GetParam();
    const int port = corvane::testing::freeLoopbackPort({QStringLiteral("127.0.0.2")});
    ASSERT_NE(port, 0);
    // The credential store lives on the stack for the whole test, since the paused read resumes
    // inside it after the other store is gone.
    corvane::testing::HeldCredentialStore credentials;
    auto prefs = std::make_unique<MemoryPreferenceStore>();
    auto ring = std::make_unique<LanSharedRing>();
    corvane::testing::awaitTask(
        LanKeyStore(credentials, nullptr, *ring, QStringLiteral("acct-1")).put(QByteArray(32, 'k')));
    // Set after the key is written, so the pause catches the start's read of the ring item and not
    // the setup above.
    credentials.holdAt(corvane::testing::HeldCredentialStore::Op::read, QString::fromLatin1(LanKeyStore::kRingItem));
    LanLog log;
    LanStartContext context;
    context.prefs = prefs.get();
    context.keyStore.emplace(credentials, nullptr, *ring, QStringLiteral("acct-1"));
    context.options = corvane::testing::loopbackOptions(QStringLiteral("127.0.0.2"), port);
    QCoro::Task<std::unique_ptr<LanTransport>> start = corvane::services::startLanTransport(
        [] { return QStringLiteral("acct-1"); }, AccountSettings(), nullptr, [] { return std::optional<QString>(); },
        [] { return QSet<QString>(); }, context);
    // Waits until the start is really parked in the read. Destroying a store earlier would test a
    // start that never had it.
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return credentials.holding(); }));
    if (c.ringGoes)
        ring.reset();
    else
        prefs.reset();
    // The read finishes now, and the start goes on with one of its stores destroyed. It must find
    // that out before using it.
    credentials.letGo();

    EXPECT_FALSE(corvane::testing::awaitTask(std::move(start)));
    EXPECT_TRUE(log.has(QString::fromLatin1(c.line))) << log.lines().join('\n').toStdString();
}

// Both cases expect the same log line, so the line does not tell which store went. The case names
// become part of the test names and have to stay plain letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    DuringTheKeyRead, LanBootstrapStoresGone,
    ::testing::Values(GoneCase{"preferences", false,
                               "[LanBootstrap] LAN path absent: the run's stores went during the key ring's read."},
                      GoneCase{"ring", true,
                               "[LanBootstrap] LAN path absent: the run's stores went during the key ring's read."}),
    [](const ::testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.name); });

}  // namespace
