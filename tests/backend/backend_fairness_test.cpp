// No one client of the local backend crowds out the others: connections held open in
// silence make room for a newcomer, negotiations renegotiated in a loop do too (under
// made-up device ids as well), and a request the backend could not answer (half-closed before
// it was applied, or of two lengths) is not applied; one applied first is still answered.

#include "backend/backend_client_test.h"
#include "backend/backend_test_support.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebSocket>

#include <gtest/gtest.h>
#include <sys/socket.h>

namespace corvane::backend::testing {
namespace {

using corvane::testing::waitForCount;
using corvane::testing::waitUntil;

const QString kFairnessAccount = QString::fromLatin1(TestOffice::accountA);

class BackendFairnessTest : public BackendClientTest {
protected:
    void start(BackendSettings settings = {}) {
        ASSERT_TRUE(startOffice(std::move(settings)));
        owner = backend->issueAccessToken(TestOffice::ownerA, kFairnessAccount);
    }
    // A connection that never sends a byte.
    QTcpSocket* openSilent() {
        auto* socket = new QTcpSocket(&silent);
        socket->connectToHost(QHostAddress::LocalHost, backend->port());
        return socket;
    }
    // Sends raw bytes on a new connection and reads the answer's status line.
    QByteArray rawAnswer(const QByteArray& request, bool halfClose) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, backend->port());
        if (!socket.waitForConnected(corvane::testing::kSpyWaitMs)) return {};
        socket.write(request);
        socket.flush();
        if (halfClose) ::shutdown(static_cast<int>(socket.socketDescriptor()), SHUT_WR);
        QByteArray answer;
        waitUntil([&] {
            answer += socket.readAll();
            return answer.contains("\r\n") || socket.state() == QAbstractSocket::UnconnectedState;
        });
        return answer.left(answer.indexOf("\r\n"));
    }
    QByteArray pageRequest(const char* id) const {
        return rawPost("/command",
                       command({{"MessageName", "BroadcastSignal"},
                                {"SignalId", id},
                                {"Message", "Room 1"},
                                {"ChannelIds", Json::array({TestOffice::masterA})}},
                               kFairnessAccount, QStringLiteral("dev-raw")),
                       owner);
    }

    // A hub negotiation naming `device`; its connection token, empty when refused.
    QString negotiateAs(const QString& token, const char* email, const QString& device) {
        const QString identity = QString::fromLatin1(
            QUrl::toPercentEncoding(identityFor(QString::fromLatin1(email), kFairnessAccount, device)));
        const HttpResult r = http->send(
            "POST", QStringLiteral("/messagehub/negotiate?access_token=%1&identity=%2").arg(token, identity));
        const auto json = r.json();
        return r.status == 200 && json ? textOf(*json, "connectionToken") : QString();
    }
    // Whether a negotiation's WebSocket is still let in.
    bool stillUpgrades(const QString& connectionToken, const QString& token) {
        QWebSocket socket;
        QSignalSpy opened(&socket, &QWebSocket::connected);
        QSignalSpy closed(&socket, &QWebSocket::disconnected);
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/messagehub?id=%2&access_token=%3")
                             .arg(backend->port())
                             .arg(QString::fromLatin1(QUrl::toPercentEncoding(connectionToken)), token)));
        waitUntil([&] { return opened.count() > 0 || closed.count() > 0; });
        return opened.count() > 0;
    }

    QString owner;
    QObject silent;
};

TEST_F(BackendFairnessTest, SilentConnectionsFromOneAddressMakeRoomForANormalClient) {
    BackendSettings settings;
    settings.httpLimits.maxConnectionsPerAddress = 16;
    settings.httpLimits.maxConnections = 24;
    start(settings);
    // The silent client reopens what is closed: three rounds of the whole cap.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QList<QTcpSocket*> opened;
        for (int i = 0; i < 16; ++i) opened << openSilent();
        ASSERT_TRUE(waitUntil([&] {
            return std::all_of(opened.begin(), opened.end(),
                               [](QTcpSocket* s) { return s->state() == QAbstractSocket::ConnectedState; });
        }));
        // The backend has taken every one of them up.
        ASSERT_TRUE(corvane::testing::runReadyEvents());
        EXPECT_EQ(backend->httpConnectionCount(), 16);
        const HttpResult answer = http->get(QStringLiteral("/v1/account"), owner);
        EXPECT_EQ(answer.status, 200);
        EXPECT_LE(backend->httpConnectionCount(), 16);
    }
}

TEST_F(BackendFairnessTest, ANewConnectionThatStartsNoRequestIsClosedAtTheHeadTimeout) {
    BackendSettings settings;
    settings.httpLimits.headTimeoutMs = 100;
    start(settings);
    QTcpSocket* socket = openSilent();
    QSignalSpy closed(socket, &QTcpSocket::disconnected);
    EXPECT_TRUE(waitForCount(closed, 1));
    EXPECT_TRUE(waitUntil([&] { return backend->httpConnectionCount() == 0; }));
}

TEST_F(BackendFairnessTest, ARequestTheBackendCannotAnswerAsSentIsNotApplied) {
    start();
    struct Case {
        const char* name;
        QByteArray request;
        bool halfClose;
        const char* pageId;
    };
    QByteArray twoLengths = pageRequest("two-lengths");
    twoLengths.replace("Content-Length:", "Content-Length: 2\r\nContent-Length:");
    const Case cases[] = {
        {"half-closed after its body", pageRequest("half-closed"), true, "half-closed"},
        {"two differing lengths", twoLengths, false, "two-lengths"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rawAnswer(c.request, c.halfClose), "HTTP/1.1 400 Bad Request");
        EXPECT_FALSE(backend->state().account(kFairnessAccount)->hasPage(QLatin1String(c.pageId)));
    }
    // The same request sent whole and kept open is applied and answered.
    EXPECT_EQ(rawAnswer(pageRequest("whole"), false), "HTTP/1.1 200 OK");
    EXPECT_TRUE(backend->state().account(kFairnessAccount)->hasPage(QStringLiteral("whole")));
}

// When a client half-closes after sending a whole post, against what the backend does with it.
enum class HalfClose { withBody, asTakenUp, whileHeld, whileWritten };

TEST_F(BackendFairnessTest, AHalfClosedPostIsAppliedOnlyIfTakenBeforeTheEndAndThenAlwaysAnswered) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    BackendSettings settings;
    settings.statePath = dir.filePath(QStringLiteral("state.json"));
    start(settings);
    struct Case {
        const char* name;
        HalfClose when;
        const char* pageId;
        const char* status;
        bool applied;
    };
    const Case cases[] = {
        {"with its body", HalfClose::withBody, "hc-body", "HTTP/1.1 400 Bad Request", false},
        {"as the backend takes it up", HalfClose::asTakenUp, "hc-taken", "HTTP/1.1 400 Bad Request", false},
        {"while a slow backend holds it", HalfClose::whileHeld, "hc-held", "HTTP/1.1 400 Bad Request", false},
        // Applied before the end came; its answer waited for the state file's write, during
        // which the backend read the end of the stream.
        {"while its change is written", HalfClose::whileWritten, "hc-written", "HTTP/1.1 200 OK", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, backend->port());
        ASSERT_TRUE(socket.waitForConnected(corvane::testing::kSpyWaitMs));
        const auto halfClose = [&socket] {
            ::shutdown(static_cast<int>(socket.socketDescriptor()), SHUT_WR);
            // The backend reads the end of the stream before it goes on.
            EXPECT_TRUE(corvane::testing::runReadyEvents());
        };
        if (c.when == HalfClose::asTakenUp)
            QObject::connect(backend.get(), &LocalBackend::requestRecorded, &socket, halfClose,
                             Qt::SingleShotConnection);
        if (c.when == HalfClose::whileWritten)
            QObject::connect(backend.get(), &LocalBackend::stateWritten, &socket, halfClose, Qt::SingleShotConnection);
        if (c.when == HalfClose::whileHeld) {
            RouteRule hold;
            hold.hold = true;
            hold.times = 1;
            backend->setRouteRule(QStringLiteral("/command#BroadcastSignal"), hold);
        }
        socket.write(pageRequest(c.pageId));
        socket.flush();
        if (c.when == HalfClose::withBody) ::shutdown(static_cast<int>(socket.socketDescriptor()), SHUT_WR);
        if (c.when == HalfClose::whileHeld) {
            ASSERT_TRUE(waitUntil([&] { return backend->heldRequests() == 1; }));
            halfClose();
            EXPECT_EQ(backend->releaseHeldRequests(), 0);
        }
        // Answered either way, and the connection ends with it: nothing more can come.
        QByteArray answer;
        EXPECT_TRUE(waitUntil([&] {
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        }));
        EXPECT_EQ(answer.left(answer.indexOf("\r\n")), c.status);
        EXPECT_EQ(backend->state().account(kFairnessAccount)->hasPage(QLatin1String(c.pageId)), c.applied);
    }
    EXPECT_TRUE(waitUntil([&] { return backend->httpConnectionCount() == 0; }));
}

TEST_F(BackendFairnessTest, AccountsRenegotiatingFromOneAddressLeaveNewcomersTheirSlot) {
    Hub hub;
    qint64 now = 0;
    hub.setClock([&now] { return now; });
    const QString address = QStringLiteral("127.0.0.1");
    const auto peer = [&address](const QString& name) {
        return Hub::Peer{name, QStringLiteral("device-") + name, name + QStringLiteral("@office.test"), {}, address};
    };
    int turn = 0;
    const auto churn = [&](int times) {
        for (int i = 0; i < times; ++i, ++now) hub.negotiate(peer(QStringLiteral("churn-%1").arg(turn++ % 70)));
    };
    churn(5 * 70);
    int admitted = 0;
    for (int k = 0; k < 10; ++k) {
        const Json answer = hub.negotiate(peer(QStringLiteral("newcomer-%1").arg(k)));
        // Its WebSocket comes after the others renegotiated a whole address cap's worth.
        churn(Hub::maxPendingPerAddress);
        admitted += hub.pendingPeer(textOf(answer, "connectionToken")).has_value();
    }
    EXPECT_EQ(admitted, 10);
}

// The application's devices negotiate with tokens of their own device, or name a device their
// login added. A client that names a new device at every negotiation (a token of no device
// lets it name any) or spells its device ever anew (ids are compared without regard to case)
// holds all of them as one device: from one address, at the cap, it gives up its own
// negotiations, not those of its login's other devices about to connect.
TEST_F(BackendFairnessTest, MadeUpDeviceIdsOfOneLoginPushOutNoneOfItsDevicesNegotiations) {
    struct Flood {
        const char* name;
        const char* tokenDevice;  // null: a token of no device
        std::function<QString(int)> device;
    };
    const Flood floods[] = {
        {"a new device id at every negotiation, under a token of no device", nullptr,
         [](int i) { return QStringLiteral("made-up-%1").arg(i); }},
        // 2^9 spellings of one id.
        {"its own device in ever new letter cases", "floodcase",
         [](int i) {
             QString id = QStringLiteral("floodcase");
             for (int bit = 0; bit < id.size(); ++bit)
                 if (i & (1 << bit)) id[bit] = id[bit].toUpper();
             return id;
         }},
    };
    struct Newcomer {
        const char* name;
        const char* email;
        QString token;
        QString device;
        QString connectionToken;
    };
    for (const Flood& flood : floods) {
        SCOPED_TRACE(flood.name);
        start();
        const auto tokenOf = [&](const char* email, const char* device) {
            return backend->issueAccessToken(QString::fromLatin1(email), kFairnessAccount, std::nullopt,
                                             QString::fromLatin1(device));
        };
        ASSERT_EQ(http->postJson(QStringLiteral("/command"),
                                 command({{"MessageName", "RegisterDevice"}, {"Name", "Desk"}}, kFairnessAccount,
                                         QStringLiteral("desk-added")),
                                 owner)
                      .status,
                  200);
        std::vector<Newcomer> newcomers = {
            {"a device its login added, under a token of no device",
             TestOffice::ownerA,
             owner,
             QStringLiteral("desk-added"),
             {}},
            {"a device with a token of its own",
             TestOffice::ownerA,
             tokenOf(TestOffice::ownerA, "desk-own-token"),
             QStringLiteral("desk-own-token"),
             {}},
            {"another login's device",
             TestOffice::memberA,
             tokenOf(TestOffice::memberA, "member-desk"),
             QStringLiteral("member-desk"),
             {}},
        };
        for (Newcomer& n : newcomers) {
            n.connectionToken = negotiateAs(n.token, n.email, n.device);
            ASSERT_FALSE(n.connectionToken.isEmpty()) << n.name;
        }
        // Twice the address's cap of pending negotiations, each under another id.
        const QString floodToken = flood.tokenDevice ? tokenOf(TestOffice::ownerA, flood.tokenDevice) : owner;
        int accepted = 0;
        for (int i = 0; i < 2 * Hub::maxPendingPerAddress; ++i)
            accepted += !negotiateAs(floodToken, TestOffice::ownerA, flood.device(i)).isEmpty();
        EXPECT_EQ(accepted, 2 * Hub::maxPendingPerAddress);
        EXPECT_EQ(backend->hub().pendingCount(), Hub::maxPendingPerAddress);
        for (const Newcomer& n : newcomers) EXPECT_TRUE(stillUpgrades(n.connectionToken, n.token)) << n.name;
    }
}

}  // namespace
}  // namespace corvane::backend::testing
