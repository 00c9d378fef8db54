#include "platform/json_http.h"

#include "models/core/base64_url.h"

#include "support/await_task.h"
#include "support/loopback_http_server.h"

#include <QCoroTask>

#include <gtest/gtest.h>

using namespace corvane;

TEST(JsonHttp, HeadersCarryTheBearerOnlyWhenGiven) {
    const auto plain = platform::jsonHeaders();
    ASSERT_EQ(plain.size(), 2);
    EXPECT_EQ(plain[0].first, "Accept");
    EXPECT_EQ(plain[1].first, "Content-Type");
    const auto bearer = platform::jsonHeaders(QStringLiteral("abc"));
    ASSERT_EQ(bearer.size(), 3);
    EXPECT_EQ(bearer[2].second, "Bearer abc");
}

TEST(JsonHttp, EachEndpointGetsExactlyItsHeaderSet) {
    using Set = platform::JsonHeaderSet;
    const platform::HttpHeaders account{{"X-Corv-Account", "acc"}};
    struct Case {
        Set set;
        QString token;
        platform::HttpHeaders extra;
        QList<QByteArray> names;
    };
    const Case cases[] = {
        {Set::acceptAndContentType, {}, {}, {"Accept", "Content-Type"}},
        {Set::contentTypeOnly, {}, {}, {"Content-Type"}},
        {Set::acceptOnly, QStringLiteral("t"), account, {"Accept", "Authorization", "X-Corv-Account"}},
        {Set::contentTypeOnly, QStringLiteral("t"), {}, {"Content-Type", "Authorization"}},
    };
    for (const Case& c : cases) {
        QList<QByteArray> names;
        for (const auto& header : platform::jsonHeaders(c.token, c.set, c.extra)) names.append(header.first);
        EXPECT_EQ(names, c.names);
    }
}

TEST(JsonHttp, RedactsTokensAndSecretFieldsAndCuts) {
    struct Case {
        QByteArray body;
        QString mustNotContain;
    };
    const Case cases[] = {
        {R"({"error":"bad","token":"s3cr3t-value"})", "s3cr3t-value"},
        {R"({"Password":"hunter2"})", "hunter2"},
        {"expired eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.c2lnbmF0dXJl here", "eyJzdWIi"},
        {"key " + QByteArray(64, 'A'), QString(64, 'A')},
    };
    for (const Case& c : cases) {
        const QString text = platform::redactedBody(c.body);
        EXPECT_FALSE(text.contains(c.mustNotContain)) << text.toStdString();
        EXPECT_TRUE(text.contains("[redacted]")) << text.toStdString();
    }
    EXPECT_LE(platform::redactedBody(QByteArray(5000, 'x') + " y").size(), 201);
    EXPECT_EQ(platform::redactedBody("plain failure"), "plain failure");
}

TEST(JsonHttp, Base64UrlAcceptsBothAlphabetsAndRefusesGarbage) {
    EXPECT_EQ(models::decodeBase64Url("aGk"), QByteArray("hi"));
    EXPECT_EQ(models::decodeBase64Url("aGk="), QByteArray("hi"));
    EXPECT_EQ(models::decodeBase64Url("-_8"), models::decodeBase64Url("+/8"));
    EXPECT_FALSE(models::decodeBase64Url("a"));
    EXPECT_FALSE(models::decodeBase64Url("a$b!"));
}

TEST(JsonHttp, ParsesLenientlyAndNeverThrows) {
    EXPECT_FALSE(platform::parseJsonBody(""));
    EXPECT_FALSE(platform::parseJsonBody("<html>"));
    EXPECT_FALSE(platform::parseJsonBody(QByteArray(100000, '[')));
    const auto ok = platform::parseJsonBody(R"({"a":1})");
    ASSERT_TRUE(ok);
    EXPECT_EQ((*ok)["a"], 1);
}

TEST(JsonHttp, RoundTripAgainstALoopbackServer) {
    corvane::testing::LoopbackHttpServer server;
    server.setHandler([](const corvane::testing::LoopbackHttpServer::Request& r) {
        if (r.path == "/fail")
            return corvane::testing::LoopbackHttpServer::Response::json(500,
                                                                        R"({"message":"boom","refreshToken":"r-123"})");
        if (r.path == "/drop") {
            corvane::testing::LoopbackHttpServer::Response dropped;
            dropped.drop = true;
            return dropped;
        }
        return corvane::testing::LoopbackHttpServer::Response::json(200, R"({"echo":true})");
    });
    platform::NetTimeClient client(std::make_shared<platform::NetTime>());
    const QUrl base = server.baseUrl();

    auto ok = corvane::testing::awaitTask(platform::postJson(client, base.resolved(QUrl("/ok")), R"({"x":1})",
                                                             QStringLiteral("tok"), std::chrono::seconds(5)));
    ASSERT_TRUE(ok.success());
    EXPECT_EQ((*ok.json)["echo"], true);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].header("Authorization"), QByteArray("Bearer tok"));
    EXPECT_EQ(server.requests()[0].body, QByteArray(R"({"x":1})"));

    auto failed = corvane::testing::awaitTask(
        platform::getJson(client, base.resolved(QUrl("/fail")), QStringLiteral("tok"), std::chrono::seconds(5)));
    EXPECT_TRUE(failed.reached());
    EXPECT_FALSE(failed.success());
    EXPECT_TRUE(failed.failureText().startsWith("HTTP 500"));
    EXPECT_FALSE(failed.failureText().contains("r-123"));

    auto dropped = corvane::testing::awaitTask(
        platform::getJson(client, base.resolved(QUrl("/drop")), QString(), std::chrono::seconds(5)));
    EXPECT_FALSE(dropped.reached());
    EXPECT_FALSE(dropped.failureText().isEmpty());
}
