// The end of a run gives the requests its screens' services gave up the turns of the
// loop they need to end: the loop stops with the run, and a request aborted by the last
// work's final step would otherwise keep its frame, its client and its reply for good.

#include "platform/http_cancel.h"
#include "platform/http_in_flight.h"
#include "platform/last_work.h"
#include "platform/net_time.h"
#include "platform/net_time_client.h"
#include "screens/app_entry.h"

#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QWidget>

namespace {

using namespace corvane;

// Asks and keeps what came back.
QCoro::Task<void> ask(platform::NetTimeClient* client, platform::HttpRequest request,
                      std::optional<platform::HttpResult>* answer) {
    *answer = co_await client->send(std::move(request));
}

// A service's disposal whose last step gives up its requests, with no wait after it.
QCoro::Task<void> giveUp(std::shared_ptr<platform::HttpCancel> cancel) {
    cancel->cancel();
    co_return;
}

TEST(FinishRun, ARequestGivenUpByTheLastWorkEndsBeforeTheRunDoes) {
    // A backend that takes the request and never answers.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    int connections = 0;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        while (server.nextPendingConnection()) ++connections;
    });
    platform::NetTimeClient client(std::make_shared<platform::NetTime>());
    platform::HttpRequest request;
    request.method = "POST";
    request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/v1/device/heartbeat").arg(server.serverPort()));
    request.body = "{}";
    request.cancel = std::make_shared<platform::HttpCancel>();
    std::optional<platform::HttpResult> answer;
    [[maybe_unused]] QCoro::Task<void> asking = ask(&client, request, &answer);
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return connections > 0; }));
    ASSERT_EQ(platform::httpRequestsInFlight(), 1);

    platform::LastWork work;
    auto* root = new QWidget;
    QObject::connect(root, &QObject::destroyed, &work,
                     [&work, cancel = request.cancel] { work.start(giveUp(cancel), QStringLiteral("dispose")); });
    EXPECT_TRUE(screens::finishRun(root, work));

    // At once: the loop stops with the run, no turn of it may come between.
    EXPECT_EQ(platform::httpRequestsInFlight(), 0);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->failure, platform::HttpFailureKind::aborted);
}

}  // namespace
