// Sending from the board against the local backend: what the backend records,
// the failure bar and RETRY under the same signal id, and picks to page.

#include "screens/main/board/board_actions.h"
#include "screens/main/board/board_fixture.h"
#include "services/stores/device_choice_stores.h"
#include "support/wait_until.h"
#include "ui/snack_bar_view.h"
#include "widgets/corv_button.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

using namespace corvane;
using corvane::screens::BoardPane;
using corvane::screens::BoardSendController;
using corvane::testing::TestOffice;

namespace {

// The tests send through a whole pane and then compare three things: the commands the backend
// recorded, the text the messenger shows and what is left of the selection. The pane is destroyed
// before the base fixture drops the messenger and the service it points to.
struct BoardSendTest : corvane::testing::BoardFixture {
    std::unique_ptr<BoardPane> pane;

    void TearDown() override {
        pane.reset();
        BoardFixture::TearDown();
    }

    // A pane on the office board, its layout applied.
    void openPane(std::function<void(screens::BoardPaneDeps&)> adjust = {}) {
        // Done before the pane starts, so that its first load already finds the buttons.
        giveLayoutButtons();
        screens::BoardPaneDeps deps = paneDeps();
        if (adjust) adjust(deps);
        // This pane is not shown, unlike the one in the pane tests. Visibility of its buttons is
        // therefore asked with isVisibleTo(), as isVisible() would be false throughout.
        pane = std::make_unique<BoardPane>(std::move(deps));
        pane->resize(1000, 700);
        pane->start();
        // A layout alone is not enough: a stale one may be a kept copy, and the tests need the one
        // just loaded.
        ASSERT_TRUE(corvane::testing::waitUntil(
            [&] { return pane->layoutController().layout() && !pane->layoutController().layoutStale(); }));
        ASSERT_EQ(pane->areaPage(), "board");
    }

    // The messenger shows that text (bars leave and come in on the event loop).
    bool waitForText(const QString& text) {
        return corvane::testing::waitUntil([&] { return messenger->currentText() == text; });
    }

    // A coroutine without a wait, so that completeAnswer can hand back a task whose result is
    // already there.
    static QCoro::Task<bool> answerWith(bool acknowledged) { co_return acknowledged; }

    static QStringList strings(const models::Json& array) {
        QStringList out;
        for (const auto& v : array) out << QString::fromStdString(v.get<std::string>());
        return out;
    }
    // Collects one field, such as "Value" or "Sound", from each composed entry. The posted order
    // is kept, so comparing the lists checks the order too.
    static QStringList composed(const models::Json& body, const char* key) {
        QStringList out;
        for (const auto& item : body["ComposedMessage"]) out << QString::fromStdString(item[key].get<std::string>());
        return out;
    }
};

}  // namespace

// All rows run on one pane. Each needs the send before it to have cleared the picks, which the end
// of the loop checks.
TEST_F(BoardSendTest, PicksBecomeThePageTheBackendRecords) {
    openPane();
    // Set and item are indexes into the office sets: {2, 0} is a tap on Room 1, and {1, 1, true} a
    // long press on Call.
    struct Tap {
        int set;
        int item;
        bool longPress = false;
    };
    struct Row {
        const char* name;
        QList<Tap> taps;
        bool multipleRooms;
        QString message;
        QStringList values;
        QStringList sounds;
    };
    // In the first row the taps go Where, Who, What, yet the message reads Who, What, Where. Two
    // rooms keep the order of the taps: Room 2 comes first with its sound "8", and Room 1 follows
    // with "none". Two What picks are joined with a comma into one value with one sound.
    const Row rows[] = {
        {"who, what, where in board order",
         {{2, 0}, {0, 0}, {1, 0}},
         false,
         "Dr. Lee Please come Room 1",
         {"Dr. Lee", "Please come", "Room 1"},
         {"2", "none", "7"}},
        {"a second tap unpicks", {{0, 0}, {0, 0}, {1, 1}}, false, "Call", {"Call"}, {"none"}},
        {"a tap replaces the pick of its purpose", {{0, 0}, {0, 1}}, false, "Nurse", {"Nurse"}, {"3"}},
        {"two what picks make one value",
         {{1, 0}, {1, 1, true}},
         false,
         "Please come, Call",
         {"Please come, Call"},
         {"none"}},
        {"two rooms are two values, the first with the sound",
         {{2, 1}, {2, 0, true}},
         true,
         "Room 2 Room 1",
         {"Room 2", "Room 1"},
         {"8", "none"}},
        {"a room long press does nothing without several rooms",
         {{2, 1}, {2, 0, true}},
         false,
         "Room 2",
         {"Room 2"},
         {"8"}},
        {"blank picks are left out", {{1, 2}, {0, 1}}, false, "Nurse", {"Nurse"}, {"3"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set for each row, because the pane is reused and the setting of the row before would
        // carry over.
        pane->setMultipleRooms(row.multipleRooms);
        const auto& sets = pane->board().itemSets();
        for (const Tap& tap : row.taps) {
            // The label is read from the board at the same indexes, so the label and index passed
            // on always belong together.
            const QString label = sets[tap.set].items()[tap.item].value();
            if (tap.longPress)
                pane->addSelect(tap.set, label, tap.item);
            else
                pane->select(tap.set, label, tap.item);
        }
        EXPECT_EQ(pane->selection().composeText(), row.message);
        // Commands of earlier rows stay in the record, so the check is for one more than before
        // and not for a total.
        const qsizetype before = commands(QStringLiteral("BroadcastSignal")).size();
        pane->pressSend();
        // The send ends on the event loop. Until it has, neither the record nor the cleared picks
        // can be relied on.
        ASSERT_TRUE(waitSent(pane->sendController()));
        ASSERT_EQ(commands(QStringLiteral("BroadcastSignal")).size(), before + 1);
        const models::Json body = *lastBroadcast();
        EXPECT_EQ(QString::fromStdString(body["Message"].get<std::string>()), row.message);
        EXPECT_EQ(composed(body, "Value"), row.values);
        EXPECT_EQ(composed(body, "Sound"), row.sounds);
        EXPECT_EQ(strings(body["ChannelIds"]), QStringList{kMaster});
        // Sent: picks and text are cleared, the note says so.
        EXPECT_FALSE(pane->selection().anyPick());
        EXPECT_TRUE(pane->selection().composeText().isEmpty());
        EXPECT_TRUE(waitForText("Sent"));
    }
}

TEST_F(BoardSendTest, AnEmptyMessageSendsNothing) {
    openPane();
    pane->pressSend();
    // The note is there as soon as pressSend() returns, as no request has to be waited for.
    EXPECT_EQ(messenger->currentText(), BoardSendController::kEmptyNote);
    EXPECT_TRUE(commands(QStringLiteral("BroadcastSignal")).isEmpty());
}

// To those who receive it, a failed page and its retry are one page: all the posts carry the same
// signal id, and only a page sent afterwards gets a new one.
TEST_F(BoardSendTest, RetryAfterAFailedSendSendsTheSamePageUnderOneSignalId) {
    openPane();
    // Every post of the first send answers 500 (a page is posted up to three times).
    failCommand("BroadcastSignal", 3);
    pane->select(0, QStringLiteral("Dr. Lee"), 0);
    pane->pressSend();
    ASSERT_TRUE(waitSent(pane->sendController()));

    const auto failed = commands(QStringLiteral("BroadcastSignal"));
    // One press leads to three posts, and the failure bar is checked when the last of them has
    // failed.
    ASSERT_EQ(failed.size(), 3);
    ASSERT_EQ(messenger->currentText(), BoardSendController::kFailedText);
    ASSERT_TRUE(pane->sendController().failureBarShowing());
    ASSERT_TRUE(messenger->currentView());
    EXPECT_EQ(messenger->currentView()->objectName(), BoardSendController::kFailureBarKey);
    // Nothing is cleared.
    EXPECT_EQ(pane->selection().composeText(), "Dr. Lee");
    EXPECT_TRUE(pane->selection().anyPick());

    // RETRY: the backend answers 200 now.
    QPushButton* retry = messenger->currentView()->actionButton();
    ASSERT_TRUE(retry);
    EXPECT_EQ(retry->text(), "RETRY");
    retry->click();
    ASSERT_TRUE(waitSent(pane->sendController()));

    const auto all = commands(QStringLiteral("BroadcastSignal"));
    // The three failed posts and the one from RETRY: 3 + 1 = 4.
    ASSERT_EQ(all.size(), 4);
    // A set drops duplicates, so a size of 1 means that the four ids are equal.
    QSet<std::string> ids;
    for (const auto& r : all) ids.insert(bodyOf(r)["SignalId"].get<std::string>());
    EXPECT_EQ(ids.size(), 1) << "every post carries the one signal id";
    // The peers were told of one page only.
    QSet<QString> peerIds;
    for (const auto& p : peerPages) peerIds.insert(p.signalId());
    EXPECT_EQ(peerIds.size(), 1);
    EXPECT_FALSE(pane->sendController().failedPage());
    EXPECT_FALSE(pane->selection().anyPick());
    EXPECT_TRUE(waitForText("Sent"));

    // The next page is a new one.
    pane->select(0, QStringLiteral("Nurse"), 1);
    pane->pressSend();
    ASSERT_TRUE(waitSent(pane->sendController()));
    // The id must not outlive the page it was made for: once the retry has succeeded, the next
    // send starts with another.
    EXPECT_NE(bodyOf(commands(QStringLiteral("BroadcastSignal")).last())["SignalId"], *ids.begin());
}

// A page refused 403 means the backend ended this computer's session: the bar says so, offers no
// RETRY that could only fail, and the page is posted once.
TEST_F(BoardSendTest, APageTheBackendRefusesAsTheSessionEndedOffersNoRetry) {
    openPane();
    // The part after "#" names the command, so the rule is for page posts and not for the other
    // commands on this route.
    backend->setRouteRule(QStringLiteral("/command#BroadcastSignal"), corvane::backend::RouteRule::forceStatus(403));
    pane->select(0, QStringLiteral("Dr. Lee"), 0);
    pane->pressSend();
    ASSERT_TRUE(waitSent(pane->sendController()));
    // One post and not three: a 403 is not repeated the way a 500 is.
    EXPECT_EQ(commands(QStringLiteral("BroadcastSignal")).size(), 1);
    EXPECT_TRUE(waitForText(BoardSendController::kSessionEndedText));
    EXPECT_FALSE(pane->sendController().failureBarShowing());
    ASSERT_TRUE(messenger->currentView());
    // A bar is showing, as checked just above, but it has no button to press.
    EXPECT_EQ(messenger->currentView()->actionButton(), nullptr) << "no RETRY";
}

// The bar belongs to the fixture's messenger, which outlives the pane, so its button can still be
// clicked when the controller behind it is gone.
TEST_F(BoardSendTest, ARetryPressedAfterTheBoardIsGoneIsIgnored) {
    openPane();
    failCommand("BroadcastSignal");
    pane->select(0, QStringLiteral("Dr. Lee"), 0);
    pane->pressSend();
    ASSERT_TRUE(waitSent(pane->sendController()));
    ASSERT_TRUE(messenger->currentView());
    QPushButton* retry = messenger->currentView()->actionButton();
    pane.reset();
    const qsizetype before = commands(QStringLiteral("BroadcastSignal")).size();
    retry->click();
    // Gives a send started by the click time to reach the backend; comparing the counts at once
    // could miss it.
    ASSERT_TRUE(corvane::testing::settle());
    EXPECT_EQ(commands(QStringLiteral("BroadcastSignal")).size(), before);
}

TEST_F(BoardSendTest, TheDynamicFlowShowsNextOnAMultiplePickAndSendsOnTheLastStep) {
    services::LayoutPresetStore presets(prefs);
    // Stored for the master channel before the pane opens, so that the first load already picks it
    // up.
    ASSERT_TRUE(presets.setPreset(kMaster, models::LayoutPreset::dynamicFlow).ok());
    openPane();
    ASSERT_EQ(pane->layoutController().preset(), models::LayoutPreset::dynamicFlow);
    auto& selection = pane->selection();
    // Asked again at each step, because the current set changes as the flow moves on.
    const auto stepSet = [&] { return selection.dynamicCurrentSet(); };
    const auto labelAt = [&](int set, int item) { return pane->board().itemSets()[set].items()[item].value(); };

    ASSERT_EQ(models::dynamicOrder(pane->board()).size(), 3);
    // Nothing picked, nothing typed: no Send.
    EXPECT_FALSE(pane->actions()->sendButton()->isVisibleTo(pane.get()));
    // A tap picks and moves on.
    const int first = stepSet();
    pane->select(first, labelAt(first, 0), 0);
    EXPECT_EQ(selection.dynamicStep(), 1);
    // Two picks on a step by long press: "Next" until it is pressed.
    const int second = stepSet();
    pane->addSelect(second, labelAt(second, 0), 0);
    pane->addSelect(second, labelAt(second, 1), 1);
    // A long press does not move on, since more picks may follow on the same step. Two picks leave
    // the step at 1 until Next is pressed.
    EXPECT_EQ(selection.dynamicStep(), 1);
    EXPECT_TRUE(pane->actions()->sendButton()->isVisibleTo(pane.get()));
    EXPECT_EQ(pane->actions()->sendButton()->label(), "Next");
    // Goes through the same call as a send, but with a step still to come it only moves the flow
    // from 1 to 2.
    pane->pressSend();
    EXPECT_EQ(selection.dynamicStep(), 2);
    // A tap on the last step sends at once.
    const qsizetype before = commands(QStringLiteral("BroadcastSignal")).size();
    const int last = stepSet();
    pane->select(last, labelAt(last, 0), 0);
    ASSERT_TRUE(waitSent(pane->sendController()));
    EXPECT_EQ(commands(QStringLiteral("BroadcastSignal")).size(), before + 1);
    // After the send the flow is back at its first step, ready for the next page.
    EXPECT_EQ(selection.dynamicStep(), 0);
}

// The text matches typedAnswer, so sending it also calls completeAnswer, once, and the result of
// that task decides which note is shown.
TEST_F(BoardSendTest, ATypedAnswerIsSentThenNotedByItsAcknowledgement) {
    struct Row {
        const char* name;
        bool acknowledged;
        QString note;
    };
    const Row rows[] = {
        {"acknowledged", true, "Sent: \"On my way\""},
        {"not acknowledged", false, "Sent, but not acknowledged: \"On my way\""},
    };
    giveLayoutButtons();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int completed = 0;
        auto deps = paneDeps();
        deps.send.typedAnswer = [](const QString& message) { return message == "On my way"; };
        const bool acknowledged = row.acknowledged;
        deps.send.completeAnswer = [&completed, acknowledged](QString) {
            ++completed;
            return answerWith(acknowledged);
        };
        pane = std::make_unique<BoardPane>(std::move(deps));
        pane->resize(1000, 700);
        // The pane is not started here: a text set directly is enough to send, without picks from
        // a board.
        pane->selection().setComposeText(QStringLiteral("On my way"));
        pane->pressSend();
        ASSERT_TRUE(waitSent(pane->sendController()));
        EXPECT_EQ(completed, 1);
        EXPECT_TRUE(waitForText(row.note));
        // The pane's deps refer to the counter of this pass of the loop, so the pane must go
        // before the counter does.
        pane.reset();
    }
}

TEST_F(BoardSendTest, AnotherComputerOfTheOfficeReceivesThePage) {
    openPane();
    backend::testing::HubClient other(
        backend->baseUrl(), backend->issueAccessToken(TestOffice::memberA, TestOffice::accountA),
        backend::testing::identityFor(TestOffice::memberA, TestOffice::accountA, QStringLiteral("dev-2")));
    QString why;
    // Connected before the page goes out, so that this second device is there to be told of it.
    ASSERT_TRUE(other.connectToHub(&why)) << why.toStdString();

    pane->select(0, QStringLiteral("Nurse"), 1);
    pane->select(2, QStringLiteral("Room 1"), 0);
    pane->pressSend();
    ASSERT_TRUE(waitSent(pane->sendController()));

    const auto page = other.waitForMessage(QStringLiteral("NotifySignalBroadcasted"), corvane::testing::kSpyWaitMs);
    ASSERT_TRUE(page);
    EXPECT_EQ((*page)["Message"], "Nurse Room 1");
    // The page names the device it came from, which is this fixture's and not the receiver's
    // "dev-2".
    EXPECT_EQ((*page)["OriginDeviceId"], "dev-1");
    EXPECT_EQ((*page)["Channels"], models::Json::array({TestOffice::masterA}));
    // One entry for each of the two picks, Nurse and Room 1.
    EXPECT_EQ((*page)["ComposedMessage"].size(), 2u);
}

// Another screen (setup, the account) covers the main screen while a page is on its
// way: its answer still clears what was sent, and no note shows over the other screen.
TEST_F(BoardSendTest, ASendAnsweredWhileCoveredClearsThePicksWithoutANote) {
    bool shown = true;
    // The hook reads the local each time it is asked, so changing the local later has the effect
    // of covering the board.
    openPane([&shown](screens::BoardPaneDeps& deps) { deps.send.shown = [&shown] { return shown; }; });
    backend->setRouteRule(QStringLiteral("/command#BroadcastSignal"), backend::RouteRule::parkAnswer());
    pane->select(0, QStringLiteral("Dr. Lee"), 0);
    pane->pressSend();
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return backend->parkedAnswers() > 0; }));
    // Changed only once the answer is parked: the page was sent from a visible board, and its
    // answer comes to a covered one.
    shown = false;
    backend->clearRouteRules();
    backend->releaseParkedAnswers();
    ASSERT_TRUE(waitSent(pane->sendController()));
    EXPECT_EQ(commands(QStringLiteral("BroadcastSignal")).size(), 1);
    EXPECT_FALSE(pane->selection().anyPick());
    EXPECT_TRUE(pane->selection().composeText().isEmpty());
    // Notes come in on the event loop, so the absence of one means something only after the loop
    // has settled.
    EXPECT_TRUE(corvane::testing::settle());
    EXPECT_NE(messenger->currentText(), QStringLiteral("Sent"));
}
