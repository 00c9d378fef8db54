// The use-mode room pane and the quick replies over a fake host: the subtitle
// and the state chips per state, the Send button and its hint per picks, a page
// composed in the pane reaching the host with Who and What in their places, the
// room's history in order with its cut-off, and the chip widths.

#include "floor_pane_fixture.h"
#include "support/wait_until.h"
#include "widgets/floor/plan/floor_pane_parts.h"
#include "widgets/floor/plan/floor_pane_texts.h"

#include <gtest/gtest.h>

#include <QApplication>

using namespace corvane;
using namespace corvane::testing;
using corvane::widgets::CorvButton;
using corvane::widgets::floor::PaneStyle;

namespace {

// Each test that shows a pane builds its own floor view over a fake host, selects a room and reads
// the pane back by object name, label and style. Input goes into the data from paneData before
// make(); later changes come through setData, the fixture's clock and timers, or taps. A tap that
// reaches the host leaves one line of text in host->calls, and comparing that list whole also
// catches a call too many. Chip widths and the room's history are checked by direct calls to their
// functions as well. styleOf turns the paneStyle property into the int held against a PaneStyle;
// an unset property reads as 0.
int styleOf(const CorvButton* b) { return b->property("paneStyle").toInt(); }

TEST(FloorRoomPane, ChipWidthsFillTheRowsOfThePane) {
    struct Case {
        double pane;
        double chip;
    };
    // The expected widths agree with taking 30 off the pane and sharing the rest with gaps of 8.
    // 264 leaves 234, and (234 - 8) / 2 = 113 for two chips in a row; 560 leaves 530, and (530 - 3
    // * 8) / 4 = 126.5 for four.
    for (const Case c : {Case{264, 113}, Case{560, 126.5}, Case{220, 91}, Case{400, 181}})
        EXPECT_DOUBLE_EQ(widgets::floor::chipWidth(c.pane), c.chip) << c.pane;
    FloorViewFixture f;
    f.make(paneData(f, false), f.env());
    f.selectRoom("Exam 1");
    QWidget* pane = f.view->paneBody();
    for (auto* chip : shown(pane, "floor-compose-what")) EXPECT_EQ(chip->width(), 113);
    // A Who chip takes a whole row: 234 is two What chips of 113 with the gap of 8 between them.
    // The Send button below has the same width.
    for (auto* chip : shown(pane, "floor-compose-who")) EXPECT_EQ(chip->width(), 234);
    EXPECT_EQ(shown(pane, "floor-send").value(0)->width(), 234);
}

TEST(FloorRoomPane, SubtitleAndStateChipsFollowTheRoomsState) {
    FloorViewFixture f;
    auto in = paneData(f, false);
    // The entry is 12 * 60 = 720 seconds old on the test clock, which the subtitle shows as 12m.
    // Exam 1 gets no entry, so the two rooms cover both forms of the subtitle.
    in.roomStates.insert("Exam 2", models::RoomStateEntry(floorTestNow().addSecs(-12 * 60), "ready", "Ready"));
    f.make(in, f.env());
    f.selectRoom("Exam 1");
    QWidget* pane = f.view->paneBody();
    EXPECT_EQ(textOf(pane, "floor-pane-subtitle"), "Room · no state yet");
    // With no state known, none of the three chips may look selected.
    for (const char* label : {"Ready", "In use", "Blocked"})
        EXPECT_EQ(styleOf(buttonLabelled(pane, label)), int(PaneStyle::normal)) << label;
    f.selectRoom("Exam 2");
    // The pane body fetched for Exam 1 is used again here: selecting another room changes what is
    // inside it, not the body itself. The labels and buttons are looked up anew after each
    // selection.
    EXPECT_EQ(textOf(pane, "floor-pane-subtitle"), "Room · Ready · 12m");
    EXPECT_EQ(styleOf(buttonLabelled(pane, "Ready")), int(PaneStyle::selected));
    // The countdown state shows its timer icon; the others their plain label.
    EXPECT_EQ(shown<QWidget>(pane, "floor-state-chip-timer").size(), 1);
    // Tapping the current state sends it again.
    tapButton(buttonLabelled(pane, "Ready"));
    EXPECT_EQ(f.host->calls, QStringList{"state Exam 2 ready"});
}

TEST(FloorRoomPane, SendButtonAndHintFollowThePicks) {
    struct Case {
        const char* who;
        const char* what;
        const char* label;
        bool enabled;
        const char* hint;
    };
    // The four cases are the four ways to have or lack a Who and a What. Only both together enable
    // the button, and only then do its label and the hint name the picks; one pick alone leaves
    // the same text as none.
    const Case cases[] = {
        {nullptr, nullptr, "Send", false, "Pick who should come and why; the room is the tap."},
        {"Front desk", nullptr, "Send", false, "Pick who should come and why; the room is the tap."},
        {nullptr, "Coffee", "Send", false, "Pick who should come and why; the room is the tap."},
        {"Dr. Bo", "Coffee", "Send  Dr. Bo / Coffee", true,
         "The room is the tap: this sends Dr. Bo / Coffee / Exam 1."},
    };
    for (const Case& c : cases) {
        // A new fixture for each case keeps the picks of one case from counting in the next.
        FloorViewFixture f;
        f.make(paneData(f, false), f.env());
        f.selectRoom("Exam 1");
        QWidget* pane = f.view->paneBody();
        EXPECT_EQ(labelsOf(shown(pane, "floor-compose-who")), (QStringList{"Front desk", "Dr. Bo · Busy"}));
        // The chip reads "Dr. Bo · Busy" while the case names just "Dr. Bo", so the match is by
        // the start of the label. A null who means that no chip is tapped.
        if (c.who)
            for (auto* chip : shown(pane, "floor-compose-who"))
                if (chip->label().startsWith(c.who)) tapButton(chip);
        if (c.what) tapButton(buttonLabelled(pane, c.what));
        CorvButton* send = shown(pane, "floor-send").value(0);
        // value(0) gives null on an empty list, so a missing button ends the test here instead of
        // being dereferenced below.
        ASSERT_NE(send, nullptr);
        EXPECT_EQ(send->label(), c.label);
        EXPECT_EQ(send->isEnabled(), c.enabled);
        EXPECT_EQ(textOf(pane, "floor-send-hint"), c.hint);
        if (c.what) {
            EXPECT_EQ(styleOf(buttonLabelled(pane, c.what)), int(PaneStyle::selected));
        }
        // "Exam" is picked in no case, so it shows the resting style of a What chip, which is
        // secondary where a state chip rests at normal.
        EXPECT_EQ(styleOf(buttonLabelled(pane, "Exam")), int(PaneStyle::secondary));
    }
}

TEST(FloorRoomPane, SendHandsRoomWhoAndWhatAndClosesThePane) {
    FloorViewFixture f;
    f.make(paneData(f, false), f.env());
    f.selectRoom("Exam 2");
    QWidget* pane = f.view->paneBody();
    tapButton(buttonLabelled(pane, "Dr. Bo · Busy"));
    tapButton(buttonLabelled(pane, "Exam"));
    tapButton(shown(pane, "floor-send").value(0));
    EXPECT_EQ(f.host->calls, QStringList{"send Exam 2 / Dr. Bo / Exam"}) << "the bare Who, not its state label";
    // Sending must clear the room and the picked Who as well as hide the pane; a Who left behind
    // would still be picked for the next room.
    EXPECT_FALSE(f.view->selection().selectedName);
    EXPECT_FALSE(f.view->selection().composeWho);
    EXPECT_FALSE(f.view->paneShown());
}

TEST(FloorRoomPane, WithoutComposeOptionsThereIsNoCallSection) {
    FloorViewFixture f;
    auto in = paneData(f, false);
    // The options and the send callback are taken away together. The state section does not depend
    // on them and must remain.
    in.composeOptionsFor = nullptr;
    in.onSendFromPlan = nullptr;
    f.make(in, f.env());
    f.selectRoom("Exam 1");
    EXPECT_TRUE(shown<QWidget>(f.view->paneBody(), "floor-pane-section-CALL · WHO").isEmpty());
    EXPECT_TRUE(shown(f.view->paneBody(), "floor-send").isEmpty());
    EXPECT_EQ(shown<QWidget>(f.view->paneBody(), "floor-pane-section-STATE").size(), 1);
}

TEST(FloorRoomPane, HistoryListsCurrentStaysFirstThenPastOnesLatestFirst) {
    using models::Presence;
    using models::PresenceStop;
    // Every time below counts back from this one instant, so the expected keys can be worked out
    // from the same offsets.
    const models::Timestamp t = floorTestNow();
    QMap<QString, Presence> people;
    // Patient 4 is in Exam 1 now and was there twice before.
    people.insert("p4",
                  Presence({.kind = models::PresenceKind::patient,
                            .n = 4,
                            .room = QStringLiteral("Exam 1"),
                            .since = t.addSecs(-7200),
                            .movedAt = t.addSecs(-600),
                            .trail = {PresenceStop(QStringLiteral("Exam 1"), t.addSecs(-7200), t.addSecs(-6000)),
                                      PresenceStop(QStringLiteral("Exam 2"), t.addSecs(-6000), t.addSecs(-3600)),
                                      PresenceStop(QStringLiteral("Exam 1"), t.addSecs(-3600), t.addSecs(-600))}}));
    // A gone patient's past stay counts too.
    people.insert("p2",
                  Presence({.kind = models::PresenceKind::patient,
                            .n = 2,
                            .since = t.addSecs(-9000),
                            .movedAt = t.addSecs(-100),
                            .gone = true,
                            .trail = {PresenceStop(QStringLiteral("Exam 1"), t.addSecs(-3000), t.addSecs(-100))}}));
    // The reset record lives in the same map as the people and must add no stay to the list.
    people.insert("reset", Presence::reset(t));
    const auto stays = widgets::floor::roomStays(people, "Exam 1");
    QStringList order;
    // A stay without an end is the current one and is written as "now"; a past one carries its
    // start, which tells p4's two past stays in Exam 1 apart. The past starts run 3000, 3600 and
    // 7200 seconds back, and p4's stop in Exam 2 must not appear.
    for (const auto& s : stays) order << s.person.key() + (s.to ? "@" + QString::number(s.from.msecs()) : " now");
    EXPECT_EQ(order, (QStringList{"p4 now", "p2@" + QString::number(t.addSecs(-3000).msecs()),
                                  "p4@" + QString::number(t.addSecs(-3600).msecs()),
                                  "p4@" + QString::number(t.addSecs(-7200).msecs())}));
}

TEST(FloorRoomPane, HistoryShowsFourteenRowsAndCountsTheRest) {
    struct Case {
        int people;
        int rows;
        QString more;
        bool empty;
    };
    // 14 is the last count that fits without a remainder line; 20 people give 14 rows and 20 - 14
    // = 6 more. Nobody at all gives the empty text instead of rows.
    for (const Case& c : {Case{0, 0, {}, true}, Case{14, 14, {}, false}, Case{20, 14, "and 6 more", false}}) {
        FloorViewFixture f;
        auto in = paneData(f, false);
        // The fixture's own people would add to the count, so the map starts empty.
        in.people.clear();
        for (int n = 1; n <= c.people; ++n) in.people.insert("p" + QString::number(n), floorPatient(n, "Exam 2"));
        f.make(in, f.env());
        f.selectRoom("Exam 2");
        QWidget* pane = f.view->paneBody();
        EXPECT_EQ(shown<QWidget>(pane, "floor-history-row").size(), c.rows) << c.people;
        EXPECT_EQ(textOf(pane, "floor-history-more"), c.more);
        EXPECT_EQ(textOf(pane, "floor-history-empty").isEmpty(), !c.empty);
    }
}

TEST(FloorRoomPane, CurrentStayClockRunsWithTheViewsClock) {
    FloorViewFixture f;
    f.make(paneData(f, false), f.env());
    f.selectRoom("Exam 1");
    QWidget* pane = f.view->paneBody();
    const auto rows = shown<QWidget>(pane, "floor-history-row");
    ASSERT_EQ(rows.size(), 1);
    // The label is looked up again at each call, but under the row found at the start: the row has
    // to outlive the tick, with its text updated in place.
    const auto detail = [&] { return rows.first()->findChildren<QLabel*>().value(1)->text(); };
    EXPECT_TRUE(detail().endsWith("· 00:02:00")) << detail().toStdString();
    *f.now = floorTestNow().addSecs(5);
    // The clock is moved before the timers fire, because the tick reads it. Five seconds on the
    // clock against 1000 ms of timer show that the duration comes from the clock: 00:02:00 becomes
    // 00:02:05, not 00:02:01.
    f.timers->advance(1000);
    EXPECT_TRUE(detail().endsWith("· 00:02:05")) << detail().toStdString();
}

TEST(FloorRoomPane, QuickRepliesSitAboveAnyPaneAndAnswerWithTheirLabel) {
    FloorViewFixture f;
    auto in = paneData(f, false);
    in.quickReplyLabels = {"On my way", "2 minutes"};
    f.make(in, f.env());
    EXPECT_TRUE(f.view->paneShown()) << "replies open the pane with nothing selected";
    QWidget* pane = f.view->paneBody();
    EXPECT_EQ(labelsOf(shown(pane, "floor-quick-reply")), (QStringList{"On my way", "2 minutes"}));
    f.selectRoom("Exam 1");
    // Both parts are looked up after the selection, which has to add the room pane without taking
    // the replies away.
    const auto replies = shown<QWidget>(pane, "floor-pane-replies");
    const auto room = shown<QWidget>(pane, "floor-room-pane");
    ASSERT_EQ(replies.size(), 1);
    ASSERT_EQ(room.size(), 1);
    EXPECT_LT(replies.first()->y(), room.first()->y());
    tapButton(buttonLabelled(pane, "2 minutes"));
    // The reply goes out with its label alone; the selected room plays no part in it.
    EXPECT_EQ(f.host->calls, QStringList{"reply 2 minutes"});
}

// A focused reply is found again after the pane is built again only while it answers the
// same page: once another page took that one's place, the focus leaves the replies, so
// the next key answers nothing the user did not aim at.
TEST(FloorRoomPane, AFocusedReplyStaysOnlyWhileItAnswersTheSamePage) {
    FloorViewFixture f;
    auto in = paneData(f, false);
    in.quickReplyLabels = {"On my way", "2 minutes"};
    in.incomingPageId = QStringLiteral("page-a");
    f.make(in, f.env());
    // A widget gets the keyboard focus only in the active window.
    QApplication::setActiveWindow(f.view.get());
    // The focused widget is judged by name and visibility, not by comparing it with the first
    // button, since a rebuilt pane may hold a new button in that place.
    const auto onAReply = [] {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus->objectName() == QStringLiteral("floor-quick-reply") && focus->isVisible();
    };
    QWidget* reply = buttonLabelled(f.view->paneBody(), "On my way");
    ASSERT_TRUE(reply);
    reply->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return reply->hasFocus(); }));
    // The order matters: page-a repeats the page already shown, so the focus must survive, and
    // that kept focus is what page-b then has to take away.
    for (const char* page : {"page-a", "page-b"}) {
        SCOPED_TRACE(page);
        in = paneData(f, false);
        // The labels are the same for both pages, so the page id is all that can tell the replies
        // apart.
        in.quickReplyLabels = {"On my way", "2 minutes"};
        in.incomingPageId = QString::fromLatin1(page);
        f.view->setData(in);
        ASSERT_TRUE(settle());
        EXPECT_EQ(onAReply(), QString::fromLatin1(page) == QStringLiteral("page-a"));
    }
}

}  // namespace
