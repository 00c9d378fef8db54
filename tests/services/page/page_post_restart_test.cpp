// A page whose post the backend took, but whose answer a restart of the backend cut off:
// the sender posts the very same page again until the restarted backend answers, and the
// backend, knowing the page from its state file, keeps it once.

#include "services/page/command_service.h"
#include "services/page/page_fixture.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

namespace corvane::testing {
namespace {

struct PostRestartTest : PageFixture {
    QTemporaryDir stateDir;
    quint16 port = 0;

    void SetUp() override {
        PageFixture::SetUp();
        ASSERT_TRUE(stateDir.isValid());
        // The same office on the same port, now keeping its state in a file it restarts from.
        port = backend->port();
        backend.reset();
        ASSERT_TRUE(startOnSamePort());
    }

    bool startOnSamePort() {
        backend::BackendSettings settings;
        settings.port = port;
        settings.tokenSecret = "test-secret";
        settings.statePath = stateDir.filePath(QStringLiteral("state.json"));
        settings.recordBodies = true;
        auto made = std::make_unique<backend::LocalBackend>(settings);
        QString error;
        if (!made->loadSeed(TestOffice::seed(), &error) || !made->start(&error)) {
            ADD_FAILURE() << error.toStdString();
            return false;
        }
        backend = std::move(made);
        return true;
    }

    int pagesWithId(const QString& id) {
        const backend::Account* account = backend->state().account(QString::fromLatin1(TestOffice::accountA));
        if (!account) return -1;
        return int(std::count_if(account->pages.begin(), account->pages.end(),
                                 [&id](const backend::Signal& s) { return s.id == id; }));
    }
};

TEST_F(PostRestartTest, APostWhoseAnswerARestartCutIsPostedAgainUntilTheBackendAnswers) {
    backend::RouteRule park = backend::RouteRule::parkAnswer();
    park.times = 1;
    backend->setRouteRule(QStringLiteral("/command#BroadcastSignal"), park);
    QSignalSpy parked(backend.get(), &backend::LocalBackend::answerParked);
    // The backend is back only after as many posts as a refusing backend would get.
    int waitsAsked = 0;
    service->waits().delay = [this, &waitsAsked](std::chrono::milliseconds wait) {
        if (++waitsAsked == services::CommandService::kMaxAttempts) {
            EXPECT_TRUE(startOnSamePort());
        }
        return fakeWait(this, wait);
    };
    services::PageRequest request;
    request.values = {QStringLiteral("Room 1")};
    request.message = QStringLiteral("Room 1");
    QCoro::Task<services::PageSendResult> sending = service->sendPage(request);
    ASSERT_TRUE(corvane::testing::waitForCount(parked, 1));
    const QList<backend::RecordedRequest> first = commands(QStringLiteral("BroadcastSignal"));
    ASSERT_EQ(first.size(), 1);
    const QString id = QString::fromStdString(bodyOf(first[0]).value("SignalId", std::string()));
    ASSERT_EQ(pagesWithId(id), 1) << "the backend took the page before it went";

    // The restart: the state is written, the held answer goes with its connection.
    backend.reset();
    const services::PageSendResult result = corvane::testing::awaitTask(std::move(sending));
    EXPECT_TRUE(result.posted) << "a page the backend took is not reported failed";
    EXPECT_EQ(result.signalId, id);
    ASSERT_TRUE(backend) << "the sender gave up before the backend was back";
    // The repeat carried the page's own bytes, and the restarted backend kept the page once.
    const QList<backend::RecordedRequest> again = commands(QStringLiteral("BroadcastSignal"));
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].body, first[0].body);
    EXPECT_EQ(pagesWithId(id), 1);
}

TEST_F(PostRestartTest, ABackendThatAnswersRefusalsGetsThreePostsOnly) {
    // Refused, then unreachable: an answer was had, so the usual three posts and no more.
    failCommand("BroadcastSignal", 1);
    int waitsAsked = 0;
    service->waits().delay = [this, &waitsAsked](std::chrono::milliseconds wait) {
        if (++waitsAsked == 1) backend.reset();
        return fakeWait(this, wait);
    };
    EXPECT_FALSE(corvane::testing::awaitTask(service->broadcast({QStringLiteral("Room 1")}, QStringLiteral("Room 1"))));
    EXPECT_EQ(waitsAsked, services::CommandService::kMaxAttempts - 1);
}

}  // namespace
}  // namespace corvane::testing
