#include "screens/setup/setup_fixture.h"

#include "screens/setup/buttons/buttons_tab.h"
#include "screens/setup/rooms/rooms_tab.h"
#include "services/page/page_service.h"
#include "support/wait_until.h"
#include "ui/navigator.h"
#include "ui/snack_bar_messenger.h"

#include <QTest>
#include <QVBoxLayout>

namespace corvane::testing {

using backend::testing::TestOffice;

void SetupFixture::SetUp() {
    backend = backend::testing::startBackend();
    ASSERT_TRUE(backend);
    backend->setRecordBodies(true);
    const QString token = backend->issueAccessToken("owner@a.test", TestOffice::accountA);
    window = std::make_unique<QWidget>();
    window->resize(1280, 800);
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    navigator = new ui::Navigator(window.get());
    column->addWidget(navigator);
    messenger = new ui::SnackBarMessenger(
        window.get(), ui::SnackBarTimings{std::chrono::milliseconds(1), std::chrono::milliseconds(1)});
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("rootScreen"));
    navigator->setRoot(root);
    window->show();

    services::PageServiceEnvironment env;
    env.apiBase = QUrl(backend->baseUrl());
    pageService = std::make_unique<services::SignalRPageService>(std::make_unique<services::DeliveryCoordinator>(),
                                                                 std::make_unique<services::Session>(), prefs, env);
    services::Session& session = pageService->session();
    session.applyAccountChannelIds(QStringLiteral("c0000000-0000-4000-8000-0000000000a1"), TestOffice::emergencyA,
                                   TestOffice::masterA);
    session.accountId = QString::fromLatin1(TestOffice::accountA);
    pageService->adoptPreparedSession(token, QStringLiteral("dev-1"), QStringLiteral("Front PC"));
    setRole(models::Role::owner);
}

void SetupFixture::TearDown() {
    window.reset();
    settle();
    if (pageService) {
        QCoro::waitFor(pageService->dispose());
        pageService.reset();
    }
    settle();
}

void SetupFixture::setRole(std::optional<models::Role> role) {
    if (!role) return account.set(std::nullopt);
    account.set(models::AccountMe(QString::fromLatin1(TestOffice::accountA), QStringLiteral("owner@a.test"),
                                  std::nullopt, *role));
}

screens::SetupScreen* SetupFixture::open(bool settle, std::function<void(screens::SetupScreenDeps&)> adjust) {
    screens::SetupScreenDeps deps;
    deps.prefs = &prefs;
    deps.account = &account;
    deps.messenger = messenger;
    deps.demoTools = [] { return false; };
    if (adjust) adjust(deps);
    auto* made = new screens::SetupScreen(*pageService, std::move(deps));
    screen = made;
    navigator->push(made);
    if (settle) {
        EXPECT_TRUE(waitUntil([this] { return loadsLanded(); }));
    }
    return made;
}

bool SetupFixture::loadsLanded() const {
    if (!screen) return false;
    auto& rooms = screen->rooms();
    auto& buttons = screen->buttons();
    return rooms.roomStatesSection() != screens::setup::SectionState::loading &&
           rooms.roomTimersSection() != screens::setup::SectionState::loading &&
           rooms.staffDaysSection() != screens::setup::SectionState::loading &&
           buttons.quickRepliesSection() != screens::setup::SectionState::loading && !buttons.mainLoading() &&
           !buttons.emergencyLoading();
}

QList<backend::RecordedRequest> SetupFixture::replaces() const {
    QList<backend::RecordedRequest> out;
    for (const auto& request : backend->requestsTo(QStringLiteral("/command")))
        if (request.messageName() == QStringLiteral("ReplaceLayoutItemSets")) out << request;
    return out;
}

int SetupFixture::commandCount() const { return int(backend->requestsTo(QStringLiteral("/command")).size()); }

bool SetupFixture::waitUntil(const std::function<bool()>& done, int timeoutMs) {
    return testing::waitUntil(done,
                              std::max<std::chrono::milliseconds>(kWaitBound, std::chrono::milliseconds(timeoutMs)));
}

}  // namespace corvane::testing
