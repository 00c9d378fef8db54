/*
 * Drives the code that turns pages into patient moves: a sent page can add a patient to the
 * waiting area or place a taken one in a room, and an answered page takes one out. Each test feeds
 * pages in through sent() or pickUp(), then reads the recorder's presence as a short string and
 * the text of the bottom bar. The undo button on that bar is the way back, and the tests check
 * that it refuses when somebody else moved the patient in between. Time is the fixture's clock,
 * moved by later(), so the order of sends and clock steps matters.
 */
#include "screens/main/rooms/patients_from_pages.h"
#include "room_actions_fixture.h"
#include "support/await_task.h"
#include "support/wait_until.h"
#include "ui/snack_bar_view.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>

using namespace corvane;
using corvane::models::Presence;

namespace {

const QString kWaiting = QStringLiteral("Waiting Room");

// Three rooms side by side, 288 wide with gaps of 12. The final true is passed for the Waiting
// Room alone, and that is the room the tests expect patients to be added to and taken from.
models::FloorPlan plan() {
    using models::FloorElement;
    using models::FloorElementKind;
    return models::FloorPlan(
        {FloorElement(kWaiting, FloorElementKind::room, 0, 0, 288, 192, models::FloorDoorSide::south, 0.5, {}, true),
         FloorElement(QStringLiteral("Exam 2"), FloorElementKind::room, 300, 0, 288, 192),
         FloorElement(QStringLiteral("Exam 3"), FloorElementKind::room, 600, 0, 288, 192)});
}

// Builds a received page. The values become the composed items, while the message is passed
// separately because a patient number such as "#2" stands in the text alone and not among the
// values.
models::NotifySignalBroadcasted incoming(const QStringList& values, const QString& message) {
    models::SignalFields f;
    f.signalId = QStringLiteral("in-1");
    f.message = message;
    for (int i = 0; i < values.size(); ++i)
        f.composedMessage.append(models::notifications::LayoutItem(i, values.at(i), QStringLiteral("none"), {}));
    return models::NotifySignalBroadcasted(f, f.signalId);
}

// Adds the page-driven patient logic on top of the room actions fixture and replaces its dialog
// with a scripted answer.
struct PatientsTest : corvane::testing::RoomActionsFixture {
    std::unique_ptr<screens::PatientsFromPages> pages;
    // One entry per question asked, as "room: label, label", so a test can check both that the
    // dialog came up and what it offered.
    QList<QString> askedRooms;
    // Index into the offered choices that the scripted dialog returns; empty stands for "Nobody".
    std::optional<int> whoAnswer;

    // The base SetUp has to run first, since it creates the actions that get the plan and that the
    // pages object is built on.
    void SetUp() override {
        RoomActionsFixture::SetUp();
        actions->setFloorPlan(plan());
        pages = std::make_unique<screens::PatientsFromPages>(*actions);
        pages->setPagesPlacePatients(true);
        // Stands in for the real dialog: it records the question and answers at once, so awaiting
        // a page also covers the choice.
        pages->askWho = [this](QWidget*, QString room,
                               QList<widgets::TakenChoice> choices) -> QCoro::Task<std::optional<int>> {
            QStringList labels;
            for (const auto& c : choices) labels << c.label;
            askedRooms << room + QStringLiteral(": ") + labels.join(QStringLiteral(", "));
            co_return whoAnswer;
        };
        host->show();
    }
    void TearDown() override {
        // Goes before the base TearDown, which destroys the actions this object was built on.
        pages.reset();
        RoomActionsFixture::TearDown();
    }

    void sent(const QStringList& values, const QString& message = {}) {
        // Without a message the text is the values joined by spaces, as for a page made of
        // buttons. Empty values with a message model a typed page.
        const QString text = message.isEmpty() ? values.join(u' ') : message;
        corvane::testing::awaitTask(pages->peopleFromSentSignal(text, values));
    }
    void pickUp(const QString& message = QStringLiteral("Ready Waiting Room")) {
        corvane::testing::awaitTask(pages->pickUpFromPage(incoming({QStringLiteral("Ready"), kWaiting}, message)));
    }
    // Where each patient is: "p1@Waiting Room", "p2@gone".
    QString floor() const {
        QStringList out;
        // Staff are skipped. A patient who is gone prints as "gone" whatever room is recorded, and
        // one without a room prints as "-".
        for (const Presence& p : recorder->presence())
            if (p.isPatient()) out << p.key() + u'@' + (p.gone() ? QStringLiteral("gone") : p.room().value_or("-"));
        return out.join(u' ');
    }
    ::testing::AssertionResult barShows(const QString& text) {
        // Polls until the text matches and the bar has finished moving in, so a caller may press
        // its button straight afterwards.
        if (corvane::testing::waitUntil([&] { return messenger->currentText() == text && messenger->isInPlace(); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "showing \"" << messenger->currentText().toStdString() << "\" with "
                                             << messenger->queued() << " queued";
    }
    void pressUndo(const QString& text) {
        // An ASSERT in a helper leaves only the helper: the test records the failure, the click is
        // skipped, and the caller carries on.
        ASSERT_TRUE(barShows(text)) << "showing: " << messenger->currentText().toStdString();
        messenger->currentView()->actionButton()->click();
    }
    // Moves the one clock that the recorder, the people, the bars and the actions all read; no
    // real time passes.
    void later(int seconds) { wall = wall.addSecs(seconds); }
};

}  // namespace

// Follows up to three patients through adding, taking, placing and choosing. The steps share one
// floor, so each expected string depends on all the moves before it.
TEST_F(PatientsTest, SentAndAnsweredPagesAddTakePlaceAndChoosePatients) {
    // Nothing while the account setting is off, nor for a typed page.
    pages->setPagesPlacePatients(false);
    // This page would add a patient if the setting were on; the same values do so further down.
    sent({QStringLiteral("Ready"), kWaiting});
    pages->setPagesPlacePatients(true);
    sent({}, QStringLiteral("Ready Waiting Room"));
    EXPECT_EQ(floor(), QString());
    EXPECT_FALSE(messenger->isShowing());

    // Add: a patient in the waiting area, with an undo bar.
    sent({QStringLiteral("Ready"), kWaiting});
    EXPECT_EQ(floor(), QStringLiteral("p1@Waiting Room"));
    EXPECT_TRUE(barShows(QStringLiteral("Patient #1 added to the Waiting Room.")));
    EXPECT_TRUE(bars->undoBarLive());
    // The same page again: a second patient, and a hint about the first.
    later(60);
    // Patient #1 is still waiting, so the page could be a reminder about them. It adds a second
    // patient all the same and leaves the decision to the undo button.
    sent({QStringLiteral("Ready"), kWaiting});
    EXPECT_EQ(floor(), QStringLiteral("p1@Waiting Room p2@Waiting Room"));
    EXPECT_TRUE(barShows(QStringLiteral(
        "Patient #2 added to the Waiting Room. Patient #1 is still waiting: Undo if this was a reminder.")));
    EXPECT_EQ(pages->addedHere().size(), 2);

    // Take: a going answer to a page for the waiting area takes the one named, else the first in.
    later(60);
    // The text names #2, so p2 is taken although p1 came in first.
    pickUp(QStringLiteral("Ready #2 Waiting Room"));
    EXPECT_EQ(floor(), QStringLiteral("p1@Waiting Room p2@gone"));
    EXPECT_TRUE(barShows(QStringLiteral("Patient #2 taken from the Waiting Room")));
    ASSERT_EQ(pages->takenPatients().size(), 1);

    // Place: the page that says the patient was brought puts the taken one in the room.
    later(60);
    // Exactly one patient is in the taken list, so they are placed without a question. The values
    // name Exam 2 and not the waiting area, which makes this a placement instead of an addition.
    sent({QStringLiteral("Ready"), QStringLiteral("Exam 2")});
    EXPECT_EQ(floor(), QStringLiteral("p1@Waiting Room p2@Exam 2"));
    EXPECT_TRUE(barShows(QStringLiteral("Patient #2 put in Exam 2.")));
    EXPECT_TRUE(pages->pendingTaken().contains(QStringLiteral("Exam 2")));
    EXPECT_TRUE(pages->takenPatients().isEmpty());
    EXPECT_EQ(stateOf(QStringLiteral("Exam 2")), QStringLiteral("inUse/Patient in"));

    // Choose: with two taken since, the dialog asks; "Nobody" moves no one.
    later(60);
    // A minute has passed on the clock since the last bar, well beyond the eight seconds an undo
    // bar counts as live.
    sent({QStringLiteral("Ready"), kWaiting});  // p3
    ASSERT_TRUE(barShows(QStringLiteral(
        "Patient #3 added to the Waiting Room. Patient #1 is still waiting: Undo if this was a reminder.")));
    later(60);
    // No number in the text this time, so the choice falls to the order of arrival: p1, and then
    // p3 at the next pickup.
    pickUp();  // p1, in first
    ASSERT_TRUE(barShows(QStringLiteral("Patient #1 taken from the Waiting Room")));
    later(60);
    pickUp();  // p3
    ASSERT_TRUE(barShows(QStringLiteral("Patient #3 taken from the Waiting Room")));
    EXPECT_EQ(floor(), QStringLiteral("p1@gone p2@Exam 2 p3@gone"));
    later(60);
    // An empty answer leaves both patients in the taken list, which is why the same page can ask
    // again below.
    whoAnswer.reset();
    sent({QStringLiteral("Ready"), QStringLiteral("Exam 3")});
    ASSERT_EQ(askedRooms.size(), 1);
    EXPECT_EQ(askedRooms.last(), QStringLiteral("Exam 3: Patient #1, Patient #3"));
    EXPECT_EQ(floor(), QStringLiteral("p1@gone p2@Exam 2 p3@gone"));
    // Index 1 is the second of the two choices, Patient #1 and Patient #3, so p3 goes to Exam 3
    // and p1 stays gone.
    whoAnswer = 1;
    sent({QStringLiteral("Ready"), QStringLiteral("Exam 3")});
    EXPECT_EQ(floor(), QStringLiteral("p1@gone p2@Exam 2 p3@Exam 3"));
    EXPECT_TRUE(barShows(QStringLiteral("Patient #3 put in Exam 3.")));

    // Every move went out as a page.
    for (const QString& page : sentPages())
        EXPECT_TRUE(page.contains(QStringLiteral("presence")) || page.contains(QStringLiteral("status;id=")))
            << page.toStdString();
}

// Runs three patients through undo after an addition, a pickup and a placement, both with and
// without a move by someone else in between. A refused undo must leave the floor alone and say
// why.
TEST_F(PatientsTest, UndoReversesOnlyWhatNobodyChangedSinceAndAPickupUndoChecksToo) {
    // Undo an addition.
    sent({QStringLiteral("Ready"), kWaiting});
    pressUndo(QStringLiteral("Patient #1 added to the Waiting Room."));
    // The click only starts the undo, so the result has to be waited for.
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return floor() == QStringLiteral("p1@gone"); }));
    EXPECT_TRUE(pages->addedHere().isEmpty());

    // An addition someone took in the meantime stays taken.
    later(60);
    sent({QStringLiteral("Ready"), kWaiting});  // p2
    // Goes through the room actions and not through the pages object, as a move made by hand
    // would. The addition's bar still offers its undo.
    corvane::testing::awaitTask(actions->moveFromCard(*presence(QStringLiteral("p2")), QStringLiteral("Exam 3")));
    pressUndo(QStringLiteral("Patient #2 added to the Waiting Room."));
    EXPECT_TRUE(barShows(QStringLiteral("Patient #2 was already taken.")));
    EXPECT_EQ(presence(QStringLiteral("p2"))->room(), QStringLiteral("Exam 3"));

    // Undo a pickup: the patient is back in the waiting area.
    later(60);
    sent({QStringLiteral("Ready"), kWaiting});  // p3
    // No hint about a reminder here: p1 is gone and p2 is in Exam 3, so nobody else is waiting.
    ASSERT_TRUE(barShows(QStringLiteral("Patient #3 added to the Waiting Room.")));
    later(60);
    pickUp(QStringLiteral("Ready #3 Waiting Room"));
    pressUndo(QStringLiteral("Patient #3 taken from the Waiting Room"));
    // Both conditions are needed, since the undo has to clear the gone mark and also give the
    // waiting room back.
    ASSERT_TRUE(corvane::testing::waitUntil(
        [&] { return !presence(QStringLiteral("p3"))->gone() && presence(QStringLiteral("p3"))->room() == kWaiting; }));
    EXPECT_TRUE(pages->takenPatients().isEmpty());

    // A pickup whose patient was placed since is not undone.
    later(60);
    pickUp(QStringLiteral("Ready #3 Waiting Room"));
    ASSERT_TRUE(barShows(QStringLiteral("Patient #3 taken from the Waiting Room")));
    later(60);
    // The undone pickup left no trace in the taken list, so after the second pickup p3 is its one
    // entry and is placed without a question.
    sent({QStringLiteral("Ready"), QStringLiteral("Exam 2")});
    EXPECT_EQ(presence(QStringLiteral("p3"))->room(), QStringLiteral("Exam 2"));

    // Undo a placement: checked out, and the room gets its earlier state back.
    pressUndo(QStringLiteral("Patient #3 put in Exam 2."));
    // Waits for the patient and the room together. Only the id in front of the slash is compared,
    // so the label may be anything.
    ASSERT_TRUE(corvane::testing::waitUntil([&] {
        return presence(QStringLiteral("p3"))->gone() &&
               stateOf(QStringLiteral("Exam 2")).startsWith(QStringLiteral("ready/"));
    })) << stateOf(QStringLiteral("Exam 2")).toStdString();
    EXPECT_FALSE(pages->pendingTaken().contains(QStringLiteral("Exam 2")));
    ASSERT_EQ(pages->takenPatients().size(), 1) << "taken again, so a later page can place them";

    // Place again, move them on, then undo: nothing changes.
    later(60);
    // Works because the undo put p3 back in the taken list; with that list empty there would be
    // nobody to place.
    sent({QStringLiteral("Ready"), QStringLiteral("Exam 2")});
    ASSERT_TRUE(barShows(QStringLiteral("Patient #3 put in Exam 2.")));
    // Makes the placement stale: p3 is now in Exam 3, so undoing the Exam 2 placement would
    // overwrite a newer move.
    corvane::testing::awaitTask(actions->moveFromCard(*presence(QStringLiteral("p3")), QStringLiteral("Exam 3")));
    pressUndo(QStringLiteral("Patient #3 put in Exam 2."));
    EXPECT_TRUE(barShows(QStringLiteral("Patient #3 moved since; nothing changed.")));
    EXPECT_EQ(presence(QStringLiteral("p3"))->room(), QStringLiteral("Exam 3"));
}

// The same refusal for a pickup, but with the competing move written straight into the recorder,
// as if it had arrived from elsewhere, while the pickup's bar is still showing.
TEST_F(PatientsTest, APickupUndoAfterThePatientWasPlacedSaysSoInsteadOfMovingThemBack) {
    sent({QStringLiteral("Ready"), kWaiting});
    later(60);
    pickUp();
    const QString pickupText = QStringLiteral("Patient #1 taken from the Waiting Room");
    ASSERT_TRUE(barShows(pickupText));
    const std::function<void()> undo = [this] {
        // The bar's own action, pressed after the patient was placed elsewhere.
        messenger->currentView()->actionButton()->click();
    };
    // Someone places the patient while the bar still shows.
    Presence placed = *presence(QStringLiteral("p1"));
    // Only the room, the gone mark and the time of the move differ from the taken patient.
    models::Presence::Changes back;
    back.room = QStringLiteral("Exam 3");
    back.gone = false;
    // Thirty seconds after the pickup, which makes this the newer move for anything that compares
    // the two times.
    back.movedAt = placed.movedAt().addSecs(30);
    // Bypasses the pages and the actions, so this step brings up no bar of its own over the
    // pickup's.
    recorder->applyLocalPresence(placed.copyWith(back));
    undo();
    EXPECT_TRUE(barShows(QStringLiteral("Patient #1 moved since; nothing changed.")));
    EXPECT_EQ(presence(QStringLiteral("p1"))->room(), QStringLiteral("Exam 3"));
    EXPECT_FALSE(presence(QStringLiteral("p1"))->gone());
}

// Covers the order of the bars: the patient is added at once, but the chance to undo starts
// counting only when its bar can be seen.
TEST_F(PatientsTest, AnUndoBarWaitsBehindTheFailureBarAndLivesEightSecondsFromItsClosing) {
    ui::SnackBar failure;
    failure.text = QStringLiteral("Send failed. Tap Send to retry");
    failure.duration = ui::kSnackBarPersistentDuration;
    // Together with the persistent duration this keeps the bar up until it is closed explicitly,
    // so the undo bar has to queue.
    failure.persist = true;
    bars->showFailureBar(failure);
    ASSERT_TRUE(barShows(failure.text));

    sent({QStringLiteral("Ready"), kWaiting});
    EXPECT_EQ(floor(), QStringLiteral("p1@Waiting Room"));
    EXPECT_FALSE(bars->undoBarLive()) << "queued behind the failure bar";
    EXPECT_TRUE(bars->undoQueued());
    EXPECT_EQ(messenger->currentText(), failure.text);
    EXPECT_EQ(messenger->queued(), 1);

    // Longer than the eight seconds of an undo bar: a limit counted from the moment of queuing
    // would have run out by now.
    later(20);
    messenger->hideCurrent(ui::SnackBarClosedReason::dismiss);
    EXPECT_TRUE(barShows(QStringLiteral("Patient #1 added to the Waiting Room.")));
    EXPECT_FALSE(bars->failureBarShowing());
    EXPECT_FALSE(bars->undoQueued());
    EXPECT_TRUE(bars->undoBarLive());
    // Counted from the closing. For a page sent at second 0 and a closing at second 20, the undo
    // lasts until second 28 and not until second 8.
    EXPECT_EQ(bars->undoBarUntil(), wall.addSecs(8));
    // Lands exactly on the limit, so the end is exclusive: at eight seconds the bar no longer
    // counts as live.
    later(8);
    EXPECT_FALSE(bars->undoBarLive());

    // A plain note does not push a failure bar away.
    messenger->hideCurrent();
    bars->showFailureBar(failure);
    ASSERT_TRUE(barShows(failure.text));
    bars->showNote(QStringLiteral("Patient #1 is already in Waiting Room."));
    EXPECT_TRUE(corvane::testing::waitUntil([&] { return messenger->currentText() == failure.text; }));
}

// A target needs one staff name and one room. Anything ambiguous or incomplete gives an empty
// result instead of a guess.
TEST_F(PatientsTest, ThePagedTargetIsTheOneStaffMemberAndTheOneRoomOfThePlanThatAPageNames) {
    // The message is empty, so the names can come only from the composed values, checked against
    // the Who column and the plan.
    const auto target = pages->pagedTarget(incoming({QStringLiteral("Ann"), QStringLiteral("Exam 2")}, {}));
    ASSERT_TRUE(target);
    EXPECT_EQ(target->staff, QStringLiteral("Ann"));
    EXPECT_EQ(target->room, QStringLiteral("Exam 2"));
    // Two rooms of the plan are named, so neither is picked.
    EXPECT_FALSE(
        pages->pagedTarget(incoming({QStringLiteral("Ann"), QStringLiteral("Exam 2"), QStringLiteral("Exam 3")}, {})));
    // A room without a staff name is not enough either.
    EXPECT_FALSE(pages->pagedTarget(incoming({QStringLiteral("Exam 2")}, {})));
}
