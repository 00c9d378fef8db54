/*
 * Tests the room and people actions together with the two widgets that use them, the band of cards
 * and the picker. The first tests check pure layout and wording by numbers. The others run an
 * action, or click the button for it, and compare three results: the recorder's state here, the
 * pages that reached the backend, and the bar on the window. Awaited actions can be checked at
 * once, while clicks start work that has to be polled for. The last test replays the sent pages
 * into a second recorder to show that they carry the full state.
 */
#include "room_actions_fixture.h"
#include "screens/main/rooms/room_band.h"
#include "screens/main/rooms/room_band_layout.h"
#include "screens/main/rooms/room_picker.h"
#include "support/await_task.h"
#include "support/wait_until.h"
#include "ui/theme/app_theme.h"
#include "widgets/rooms/room_state_card.h"
#include "widgets/rooms/second_ticker.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>

using namespace corvane;
using corvane::models::Presence;
using corvane::models::PresenceKind;
using corvane::models::RoomStateButton;
using corvane::screens::RoomStateActions;

namespace {

using RoomActionsTest = corvane::testing::RoomActionsFixture;

// Falls back to the first button when the id is missing, so the list must not be empty. A wrong id
// shows up later as an unexpected state and not here.
RoomStateButton stateOfList(const QList<RoomStateButton>& list, const QString& id) {
    for (const auto& b : list)
        if (b.id() == id) return b;
    return list.first();
}

// Looks the button up by object name at any depth and gives null when there is none, which the
// tests use to check that something is not offered.
QAbstractButton* buttonIn(QWidget* root, const QString& key) { return root->findChild<QAbstractButton*>(key); }

}  // namespace

// Pins the card grid to worked numbers: the width decides the columns, and the two options decide
// the card height.
TEST(RoomBandLayout, CardsWrapInColumnsOf158AndTheirHeightFollowsTheOptions) {
    struct Case {
        double width;
        int rooms;
        bool fill;
        bool last;
        int columns;
        double cardWidth;
        int cardHeight;
    };
    // Five cards in 800 share what four gaps of 8 leave: 768 / 5 = 153.6. The heights combine: 164
    // is the plain card, timer fill lowers it to 128, and the last signal adds 50 to either,
    // giving 214 and 178. With no rooms there is still one column, so the width is never divided
    // by zero.
    const Case cases[] = {
        {800, 10, false, false, 5, (800 - 4 * 8) / 5.0, 164},
        {800, 2, false, false, 2, (800 - 8) / 2.0, 164},  // cut to the rooms
        {100, 3, true, false, 1, 100, 128},               // nothing fits: one column
        {316, 4, true, true, 2, 154, 178},                // fill plus last signal
        {800, 0, false, true, 1, 800, 214},
    };
    for (const Case& c : cases) {
        const auto g = screens::roomBandGeometry(c.width, c.rooms, c.fill, c.last);
        EXPECT_EQ(g.columns, c.columns) << c.width;
        EXPECT_DOUBLE_EQ(g.cardWidth, c.cardWidth) << c.width;
        EXPECT_EQ(g.cardHeight, c.cardHeight) << c.width;
    }
    const auto g = screens::roomBandGeometry(316, 4, false, false);
    // Index 3 is the second card of the second row in a grid of two columns: x = 154 + 8 = 162 and
    // y = 164 + 8 = 172.
    EXPECT_EQ(g.cardRect(3), QRectF(162, 172, 154, 164));
    // Three cards in two columns need two rows, so the height is 164 + 8 + 164 = 336.
    EXPECT_DOUBLE_EQ(g.wrapHeight(3), 164 * 2 + 8);
}

// Checks how the picker trades columns against height and when the people section leads.
TEST(RoomPickerLayout, ColumnsAndTheOrderOfTheSectionsFollowTheSpace) {
    struct Case {
        const char* name;
        screens::RoomPickerInputs in;
        int columns;
        int stateColumns;
        int stateHeight;
        bool peopleFirst;
    };
    // The "medium" case in numbers: 500 less 88 and 156 leaves 256. Five buttons of 56 with gaps
    // of 8 need 312 in one column, which is too much, but 184 in two columns.
    const Case cases[] = {
        // Room enough: one column of state buttons fits under the people and the timers.
        {"tall", {700, 2000, false, 5, 0, false, 3, 7, false}, 3, 1, 56, true},
        // Less height: the fewest columns that still fit under people (88) and timers (156).
        {"medium", {700, 500, false, 5, 0, false, 3, 7, false}, 3, 2, 56, true},
        // No fit under the people: the state buttons come first, fitted to the whole height.
        {"short", {700, 200, false, 5, 2, false, 3, 7, false}, 3, 3, 56, false},
        // A chosen person always comes first.
        {"chosen", {700, 200, true, 5, 2, true, 3, 7, false}, 3, 2, 44, true},
        // Unbounded: one column.
        {"unbounded", {300, std::nullopt, true, 6, 1, false, 3, 7, true}, 1, 1, 44, true},
    };
    for (const Case& c : cases) {
        const auto g = screens::roomPickerGeometry(c.in);
        EXPECT_EQ(g.columns, c.columns) << c.name;
        EXPECT_EQ(g.stateColumns, c.stateColumns) << c.name;
        EXPECT_EQ(g.stateButtonHeight, c.stateHeight) << c.name;
        EXPECT_EQ(g.peopleFirst, c.peopleFirst) << c.name;
        // At 700 wide with three columns, two gaps leave 684, so a button is 228 wide.
        EXPECT_DOUBLE_EQ(g.buttonWidth, (c.in.width - (c.columns - 1) * 8) / c.columns) << c.name;
        // Timers get twice as many columns as the other buttons: six at 700 wide, with five gaps,
        // gives 660 / 6 = 110.
        EXPECT_DOUBLE_EQ(g.timerButtonWidth, (c.in.width - (2 * c.columns - 1) * 8) / (2 * c.columns)) << c.name;
    }
    // Two columns would need three rows, 184 high, so three is the smallest number that fits into
    // 130.
    EXPECT_EQ(screens::fitColumns(5, 3, 56, 130.0), std::optional<int>(3));  // 2 rows: 56 + 8 + 56
    // Even the allowed three columns need 120, more than 100, so there is no answer.
    EXPECT_EQ(screens::fitColumns(5, 3, 56, 100.0), std::nullopt);
    // Four columns would still make two rows; only five bring all the buttons into a single row of
    // 56.
    EXPECT_EQ(screens::fitColumns(5, 5, 56, 100.0), std::optional<int>(5));
}

TEST(RoomPickerWords, WaitedWordsCountWholeMinutes) {
    const models::Timestamp moved = models::Timestamp::fromMSecs(1'000'000'000);
    // Both times are the same here, so the cases depend on nothing but the seconds added to them.
    const Presence p(
        {.kind = PresenceKind::patient, .n = 1, .room = QStringLiteral("A"), .since = moved, .movedAt = moved});
    // Minutes are cut off and not rounded: 3599 seconds is still "59m". From an hour on the
    // minutes are always written, even as "0m". A time before the move, as from a clock that runs
    // behind, reads "now" instead of a negative number.
    const std::pair<qint64, const char*> cases[] = {{59, "now"},     {60, "1m"},      {59 * 60 + 59, "59m"},
                                                    {3600, "1h 0m"}, {3900, "1h 5m"}, {-30, "now"}};
    for (const auto& [seconds, words] : cases)
        EXPECT_EQ(screens::waitedWords(p, moved.addSecs(seconds)), QString::fromLatin1(words)) << seconds;
}

// Runs states and timers on two rooms and compares the full list of pages at the end, so an extra
// or missing page fails too.
TEST_F(RoomActionsTest, StatesAndTimersAreAppliedHereAndSentAsRoomStatePages) {
    const QList<RoomStateButton> rooms = actions->roomStateButtonsFor(QStringLiteral("Exam 2"));
    actions->pickRoom(QStringLiteral("Exam 2"));
    // Chosen only to see which actions clear it. No patient p9 exists in this test; the pick holds
    // nothing but the id.
    actions->togglePerson(QStringLiteral("p9"));

    corvane::testing::awaitTask(
        actions->setRoomState(QStringLiteral("Exam 2"), stateOfList(rooms, QStringLiteral("turning"))));
    EXPECT_EQ(stateOf(QStringLiteral("Exam 2")), QStringLiteral("turning/Needs cleaning"));
    EXPECT_EQ(actions->pickedRoom(), std::nullopt);
    EXPECT_EQ(actions->pickedPresenceId(), QStringLiteral("p9")) << "the chosen person survives a state";

    // A timer keeps the state and rides in its id; stopping it sends the bare id again.
    corvane::testing::awaitTask(actions->setRoomTimer(QStringLiteral("Exam 2"), std::chrono::seconds(600)));
    EXPECT_EQ(actions->roomTimerOf(QStringLiteral("Exam 2")), std::chrono::seconds(600));
    // An empty length means stop. The state itself stays, so the page repeats the room's id
    // without the "~t" part.
    corvane::testing::awaitTask(actions->setRoomTimer(QStringLiteral("Exam 2"), std::nullopt));
    EXPECT_EQ(actions->roomTimerOf(QStringLiteral("Exam 2")), std::nullopt);
    // A room without a state gets the timer state.
    corvane::testing::awaitTask(actions->setRoomTimer(QStringLiteral("Exam 3"), std::chrono::seconds(300)));
    EXPECT_EQ(stateOf(QStringLiteral("Exam 3")), QStringLiteral("timer~t300/Timer"));
    // Unlike setting a state, setting a timer also drops the chosen person.
    EXPECT_EQ(actions->pickedPresenceId(), std::nullopt);

    // A custom length comes from the dialog.
    actions->askLength = [](QWidget*, QString title) -> QCoro::Task<std::optional<std::chrono::seconds>> {
        EXPECT_EQ(title, QStringLiteral("Timer for Exam 3"));
        // Takes over from the 300 seconds already running on Exam 3: the last page below says t75
        // with the same timer state.
        co_return std::chrono::seconds(75);
    };
    corvane::testing::awaitTask(actions->customRoomTimer(QStringLiteral("Exam 3")));

    // One page for each of the five calls, in order. The timer pages for Exam 2 keep the words
    // "Needs cleaning", because a timer does not replace a state the room already has.
    EXPECT_EQ(sentPages(), (QStringList{
                               "Exam 2/Needs cleaning | status;id=turning;",
                               "Exam 2/Needs cleaning | status;id=turning~t600;",
                               "Exam 2/Needs cleaning | status;id=turning;",
                               "Exam 3/Timer | status;id=timer~t300;",
                               "Exam 3/Timer | status;id=timer~t75;",
                           }));
    EXPECT_FALSE(messenger->isShowing()) << "no note when every page went out";
}

// A staff name goes through the same setRoomState as a room but makes a second page for the
// person. The rest of the test makes sending fail and checks that the local change stays and the
// bar says who was not told.
TEST_F(RoomActionsTest, AStaffStateAlsoMarksThePersonAndAFailedSendKeepsTheChangeWithARedNote) {
    const QList<RoomStateButton> staff = actions->roomStateButtonsFor(QStringLiteral("Ann"));
    // Guards the index used next: the list for a staff name starts with "free", and the entry
    // after it is the "engaged" one expected in the page.
    ASSERT_EQ(staff.first().id(), QStringLiteral("free"));
    corvane::testing::awaitTask(actions->setRoomState(QStringLiteral("Ann"), staff.at(1)));
    const QStringList pages = sentPages();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages.at(0), QStringLiteral("Ann/With a patient | status;id=engaged;"));
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("presence"))) << pages.at(1).toStdString();
    ASSERT_TRUE(presence(QStringLiteral("s:Ann")));

    // From here on the broadcasts fail, so each step below has to keep its change and show its own
    // note.
    failCommand("BroadcastSignal");
    corvane::testing::awaitTask(actions->setRoomState(QStringLiteral("Exam 2"), staff.first()));
    EXPECT_EQ(stateOf(QStringLiteral("Exam 2")), QStringLiteral("free/Free")) << "kept here";
    EXPECT_EQ(barText(), RoomStateActions::kNotToldState.arg(QStringLiteral("Exam 2")));
    corvane::testing::awaitTask(actions->setRoomTimer(QStringLiteral("Exam 2"), std::chrono::seconds(60)));
    EXPECT_EQ(actions->roomTimerOf(QStringLiteral("Exam 2")), std::chrono::seconds(60));
    // The state note is still up when this one arrives, so the change of bars has to be waited
    // for.
    EXPECT_TRUE(corvane::testing::waitUntil([&] { return barText() == RoomStateActions::kNotToldTimer; }));
    // Exam 2 is "free": the arrival changes no room state, so only the people note shows.
    corvane::testing::awaitTask(actions->addPatientTo(QStringLiteral("Exam 2")));
    EXPECT_TRUE(presence(QStringLiteral("p1"))) << "the patient stays here";
    EXPECT_TRUE(corvane::testing::waitUntil([&] { return barText() == RoomStateActions::kNotToldPeople; }));
    // The colour is checked as well as the words: a failed send uses the shared note colour.
    EXPECT_EQ(messenger->currentView()->background(), ui::sharedMarks().note);
}

// Takes two patients and one staff member through each of the people actions, then checks that all
// the pages were presence or status pages and that no failure note came up.
TEST_F(RoomActionsTest, PeopleActionsMoveRenameSetAndRemoveAndEachSendsAPresencePage) {
    corvane::testing::awaitTask(actions->addPatientTo(QStringLiteral("Exam 2")));
    corvane::testing::awaitTask(actions->addPatientTo(QStringLiteral("Exam 2")));
    ASSERT_TRUE(presence(QStringLiteral("p1")) && presence(QStringLiteral("p2")));
    EXPECT_EQ(actions->peopleIn(QStringLiteral("Exam 2")).size(), 2);
    // Baseline for the page checks at the end, so that the pages for the two additions are left
    // out.
    const qsizetype afterAdding = pageCount();

    corvane::testing::awaitTask(actions->moveFromCard(*presence(QStringLiteral("p1")), QStringLiteral("Exam 3")));
    EXPECT_EQ(presence(QStringLiteral("p1"))->room(), QStringLiteral("Exam 3"));

    const auto patientStates = actions->patientButtons();
    // Any state of the list would do; it is read back by its id, which is what the presence
    // stores.
    corvane::testing::awaitTask(
        actions->setPatientStateFromCard(*presence(QStringLiteral("p1")), patientStates.last()));
    EXPECT_EQ(presence(QStringLiteral("p1"))->state(), patientStates.last().id());

    QString askedTitle;
    // Captures a local by reference, which holds because the call is awaited before that local
    // goes out of scope.
    actions->askLabel = [&askedTitle](QWidget*, QString title, QString) -> QCoro::Task<std::optional<QString>> {
        askedTitle = title;
        co_return QStringLiteral("JD");
    };
    corvane::testing::awaitTask(actions->labelPatient(*presence(QStringLiteral("p1"))));
    EXPECT_EQ(askedTitle, QStringLiteral("Rename Patient #1"));
    EXPECT_EQ(presence(QStringLiteral("p1"))->name(), QStringLiteral("JD"));
    // Cancel changes nothing and sends nothing.
    const qsizetype beforeCancel = pageCount();
    // An empty answer stands for Cancel, as opposed to an answer with empty text.
    actions->askLabel = [](QWidget*, QString, QString) -> QCoro::Task<std::optional<QString>> {
        co_return std::nullopt;
    };
    corvane::testing::awaitTask(actions->labelPatient(*presence(QStringLiteral("p1"))));
    EXPECT_EQ(pageCount(), beforeCancel);

    // Staff in the room leave the plan, patients check out, in the order listed.
    corvane::testing::awaitTask(
        actions->setRoomState(QStringLiteral("Ann"), actions->roomStateButtonsFor("Ann").first()));
    // Puts Ann next to p2, who was left alone in Exam 2 when p1 moved, so the room holds one of
    // each kind.
    corvane::testing::awaitTask(actions->moveFromCard(*presence(QStringLiteral("s:Ann")), QStringLiteral("Exam 2")));
    const QList<Presence> inRoom = actions->peopleIn(QStringLiteral("Exam 2"));
    ASSERT_EQ(inRoom.size(), 2);
    EXPECT_EQ(inRoom.at(0).key(), QStringLiteral("p2")) << "patients first";
    corvane::testing::awaitTask(actions->removeFromRoom(inRoom));
    EXPECT_TRUE(presence(QStringLiteral("p2"))->gone());
    // Removing means two things: a patient is marked gone, while a staff member stays present and
    // only loses the room.
    EXPECT_FALSE(presence(QStringLiteral("s:Ann"))->gone());
    EXPECT_EQ(presence(QStringLiteral("s:Ann"))->room(), std::nullopt);
    // A lower bound and not an exact count, since an action may send a room state page along with
    // its presence page.
    EXPECT_GT(pageCount(), afterAdding + 4);
    for (const QString& page : sentPages().mid(int(afterAdding)))
        EXPECT_TRUE(page.contains(QStringLiteral("presence")) || page.contains(QStringLiteral("status;id=")))
            << page.toStdString();
    EXPECT_FALSE(messenger->isShowing());
}

TEST_F(RoomActionsTest, TheBandShowsACardPerRoomAndATapOpensThePicker) {
    auto ticker = std::make_shared<widgets::SecondTicker>();
    // On the stack although it has a parent: it is destroyed before the host and takes itself out
    // of the host's children, so it is not deleted twice.
    screens::RoomBand band(*actions, ticker, false, host.get());
    band.resize(800, 400);
    host->show();
    // One card for each of the three names in the "Where" column.
    ASSERT_EQ(band.cards().size(), 3);
    EXPECT_TRUE(band.note()->isHidden());
    EXPECT_EQ(band.cards().at(1)->inputs().room, QStringLiteral("Exam 2"));

    actions->setCardOptions(false, true);
    // 128 is the height for timer fill without the last signal, as in the layout table above.
    EXPECT_EQ(band.geometryFor(800).cardHeight, 128);

    widgets::RoomStateCard* card = band.cards().at(1);
    // A tap is a press and a release at the same point inside the card. Both are sent directly to
    // the widget, so the pick is done when sendEvent returns.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), card->mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // The left button is named as the cause but is no longer held, hence NoButton for the buttons
    // still down.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), card->mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(card, &press);
    QCoreApplication::sendEvent(card, &release);
    EXPECT_EQ(actions->pickedRoom(), QStringLiteral("Exam 2"));

    EXPECT_EQ(screens::RoomBand::clashNote({"Lab", "Desk"}),
              QStringLiteral("Not shown: Lab, Desk. Another column has the same name, so a signal cannot say which "
                             "one it meant."));
}

// Clicks through the picker the way a user would. An action closes it, so each step picks the room
// again before it looks for a button.
TEST_F(RoomActionsTest, ThePickerOffersStatesTimersAndPeopleAndItsButtonsSendTheirPages) {
    host->resize(1000, 800);
    screens::RoomPicker picker(*actions, host.get());
    picker.resize(1000, 800);
    host->show();
    actions->pickRoom(QStringLiteral("Exam 2"));
    // With nobody chosen the headings are about the room; once a person is chosen they change to
    // that person, as checked further down.
    EXPECT_EQ(picker.headings(), (QStringList{"In Exam 2", "Set Exam 2 to", "Timer"}));
    EXPECT_TRUE(buttonIn(&picker, QStringLiteral("card-add-patient")));
    EXPECT_FALSE(buttonIn(&picker, QStringLiteral("card-clear-all"))) << "nobody in the room";
    EXPECT_FALSE(buttonIn(&picker, QStringLiteral("card-timer-stop"))) << "no timer yet";
    ASSERT_TRUE(buttonIn(&picker, QStringLiteral("card-timer-300")));
    EXPECT_EQ(buttonIn(&picker, QStringLiteral("card-timer-3600"))->text(), QStringLiteral("1 h"));

    buttonIn(&picker, QStringLiteral("card-timer-600"))->click();
    // The click does not wait for the send, so the test polls for the page before it reads the
    // last one.
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return pageCount() == 1; }));
    EXPECT_EQ(sentPages().last(), QStringLiteral("Exam 2/Timer | status;id=timer~t600;"));
    EXPECT_EQ(actions->pickedRoom(), std::nullopt) << "an action closes the picker";

    actions->pickRoom(QStringLiteral("Exam 2"));
    // The running length is marked as selected, which ties the button back to the timer the click
    // started.
    EXPECT_TRUE(buttonIn(&picker, QStringLiteral("card-timer-600"))->property("selected").toBool());
    buttonIn(&picker, QStringLiteral("card-timer-stop"))->click();
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return pageCount() == 2; }));
    // The room had no state before its timer, so stopping leaves the plain timer state and not an
    // empty one.
    EXPECT_EQ(sentPages().last(), QStringLiteral("Exam 2/Timer | status;id=timer;"));

    actions->pickRoom(QStringLiteral("Exam 2"));
    buttonIn(&picker, QStringLiteral("card-state-inUse"))->click();
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return pageCount() == 3; }));
    EXPECT_EQ(sentPages().last(), QStringLiteral("Exam 2/Patient in | status;id=inUse;"));

    actions->pickRoom(QStringLiteral("Exam 2"));
    buttonIn(&picker, QStringLiteral("card-add-patient"))->click();
    // Waits for the patient in the recorder and for the page at the backend, because the two need
    // not appear at the same moment.
    ASSERT_TRUE(
        corvane::testing::waitUntil([&] { return presence(QStringLiteral("p1")).has_value() && pageCount() == 4; }));

    // Choosing the patient: the people come first; no states, no timers.
    actions->pickRoom(QStringLiteral("Exam 2"));
    // Choosing a person keeps the picker open, unlike the actions, so the new headings can be read
    // straight away.
    buttonIn(&picker, QStringLiteral("card-person-p1"))->click();
    EXPECT_EQ(actions->pickedPresenceId(), QStringLiteral("p1"));
    EXPECT_EQ(picker.headings(), (QStringList{"In Exam 2", "Set Patient #1 to", "Move Patient #1 to"}));
    EXPECT_TRUE(buttonIn(&picker, QStringLiteral("card-person-p1"))->property("selected").toBool());
    EXPECT_TRUE(buttonIn(&picker, QStringLiteral("card-clear-all")));
    EXPECT_TRUE(buttonIn(&picker, QStringLiteral("card-label-p1")));
    EXPECT_FALSE(buttonIn(&picker, QStringLiteral("card-timer-300")));
    const qsizetype before = pageCount();
    buttonIn(&picker, QStringLiteral("card-move-Exam 3"))->click();
    // Compares with the count taken before the click, because the move out of Exam 2 may send more
    // than the one page.
    ASSERT_TRUE(corvane::testing::waitUntil(
        [&] { return presence(QStringLiteral("p1"))->room() == "Exam 3" && pageCount() > before; }));
    EXPECT_EQ(actions->pickedRoom(), std::nullopt);
}

// Covers the two ways a band can be without cards: room names that clash, where the reason is
// shown, and no room names at all, where the band gives up its height.
TEST_F(RoomActionsTest, WithoutRoomsTheBandTakesNoSpaceAndClashingNamesLeaveOnlyTheNote) {
    const auto set = [](const char* title, QList<models::LayoutItem> items) {
        return models::LayoutItemSet(QString::fromLatin1(title), 1, QStringLiteral("white"), QStringLiteral("black"),
                                     {}, std::move(items));
    };
    auto ticker = std::make_shared<widgets::SecondTicker>();
    screens::RoomBand band(*actions, ticker, false, host.get());
    band.resize(600, 300);
    host->show();

    // Only a name that stands on a Who button too.
    source.layout =
        models::Layout({}, {}, QStringLiteral("Main"), false, false,
                       {set("Who", {item(QStringLiteral("Lab"))}), set("Where", {item(QStringLiteral("Lab"))})});
    // Changing the source is not enough by itself; the recorder, and the band that follows it, see
    // the new layout through this refresh.
    corvane::testing::awaitTask(recorder->refresh());
    // "Lab" is in both columns, so a page with that word could mean the person or the room. It is
    // dropped from the rooms and reported as a clash.
    ASSERT_TRUE(recorder->rooms().isEmpty());
    ASSERT_EQ(recorder->clashingNames(), QStringList{"Lab"});
    EXPECT_TRUE(band.cards().isEmpty());
    EXPECT_FALSE(band.note()->isHidden());
    EXPECT_GT(band.contentHeightFor(600), 0);

    // Nothing at all: no space.
    source.layout = models::Layout({}, {}, QStringLiteral("Main"), false, false,
                                   {set("Who", {item(QStringLiteral("Ann"))}), set("Where", {})});
    corvane::testing::awaitTask(recorder->refresh());
    // "Ann" is only a staff name here, so there is neither a room nor a clash to explain.
    EXPECT_TRUE(band.isEmptyBand());
    EXPECT_EQ(band.contentHeightFor(600), 0);
    EXPECT_EQ(band.sizeHint().height(), 0);
    // A zero size hint alone would let a layout stretch the band; the maximum height rules that
    // out.
    EXPECT_EQ(band.maximumHeight(), 0);
}

// Shows that the pages alone are enough to rebuild the floor. This side makes a series of changes,
// a second service reads them back from the backend, and a second recorder that shares nothing
// else with the first replays them.
TEST_F(RoomActionsTest, AnotherComputerRebuildsTheStatesAndPeopleFromThePagesSentHere) {
    const auto rooms = actions->roomStateButtonsFor(QStringLiteral("Exam 2"));
    corvane::testing::awaitTask(
        actions->setRoomState(QStringLiteral("Exam 2"), stateOfList(rooms, QStringLiteral("turning"))));
    corvane::testing::awaitTask(actions->setRoomTimer(QStringLiteral("Exam 2"), std::chrono::seconds(600)));
    corvane::testing::awaitTask(actions->addPatientTo(QStringLiteral("Exam 2")));
    // Half a minute between the moves gives each a later time, so a replay can tell which of p1's
    // places is the newer one.
    wall = wall.addSecs(30);
    corvane::testing::awaitTask(actions->moveFromCard(*presence(QStringLiteral("p1")), QStringLiteral("Exam 3")));
    wall = wall.addSecs(30);
    corvane::testing::awaitTask(
        actions->setRoomState(QStringLiteral("Ann"), actions->roomStateButtonsFor("Ann").at(1)));
    // A bar here would mean that a page was not sent, and then the comparison below would prove
    // nothing.
    ASSERT_FALSE(messenger->isShowing()) << messenger->currentText().toStdString();

    // A second computer of the office reads the room-state history from the backend.
    auto coordinator = std::make_unique<services::DeliveryCoordinator>();
    services::PageServiceEnvironment env;
    env.apiBase = QUrl(backend->baseUrl());
    env.netTime = std::make_shared<platform::NetTime>(&corvane::testing::fixedNetNow);
    platform::MemoryPreferenceStore otherPrefs;
    // Has its own session and preferences, declared before it so that they outlive it; only the
    // backend is shared with the first service.
    services::SignalRPageService other(std::move(coordinator), std::make_unique<services::Session>(), otherPrefs, env);
    other.session().applyAccountChannelIds(corvane::testing::TestOffice::accountChannelA,
                                           corvane::testing::TestOffice::emergencyA,
                                           corvane::testing::TestOffice::masterA);
    other.session().accountId = QString::fromLatin1(corvane::testing::TestOffice::accountA);
    // The same token as the first service but another device id and name, so the backend sees a
    // second computer of the same office.
    other.adoptPreparedSession(token, QStringLiteral("dev-2"), QStringLiteral("Back PC"));
    const QList<models::SeededSignal> seen =
        corvane::testing::awaitTask(other.history().roomStateHistory(std::nullopt));
    ASSERT_FALSE(seen.isEmpty());

    // The second recorder gets the history through a fake source too, with the layout and
    // configuration of the first, so differences can come only from the pages.
    corvane::testing::FakeRoomStateSource otherSource;
    otherSource.layout = board();
    otherSource.config = source.config;
    // The backend lists them newest first, in the order it received them.
    for (const models::SeededSignal& s : seen) otherSource.history.append(s.signal());
    platform::MemoryPreferenceStore otherRecorderPrefs;
    services::RoomStateRecorder otherRecorder(otherSource, otherRecorderPrefs, [this] { return wall; });
    // The history has to be filled in before this call, which is where the recorder reads its
    // source.
    corvane::testing::awaitTask(otherRecorder.start());
    // The same floor there as here: every room's state and every person's place.
    ASSERT_EQ(otherRecorder.roomStates().keys(), recorder->roomStates().keys());
    for (const QString& room : recorder->roomStates().keys())
        EXPECT_EQ(otherRecorder.roomStates().constFind(room)->wireId(),
                  recorder->roomStates().constFind(room)->wireId())
            << room.toStdString();
    EXPECT_EQ(stateOf(QStringLiteral("Exam 2")), QStringLiteral("turning/Needs cleaning")) << "emptied: needs turning";
    // The same guard for the people: the copy taken in the loop needs every key to exist on the
    // other side.
    ASSERT_EQ(otherRecorder.presence().keys(), recorder->presence().keys());
    for (const Presence& p : recorder->presence()) {
        const Presence there = *otherRecorder.presence().constFind(p.key());
        EXPECT_EQ(there.room(), p.room()) << p.key().toStdString();
        EXPECT_EQ(there.gone(), p.gone()) << p.key().toStdString();
    }
    EXPECT_EQ(otherRecorder.presence().constFind(QStringLiteral("p1"))->room(), QStringLiteral("Exam 3"));
    // Awaited while the service's preferences and session still exist, so its shutdown is complete
    // before the locals are destroyed.
    corvane::testing::awaitTask(other.dispose());
}
