#include "services/lan/lan_test_support.h"
#include "services/lan/lan_transport.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <optional>

using corvane::services::LanSender;
using corvane::services::LanTransport;

namespace {

// A listener on 127.0.0.6 that answers each connection with the given chunks,
// a short while apart, and then closes or stays open.
class ScriptedListener {
public:
    ScriptedListener(int port, QList<QByteArray> chunks, bool closeAfter) {
        _server.listen(QHostAddress(QStringLiteral("127.0.0.6")), quint16(port));
        QObject::connect(&_server, &QTcpServer::newConnection, [this, chunks, closeAfter] {
            // Drains the whole queue, so connections that became pending together are each
            // answered.
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                int delay = 0;
                for (const QByteArray& chunk : chunks) {
                    // The socket is the timer's context object, so a write still due is dropped if
                    // the socket is destroyed first.
                    QTimer::singleShot(delay, socket, [socket, chunk] {
                        socket->write(chunk);
                        // Pushes the chunk out now instead of leaving it in the write buffer,
                        // where it could merge with the next one.
                        socket->flush();
                    });
                    // Two chunks go out at 0 and 30 ms, and a requested close follows at 60 ms,
                    // after the last write.
                    delay += 30;
                }
                if (closeAfter) QTimer::singleShot(delay, socket, [socket] { socket->disconnectFromHost(); });
            }
        });
    }
    bool listening() const { return _server.isListening(); }

private:
    QTcpServer _server;
};

// Runs a dial to its end and keeps what it gave.
QCoro::Task<void> lanDialOutcomeInto(QCoro::Task<LanSender*> dial, std::optional<LanSender*>* result) {
    // The optional stays empty while the dial runs and holds nullptr after a failed one, so a
    // caller can tell "not finished" from "finished without a sender".
    LanSender* sender = co_await std::move(dial);
    *result = sender;
}

class LanDialTest : public ::testing::Test {
protected:
    void SetUp() override {
        port = corvane::testing::freeLoopbackPort({QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.6")});
        // Zero means no common port was found; a fatal failure here keeps the test body from
        // running.
        ASSERT_NE(port, 0);
        LanTransport::Hooks hooks;
        hooks.accountIdNow = [] { return QStringLiteral("acct-1"); };
        hooks.deviceId = QStringLiteral("dev-2");
        transport =
            LanTransport::maybeCreate(hooks, corvane::testing::loopbackOptions(QStringLiteral("127.0.0.2"), port));
    }
    // Takes ownership of the raw pointer the dial yields. A failed dial becomes an empty
    // unique_ptr, which is what EXPECT_FALSE(dial()) checks.
    std::unique_ptr<LanSender> dial(std::chrono::milliseconds timeout = corvane::testing::kWaitBound) {
        auto task = transport->dial(QStringLiteral("127.0.0.6"), timeout);
        LanSender* sender = corvane::testing::awaitTask(std::move(task));
        return std::unique_ptr<LanSender>(sender);
    }

    int port = 0;
    std::unique_ptr<LanTransport> transport;
};

TEST_F(LanDialTest, ChallengeInTwoChunksIsAccepted) {
    // 10 + 6 bytes make exactly 16, but they arrive about 30 ms apart, so the dial has to gather
    // them over more than one read.
    ScriptedListener listener(port, {QByteArray(10, 'a'), QByteArray(6, 'b')}, false);
    ASSERT_TRUE(listener.listening());
    const auto sender = dial();
    ASSERT_TRUE(sender);
    EXPECT_EQ(sender->challenge(), QByteArray(10, 'a') + QByteArray(6, 'b'));
    EXPECT_EQ(sender->counter(), 0);
    EXPECT_EQ(sender->address(), QStringLiteral("127.0.0.6"));
}

TEST_F(LanDialTest, FifteenBytesThenCloseIsRefused) {
    // One byte short of a challenge; the close 30 ms later means the missing byte can never come.
    ScriptedListener listener(port, {QByteArray(15, 'a')}, true);
    EXPECT_FALSE(dial());
}

TEST_F(LanDialTest, TwentyBytesGiveTheFirstSixteen) {
    // The four surplus bytes arrive with the challenge and must not show up in it.
    ScriptedListener listener(port, {QByteArray(16, 'c') + QByteArray(4, 'x')}, false);
    const auto sender = dial();
    ASSERT_TRUE(sender);
    EXPECT_EQ(sender->challenge(), QByteArray(16, 'c'));
}

TEST_F(LanDialTest, SilentListenerAndNoListenerTimeOut) {
    // With no chunks and no close, the connection is accepted and then stays silent.
    ScriptedListener listener(port, {}, false);
    // The dial's own time-out ends it, well within the test's bound; a dial that waited for the
    // challenge regardless would still be running when the bound is up.
    std::optional<LanSender*> result;
    [[maybe_unused]] auto recorded =
        lanDialOutcomeInto(transport->dial(QStringLiteral("127.0.0.6"), std::chrono::milliseconds(150)), &result);
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, nullptr);
}

TEST_F(LanDialTest, NothingListeningOrABadAddressAnswersNothing) {
    // This test creates no listener, so nobody answers on the chosen port.
    EXPECT_FALSE(dial(std::chrono::milliseconds(500)));
    auto task = transport->dial(QStringLiteral("not an address"), std::chrono::milliseconds(500));
    EXPECT_EQ(corvane::testing::awaitTask(std::move(task)), nullptr);
}

}  // namespace
