// One address cannot hold the backend's connections: a connection that has not sent a whole
// request head counts as at rest like a silent one and is closed first to make room, and a
// kept-alive client posting pages keeps its connection through floods of either kind.

#include "backend/backend_client_test.h"
#include "backend/backend_test_support.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

namespace corvane::backend::testing {
namespace {

using corvane::testing::waitUntil;

const QString kBudgetAccount = QString::fromLatin1(TestOffice::accountA);
const QHostAddress kHonest(QStringLiteral("127.0.0.1"));
const QHostAddress kOther(QStringLiteral("127.0.0.2"));

// A client on one kept-alive connection: writes a request, reads its whole answer.
class KeptAlive {
public:
    KeptAlive(quint16 port, const QHostAddress& from) {
        if (from != QHostAddress::LocalHost) socket.bind(from);
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    // The status of the answer, 0 when the connection ended without one.
    int exchange(const QByteArray& request) {
        if (socket.state() != QAbstractSocket::ConnectedState && !socket.waitForConnected(1)) {
            waitUntil([&] { return socket.state() != QAbstractSocket::ConnectingState; });
            if (socket.state() != QAbstractSocket::ConnectedState) return 0;
        }
        socket.write(request);
        socket.flush();
        QByteArray in;
        qsizetype whole = -1;
        waitUntil([&] {
            in += socket.readAll();
            const qsizetype end = in.indexOf("\r\n\r\n");
            if (end >= 0 && whole < 0) {
                const qsizetype at = in.toLower().indexOf("content-length:");
                whole =
                    end + 4 + (at >= 0 ? in.mid(at + 15, in.indexOf("\r\n", at) - at - 15).trimmed().toLongLong() : 0);
            }
            return (whole >= 0 && in.size() >= whole) || socket.state() != QAbstractSocket::ConnectedState;
        });
        if (whole < 0 || in.size() < whole) return 0;
        return in.mid(9, 3).toInt();
    }
    QTcpSocket socket;
};

enum class Flood { silent, oneLine, halfHead, answeredThenIdle };

struct BudgetRow {
    const char* what;
    Flood flood;
    QHostAddress from;
};

class BackendConnectionBudgetTest : public BackendClientTest {
protected:
    void start() {
        BackendSettings settings;
        // The caps, not the clocks, make the room: no flood connection times out meanwhile.
        settings.httpLimits.headTimeoutMs = 120000;
        settings.httpLimits.idleTimeoutMs = 120000;
        settings.httpLimits.maxConnectionsPerAddress = 12;
        settings.httpLimits.maxConnections = 13;
        ASSERT_TRUE(startOffice(settings));
        owner = backend->issueAccessToken(TestOffice::ownerA, kBudgetAccount, std::nullopt, QStringLiteral("poster"));
    }
    QByteArray page(int n) const {
        return rawPost("/command",
                       command({{"MessageName", "BroadcastSignal"},
                                {"SignalId", toStd(QStringLiteral("post-%1").arg(n))},
                                {"Message", "Room 1"},
                                {"ChannelIds", Json::array({TestOffice::masterA})}},
                               kBudgetAccount, QStringLiteral("poster")),
                       owner);
    }
    // Opens `count` connections from `from` sending what the flood sends, and waits until
    // the backend took up every one that is still open.
    void flood(Flood kind, const QHostAddress& from, int count) {
        for (int i = 0; i < count; ++i) {
            auto c = std::make_unique<KeptAlive>(backend->port(), from);
            if (kind == Flood::answeredThenIdle) {
                EXPECT_EQ(c->exchange("HEAD /messagehub HTTP/1.1\r\nHost: x\r\n\r\n"), 200);
            } else {
                ASSERT_TRUE(waitUntil([&] { return c->socket.state() != QAbstractSocket::ConnectingState; }));
                if (kind == Flood::oneLine) c->socket.write("POST /command HTTP/1.1\r\n");
                if (kind == Flood::halfHead) c->socket.write("POST /command HTTP/1.1\r\nHost: x\r\nContent-Len");
                c->socket.flush();
            }
            flooders.push_back(std::move(c));
        }
        ASSERT_TRUE(corvane::testing::runReadyEvents());
    }

    QString owner;
    std::vector<std::unique_ptr<KeptAlive>> flooders;
};

TEST_F(BackendConnectionBudgetTest, AKeptAliveClientAndANewcomerAreServedThroughEveryFlood) {
    const BudgetRow rows[] = {
        {"silent connections from another address", Flood::silent, kOther},
        {"one line each from another address", Flood::oneLine, kOther},
        {"half a head each from another address", Flood::halfHead, kOther},
        {"answered, then idle, from another address", Flood::answeredThenIdle, kOther},
        {"silent connections from the poster's address", Flood::silent, kHonest},
        {"one line each from the poster's address", Flood::oneLine, kHonest},
        {"half a head each from the poster's address", Flood::halfHead, kHonest},
    };
    for (const BudgetRow& row : rows) {
        SCOPED_TRACE(row.what);
        flooders.clear();
        start();
        KeptAlive poster(backend->port(), kHonest);
        ASSERT_EQ(poster.exchange(page(0)), 200);
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE(round);
            flood(row.flood, row.from, 20);
            // One address holds no more than its cap, and never the whole budget.
            EXPECT_LE(backend->httpConnectionCount(), 13);
            EXPECT_EQ(poster.exchange(page(round)), 200) << "the poster's connection was not closed";
            EXPECT_EQ(http->get(QStringLiteral("/v1/account"), owner).status, 200) << "a newcomer is served";
        }
        Account* account = backend->state().account(kBudgetAccount);
        for (int n = 0; n <= 3; ++n) EXPECT_TRUE(account->hasPage(QStringLiteral("post-%1").arg(n))) << n;
    }
}

}  // namespace
}  // namespace corvane::backend::testing
