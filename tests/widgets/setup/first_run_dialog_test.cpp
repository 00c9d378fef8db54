// The first-run dialog: its steps and their moves, what it answers, and that
// only its own buttons close it.

#include "widgets/setup/first_run_dialog.h"
#include "models/layout/first_run_choice.h"
#include "support/await_task.h"
#include "widgets/setup/first_run_state.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace corvane::testing {

namespace {

using models::StarterKind;
using widgets::FirstRunDialog;
using widgets::FirstRunDialogState;

struct NavCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and use only
    // letters, digits or underscores.
    const char* name;
    StarterKind kind;
    // Applied in order after the pick. Any word other than "next" is taken as a step back.
    std::vector<const char*> moves;  // "next", "back"
    int step;
};

class FirstRunNavigation : public ::testing::TestWithParam<NavCase> {};

TEST_P(FirstRunNavigation, StepsFollowWhetherTheKindHasNumberedRooms) {
    const NavCase& c = GetParam();
    widgets::FirstRunDialogState state;
    state.pick(c.kind);
    for (const char* move : c.moves) {
        // Wrapped in a string to compare the text, since comparing two char pointers would compare
        // addresses.
        if (std::string(move) == "next")
            state.next();
        else
            state.back();
    }
    EXPECT_EQ(state.step(), c.step);
}

// Read a row as a walk from the kind step. For "namesBack" that is kind to rooms, rooms to names,
// then back to rooms, which is the step expected.
INSTANTIATE_TEST_SUITE_P(
    Table, FirstRunNavigation,
    ::testing::Values(
        NavCase{"roomsNext", StarterKind::dentalOffice, {"next"}, widgets::FirstRunDialogState::rooms},
        NavCase{"roomsNextNext", StarterKind::dentalOffice, {"next", "next"}, widgets::FirstRunDialogState::names},
        NavCase{"namesBack", StarterKind::dentalOffice, {"next", "next", "back"}, widgets::FirstRunDialogState::rooms},
        NavCase{"roomsBack", StarterKind::dentalOffice, {"next", "back"}, widgets::FirstRunDialogState::kind},
        NavCase{"spaRooms", StarterKind::daySpa, {"next"}, widgets::FirstRunDialogState::rooms}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FirstRunState, NextNeedsAKindAndRoomButtonsStopAtTheirLimits) {
    widgets::FirstRunDialogState state;
    EXPECT_FALSE(state.canGoOn());
    // Without a kind this is a quiet no-op: the state stays on its first step.
    state.next();
    EXPECT_EQ(state.step(), widgets::FirstRunDialogState::kind);

    state.pick(StarterKind::dentalOffice);
    const models::StarterSet& set = models::starterSetFor(StarterKind::dentalOffice);
    // The pick itself loads the room count and the names from the starter set.
    EXPECT_EQ(state.roomCount(), models::starterRoomCount(set));
    EXPECT_EQ(state.nameFields(), set.who());
    while (state.canLower()) state.lower();
    // The loop ends only when canLower turns false, so this proves the lower limit is one room,
    // not zero.
    EXPECT_EQ(state.roomCount(), 1);
    while (state.canRaise()) state.raise();
    EXPECT_EQ(state.roomCount(), models::starterMaxRooms(set));
    // Called past the limit on purpose: raise must hold the maximum by itself, even when a caller
    // doesn't ask canRaise first.
    state.raise();
    EXPECT_EQ(state.roomCount(), models::starterMaxRooms(set));

    // A second pick starts that kind afresh.
    state.setName(0, QStringLiteral("Dr. Kim"));
    // At this point the room count is at its maximum and the first name is changed, so anything
    // carried over from the old kind would show in the next two checks.
    state.pick(StarterKind::daySpa);
    EXPECT_EQ(state.nameFields(), models::starterSetFor(StarterKind::daySpa).who());
    EXPECT_EQ(state.roomCount(), models::starterRoomCount(models::starterSetFor(StarterKind::daySpa)));
}

TEST(FirstRunState, NamesGoBackAsTypedBlanksIncludedAndStopAtSix) {
    widgets::FirstRunDialogState state;
    state.pick(StarterKind::dentalOffice);
    while (state.canAddName()) state.addName();
    EXPECT_EQ(state.nameFields().size(), widgets::FirstRunDialogState::kMaxNames);
    state.setName(0, QStringLiteral("  Dr. Kim "));
    // Fifty characters come back cut to kNameLength, so this check only works while that limit is
    // not above 50. The name before it keeps its outer spaces, because finish doesn't trim.
    state.setName(1, QString(50, QLatin1Char('x')));
    const models::FirstRunChoice choice = state.finish();
    EXPECT_EQ(choice.names.size(), widgets::FirstRunDialogState::kMaxNames);
    EXPECT_EQ(choice.names[0], QStringLiteral("  Dr. Kim "));
    EXPECT_EQ(choice.names[1].size(), widgets::FirstRunDialogState::kNameLength);
    // The last field was added but never filled. It is returned as an empty name rather than
    // dropped, so positions in the list match the fields on screen.
    EXPECT_TRUE(choice.names.last().isEmpty());
    EXPECT_FALSE(choice.drafted.has_value());
}

// Builds a draft that differs from the plain medSpa starter in its first column alone. It edits
// its own copy of the data, and each call gives an equal set, so tests can compare against a fresh
// one.
models::StarterSet draftedSpa() {
    models::StarterSetData data = models::starterSetFor(StarterKind::medSpa).data();
    data.columns[0] = QStringList{QStringLiteral("Nurse"), QStringLiteral("Front")};
    return models::StarterSet(data);
}

TEST(FirstRunState, UseThisSetupAnswersTheDraftUnchanged) {
    widgets::FirstRunDialogState state;
    // A different kind is picked first, so the answer shows that the draft's medSpa replaces it.
    state.pick(StarterKind::dentalOffice);
    state.draft(draftedSpa());
    EXPECT_EQ(state.step(), widgets::FirstRunDialogState::drafted);
    const models::FirstRunChoice choice = state.useDraft();
    EXPECT_EQ(choice.kind, StarterKind::medSpa);
    // Room count and names stay unset because the draft already carries its columns, and set()
    // then gives back the draft's data unchanged.
    EXPECT_FALSE(choice.roomCount.has_value());
    EXPECT_TRUE(choice.names.isEmpty());
    ASSERT_TRUE(choice.drafted.has_value());
    EXPECT_EQ(choice.set().data(), draftedSpa().data());
}

// After "Start over" with no chip ever tapped, the count shown is the count applied.
TEST(FirstRunState, StartOverWithoutAPickShowsTheRoomsTheOfficeGets) {
    widgets::FirstRunDialogState state;
    state.draft(draftedSpa());
    state.startOver();
    EXPECT_EQ(state.step(), widgets::FirstRunDialogState::kind);
    // Fatal, as the room checks below only make sense for the draft's kind.
    ASSERT_EQ(state.chosenKind(), StarterKind::medSpa);
    state.next();
    ASSERT_EQ(state.step(), widgets::FirstRunDialogState::rooms);
    const models::StarterSet& set = models::starterSetFor(StarterKind::medSpa);
    EXPECT_EQ(state.roomCount(), models::starterRoomCount(set));
    // Moves past the rooms step without touching the count, so finish answers the number that was
    // shown.
    state.next();
    const models::FirstRunChoice choice = state.finish();
    ASSERT_TRUE(choice.roomCount.has_value());
    EXPECT_EQ(models::starterRoomCount(choice.set()), *choice.roomCount);
    // No name fields: the starter keeps its own who column.
    EXPECT_EQ(choice.set().who(), set.who());
}

TEST(FirstRunState, StartOverKeepsWhatWasPicked) {
    widgets::FirstRunDialogState state;
    state.pick(StarterKind::dentalOffice);
    // Moves the count off the starter's default, so a kept count can be told from a reloaded one.
    state.raise();
    const int rooms = state.roomCount();
    state.draft(draftedSpa());
    state.startOver();
    // Only the kind follows the draft. The raised room count and the dentalOffice names stay,
    // whereas a new pick would have reset both.
    EXPECT_EQ(state.chosenKind(), StarterKind::medSpa);
    EXPECT_EQ(state.roomCount(), rooms);
    EXPECT_EQ(state.nameFields(), models::starterSetFor(StarterKind::dentalOffice).who());
}

// A missing widget is recorded as a failure but null is still returned, since a fatal assertion
// can't be used in a function that returns a value.
template <typename T>
T* child(QWidget& dialog, const QString& key) {
    T* found = dialog.findChild<T*>(key);
    EXPECT_NE(found, nullptr) << key.toStdString();
    return found;
}

// Clicks a control of the present step; the old step's widgets are going away.
void press(QWidget& dialog, const QString& key) {
    // New controls are shown by a queued call of their layout.
    QCoreApplication::processEvents();
    // Controls of the old and the new step can share a name for a while, so a single lookup might
    // return one that is on its way out.
    QList<QAbstractButton*> buttons = dialog.findChildren<QAbstractButton*>(key);
    for (QAbstractButton* button : buttons)
        if (button->isVisibleTo(&dialog)) {
            button->click();
            // Stops after one click, because the click may rebuild the step and leave the other
            // pointers in the list dangling.
            return;
        }
    ADD_FAILURE() << "no visible " << key.toStdString();
}

// The same lookup as press, but it returns null and records no failure when nothing is visible.
QAbstractButton* visible(QWidget& dialog, const QString& key) {
    QCoreApplication::processEvents();
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>(key))
        if (button->isVisibleTo(&dialog)) return button;
    return nullptr;
}

// The dialog over a window, and what it answered once it closed.
struct Opened {
    // Members are destroyed in reverse order, so the task goes before the answer it writes to and
    // the window it works in.
    QWidget window;
    // The outer optional tells whether the dialog has answered at all, the inner one whether that
    // answer holds a choice.
    std::optional<std::optional<models::FirstRunChoice>> answer;
    std::optional<QCoro::Task<void>> task;
    // Not owned here, and only to be used while the dialog is open.
    widgets::FirstRunDialog* dialog = nullptr;

    explicit Opened(std::optional<models::SoundPack> family) {
        window.resize(900, 700);
        window.show();
        // The task starts at once and opens the dialog before it first suspends, which is why the
        // lookup on the next line can find it. If it finds none, the pointer stays null and the
        // tests stop there.
        task.emplace(run(&window, family, &answer));
        dialog = window.findChild<widgets::FirstRunDialog*>();
    }
    // Moves the task out, so it may be called once for each object.
    void finish() { corvane::testing::awaitTask(std::move(*task)); }

    static QCoro::Task<void> run(QWidget* context, std::optional<models::SoundPack> family,
                                 std::optional<std::optional<models::FirstRunChoice>>* out) {
        *out = co_await widgets::askFirstRunSetup(context, family);
    }
};

TEST(FirstRunDialogView, WalksTheStepsAndAnswersTheChoice) {
    Opened opened(models::SoundPack::classic);
    ASSERT_NE(opened.dialog, nullptr);
    widgets::FirstRunDialog* dialog = opened.dialog;
    EXPECT_FALSE(visible(*dialog, QStringLiteral("first-run-next"))->isEnabled());
    // Escape does not close it.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Delivered directly, not queued, so the dialog has handled the key before the visibility
    // check.
    QCoreApplication::sendEvent(dialog, &escape);
    EXPECT_TRUE(dialog->isVisible());

    press(*dialog, QStringLiteral("first-run-kind-dentalOffice"));
    press(*dialog, QStringLiteral("first-run-next"));
    QCoreApplication::processEvents();
    // Read before the plus button is pressed, so the final count can be compared with it: if 5 is
    // shown here, the choice must say 6.
    const QString rooms = child<QLabel>(*dialog, QStringLiteral("first-run-rooms"))->text();
    press(*dialog, QStringLiteral("first-run-rooms-plus"));
    press(*dialog, QStringLiteral("first-run-next"));
    press(*dialog, QStringLiteral("first-run-add-name"));
    QCoreApplication::processEvents();
    // The search covers fields of earlier steps too, so the loop keeps just visible ones. It finds
    // the added field by its being empty, which relies on the starter's own names being filled in.
    const QList<QLineEdit*> fields = dialog->findChildren<QLineEdit*>();
    QLineEdit* last = nullptr;
    for (QLineEdit* field : fields)
        if (field->isVisibleTo(dialog) && field->text().isEmpty()) last = field;
    ASSERT_NE(last, nullptr);
    QTest::keyClicks(last, QStringLiteral("Dr. Kim"));
    press(*dialog, QStringLiteral("first-run-done"));
    // Waits until the dialog has closed and the answer is stored. The dialog pointer must not be
    // used after this.
    opened.finish();

    ASSERT_TRUE(opened.answer.has_value());
    ASSERT_TRUE(opened.answer->has_value());
    const models::FirstRunChoice& choice = **opened.answer;
    EXPECT_EQ(choice.kind, StarterKind::dentalOffice);
    EXPECT_EQ(choice.roomCount, rooms.toInt() + 1);
    EXPECT_EQ(choice.names.last(), QStringLiteral("Dr. Kim"));
}

TEST(FirstRunDialogView, NotNowAnswersNothing) {
    Opened opened(std::nullopt);
    ASSERT_NE(opened.dialog, nullptr);
    widgets::FirstRunDialog* dialog = opened.dialog;
    // A kind is picked first, to show that leaving with this button discards it.
    press(*dialog, QStringLiteral("first-run-kind-daySpa"));
    press(*dialog, QStringLiteral("first-run-later"));
    opened.finish();
    // The outer value proves the dialog did answer, and the empty inner one that it gave no
    // choice.
    ASSERT_TRUE(opened.answer.has_value());
    EXPECT_FALSE(opened.answer->has_value());
}

}  // namespace

}  // namespace corvane::testing
