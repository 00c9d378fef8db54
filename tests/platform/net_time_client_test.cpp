#include "platform/net_time_client.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QDateTime>
#include <QLocale>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>
#include <QTimer>

using namespace std::chrono;
using corvane::platform::HttpFailureKind;
using corvane::platform::NetTime;
using corvane::platform::NetTimeClient;
using Server = corvane::testing::LoopbackHttpServer;

namespace {

QByteArray httpDate(const QDateTime& t) {
    return QLocale::c().toString(t.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
}

TEST(NetTimeClientTest, SendsHeadersAndBodyUnchangedAndAnswersAnyStatus) {
    Server server;
    server.setHandler([](const Server::Request&) { return Server::Response::json(404, R"({"error":"nope"})"); });
    NetTimeClient client(std::make_shared<NetTime>());
    QUrl url = server.baseUrl();
    url.setPath(QStringLiteral("/v1/thing"));
    const auto result = corvane::testing::awaitTask(client.post(
        url, {{"Content-Type", "application/json"}, {"X-Corv-Account", "acc"}}, R"({"b":1,"a":2})", seconds(5)));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.status(), 404);
    EXPECT_EQ(result.response->body, QByteArray(R"({"error":"nope"})"));
    ASSERT_EQ(server.requests().size(), 1);
    const auto& req = server.requests().first();
    EXPECT_EQ(req.method, QByteArray("POST"));
    EXPECT_EQ(req.path, QByteArray("/v1/thing"));
    EXPECT_EQ(req.body, QByteArray(R"({"b":1,"a":2})"));
    EXPECT_EQ(req.header("x-corv-account"), QByteArray("acc"));
    EXPECT_EQ(req.header("content-type"), QByteArray("application/json"));
}

TEST(NetTimeClientTest, AnswersCorrectTheNetworkClock) {
    Server server;
    const QDateTime serverNow = QDateTime::currentDateTimeUtc().addSecs(3600);
    server.setHandler([&](const Server::Request&) {
        return Server::Response::json(200, "{}").withHeader("Date", httpDate(serverNow));
    });
    auto time = std::make_shared<NetTime>();
    NetTimeClient client(time);
    const auto result = corvane::testing::awaitTask(client.get(server.baseUrl(), {}, seconds(5)));
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(time->observed());
    // About an hour ahead; the date has whole seconds only.
    EXPECT_NEAR(duration_cast<milliseconds>(time->offset()).count(), 3600'000, 3000);
}

TEST(NetTimeClientTest, CachedAnswerLeavesTheClock) {
    Server server;
    server.setHandler([&](const Server::Request&) {
        return Server::Response::json(200, "{}")
            .withHeader("Date", httpDate(QDateTime::currentDateTimeUtc().addSecs(-7200)))
            .withHeader("Age", "30");
    });
    auto time = std::make_shared<NetTime>();
    NetTimeClient client(time);
    ASSERT_TRUE(corvane::testing::awaitTask(client.get(server.baseUrl(), {}, seconds(5))).ok());
    EXPECT_FALSE(time->observed());
    EXPECT_EQ(time->offset(), microseconds(0));
}

TEST(NetTimeClientTest, TimeOutIsAFailureOfItsOwnKind) {
    Server server;
    server.setHandler([](const Server::Request&) { return Server::Response::hung(); });
    NetTimeClient client(std::make_shared<NetTime>());
    const auto result = corvane::testing::awaitTask(client.get(server.baseUrl(), {}, milliseconds(200)));
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.failure, HttpFailureKind::timeout);
}

TEST(NetTimeClientTest, RefusedConnectionIsASocketFailureWithoutTheQuery) {
    quint16 port = 0;
    {
        Server gone;
        port = gone.port();
    }
    NetTimeClient client(std::make_shared<NetTime>());
    QUrl url(QStringLiteral("http://127.0.0.1:%1/messagehub?access_token=SECRET").arg(port));
    const auto result = corvane::testing::awaitTask(client.get(url, {}, seconds(5)));
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.failure, HttpFailureKind::socket);
    EXPECT_FALSE(result.error.contains(QStringLiteral("SECRET")));
}

TEST(NetTimeClientTest, ClosedClientRefusesAndAbortsRunningRequests) {
    Server server;
    server.setHandler([](const Server::Request&) { return Server::Response::hung(); });
    NetTimeClient client(std::make_shared<NetTime>());
    auto pending = client.get(server.baseUrl(), {}, seconds(30));
    QTimer::singleShot(100, [&client] { client.close(); });
    const auto result = corvane::testing::awaitTask(std::move(pending));
    EXPECT_EQ(result.failure, HttpFailureKind::aborted);
    EXPECT_EQ(corvane::testing::awaitTask(client.get(server.baseUrl(), {}, seconds(1))).failure,
              HttpFailureKind::aborted);
}

TEST(NetTimeClientTest, AnAnswerCutOffMidBodyIsASocketFailureNotAnAnswer) {
    // Announces a longer body than it sends, then hangs up.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n"
                "{\"accessToken\":\"a\"}");
            socket->flush();
            socket->disconnectFromHost();
        });
    });
    NetTimeClient client(std::make_shared<NetTime>());
    const auto result = corvane::testing::awaitTask(
        client.get(QUrl(QStringLiteral("http://127.0.0.1:%1/v1/account").arg(server.serverPort())), {}, seconds(5)));
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.failure, HttpFailureKind::socket);
}

}  // namespace
