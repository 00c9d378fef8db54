// The button editor dialog: what each kind offers, the countdown field, the
// meaning overrides, the duplicate rule and the check that blocks submitting.

#include "screens/setup/shell/label_dialog.h"
#include "models/layout/layout_item.h"
#include "support/drop_down_choice.h"
#include "support/wait_until.h"
#include "widgets/corv_button.h"
#include "widgets/setup/setup_cards.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace corvane::testing {

namespace {

using namespace std::chrono_literals;
using screens::setup::ButtonMeaning;
using screens::setup::LabelDialog;
using screens::setup::LabelDialogInputs;

// Turns on the optional extras for a board button whatever its column, so any difference between
// columns in what shows is the dialog's own choice from columnPurpose. The label is filled in
// already, so a test can submit without typing one.
LabelDialogInputs boardInputs(models::ButtonPurpose column) {
    LabelDialogInputs in;
    in.initialLabel = QStringLiteral("Room 1");
    in.offerFullWidth = true;
    in.offerHidden = true;
    in.showPurpose = true;
    in.columnPurpose = column;
    in.statusLists = {models::StatusList(QString(), QStringLiteral("Rooms"), {}),
                      models::StatusList(QStringLiteral("people"), QStringLiteral("People"), {})};
    return in;
}

// The keys of the controls a user can see, with "More options" open.
QStringList visibleControls(LabelDialog& dialog) {
    // Controls inside the section count as hidden while it is closed, so it has to be opened
    // before the search.
    dialog.setMoreOpen(true);
    QStringList keys;
    // The result keeps the order of this list, and the test compares whole lists, so expected keys
    // must be written in the same order. A control whose key is not listed here goes unnoticed.
    for (const char* key : {"label-dialog-label", "label-dialog-tone-0", "label-dialog-alerts",
                            "label-dialog-countdown", "label-dialog-more", "button-unshare", "button-purpose",
                            "label-dialog-sound", "label-dialog-is-room", "label-dialog-status-list",
                            "label-dialog-full-width", "request-pickup", "quick-reply-going", "label-dialog-hidden"}) {
        auto* w = dialog.findChild<QWidget*>(QString::fromLatin1(key));
        // The dialog is never shown, so isVisible would be false for its children. isVisibleTo
        // asks whether the control would show if the dialog did. A control that was not created
        // and one that is hidden are both left out.
        if (w && w->isVisibleTo(&dialog)) keys << QString::fromLatin1(key);
    }
    return keys;
}

// Holds copies of the outcome, because the dialog that produced it is destroyed when submitWith
// returns.
struct Submitted {
    std::optional<screens::setup::LabelDialogResult> result;
    bool closed = false;
};

// Builds a dialog, lets the test change it through its real widgets, submits once and copies the
// result out. The changes come after construction, so they pass through the dialog's own handlers,
// as later edits would, instead of being part of the inputs.
Submitted submitWith(LabelDialogInputs inputs, const std::function<void(LabelDialog&)>& act) {
    LabelDialog dialog(std::move(inputs));
    act(dialog);
    dialog.submit();
    // A submit can finish after the call returns, as it does when a classifier is asked, so the
    // result is read only after this.
    corvane::testing::settle();
    return {dialog.result(), dialog.result().has_value()};
}

}  // namespace

// Each row compares the full list, so an extra control fails as surely as a missing one. The three
// board rows start from the same inputs and differ in purpose: who brings the sound, what the
// pickup tick, and where the room tick with its status list.
TEST(LabelDialogTest, EachKindOffersItsControls) {
    struct Case {
        const char* kind;
        LabelDialogInputs inputs;
        QStringList keys;
    };
    LabelDialogInputs shared = boardInputs(models::ButtonPurpose::where);
    // The only change from the plain where inputs. It accounts for the unshare button in that row.
    shared.sharedWith = {QStringLiteral("Hygiene")};
    const Case cases[] = {
        {"emergency", screens::setup::emergencyButtonInputs(QStringLiteral("Fire")), {"label-dialog-label"}},
        {"state",
         screens::setup::stateInputs(std::nullopt, 0, {}, {Qt::red, Qt::green}),
         {"label-dialog-label", "label-dialog-tone-0", "label-dialog-alerts", "label-dialog-countdown"}},
        {"quick reply",
         screens::setup::quickReplyInputs(std::nullopt, {}, std::nullopt),
         {"label-dialog-label", "label-dialog-more", "quick-reply-going"}},
        {"board who",
         boardInputs(models::ButtonPurpose::who),
         {"label-dialog-label", "label-dialog-more", "button-purpose", "label-dialog-sound", "label-dialog-full-width",
          "label-dialog-hidden"}},
        {"board what",
         boardInputs(models::ButtonPurpose::what),
         {"label-dialog-label", "label-dialog-more", "button-purpose", "label-dialog-full-width", "request-pickup",
          "label-dialog-hidden"}},
        {"board where, shared",
         shared,
         {"label-dialog-label", "label-dialog-more", "button-unshare", "button-purpose", "label-dialog-is-room",
          "label-dialog-status-list", "label-dialog-full-width", "label-dialog-hidden"}},
    };
    for (const Case& c : cases) {
        LabelDialog dialog(c.inputs);
        EXPECT_EQ(visibleControls(dialog), c.keys) << c.kind;
    }
}

// A starting label of nullopt means a new button, and any given label means renaming. Both the
// title and the confirm text come from that one distinction.
TEST(LabelDialogTest, TitleAndConfirmFollowWhetherTheButtonIsNew) {
    LabelDialog fresh(screens::setup::emergencyButtonInputs(std::nullopt));
    EXPECT_EQ(fresh.findChild<QLabel*>("label-dialog-title")->text(), QStringLiteral("New button"));
    EXPECT_EQ(fresh.findChild<widgets::CorvButton*>("label-dialog-save")->label(), QStringLiteral("Add"));
    LabelDialog rename(screens::setup::emergencyButtonInputs(QStringLiteral("Fire")));
    EXPECT_EQ(rename.findChild<QLabel*>("label-dialog-title")->text(), QStringLiteral("Rename button"));
    EXPECT_EQ(rename.findChild<widgets::CorvButton*>("label-dialog-save")->label(), QStringLiteral("Save"));
}

// Accepted text is a whole number from 1 to 720 once outer spaces are removed: "720" gives 720 ×
// 60 = 43200 seconds and " 5 " gives 300. "721" is not lowered to the limit but gives no
// countdown, like zero, negative, fractional and non-numeric text.
TEST(LabelDialogTest, CountdownFieldGivesWholeMinutesUpToTwelveHours) {
    // Starts with a countdown of 90 seconds, so a row that expects none proves that unusable text
    // removes the stored value and does not fall back to it.
    const models::RoomStateButton stored(
        {.id = QStringLiteral("s1"), .label = QStringLiteral("Turning"), .tone = 1, .alerts = false, .countdown = 90s});
    struct Case {
        QString typed;
        std::optional<std::chrono::seconds> expected;
    };
    const Case cases[] = {
        {"720", 43200s},       {"721", std::nullopt}, {"0", std::nullopt}, {"-5", std::nullopt},
        {"1.5", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt},  {" 5 ", 300s},
    };
    for (const Case& c : cases) {
        const Submitted s =
            submitWith(screens::setup::stateInputs(stored, 0, {stored}, {Qt::red}),
                       [&](LabelDialog& d) { d.findChild<QLineEdit*>("label-dialog-countdown")->setText(c.typed); });
        // Text the field cannot use does not block the submit. The dialog still gives a result,
        // only without a countdown.
        ASSERT_TRUE(s.result) << c.typed.toStdString();
        EXPECT_EQ(s.result->countdown, c.expected) << c.typed.toStdString();
    }
}

// Neither value is a whole number of minutes: 90 seconds is one and a half, 30 seconds is half of
// one. Reading them back from a field that takes whole minutes would lose them, so an untouched
// field has to hand back the stored duration itself.
TEST(LabelDialogTest, RenamingAStateKeepsItsStoredCountdown) {
    for (auto stored : {90s, 30s}) {
        const models::RoomStateButton state({.id = QStringLiteral("s1"),
                                             .label = QStringLiteral("Turning"),
                                             .tone = 1,
                                             .alerts = false,
                                             .countdown = stored});
        // Only the label is edited. Writing to the countdown field as well would bring in the
        // whole-minutes rule and defeat the test.
        const Submitted s = submitWith(screens::setup::stateInputs(state, 0, {state}, {Qt::red}), [](LabelDialog& d) {
            d.findChild<QLineEdit*>("label-dialog-label")->setText(QStringLiteral("Cleaning"));
        });
        ASSERT_TRUE(s.result);
        EXPECT_EQ(s.result->label, QStringLiteral("Cleaning"));
        EXPECT_EQ(s.result->countdown, std::optional<std::chrono::seconds>(stored));
    }
}

// With states on tones 0 to 2, a new one starts on 3. With five states using all five tones it
// goes back to 0, so the index stays within the list of colours.
TEST(LabelDialogTest, NewStateStartsOnTheNextToneAndHintFollowsTheField) {
    const QList<QColor> tones = {Qt::red, Qt::green, Qt::blue, Qt::gray, Qt::cyan};
    QList<models::RoomStateButton> states;
    for (int i = 0; i < 5; ++i)
        states << models::RoomStateButton({.id = QString::number(i), .label = QString::number(i), .tone = i});
    EXPECT_EQ(screens::setup::stateInputs(std::nullopt, 0, states.mid(0, 3), tones).tone, 3);
    EXPECT_EQ(screens::setup::stateInputs(std::nullopt, 0, states, tones).tone, 0);
    LabelDialog dialog(screens::setup::stateInputs(std::nullopt, 0, {}, tones));
    auto* hint = dialog.findChild<QLabel*>("label-dialog-countdown-hint");
    EXPECT_EQ(hint->text(), QStringLiteral("minutes. Leave this blank for no countdown."));
    // The hint is read again without a submit, so it has to change as soon as the field's text
    // does.
    dialog.findChild<QLineEdit*>("label-dialog-countdown")->setText(QStringLiteral("5"));
    EXPECT_TRUE(hint->text().startsWith(QStringLiteral("minutes. The card counts down")));
}

TEST(LabelDialogTest, MeaningOverrideReachesTheResultOnlyWhereItDiffersFromTheWords) {
    // "On my way" says going by its words; an override of true adds nothing.
    struct Case {
        const char* name;
        QString label;
        std::optional<bool> stored;
        std::optional<bool> tick;
        std::optional<bool> expected;
    };
    const bool wordsSayGoing = screens::setup::inferMeaning(ButtonMeaning::going, QStringLiteral("On my way"));
    // Every expected value in the table assumes these words mean going. If the inference changes,
    // the test stops here instead of failing in rows that would then be misleading.
    ASSERT_TRUE(wordsSayGoing);
    const Case cases[] = {
        {"stored, same words", "On my way", true, std::nullopt, std::nullopt},
        {"stored against the words", "On my way", false, std::nullopt, false},
        {"ticked against the words", "On my way", std::nullopt, false, false},
        {"ticked with the words", "On my way", std::nullopt, true, std::nullopt},
    };
    // The final meaning is compared with what the words say, and only a difference is kept. A
    // stored false for "On my way" stays false, while a stored true agrees with the words and
    // comes back as nullopt, so a redundant override is dropped on the next submit.
    for (const Case& c : cases) {
        auto inputs = screens::setup::quickReplyInputs(0, {c.label}, c.stored);
        const Submitted s = submitWith(inputs, [&](LabelDialog& d) {
            // Rows without a tick leave the box alone, which tests the path from the stored value
            // to the result on its own.
            if (c.tick) d.findChild<widgets::SetupCheckRow*>("quick-reply-going")->box()->setChecked(*c.tick);
        });
        ASSERT_TRUE(s.result) << c.name;
        EXPECT_EQ(s.result->meaningOverride, c.expected) << c.name;
    }
}

// While the label changes, the box follows the words. The stored override belongs to the starting
// label, so it returns when that label does, and outer spaces do not matter for the match. The
// words alone would tick the box for "On my way", so an unticked box at the end can only come from
// the override.
TEST(LabelDialogTest, TypingTheStartingLabelAgainShowsTheStoredOverride) {
    LabelDialog dialog(screens::setup::quickReplyInputs(0, {QStringLiteral("On my way")}, false));
    auto* box = dialog.findChild<widgets::SetupCheckRow*>("quick-reply-going");
    EXPECT_FALSE(box->value());
    auto* field = dialog.findChild<QLineEdit*>("label-dialog-label");
    field->clear();
    // Key events make the line edit emit textEdited as well as textChanged, one character at a
    // time, as a user's typing does. setText would emit textChanged only.
    QTest::keyClicks(field, QStringLiteral("Coming"));
    EXPECT_EQ(box->value(), screens::setup::inferMeaning(ButtonMeaning::going, QStringLiteral("Coming")));
    field->clear();
    QTest::keyClicks(field, QStringLiteral(" On my way "));
    EXPECT_FALSE(box->value());
}

// The override is set on a what button, where it concerns a pickup. After the move to where, the
// result must not carry it along, even though nobody touched the tick.
TEST(LabelDialogTest, SwitchingWhatToWhereDropsTheMeaning) {
    auto inputs = boardInputs(models::ButtonPurpose::what);
    inputs.meaningOverride = true;
    const Submitted s = submitWith(inputs, [](LabelDialog& d) {
        auto* pick = d.findChild<QComboBox*>("button-purpose");
        // A failed ASSERT inside a lambda leaves only the lambda, so submitWith would still
        // submit. The purpose check below then fails too, which keeps the missing override from
        // passing for the wrong reason.
        ASSERT_TRUE(corvane::testing::chooseInDropDown(pick, 4));
    });
    ASSERT_TRUE(s.result);
    EXPECT_EQ(s.result->purpose, models::ButtonPurpose::where);
    EXPECT_FALSE(s.result->meaningOverride.has_value());
}

TEST(LabelDialogTest, UntickingTheStatusBoardClearsTheList) {
    auto inputs = boardInputs(models::ButtonPurpose::where);
    // Starts with a list chosen, so the empty id at the end must come from the untick and not from
    // the inputs.
    inputs.statusListId = QStringLiteral("people");
    const Submitted s = submitWith(inputs, [](LabelDialog& d) {
        d.findChild<widgets::SetupCheckRow*>("label-dialog-is-room")->box()->setChecked(false);
    });
    ASSERT_TRUE(s.result);
    EXPECT_FALSE(s.result->isRoom);
    EXPECT_TRUE(s.result->statusListId.isEmpty());
}

TEST(LabelDialogTest, DuplicateRuleComparesTrimmedLabelsExactly) {
    const QList<models::LayoutItem> items = {models::LayoutItem(QStringLiteral("Lab"), 0),
                                             models::LayoutItem(QStringLiteral("lab"), 1),
                                             models::LayoutItem(QStringLiteral("X-ray "), 2)};
    struct Case {
        QString label;
        std::optional<int> self;
        bool refused;
    };
    // The typed label is trimmed, the stored ones are not: " Lab " matches "Lab", but "X-ray" does
    // not match the stored "X-ray ". Case counts, so "LAB" matches neither spelling. The self
    // index excuses one item only: "lab" editing item 0 is still refused because item 1 has that
    // label. A blank label gives no error here.
    const Case cases[] = {
        {" Lab ", std::nullopt, true}, {"Lab", 0, false}, {"LAB", std::nullopt, false}, {"X-ray", std::nullopt, false},
        {"   ", std::nullopt, false},  {"lab", 0, true},
    };
    for (const Case& c : cases) {
        const auto error = screens::setup::duplicateLabelError(c.label, items, c.self);
        EXPECT_EQ(error.has_value(), c.refused) << c.label.toStdString();
        // The message exists only for a refusal, and dereferencing an empty optional is undefined.
        // It quotes the label trimmed, not as typed.
        if (error) {
            EXPECT_EQ(*error, "This column already has a button called \"" + c.label.trimmed() + "\"");
        }
    }
}

TEST(LabelDialogTest, RefusalShowsUnderTheFieldUntilTheNextKeystroke) {
    auto inputs = screens::setup::quickReplyInputs(std::nullopt, {QStringLiteral("Thanks")}, std::nullopt);
    LabelDialog dialog(inputs);
    auto* field = dialog.findChild<QLineEdit*>("label-dialog-label");
    QTest::keyClicks(field, QStringLiteral("Thanks"));
    dialog.submit();
    EXPECT_EQ(dialog.errorShown(), QStringLiteral("This column already has a button called \"Thanks\""));
    EXPECT_FALSE(dialog.result());
    // One more character clears the message by itself, with no new submit.
    QTest::keyClicks(field, QStringLiteral("!"));
    EXPECT_TRUE(dialog.errorShown().isEmpty());
    field->setText(QStringLiteral("   "));
    dialog.submit();
    EXPECT_FALSE(dialog.result()) << "a blank label does nothing";
    EXPECT_TRUE(dialog.errorShown().isEmpty());
}

namespace {
// A classifier the test answers by hand. Every call is counted and then suspended until answered
// is emitted, and one emission resumes all calls waiting at that moment. It must outlive any check
// in progress, because the suspended coroutine still uses this object.
class Classifier final : public QObject {
    Q_OBJECT
public:
    int calls = 0;
    QCoro::Task<std::optional<bool>> classify(QString) {
        ++calls;
        // An emission made before this wait starts is not remembered, so the test has to submit
        // first and emit afterwards.
        co_await qCoro(this, &Classifier::answered);
        // Read after resuming, not when the call began, so answer must be set before the signal is
        // emitted.
        co_return answer;
    }
    std::optional<bool> answer;
signals:
    void answered();
};
}  // namespace

TEST(LabelDialogTest, NoSubmitWhileCheckingAndTheLabelIsTheOneCheckingBegan) {
    Classifier classifier;
    auto inputs = screens::setup::quickReplyInputs(std::nullopt, {}, std::nullopt);
    // The lambda holds a reference, so the classifier is declared before the dialog and is
    // therefore destroyed after it.
    inputs.classify = [&classifier](QString text) { return classifier.classify(std::move(text)); };
    LabelDialog dialog(inputs);
    auto* field = dialog.findChild<QLineEdit*>("label-dialog-label");
    auto* save = dialog.findChild<widgets::CorvButton*>("label-dialog-save");
    QTest::keyClicks(field, QStringLiteral("Be right there"));
    dialog.submit();
    ASSERT_TRUE(dialog.isChecking());
    EXPECT_EQ(save->label(), QStringLiteral("Checking…"));
    dialog.submit();
    // Return in the field is a second way to submit. Both it and the direct call must be ignored
    // during the check, which leaves the call count at 1.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(classifier.calls, 1);
    // The field can still change during the check, but the result must carry the text that was
    // classified. Otherwise the answer would be attached to words it was not given for.
    QTest::keyClicks(field, QStringLiteral(" later"));
    const bool words = screens::setup::inferMeaning(ButtonMeaning::going, QStringLiteral("Be right there"));
    // The answer is chosen to contradict the words. One that agreed would give no override, which
    // looks the same as an answer that was ignored.
    classifier.answer = !words;
    emit classifier.answered();
    ASSERT_TRUE(waitUntil([&] { return dialog.result().has_value(); }));
    EXPECT_EQ(dialog.result()->label, QStringLiteral("Be right there"));
    EXPECT_EQ(dialog.result()->meaningOverride, std::optional<bool>(!words));
}

TEST(LabelDialogTest, ClosingDuringTheCheckGivesNoResult) {
    Classifier classifier;
    auto inputs = screens::setup::quickReplyInputs(std::nullopt, {}, std::nullopt);
    inputs.classify = [&classifier](QString text) { return classifier.classify(std::move(text)); };
    auto dialog = std::make_unique<LabelDialog>(inputs);
    QTest::keyClicks(dialog->findChild<QLineEdit*>("label-dialog-label"), QStringLiteral("Coming"));
    dialog->submit();
    // Closes the dialog while the classifier is still suspended. The object itself stays alive, so
    // its result can be read after the late answer.
    dialog->reject();
    classifier.answer = true;
    emit classifier.answered();
    // Gives the resumed check time to run. Without it the expectation could pass before the late
    // answer had any chance to set a result.
    corvane::testing::settle();
    EXPECT_FALSE(dialog->result());
}

}  // namespace corvane::testing

#include "label_dialog_test.moc"
