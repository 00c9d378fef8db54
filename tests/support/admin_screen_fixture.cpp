/*
 * Builds and takes down the surroundings an administration screen is tested in. SetUp starts the
 * backend first, because signing in needs its address and a token it issues, then shows a window
 * whose navigator rests on an empty root. TearDown goes the other way: window, pending deletions,
 * then the service, which is disposed of and awaited before it is freed.
 */
#include "support/admin_screen_fixture.h"

#include "services/delivery/delivery_coordinator.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/navigator_window.h"
#include "support/wait_until.h"
#include "ui/navigator.h"
#include "ui/snack_bar_messenger.h"

#include <QCoroTask>
#include <QTest>

namespace corvane::testing {

using backend::testing::TestOffice;

AdminScreenFixture::~AdminScreenFixture() = default;

void AdminScreenFixture::SetUp() {
    backend = backend::testing::startBackend();
    ASSERT_TRUE(backend);
    backend->setRecordBodies(true);
    std::tie(window, navigator, messenger) = navigatorWindow({1000, 760});
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("root"));
    navigator->setRoot(root);
    window->show();
    signIn();
}

void AdminScreenFixture::signIn(const char* email) {
    token = backend->issueAccessToken(email, TestOffice::accountA);
    services::PageServiceEnvironment env;
    env.apiBase = QUrl(backend->baseUrl());
    service = std::make_unique<services::SignalRPageService>(std::make_unique<services::DeliveryCoordinator>(),
                                                             std::make_unique<services::Session>(), prefs, env);
    services::Session& session = service->session();
    // The session gets its channel and account ids before it is adopted as already prepared.
    session.applyAccountChannelIds(TestOffice::accountChannelA, TestOffice::emergencyA, TestOffice::masterA);
    session.accountId = QString::fromLatin1(TestOffice::accountA);
    service->adoptPreparedSession(token, QStringLiteral("dev-1"), QStringLiteral("Front PC"));
}

void AdminScreenFixture::TearDown() {
    window.reset();
    // What the screens left to delete goes before the service does.
    settle();
    // The service is still null when SetUp stopped at its backend assertion.
    if (service) corvane::testing::awaitTask(service->dispose());
    service.reset();
    settle();
}

void AdminScreenFixture::push(QWidget* screen) {
    navigator->push(screen);
    waitUntil([&] { return !navigator->isAnimating(); });
}

bool AdminScreenFixture::waitUntil(const std::function<bool()>& done, int timeoutMs) {
    // The timeout can only lengthen the wait: a value below kWaitBound is raised to it. The
    // qualified name is needed, since a plain waitUntil would find this member.
    return testing::waitUntil(done,
                              std::max<std::chrono::milliseconds>(kWaitBound, std::chrono::milliseconds(timeoutMs)));
}

}  // namespace corvane::testing
