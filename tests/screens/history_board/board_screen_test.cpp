// The history board against the local backend: its columns, the fit of the
// columns, acknowledging, and quick replies whose RETRY repeats only the half
// that failed, the reply under its first id and only on the sheet's channel.

#include "screens/history_board/board_screen.h"

#include "platform/unawaited_task.h"
#include "screens/history_board/board_area.h"
#include "screens/history_board/board_sheet.h"
#include "services/delivery/signal_store.h"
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
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using corvane::backend::RouteRule;
using corvane::backend::testing::TestOffice;

namespace {

// Each row gives the inputs of boardGrid and the whole grid expected of them. The expected widths
// imply a gap of 8 between neighbours: four columns leave three gaps, hence the 24 taken from 700.
TEST(BoardGridTest, FitRowsAndWidths) {
    struct Case {
        int columns;
        double width;
        // A lower bound for fitting, not a guarantee: the last case expects a column of 300 under
        // a minimum of 400, because one column is shown however narrow the pane is.
        int minWidth;
        int rows, perRow;
        double columnWidth;
        bool scrolls;
        // Width of the laid-out columns with their gaps. It equals the given width unless the grid
        // scrolls; then it is 5 * 400 + 4 * 8 = 2032 in a pane of 900.
        double blockWidth;
    };
    // How many fit follows from the minimum width. In 700, four columns need 4 * 150 + 24 = 624
    // and five would need 782. In 900, two of 400 need 808 and three would need 1216, so thirteen
    // columns would take seven rows.
    const Case cases[] = {
        // Seven full-screen columns in 700: four fit, two rows of four, each (700 - 24) / 4.
        {7, 700, 150, 2, 4, 169, false, 700},
        // Thirteen pane columns in 900: seven rows would be needed, so three rows of five scroll.
        {13, 900, 400, 3, 5, 400, true, 2032},
        // One column takes the whole width; a narrow pane still shows one.
        {1, 900, 400, 1, 1, 900, false, 900},
        {2, 300, 400, 2, 1, 300, false, 300},
    };
    for (const Case& c : cases) {
        // The column count differs in every case, so it is enough to tell which one failed.
        SCOPED_TRACE(c.columns);
        const screens::BoardGrid g = screens::boardGrid(c.columns, c.width, c.minWidth);
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_EQ(g.perRow, c.perRow);
        EXPECT_DOUBLE_EQ(g.columnWidth, c.columnWidth);
        EXPECT_EQ(g.scrolls, c.scrolls);
        EXPECT_DOUBLE_EQ(g.blockWidth, c.blockWidth);
    }
}

// Covers the board's pure rules without a backend or a window: the text of a card, the text of a
// quick reply's failure, and the choice of reply labels.
TEST(BoardRulesTest, CardContentAndFailureTexts) {
    models::SignalFields f;
    f.signalId = QStringLiteral("s1");
    // Spaces alone count as no message, so with no composed items either the card falls back to
    // its placeholder.
    f.message = QStringLiteral("  ");
    EXPECT_EQ(screens::boardCardContent(models::NotifySignalBroadcasted(f, f.signalId)).plain,
              QStringLiteral("(signal)"));
    // The blank middle item must be dropped, not shown as an empty line: the expected content goes
    // straight from "Room 2" to "Dr. Lee", and the plain text stays empty once composed items give
    // the card its content.
    f.composedMessage = {models::notifications::LayoutItem(0, QStringLiteral("Room 2"), QStringLiteral("none"), {}),
                         models::notifications::LayoutItem(1, QStringLiteral(" "), QStringLiteral("none"), {}),
                         models::notifications::LayoutItem(2, QStringLiteral("Dr. Lee"), QStringLiteral("none"), {})};
    const screens::BoardCardContent c = screens::boardCardContent(models::NotifySignalBroadcasted(f, f.signalId));
    // The extra parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    EXPECT_EQ(c, (screens::BoardCardContent{QString(), QStringLiteral("Room 2"), QStringLiteral("Dr. Lee")}));

    // The first two arguments say whether the reply was sent and whether the page was
    // acknowledged. Each of the four combinations is checked, and the text names just the halves
    // that failed.
    EXPECT_EQ(screens::quickReplyFailureText(true, false, QStringLiteral("OK")),
              QStringLiteral("Sent, but not acknowledged: \"OK\""));
    EXPECT_EQ(screens::quickReplyFailureText(false, true, QStringLiteral("OK")), QStringLiteral("Not sent: \"OK\""));
    EXPECT_EQ(screens::quickReplyFailureText(false, false, QStringLiteral("OK")),
              QStringLiteral("Not sent, and not acknowledged: \"OK\""));
    // Nothing failed, so there is no text to show.
    EXPECT_TRUE(screens::quickReplyFailureText(true, true, QStringLiteral("OK")).isEmpty());

    // Given labels win, even empty; replies customized to none offer none.
    const models::QuickReplySet none(QStringList(), {}, {}, true);
    EXPECT_EQ(screens::boardReplyLabels(QStringList(), true, {}, models::ThemePack::classicDim), QStringList());
    EXPECT_TRUE(screens::boardReplyLabels(std::nullopt, true, none, models::ThemePack::classicDim).isEmpty());
    // This call and the next differ just in the flag: with the same default reply set, false
    // offers no labels and true offers some.
    EXPECT_TRUE(screens::boardReplyLabels(std::nullopt, false, {}, models::ThemePack::classicDim).isEmpty());
    EXPECT_FALSE(screens::boardReplyLabels(std::nullopt, true, {}, models::ThemePack::classicDim).isEmpty());
}

// Runs the board on the admin fixture's service and backend, with a signal store of its own. The
// helpers below put a page in the store, open the screen, and read back which commands reached the
// backend.
struct BoardScreenTest : corvane::testing::AdminScreenFixture {
    // Held by pointer so that TearDown can end it between the window and the base fixture.
    std::unique_ptr<services::SignalStore> store;
    // Id of the page that receivePage sent last; a test that loops over cases gets a new one each
    // time round.
    QString pageId;

    // The base goes first, because the service and its coordinator used here come from it.
    void SetUp() override {
        AdminScreenFixture::SetUp();
        // Automatic retries follow at once, so a test that forces failures doesn't sit through
        // real waits.
        service->waits().retryWait = [](int) { return std::chrono::milliseconds(0); };
        service->session().setSelectedChannels(
            {QString::fromLatin1(TestOffice::masterA), QString::fromLatin1(TestOffice::userChannelA)});
        // The store asks this function for the emergency channel's id, which is not among the
        // selected channels above.
        store = std::make_unique<services::SignalStore>(&service->coordinator(),
                                                        [] { return QString::fromLatin1(TestOffice::emergencyA); });
    }
    // The reverse of the order of use: the screens in the window refer to the store, and the store
    // was given the service's coordinator, so each must go before what it uses.
    void TearDown() override {
        window.reset();
        store.reset();
        AdminScreenFixture::TearDown();
    }

    // A real page on the Hygiene channel, filed in the store.
    void receivePage() {
        // The page is sent through the service first, so that the backend knows its id and can
        // answer commands about it. The same id is then delivered locally as an incoming signal.
        services::PageRequest request;
        request.message = QStringLiteral("Bring gloves");
        request.channelIdOverride = QString::fromLatin1(TestOffice::userChannelA);
        corvane::testing::awaitTask(service->layouts().channelItems());
        const services::PageSendResult sent = corvane::testing::awaitTask(service->sendPage(request));
        // An ASSERT in a helper leaves just the helper; the test that called it goes on, with the
        // failure recorded.
        ASSERT_TRUE(sent.posted);
        pageId = sent.signalId;
        models::SignalFields f;
        f.messageName = QStringLiteral("NotifySignalBroadcasted");
        f.signalId = pageId;
        f.channels = {QString::fromLatin1(TestOffice::userChannelA)};
        f.message = QStringLiteral("Bring gloves");
        // Delivered as another device's page, although this service sent it.
        f.originDeviceId = QStringLiteral("dev-other");
        f.created = models::Timestamp::now();
        // Handed straight to the coordinator, so the test doesn't depend on the backend pushing
        // the page back.
        service->coordinator().deliverSignal(models::NotifySignalBroadcasted(f, pageId));
        ASSERT_TRUE(waitUntil([&] { return !store->signalsFor(f.channels.first()).isEmpty(); }));
    }

    // Pushes a board with one fixed reply label and returns once it has loaded. EXPECT is used
    // because ASSERT can't be used in a function that returns a value.
    screens::BoardScreen* open() {
        screens::BoardScreenOptions options;
        options.replyLabels = QStringList{QStringLiteral("On my way")};
        auto* screen = new screens::BoardScreen(*service, *store, prefs, options);
        push(screen);
        EXPECT_TRUE(waitUntil([&] { return !screen->loading(); }));
        return screen;
    }

    // Recorded requests to the command route that carry the given message name, in the order
    // recorded. They count from the last clearRequests, and failed attempts that reached the
    // backend are included.
    QList<backend::RecordedRequest> commands(const char* name) const {
        QList<backend::RecordedRequest> found;
        for (const auto& request : backend->requestsTo(QStringLiteral("/command")))
            if (request.messageName() == QLatin1String(name)) found << request;
        return found;
    }
    // One id for each reply posted, with repeats kept: the length counts the posts, and the
    // distinct values count the pages. A body that doesn't parse is skipped, and one without the
    // field gives an empty id.
    QStringList replyIds() const {
        QStringList ids;
        for (const auto& request : commands("BroadcastSignal"))
            if (const auto body = backend::parseJson(request.body))
                ids << QString::fromStdString(body->value("SignalId", std::string()));
        return ids;
    }
    bool successfulAck() const { return store->isAcked(pageId); }

    // Clicks the action of the message now showing. The click just starts the retry, so callers
    // wait for the screen's finished signal afterwards.
    void pressRetry() {
        ASSERT_TRUE(messenger->currentView());
        ASSERT_TRUE(messenger->currentView()->actionButton());
        messenger->currentView()->actionButton()->click();
    }
};

TEST_F(BoardScreenTest, ColumnsAreTheSelectedVisibleChannelsWithoutTheEmergencyOne) {
    receivePage();
    auto* screen = open();
    QStringList names;
    for (const auto& c : screen->columns()) names << c.name();
    // The order matters too: the columns are expected in the order in which SetUp selected the
    // channels.
    EXPECT_EQ(names, (QStringList{"Front Desk", "Hygiene"}));
    screens::BoardColumn* hygiene = screen->area()->column(QString::fromLatin1(TestOffice::userChannelA));
    ASSERT_TRUE(hygiene);
    // The one page delivered, not yet acknowledged.
    EXPECT_EQ(hygiene->badge(), 1);
}

// A quick reply has two halves, the reply itself and the acknowledgement of the page. Each case
// fails one half or both, checks the text, then lifts the failure and checks that RETRY repeats
// just what is missing.
TEST_F(BoardScreenTest, QuickReplyOutcomesAndRetryRepeatsOnlyTheFailedHalf) {
    struct Case {
        const char* failing;  // the command forced to fail, or none
        // Outcome expected of the first try; the retry must then bring both to true.
        bool sent, acked;
        const char* text;
    };
    const Case cases[] = {
        {"AcknowledgeSignal", true, false, "Sent, but not acknowledged: \"On my way\""},
        {"BroadcastSignal", false, true, "Not sent: \"On my way\""},
        {"", false, false, "Not sent, and not acknowledged: \"On my way\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        receivePage();
        auto* screen = open();
        // Drops what receivePage and open sent, so the counts below belong to the quick reply
        // alone.
        backend->clearRequests();
        // A rule on the bare route fails every command, so both halves; a rule with "#" and a
        // command name fails that command and lets the other through.
        if (QByteArray(c.failing).isEmpty())
            backend->setRouteRule(QStringLiteral("/command"), RouteRule::forceStatus(500));
        else
            backend->setRouteRule(QStringLiteral("/command#") + QLatin1String(c.failing), RouteRule::forceStatus(500));
        // Set up before the reply starts, so the signal can't be missed.
        QSignalSpy finished(screen, &screens::BoardScreen::quickReplyFinished);
        // A copy, so later changes to the store don't touch the page being answered.
        const models::NotifySignalBroadcasted page =
            store->signalsFor(QString::fromLatin1(TestOffice::userChannelA)).first();
        platform::startUnawaited(screen->sendQuickReply(QStringLiteral("On my way"), page, true,
                                                        QString::fromLatin1(TestOffice::userChannelA)),
                                 QStringLiteral("test"));
        ASSERT_TRUE(corvane::testing::waitForCount(finished, 1));
        EXPECT_EQ(finished.first().at(0).toBool(), c.sent);
        EXPECT_EQ(finished.first().at(1).toBool(), c.acked);
        ASSERT_TRUE(waitUntil([&] { return messenger->currentText() == QLatin1String(c.text); }));
        // Taken after the first try has finished. The retry is judged by growth from these counts,
        // not by exact numbers, so automatic repeats within a try don't matter.
        const QStringList failedIds = replyIds();
        const qsizetype acksBefore = commands("AcknowledgeSignal").size();
        const qsizetype sendsBefore = failedIds.size();

        backend->clearRouteRules();
        // Empties the spy, so that first() below reads the retry's outcome and not the first
        // try's.
        finished.clear();
        pressRetry();
        ASSERT_TRUE(corvane::testing::waitForCount(finished, 1));
        EXPECT_TRUE(finished.first().at(0).toBool());
        EXPECT_TRUE(finished.first().at(1).toBool());
        // Only what failed went again.
        EXPECT_EQ(commands("AcknowledgeSignal").size() > acksBefore, !c.acked);
        // With "AcknowledgeSignal" failing the reply was sent, so no new one may appear; with
        // "BroadcastSignal" failing the count must grow.
        EXPECT_EQ(replyIds().size() > sendsBefore, !c.sent);
        // A reply sent again is the same page, never a second one.
        const QStringList ids = replyIds();
        // The set folds repeats together: a reply posted in both tries under one id gives a size
        // of 1, a new id on RETRY would give 2.
        EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.isEmpty() ? 0 : 1) << ids.join(',').toStdString();
        // The next case pushes its own screen, so this one must be gone, animation included, and
        // its message cleared, or the old text could be taken for the new.
        navigator->pop();
        waitUntil([&] { return !navigator->isAnimating(); });
        messenger->clear();
    }
}

// A 403 to this computer's own command means the backend ended its session: the bar says so,
// offers no RETRY that could only fail, and the refused command is posted once.
TEST_F(BoardScreenTest, AFailureTheBackendAnswersAsTheSessionEndedOffersNoRetry) {
    struct Case {
        // The command answered with 403; other commands go through.
        const char* refused;
        bool byCard;  // the card's own acknowledgement, else a quick reply with its acknowledgement
        QString text;
    };
    const Case cases[] = {
        {"BroadcastSignal", false, QStringLiteral("Not sent: \"On my way\". The session ended")},
        {"AcknowledgeSignal", false, QStringLiteral("Sent, but not acknowledged: \"On my way\". The session ended")},
        {"AcknowledgeSignal", true, screens::BoardScreen::kAckSessionEndedText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        receivePage();
        auto* screen = open();
        backend->clearRequests();
        backend->setRouteRule(QStringLiteral("/command#") + QLatin1String(c.refused), RouteRule::forceStatus(403));
        const models::NotifySignalBroadcasted page =
            store->signalsFor(QString::fromLatin1(TestOffice::userChannelA)).first();
        // The card's own acknowledgement reports through ackFinished, a quick reply through
        // quickReplyFinished, so each path waits on its own signal.
        if (c.byCard) {
            screens::BoardColumn* hygiene = screen->area()->column(QString::fromLatin1(TestOffice::userChannelA));
            ASSERT_TRUE(hygiene && !hygiene->cards().isEmpty());
            auto* ack = hygiene->cards().first()->findChild<QWidget*>(QStringLiteral("board-card-ack"));
            ASSERT_TRUE(ack);
            QSignalSpy acked(screen, &screens::BoardScreen::ackFinished);
            QTest::mouseClick(ack, Qt::LeftButton);
            ASSERT_TRUE(corvane::testing::waitForCount(acked, 1));
            EXPECT_FALSE(acked.first().first().toBool());
        } else {
            QSignalSpy finished(screen, &screens::BoardScreen::quickReplyFinished);
            platform::startUnawaited(screen->sendQuickReply(QStringLiteral("On my way"), page, true,
                                                            QString::fromLatin1(TestOffice::userChannelA)),
                                     QStringLiteral("test"));
            ASSERT_TRUE(corvane::testing::waitForCount(finished, 1));
        }
        // Waited for, because the text may show after the finished signal.
        ASSERT_TRUE(waitUntil([&] { return messenger->currentText() == c.text; }))
            << messenger->currentText().toStdString();
        ASSERT_TRUE(messenger->currentView());
        EXPECT_EQ(messenger->currentView()->actionButton(), nullptr) << "no RETRY";
        // An exact count here, unlike the growth checked for status 500: a 403 must not set off an
        // automatic retry either.
        EXPECT_EQ(commands(c.refused).size(), 1) << "posted once";
        // Lifted before the next case, whose receivePage has to get a page through the same
        // command route.
        backend->clearRouteRules();
        navigator->pop();
        waitUntil([&] { return !navigator->isAnimating(); });
        messenger->clear();
    }
}

// The reply must go out on the card's channel, so it first has to switch the send channel there.
// If that switch fails, the reply is dropped rather than sent on the channel still active.
TEST_F(BoardScreenTest, AFailedSwitchToTheSheetsChannelSendsNothing) {
    receivePage();
    auto* screen = open();
    // The send channel is another one; switching to the card's channel fails.
    ASSERT_TRUE(corvane::testing::awaitTask(
        service->setActiveChannel(corvane::testing::testPass(), QString::fromLatin1(TestOffice::masterA))));
    backend->clearRequests();
    // Set after the switch above, which has to succeed for the test to start on another channel.
    backend->setRouteRule(QStringLiteral("/command#SetActiveChannel"), RouteRule::forceStatus(500));
    QSignalSpy finished(screen, &screens::BoardScreen::quickReplyFinished);
    const models::NotifySignalBroadcasted page =
        store->signalsFor(QString::fromLatin1(TestOffice::userChannelA)).first();
    platform::startUnawaited(
        screen->sendQuickReply(QStringLiteral("On my way"), page, true, QString::fromLatin1(TestOffice::userChannelA)),
        QStringLiteral("test"));
    ASSERT_TRUE(corvane::testing::waitForCount(finished, 1));
    EXPECT_FALSE(finished.first().at(0).toBool());
    EXPECT_TRUE(commands("BroadcastSignal").isEmpty()) << "nothing went to another channel";
    // The text speaks of the reply alone, which is the wording for a page that was acknowledged:
    // the failed switch holds back the reply, not the acknowledgement.
    EXPECT_TRUE(waitUntil([&] { return messenger->currentText() == QStringLiteral("Not sent: \"On my way\""); }));
}

TEST_F(BoardScreenTest, TappingACardOpensTheSheetOnItsChannelAndAcknowledges) {
    receivePage();
    auto* screen = open();
    screens::BoardColumn* hygiene = screen->area()->column(QString::fromLatin1(TestOffice::userChannelA));
    ASSERT_TRUE(hygiene && !hygiene->cards().isEmpty());
    // Copied from the card, because the cards may be rebuilt while the sheet is open.
    const models::NotifySignalBroadcasted page = hygiene->cards().first()->state().page;
    // Started without waiting for its end; the test watches for the sheet instead and works on it
    // while it is open.
    platform::startUnawaited(screen->onTapCard(page, hygiene->channel()), QStringLiteral("test"));
    ASSERT_TRUE(waitUntil([&] { return screen->sheet() != nullptr; }));
    // Opening the sheet has already moved the send channel to the card's, before any reply is
    // chosen.
    EXPECT_EQ(service->sendChannelId(), std::optional<QString>(QString::fromLatin1(TestOffice::userChannelA)));
    EXPECT_EQ(screen->sheet()->replies(), QStringList{QStringLiteral("On my way")});
    QSignalSpy acked(screen, &screens::BoardScreen::ackFinished);
    auto* ack = screen->sheet()->findChild<widgets::CorvButton*>(QStringLiteral("board-sheet-ack"));
    ASSERT_TRUE(ack);
    QTest::mouseClick(ack, Qt::LeftButton);
    ASSERT_TRUE(corvane::testing::waitForCount(acked, 1));
    EXPECT_TRUE(acked.first().first().toBool());
    EXPECT_EQ(commands("AcknowledgeSignal").size(), 1);
}

// By keyboard: the card's ✓ by Space acknowledges once; the cards are rebuilt and the
// focus rests on the board, not on nothing, so Space, Enter, Space, Enter acknowledge,
// send, open and leave nothing.
TEST_F(BoardScreenTest, AcknowledgeBySpaceLeavesTheFocusOnTheBoardAndTheNextKeysDoNothing) {
    receivePage();
    auto* screen = open();
    screens::BoardColumn* hygiene = screen->area()->column(QString::fromLatin1(TestOffice::userChannelA));
    ASSERT_TRUE(hygiene && !hygiene->cards().isEmpty());
    auto* ack = hygiene->cards().first()->findChild<QWidget*>(QStringLiteral("board-card-ack"));
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->accessibleName(), QStringLiteral("Acknowledge"));
    // A widget reports focus just while its window is the active one, so without this the wait for
    // hasFocus below would fail.
    QApplication::setActiveWindow(window.get());
    ack->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return ack->hasFocus(); }));
    const int depth = navigator->depth();

    // Sent to the window and not to the button, so Qt passes the key to whatever holds the focus,
    // as with a real keyboard. The same holds for the keys in the loop below.
    QTest::keyClick(window->windowHandle(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return commands("AcknowledgeSignal").size() == 1; }));
    ASSERT_TRUE(corvane::testing::settle());
    // Counts commands of every kind, so that a stray reply or channel switch would show as well as
    // a second acknowledgement.
    const qsizetype sent = backend->requestsTo(QStringLiteral("/command")).size();
    // Asked for anew, since the button pressed above may be gone with its card.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus) << "the focus is on something";
    EXPECT_FALSE(ui::FocusGuard::isActing(focus)) << focus->objectName().toStdString();
    // Space and Enter can set off different things, so both are tried, and twice, in case the
    // first pair moves the focus. Settling after each key lets its effect show before the next.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Space, Qt::Key_Return}) {
        QTest::keyClick(window->windowHandle(), key);
        ASSERT_TRUE(corvane::testing::settle());
    }
    EXPECT_EQ(backend->requestsTo(QStringLiteral("/command")).size(), sent) << "nothing more sent";
    EXPECT_EQ(screen->sheet(), nullptr) << "nothing opened";
    // Checked along with the depth: one screen replaced by another would leave the depth
    // unchanged.
    EXPECT_EQ(navigator->current(), screen) << "nothing closed";
    EXPECT_EQ(navigator->depth(), depth);
}

}  // namespace
