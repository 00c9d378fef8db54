// The emergency screen against the local backend: the saved buttons show first
// and stay when the backend is away, a failed refresh keeps the fresher buttons,
// a double tap sends once and RETRY sends the failed page again under its own id.

#include "screens/emergency/emergency_screen.h"

#include "platform/unawaited_task.h"
#include "screens/emergency/emergency_grid.h"
#include "services/page/page_service.h"
#include "support/admin_screen_fixture.h"
#include "support/await_task.h"
#include "support/test_pass.h"
#include "support/wait_until.h"
#include "ui/focus_guard.h"
#include "ui/navigator.h"
#include "ui/snack_bar_messenger.h"
#include "widgets/admin/admin_task.h"
#include "widgets/corv_button.h"

#include <QApplication>
#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using corvane::backend::RouteRule;
using corvane::backend::testing::TestOffice;

namespace {

// Shared by the saved copy, the layout on the backend and the layout-changed events, so all of
// them speak of the same layout.
const QString kEmergencyLayout = QStringLiteral("20000000-0000-4000-8000-0000000000e0");

// The position of each label becomes its item index, so the grid is expected to show them in the
// order given.
models::LayoutItemSet emergencySet(const QStringList& labels) {
    QList<models::LayoutItem> items;
    for (int i = 0; i < labels.size(); ++i) items << models::LayoutItem(labels.at(i), i);
    return models::LayoutItemSet(QStringLiteral("Messages"), 12, QStringLiteral("white"), QStringLiteral("red"),
                                 QStringLiteral("immediate"), items);
}

// The layout as a saved copy would hold it. It carries the same id as the one giveEmergencyButtons
// puts on the backend, so a test can give the two different labels.
models::Layout layoutOf(const QStringList& labels) {
    return models::Layout(kEmergencyLayout, QString::fromLatin1(TestOffice::accountA), QStringLiteral("Emergency"),
                          false, false, {emergencySet(labels)});
}

// Sets up the emergency layout on the backend and reads back which pages were posted, so the tests
// can check sends by what reached the backend.
struct EmergencyScreenTest : corvane::testing::AdminScreenFixture {
    void SetUp() override {
        AdminScreenFixture::SetUp();
        // Retries follow one another without a pause, so a test with a failing backend does not
        // wait in real time. The base set-up has to run first, as service is used here.
        service->waits().retryWait = [](int) { return std::chrono::milliseconds(0); };
    }

    // The account's emergency channel gets a layout with these buttons.
    void giveEmergencyButtons(const QStringList& labels) {
        // The layout is created before it is assigned, because the assignment refers to it by id.
        ASSERT_TRUE(corvane::testing::awaitTask(service->layouts().createLayout(
            corvane::testing::testPass(), kEmergencyLayout, QStringLiteral("Emergency"), {emergencySet(labels)})));
        ASSERT_TRUE(corvane::testing::awaitTask(service->layouts().assignLayoutToChannel(
            corvane::testing::testPass(), QString::fromLatin1(TestOffice::emergencyA), kEmergencyLayout)));
        // A channel list cached before the assignment could still name the old layout, so the next
        // load has to ask again.
        service->layouts().invalidateChannelCache();
    }

    // Does not wait for the load; each test waits for the state it needs.
    screens::EmergencyScreen* open() {
        auto* screen = new screens::EmergencyScreen(*service, prefs);
        push(screen);
        return screen;
    }

    // Lists the signal id of each page posted, in request order. Refused posts count too and
    // repeats are kept, so the size is the number of posts and the distinct values are the number
    // of pages.
    QStringList emergencyIds() const {
        QStringList ids;
        for (const auto& request : backend->requestsTo(QStringLiteral("/command"))) {
            if (request.messageName() != u"BroadcastSignal") continue;
            const auto body = backend::parseJson(request.body);
            if (body) ids << QString::fromStdString(body->value("SignalId", std::string()));
        }
        return ids;
    }
};

// The grid has two columns with a gap of 20 and is at most 680 wide, so a cell is (680 - 20) / 2 =
// 330 wide. The height left after 2 and the gaps is shared among the rows: 500 high with two rows
// gives (500 - 2 - 20) / 2 = 239. For eight buttons at 200 high that is 34.5, which stays in the
// ratio while the cell itself is raised to 56.
TEST(EmergencyGridTest, RowsRatioAndCells) {
    struct Case {
        int count;
        double width, height;
        int rows;
        double ratio, cellHeight;
    };
    const Case cases[] = {
        // One button fills a short height: ratio 330 / 198.
        {1, 680, 200, 1, 330.0 / 198.0, 198},
        // A tall window holds the ratio at 1.3.
        {1, 680, 800, 1, 1.3, 330 / 1.3},
        // Three: two rows; the grid never grows past 680.
        {3, 1200, 500, 2, 330.0 / 239.0, 239},
        // Eight in a short window: short wide cells, never below 56 high.
        {8, 680, 200, 4, 330.0 / 34.5, 56},
        // Narrower than the gap: the ratio falls back to 1.6.
        {2, 10, 400, 1, 1.6, 398},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const screens::EmergencyGridGeometry g = screens::emergencyGrid(c.count, c.width, c.height);
        EXPECT_EQ(g.rows, c.rows);
        // The expected values are themselves quotients, so they are compared with a small
        // tolerance.
        EXPECT_NEAR(g.ratio, c.ratio, 1e-6);
        EXPECT_NEAR(g.cellHeight, c.cellHeight, 1e-6);
        ASSERT_EQ(g.cells.size(), c.count);
    }
    // Three buttons: the third sits alone at the left of the second row, the grid centred.
    const screens::EmergencyGridGeometry three = screens::emergencyGrid(3, 1200, 500);
    // The spare width is split evenly, so the left edge is at 260. The second column then starts
    // at 260 + 330 + 20 = 610, and the second row at 239 + 20 = 259.
    EXPECT_DOUBLE_EQ(three.cells.at(0).x(), (1200 - 680) / 2.0);
    EXPECT_DOUBLE_EQ(three.cells.at(2).x(), three.cells.at(0).x());
    EXPECT_DOUBLE_EQ(three.cells.at(2).y(), 239 + 20);
    EXPECT_DOUBLE_EQ(three.cells.at(1).x(), three.cells.at(0).x() + 330 + 20);
}

// Without a time the notice says unknown after a colon; with one it gives hours and minutes only.
TEST(EmergencyNoticeTest, TimesAndUnknown) {
    EXPECT_EQ(screens::EmergencyScreen::savedNotice(std::nullopt),
              QStringLiteral("Showing saved emergency buttons. Last confirmed: unknown."));
    const QDate day(2026, 3, 2);
    // The pair would read the same on a twelve-hour clock, so it proves the 24-hour form as well
    // as the leading zero.
    for (const auto& [time, text] : {std::pair{QTime(9, 5), "09:05"}, std::pair{QTime(21, 5), "21:05"}}) {
        const auto at = models::Timestamp::fromDateTime(QDateTime(day, time));
        EXPECT_EQ(screens::EmergencyScreen::savedNotice(at),
                  QStringLiteral("Showing saved emergency buttons. Last confirmed ") + QLatin1String(text) +
                      QStringLiteral("."));
    }
}

TEST_F(EmergencyScreenTest, SavedButtonsShowAtOnceAndStayWithTheBackendDown) {
    // Written before the screen is constructed, since the screen is expected to show these buttons
    // from its very first state.
    services::EmergencyLayoutCacheStore(prefs).recordSuccess(layoutOf({"Fire", "Medical"}));
    backend->setRouteRule(QStringLiteral("/query"), RouteRule::forceStatus(503));
    // Constructed but not yet pushed, so the checks that follow see the state before the backend
    // has answered.
    auto* screen = new screens::EmergencyScreen(*service, prefs);
    // Before any answer: the saved buttons, usable.
    EXPECT_EQ(screen->bodyName(), QStringLiteral("grid"));
    EXPECT_EQ(screen->grid()->labels(), (QStringList{"Fire", "Medical"}));
    QSignalSpy applied(screen, &screens::EmergencyScreen::loadApplied);
    push(screen);
    ASSERT_TRUE(corvane::testing::waitForCount(applied, 1));
    // The failed load has been applied by now, yet it neither replaced the grid with a failure nor
    // removed the buttons; it only leaves them marked as saved.
    EXPECT_EQ(screen->bodyName(), QStringLiteral("grid"));
    EXPECT_TRUE(screen->showingCached());
    EXPECT_TRUE(screen->noticeText().startsWith(QStringLiteral("Showing saved emergency buttons. Last confirmed ")));
}

TEST_F(EmergencyScreenTest, NoSavedCopyAndNoBackendShowsTheFailureThenRetryLoads) {
    giveEmergencyButtons({"Fire"});
    backend->setRouteRule(QStringLiteral("/query"), RouteRule::forceStatus(503));
    auto* screen = new screens::EmergencyScreen(*service, prefs);
    // With nothing saved there are no buttons to offer yet, so the screen waits with a spinner.
    EXPECT_EQ(screen->bodyName(), QStringLiteral("spinner"));
    QSignalSpy applied(screen, &screens::EmergencyScreen::loadApplied);
    push(screen);
    ASSERT_TRUE(corvane::testing::waitForCount(applied, 1));
    EXPECT_EQ(screen->bodyName(), QStringLiteral("failure"));
    backend->clearRouteRules();
    // Forgets the failed load, so the next wait counts only the new one.
    applied.clear();
    ASSERT_TRUE(screen->findChild<QWidget*>(QStringLiteral("emergency-load-failure"))
                    ->findChild<widgets::CorvButton*>(QStringLiteral("emergency-retry")));
    // The load is started directly here; the check above covers only that the failure panel holds
    // a retry button.
    platform::startUnawaited(screen->load(false), QStringLiteral("test"));
    ASSERT_TRUE(corvane::testing::waitForCount(applied, 1));
    EXPECT_EQ(screen->bodyName(), QStringLiteral("grid"));
    EXPECT_FALSE(screen->showingCached());
    // The fresh layout is now the saved copy.
    const auto saved = services::EmergencyLayoutCacheStore(prefs).read();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->layout.itemSets().first().items().first().value(), QStringLiteral("Fire"));
}

TEST_F(EmergencyScreenTest, AFailedRefreshKeepsTheFresherButtonsNotTheOpeningCopy) {
    // The fixed clock stamps the opening copy with 06:00, a mark by which its notice can be told
    // from a later one.
    services::EmergencyLayoutCacheStore(prefs, [] {
        return models::Timestamp::fromDateTime(QDateTime(QDate(2026, 1, 1), QTime(6, 0)));
    }).recordSuccess(layoutOf({"Old"}));
    giveEmergencyButtons({"Fresh"});
    auto* screen = new screens::EmergencyScreen(*service, prefs);
    QSignalSpy applied(screen, &screens::EmergencyScreen::loadApplied);
    push(screen);
    ASSERT_TRUE(corvane::testing::waitForCount(applied, 1));
    // The first load must have replaced Old before the backend goes away, or the refresh below
    // would have nothing fresher to keep.
    ASSERT_EQ(screen->grid()->labels(), QStringList{"Fresh"});
    ASSERT_FALSE(screen->showingCached());

    backend->setRouteRule(QStringLiteral("/query"), RouteRule::forceStatus(503));
    applied.clear();
    // The event names the layout on show, which makes the screen load again, this time against the
    // failing backend.
    service->events().publishLayoutUpdate(kEmergencyLayout);
    ASSERT_TRUE(corvane::testing::waitForCount(applied, 1));
    EXPECT_EQ(screen->grid()->labels(), QStringList{"Fresh"});
    // The buttons are the fresh ones, but they count as saved now, since the latest load could not
    // confirm them.
    EXPECT_TRUE(screen->showingCached());
    // A notice with 06:00 would mean the screen had gone back to the time of the opening copy.
    EXPECT_FALSE(screen->noticeText().contains(QStringLiteral("06:00"))) << screen->noticeText().toStdString();

    // A layout-changed event for another layout does nothing.
    applied.clear();
    service->events().publishLayoutUpdate(QStringLiteral("another"));
    // Gives a load that should not have started the time to show itself before the count is
    // checked.
    ASSERT_TRUE(corvane::testing::settle());
    EXPECT_EQ(applied.count(), 0);
}

// Two loads overlap and their answers arrive in reverse order. The screen must go by which load is
// newer, not by which answer comes last.
TEST_F(EmergencyScreenTest, AnOlderAnswerArrivingLastIsDropped) {
    giveEmergencyButtons({"Old"});
    auto* screen = open();
    ASSERT_TRUE(waitUntil([&] { return screen->grid()->labels() == QStringList{"Old"} && !screen->showingCached(); }));
    backend->clearRequests();
    // The first load's answer is held back until the newer load has applied.
    RouteRule parked = RouteRule::parkAnswer();
    // Only the first matching answer is held back, so the second load gets through with the rule
    // still in place.
    parked.times = 1;
    backend->setRouteRule(QStringLiteral("/query#QueryLayout"), parked);
    QSignalSpy finished(screen, &screens::EmergencyScreen::loadFinished);
    QSignalSpy parkedAnswers(backend.get(), &backend::LocalBackend::answerParked);
    platform::startUnawaited(screen->load(true), QStringLiteral("slow"));
    // The slow load must have reached the backend before the buttons are replaced, or its answer
    // could already contain New and the test would prove nothing.
    ASSERT_TRUE(corvane::testing::waitForCount(parkedAnswers, 1));
    ASSERT_TRUE(corvane::testing::awaitTask(service->layouts().replaceLayoutItemSets(
        corvane::testing::testPass(), kEmergencyLayout, {emergencySet({"New"})})));
    platform::startUnawaited(screen->load(true), QStringLiteral("fast"));
    // The slow load cannot finish while its answer is held, so the one finished here is the fast
    // one.
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }));
    // Exactly one answer was held, which confirms that the fast load was not caught by the rule.
    EXPECT_EQ(backend->releaseParkedAnswers(), 1);
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 2; }));
    EXPECT_TRUE(finished.at(0).first().toBool()) << "the newer load applied first";
    EXPECT_FALSE(finished.at(1).first().toBool()) << "the older answer, arriving last, was dropped";
    // The old answer has been handled by now and the buttons are still the new ones.
    EXPECT_EQ(screen->grid()->labels(), QStringList{"New"});
}

// Covers a whole successful send: one post, the note that names the button, and the screen closing
// on its own.
TEST_F(EmergencyScreenTest, ADoubleTapSendsOnceAndClosesWithTheNote) {
    giveEmergencyButtons({"Fire", "Medical"});
    auto* screen = open();
    // The screen may be deleted once it closes, so it is watched through a guarded pointer that
    // turns null.
    QPointer<screens::EmergencyScreen> alive(screen);
    ASSERT_TRUE(waitUntil([&] { return screen->bodyName() == QStringLiteral("grid") && !screen->showingCached(); }));
    backend->clearRequests();
    QSignalSpy finished(screen, &screens::EmergencyScreen::sendFinished);
    // Both calls are made before the test waits for anything, as with two quick taps.
    platform::startUnawaited(screen->send(QStringLiteral("Fire")), QStringLiteral("test"));
    platform::startUnawaited(screen->send(QStringLiteral("Fire")), QStringLiteral("test"));
    ASSERT_TRUE(corvane::testing::waitForCount(finished, 1));
    // The note shows for two seconds of real time from the send's end: read it first.
    EXPECT_TRUE(waitUntil([&] { return messenger->currentText() == QStringLiteral("Emergency sent: Fire"); }));
    // Leaves time for a second post to arrive; without it the count could be read too early and
    // pass.
    corvane::testing::settle();
    EXPECT_EQ(emergencyIds().size(), 1);
    // Either outcome means closed: the screen is already deleted, or it is no longer the current
    // one.
    EXPECT_TRUE(waitUntil([&] { return alive.isNull() || navigator->current() != alive; }));
}

// A page may have gone out even though its post was reported as failed. Sending it again under the
// same id keeps it one page, where a new id would make it a second.
TEST_F(EmergencyScreenTest, RetryAfterAFailedPostSendsTheSamePage) {
    giveEmergencyButtons({"Fire", "Medical"});
    auto* screen = open();
    ASSERT_TRUE(waitUntil([&] { return screen->bodyName() == QStringLiteral("grid") && !screen->showingCached(); }));
    backend->clearRequests();
    // Only the page post fails; queries still work, so the grid itself is not affected.
    backend->setRouteRule(QStringLiteral("/command#BroadcastSignal"), RouteRule::forceStatus(500));
    QSignalSpy finished(screen, &screens::EmergencyScreen::sendFinished);
    platform::startUnawaited(screen->send(QStringLiteral("Fire")), QStringLiteral("test"));
    ASSERT_TRUE(corvane::testing::waitForCount(finished, 1));
    EXPECT_FALSE(finished.first().first().toBool());
    // The failed label is kept by the screen, and the retry below sends that same label.
    EXPECT_EQ(screen->failed(), std::optional<QString>(QStringLiteral("Fire")));
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("emergency-failure-banner"))->isVisible());
    EXPECT_EQ(navigator->current(), screen) << "a failed send stays open";
    // Taken before the retry, so the posts made afterwards can be told apart. It may hold more
    // than one entry, as the count of attempts is not fixed here.
    const QStringList failedIds = emergencyIds();
    ASSERT_FALSE(failedIds.isEmpty());

    backend->clearRouteRules();
    finished.clear();
    QPointer<screens::EmergencyScreen> alive(screen);
    platform::startUnawaited(screen->send(*screen->failed()), QStringLiteral("test"));
    ASSERT_TRUE(corvane::testing::waitForCount(finished, 1));
    const QStringList ids = emergencyIds();
    // More posts than before proves that the retry really reached the backend, so the check on a
    // single id below covers it too.
    ASSERT_GT(ids.size(), failedIds.size());
    // One page: every post, failed or not, carried the same id.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 1) << ids.join(',').toStdString();
    EXPECT_TRUE(waitUntil([&] { return alive.isNull() || navigator->current() != alive; }));
}

// By keyboard: Space on Fire while the post fails disables the row; the focus does not
// walk along it to Back, and Space, Enter, Space, Enter then send nothing more and
// leave nothing: the failure and its Retry stay in front of the user.
TEST_F(EmergencyScreenTest, AFailedSendBySpaceKeepsTheFocusOffTheRowAndTheNextKeysSendAndLeaveNothing) {
    giveEmergencyButtons({"Fire", "Medical", "Lockdown"});
    auto* screen = open();
    ASSERT_TRUE(waitUntil([&] { return screen->bodyName() == QStringLiteral("grid") && !screen->showingCached(); }));
    backend->clearRequests();
    backend->setRouteRule(QStringLiteral("/command#BroadcastSignal"), RouteRule::forceStatus(500));
    QSignalSpy finished(screen, &screens::EmergencyScreen::sendFinished);
    // The buttons are named by their index, so this is Fire.
    auto* fire = screen->findChild<QWidget*>(QStringLiteral("emergency-button-0"));
    ASSERT_TRUE(fire);
    // A widget only has the keyboard focus while its window is active, so the window is activated
    // before the focus is set.
    QApplication::setActiveWindow(window.get());
    fire->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return fire->hasFocus(); }));
    // Kept so that a screen opened or closed by the later keys shows up as a change in depth.
    const int depth = navigator->depth();

    // Sent to the window and not to the button, so each key goes wherever the focus is at that
    // moment, as on a real keyboard. Sending it to a fixed widget would hide a focus that has
    // moved.
    QTest::keyClick(window->windowHandle(), Qt::Key_Space);
    ASSERT_TRUE(corvane::testing::waitForCount(finished, 1));
    // The focus may still move after the send has finished, so it is read only once things are
    // quiet.
    ASSERT_TRUE(corvane::testing::settle());
    const QStringList sent = emergencyIds();
    ASSERT_FALSE(sent.isEmpty());
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    // The focus must not rest on a widget that Space or Enter would trigger, or the next key press
    // would act without the user meaning it.
    EXPECT_FALSE(ui::FocusGuard::isActing(focus)) << "the focus is on " << focus->objectName().toStdString();
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Space, Qt::Key_Return}) {
        QTest::keyClick(window->windowHandle(), key);
        // Each key takes full effect before the next one, so a focus moved by one key is met by
        // the following one.
        ASSERT_TRUE(corvane::testing::settle());
    }
    // The whole list is compared, so neither a new page nor another post of the same page would
    // pass.
    EXPECT_EQ(emergencyIds(), sent) << "nothing more sent";
    EXPECT_EQ(navigator->current(), screen) << "the screen stays";
    EXPECT_EQ(navigator->depth(), depth);
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("emergency-failure-banner"))->isVisible());
}

}  // namespace
